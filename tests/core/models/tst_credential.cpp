#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/utils/provider.h"

#include <QtTest>

using namespace orvanel;

namespace {
const QString kNone = QStringLiteral("<none>");

QString orNone(const std::optional<int> &v)
{
    return v ? QString::number(*v) : kNone;
}

// The documented box layout, written by hand so the reader is checked against it.
struct BoxBytes {
    QByteArray bytes;
    explicit BoxBytes(int count) { bytes.append(static_cast<char>(count)); }
    BoxBytes &text(int index, const QByteArray &utf8)
    {
        bytes.append(static_cast<char>(index)).append('\1');
        const auto size = static_cast<quint32>(utf8.size());
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>((size >> (8 * i)) & 0xff));
        bytes.append(utf8);
        return *this;
    }
    BoxBytes &integer(int index, qint64 value)
    {
        bytes.append(static_cast<char>(index)).append('\2');
        for (int i = 0; i < 8; ++i)
            bytes.append(static_cast<char>((static_cast<quint64>(value) >> (8 * i)) & 0xff));
        return *this;
    }
    BoxBytes &null(int index)
    {
        bytes.append(static_cast<char>(index)).append('\0');
        return *this;
    }
};

Credential xtream()
{
    return Credential::fromXtreamInput(
        QStringLiteral("http://h:8080"), QStringLiteral("alice"), QStringLiteral("s3cret"));
}
} // namespace

class CredentialTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromXtreamInput_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("serverUrl");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baseUrl");
        QTest::addRow("no scheme, port and path") << "192.0.2.1:8080/live/"
                                                  << "http://192.0.2.1"
                                                  << "8080"
                                                  << "http://192.0.2.1:8080";
        QTest::addRow("https default port dropped") << " https://Example.COM:443 "
                                                    << "https://example.com" << kNone << "https://example.com";
        QTest::addRow("upper-case scheme, http default port") << "HTTP://host:80/path?x=1#y"
                                                              << "http://host" << kNone << "http://host";
        QTest::addRow("user info is dropped") << "http://u:p@host:81"
                                              << "http://host"
                                              << "81"
                                              << "http://host:81";
        QTest::addRow("ipv6 literal keeps its brackets") << "[2001:db8::1]:8080"
                                                         << "http://[2001:db8::1]"
                                                         << "8080"
                                                         << "http://[2001:db8::1]:8080";
    }
    void fromXtreamInput()
    {
        QFETCH(QString, server);
        QFETCH(QString, serverUrl);
        QFETCH(QString, port);
        QFETCH(QString, baseUrl);
        const Credential c = Credential::fromXtreamInput(server, QStringLiteral(" alice "), QStringLiteral(" pw "));
        QCOMPARE(c.serverUrl, serverUrl);
        QCOMPARE(orNone(c.port), port);
        QCOMPARE(c.baseUrl(), baseUrl);
        QCOMPARE(c.username, QStringLiteral("alice"));
        QCOMPARE(c.password, QStringLiteral("pw"));
        QVERIFY(!c.sourceKind);
        QVERIFY(!c.m3uUrl);
        QCOMPARE(c.kind(), PlaylistKind::xtream);
    }

    void factoryFailures_data()
    {
        QTest::addColumn<int>("factory"); // 0 fromXtreamInput, 1 fromM3uPlaylistUrl, 2 m3uList
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::addRow("ftp server") << 0 << "ftp://host"
                                    << "Invalid Xtream URL: ftp://host";
        QTest::addRow("empty server") << 0 << ""
                                      << "Invalid Xtream URL: ";
        QTest::addRow("blank server") << 0 << "   "
                                      << "Invalid Xtream URL:    ";
        QTest::addRow("no host") << 0 << "http://"
                                 << "Invalid Xtream URL: http://";
        QTest::addRow("playlist without password") << 1 << "http://host:8000/get.php?username=alice&type=m3u_plus"
                                                   << "M3U playlist URL is missing username or password";
        QTest::addRow("playlist with blank password") << 1 << "http://host/get.php?username=alice&password=%20"
                                                      << "M3U playlist URL is missing username or password";
        QTest::addRow("secrets masked in the message")
            << 1 << "ftp://bob:pw@host/get.php?username=alice&password=s3cret"
            << "Invalid M3U playlist URL: ftp://***@host/get.php?username=***&password=***";
        QTest::addRow("m3u list of another scheme") << 2 << "file:///etc/passwd"
                                                    << "Invalid M3U playlist URL: file:///etc/passwd";
    }
    void factoryFailures()
    {
        QFETCH(int, factory);
        QFETCH(QString, input);
        QFETCH(QString, message);
        try {
            if (factory == 0)
                Credential::fromXtreamInput(input, QStringLiteral("u"), QStringLiteral("p"));
            else if (factory == 1)
                Credential::fromM3uPlaylistUrl(input);
            else
                Credential::m3uList(input);
            QFAIL("no format error");
        } catch (const CredentialFormatError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void fromM3uPlaylistUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addRow("keys in any case") << "http://Host:8000/get.php?USERNAME=alice&Password=s3cret&type=m3u_plus"
                                          << "alice"
                                          << "s3cret";
        QTest::addRow("later occurrence wins") << "http://Host:8000/get.php?username=a&UserName=b&password=p"
                                               << "b"
                                               << "p";
        QTest::addRow("form decoding") << "http://Host:8000/get.php?username=a+b&password=p%26q%2B+"
                                       << "a b"
                                       << "p&q+";
    }
    void fromM3uPlaylistUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QString, password);
        const Credential c = Credential::fromM3uPlaylistUrl(url);
        QCOMPARE(c.serverUrl, QStringLiteral("http://host"));
        QCOMPARE(c.port, std::optional<int>(8000));
        QCOMPARE(c.username, user);
        QCOMPARE(c.password, password);
        QVERIFY(!c.isM3u());
        QVERIFY(!c.m3uUrl);
    }

    void m3uList_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("m3uUrl");
        QTest::addColumn<QString>("serverUrl");
        QTest::addRow("no scheme typed") << "example.com/list.m3u"
                                         << "http://example.com/list.m3u"
                                         << "http://example.com";
        QTest::addRow("default port and space") << " HTTPS://Example.com:443/a b.m3u?x=1 "
                                                << "https://example.com/a%20b.m3u?x=1"
                                                << "https://example.com";
    }
    void m3uList()
    {
        QFETCH(QString, url);
        QFETCH(QString, m3uUrl);
        QFETCH(QString, serverUrl);
        const Credential c = Credential::m3uList(url);
        QCOMPARE(c.m3uUrl, std::optional<QString>(m3uUrl));
        QCOMPARE(c.serverUrl, serverUrl);
        QVERIFY(c.isM3u());
        QCOMPARE(c.sourceKind, std::optional<QString>(QStringLiteral("m3u")));
        QVERIFY(c.username.isEmpty() && c.password.isEmpty());
    }

    void urls_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("playlist");
        QTest::addRow("ordinary values unchanged")
            << "alice"
            << "s3cret"
            << "mkv"
            << "http://h:8080/movie/alice/s3cret/12.mkv"
            << "http://h:8080/player_api.php?username=alice&password=s3cret"
            << "http://h:8080/get.php?username=alice&password=s3cret&type=m3u_plus&output=ts";
        QTest::addRow("separators are encoded")
            << "a/b"
            << "p?#&= +%"
            << "m3u8"
            << "http://h:8080/movie/a%2Fb/p%3F%23%26%3D%20%2B%25/12.m3u8"
            << "http://h:8080/player_api.php?username=a%2Fb&password=p%3F%23%26%3D%20%2B%25"
            << "http://h:8080/get.php?username=a%2Fb&password=p%3F%23%26%3D%20%2B%25&type=m3u_plus&output=ts";
        QTest::addRow("path in the extension is dropped")
            << "u"
            << "p"
            << "../../x"
            << "http://h:8080/movie/u/p/12"
            << "http://h:8080/player_api.php?username=u&password=p"
            << "http://h:8080/get.php?username=u&password=p&type=m3u_plus&output=ts";
        QTest::addRow("empty and long extensions are missing")
            << "u"
            << "p"
            << "abcdefghi"
            << "http://h:8080/movie/u/p/12"
            << "http://h:8080/player_api.php?username=u&password=p"
            << "http://h:8080/get.php?username=u&password=p&type=m3u_plus&output=ts";
    }
    void urls()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, extension);
        QFETCH(QString, stream);
        QFETCH(QString, api);
        QFETCH(QString, playlist);
        Credential c = xtream();
        c.username = user;
        c.password = password;
        QCOMPARE(c.streamUrl(u"movie", 12, extension), stream);
        QCOMPARE(c.playerApiUrl(), api);
        QCOMPARE(c.m3uPlusPlaylistUrl(), playlist);
    }

    void urlDetails()
    {
        Credential c = xtream();
        QCOMPARE(c.streamUrl(u"live", 7, u""), QStringLiteral("http://h:8080/live/alice/s3cret/7"));
        QCOMPARE(c.m3uPlusPlaylistUrl(u"m3u8"),
            QStringLiteral("http://h:8080/get.php?username=alice&password=s3cret&type=m3u_plus&output=m3u8"));
        c.serverUrl = QStringLiteral("http://h//");
        c.port.reset();
        QCOMPARE(c.baseUrl(), QStringLiteral("http://h/")); // only one trailing "/" goes
    }

    void backendJsonAndFingerprint()
    {
        const Credential x = xtream();
        QCOMPARE(x.toBackendCredentialsJson(),
            QByteArray("{\"kind\":\"xtream\",\"xtream_url\":\"http://h:8080\",\"xtream_username\":\"alice\","
                       "\"xtream_password\":\"s3cret\"}"));
        QCOMPARE(playlistCredentialFingerprint(x), QStringLiteral("http://h:8080|alice|s3cret"));

        Credential m = Credential::m3uList(QStringLiteral("http://e/l.m3u"));
        QCOMPARE(m.toBackendCredentialsJson(), QByteArray("{\"kind\":\"m3u\",\"m3u_url\":\"http://e/l.m3u\"}"));
        QCOMPARE(playlistCredentialFingerprint(m), QStringLiteral("m3u|http://e/l.m3u"));
        m.m3uUrl.reset();
        QCOMPARE(m.toBackendCredentialsJson(), QByteArray("{\"kind\":\"m3u\",\"m3u_url\":\"\"}"));
        QCOMPARE(playlistCredentialFingerprint(m), QStringLiteral("m3u|"));

        Credential other = x;
        other.sourceKind = QStringLiteral("xtream"); // any text but "m3u" is an Xtream provider
        QCOMPARE(other.kind(), PlaylistKind::xtream);
    }

    void boxLayoutRoundTrip()
    {
        for (const Credential &c : {xtream(), Credential::m3uList(QStringLiteral("http://e/é.m3u"))}) {
            const QByteArray bytes = CredentialAdapter::write(c);
            QCOMPARE(bytes.at(0), char(6));
            const auto back = CredentialAdapter::read(bytes);
            QVERIFY(back);
            QVERIFY(*back == c);
        }
        QCOMPARE(CredentialAdapter::typeId, 0);
        QVERIFY(CredentialAdapter() == CredentialAdapter());
        QCOMPARE(qHash(CredentialAdapter()), qHash(CredentialAdapter()));
    }

    void boxLayoutReading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("port");
        QTest::addRow("missing optional indexes read as null")
            << BoxBytes(3).text(0, "http://h").text(1, "u").text(2, "p").bytes << true << "p" << kNone;
        QTest::addRow("unknown index ignored, repeated index keeps the later") << BoxBytes(6)
                                                                                      .text(0, "http://h")
                                                                                      .text(1, "u")
                                                                                      .text(2, "old")
                                                                                      .integer(9, 5)
                                                                                      .text(2, "new")
                                                                                      .integer(3, 81)
                                                                                      .bytes
                                                                               << true << "new"
                                                                               << "81";
        QTest::addRow("null port") << BoxBytes(6).text(0, "h").text(1, "u").text(2, "p").null(3).null(4).null(5).bytes
                                   << true << "p" << kNone;
        QTest::addRow("password missing") << BoxBytes(2).text(0, "h").text(1, "u").bytes << false << ""
                                          << "";
        QTest::addRow("server not a text") << BoxBytes(3).integer(0, 1).text(1, "u").text(2, "p").bytes << false << ""
                                           << "";
        QTest::addRow("truncated") << BoxBytes(3).text(0, "http://h").text(1, "u").text(2, "p").bytes.chopped(1)
                                   << false << ""
                                   << "";
        QTest::addRow("empty") << QByteArray() << false << ""
                               << "";
    }
    void boxLayoutReading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(QString, password);
        QFETCH(QString, port);
        const auto c = CredentialAdapter::read(bytes);
        QCOMPARE(c.has_value(), readable);
        if (c) {
            QCOMPARE(c->password, password);
            QCOMPARE(orNone(c->port), port);
        }
    }

    void notifierChangesOnlyOnRealChange()
    {
        Scope scope;
        CredentialNotifier *notifier = credentialProvider(scope);
        QCOMPARE(credentialProvider(scope), notifier);
        QVERIFY(!notifier->state());
        QSignalSpy spy(notifier, &CredentialNotifier::changed);

        notifier->set(std::nullopt);
        QCOMPARE(spy.count(), 0);
        notifier->set(xtream());
        QCOMPARE(spy.count(), 1);
        notifier->set(xtream().detachedCopy()); // another object, same six fields
        QCOMPARE(spy.count(), 1);
        Credential changed = xtream();
        changed.port = 8081;
        notifier->set(changed);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(notifier->state()->port, std::optional<int>(8081));
        notifier->set(std::nullopt);
        QCOMPARE(spy.count(), 3);
        QVERIFY(!notifier->hasCredential());
    }
};

QTEST_GUILESS_MAIN(CredentialTest)
#include "tst_credential.moc"
