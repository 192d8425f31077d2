/*
 * Feeds fixed texts and JSON fixtures to the backend's readers and parsers and compares the values
 * that come out, with no server involved. Qt Test calls the private slots; a slot with a partner
 * ending in _data runs once for each row the partner adds, and QFETCH picks the row's cells by
 * column name and type. JSON fixtures go through doc() first, so the fromJson readers see a parsed
 * document and not raw text. Rows share no state and can be added in any order. Expected cells use
 * a marker such as an empty string, "-" or -1 where an optional value is absent.
 */
#include "core/app_info/app_release.h"
#include "core/app_info/env_config.h"
#include "core/backend/ai/ai_suggestion_models.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_records.h"
#include "core/backend/pairing/pairing_models.h"
#include "fake_account_store.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {
// Turns fixture text into a document for the fromJson readers. A typing error in a fixture ends
// the whole run through qFatal, which does not return. It therefore cannot pass for a reader that
// gave its defaults, and the dereference at the end is reached only with a parsed value.
json::Document doc(const QByteArray &text)
{
    auto parsed = json::parse(text);
    if (!parsed)
        qFatal("bad fixture JSON");
    return std::move(*parsed);
}
} // namespace

// The rows pin down how forgiving each reader is, and the readers differ: one truncates a real
// number where another refuses the record. Check the rows of the reader concerned before moving
// such a rule into shared code.
class BackendRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tokenFingerprint_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("fingerprint");
        // An empty token gives a word instead of hex digits, so it cannot be mistaken for the
        // fingerprint of a real token.
        QTest::addRow("empty") << QString() << "none";
        QTest::addRow("ascii") << "abc"
                               << "41574b";
        QTest::addRow("refresh token") << "refresh-token-1"
                                       << "84b5fa";
        // Three characters, but four UTF-16 units because the emoji takes two, and nine UTF-8
        // bytes. Hashing bytes or code points would feed in different data, so this row guards the
        // choice of unit.
        QTest::addRow("UTF-16 units, surrogate pair") << QString::fromUtf8("é€😀") << "98b56d";
        // The value has only four significant digits, 63af. Without padding the text would be
        // shorter than the six digits of the other rows.
        QTest::addRow("left-padded to six digits") << "hka"
                                                   << "0063af";
    }
    void tokenFingerprint()
    {
        QFETCH(QString, token);
        QFETCH(QString, fingerprint);
        QCOMPARE(authTokenFingerprint(token), fingerprint);
    }

    void emailClaimOfToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("email"); // empty: no claim
        QTest::addRow("email") << fakeJwt("{\"email\":\"a@b.test\"}") << "a@b.test";
        QTest::addRow("trimmed") << fakeJwt("{\"email\":\"  a@b.test \"}") << "a@b.test";
        QTest::addRow("account_email") << fakeJwt("{\"account_email\":\"c@d.test\"}") << "c@d.test";
        // A null counts as an absent key, so the search goes on to the next name instead of
        // stopping with no address.
        QTest::addRow("null email falls to user_email")
            << fakeJwt("{\"email\":null,\"user_email\":\"u@d.test\"}") << "u@d.test";
        QTest::addRow("no at sign") << fakeJwt("{\"email\":\"not-an-address\"}") << "";
        QTest::addRow("blank") << fakeJwt("{\"email\":\"   \"}") << "";
        QTest::addRow("number") << fakeJwt("{\"email\":5}") << "";
        // The bytes c3 a9 and c3 b4 are é and ô in UTF-8; read as Latin-1 each pair would become
        // two characters. The letters after the escapes, r and m, are not hex digits. A letter
        // from a to f there would be taken into the escape and change the fixture.
        QTest::addRow("non-ASCII address")
            << fakeJwt("{\"email\":\"j\xc3\xa9r\xc3\xb4me@exemple.fr\"}") << QString::fromUtf8("jérôme@exemple.fr");
        QTest::addRow("payload is a list") << fakeJwt("[\"a@b.test\"]") << "";
        QTest::addRow("payload not JSON") << fakeJwt("a@b.test") << "";
        // The character @ is outside the Base64 alphabet, so the middle part has no bytes to parse
        // and the reader reports no claim.
        QTest::addRow("payload not Base64") << "h.@@@@.s"
                                            << "";
        // The same text as the payload of the next row, but with no dot in front. The payload is
        // looked for in the second part, so a lone part yields nothing.
        QTest::addRow("one part only") << "eyJlbWFpbCI6ImFAYi50ZXN0In0"
                                       << "";
        // No signature part is needed: the claim is read from the second part as it stands, and
        // nothing here checks a signature.
        QTest::addRow("two parts are enough") << "h.eyJlbWFpbCI6ImFAYi50ZXN0In0"
                                              << "a@b.test";
        // Built by hand to control the raw bytes: 0xff can never occur in UTF-8. The URL alphabet
        // without trailing padding is the form JWT parts take, so the encoding is sound and the
        // bad byte is what makes the reader give up.
        QTest::addRow("invalid UTF-8") << "h."
                + QString::fromLatin1(QByteArray("{\"email\":\"\xff@b\"}")
                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                                       << "";
    }
    void emailClaimOfToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, email);
        // An absent claim and an empty one both become an empty string here, so the rows cannot
        // tell them apart.
        QCOMPARE(backend_json::emailFromJwt(token).value_or(QString()), email);
    }

    void sessionFromTokensPrefersTheGivenEmail()
    {
        const QString token = fakeJwt("{\"email\":\"claim@b.test\"}");
        QCOMPARE(BackendSession::fromTokens(token, QStringLiteral("r"), QStringLiteral(" given@b.test ")).accountEmail,
            std::optional<QString>(QStringLiteral("given@b.test")));
        // A blank address counts as not given. The access token "a" carries no claim, so the
        // address comes from the refresh token, which holds one here.
        QCOMPARE(BackendSession::fromTokens(QStringLiteral("a"), token, QStringLiteral("  ")).accountEmail,
            std::optional<QString>(QStringLiteral("claim@b.test")));
        // A stored token that is a JSON number is still accepted and becomes text: 12 gives "12".
        const auto stored = BackendSession::fromJson(doc("{\"accessToken\":\"a\",\"refreshToken\":12}"));
        QVERIFY(stored.isValid());
        QCOMPARE(stored.refreshToken, QStringLiteral("12"));
        // The record holds no time of saving. It reads as the epoch and not as the current time,
        // so the result does not depend on when the record is loaded.
        QCOMPARE(stored.savedAt.toMSecsSinceEpoch(), 0);
    }

    void pairingStartReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("deviceCode");
        QTest::addColumn<QString>("userCode");
        QTest::addColumn<QString>("qrData");
        QTest::addColumn<int>("expiresIn");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("valid");
        // Shows the defaults for absent fields: an empty user code, 300 seconds until expiry and 2
        // seconds between polls. With no complete address the QR data is the plain one.
        QTest::addRow("only code and address")
            << QByteArray("{\"device_code\":\"d\",\"verification_uri\":\"https://v\"}") << "d"
            << ""
            << "https://v" << 300 << 2 << true;
        QTest::addRow("complete address wins")
            << QByteArray("{\"device_code\":\"d\",\"user_code\":\"AB-12\",\"verification_uri\":\"https://v\","
                          "\"verification_uri_complete\":\"https://v?c=AB-12\",\"expires_in\":600,\"interval\":5}")
            << "d"
            << "AB-12"
            << "https://v?c=AB-12" << 600 << 5 << true;
        // An empty complete address is treated like an absent one; otherwise the QR code would
        // hold nothing although a usable address was sent.
        QTest::addRow("empty complete address")
            << QByteArray("{\"device_code\":\"d\",\"verification_uri\":\"https://v\","
                          "\"verification_uri_complete\":\"\"}")
            << "d"
            << ""
            << "https://v" << 300 << 2 << true;
        // Without an address there is nothing to show the viewer, so the record is invalid even
        // though it has a device code.
        QTest::addRow("no address at all") << QByteArray("{\"device_code\":\"d\",\"verification_uri\":null}") << "d"
                                           << ""
                                           << "" << 300 << 2 << false;
        // Codes sent as numbers become text, a count sent as text becomes a number, and a null
        // interval falls back to 2.
        QTest::addRow("numbers as text and text as numbers") << QByteArray(
            "{\"device_code\":12345,\"user_code\":77,\"verification_uri\":\"u\",\"expires_in\":\"600\","
            "\"interval\":null}") << "12345"
                                                             << "77"
                                                             << "u" << 600 << 2 << true;
        // A real number is cut and not rounded, so 90.9 gives 90. Text that is no number gives the
        // default, not zero.
        QTest::addRow("real truncated, bad text falls back")
            << QByteArray("{\"device_code\":\"d\",\"verification_uri\":\"u\",\"expires_in\":90.9,\"interval\":\"x\"}")
            << "d"
            << ""
            << "u" << 90 << 2 << true;
        // The reader does not clamp: "-5" stays -5 and 0 stays 0, and the record is still valid.
        // The lower limit for polling is applied later, by pollInterval().
        QTest::addRow("signed text, zero passes through")
            << QByteArray("{\"device_code\":\"d\",\"verification_uri\":\"u\",\"expires_in\":\"-5\",\"interval\":0}")
            << "d"
            << ""
            << "u" << -5 << 0 << true;
        // A boolean is not read as 1 nor a list as its first item; both give the default. The
        // record is invalid here because the device code is empty, although the address is
        // present.
        QTest::addRow("boolean and list fall back")
            << QByteArray("{\"device_code\":\"\",\"verification_uri\":\"u\",\"expires_in\":true,\"interval\":[3]}")
            << ""
            << ""
            << "u" << 300 << 2 << false;
    }
    void pairingStartReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, deviceCode);
        QFETCH(QString, userCode);
        QFETCH(QString, qrData);
        QFETCH(int, expiresIn);
        QFETCH(int, interval);
        QFETCH(bool, valid);
        const auto start = DevicePairingStart::fromJson(doc(json));
        QCOMPARE(start.deviceCode, deviceCode);
        QCOMPARE(start.userCode, userCode);
        QCOMPARE(start.qrData(), qrData);
        QCOMPARE(start.expiresIn.count(), expiresIn);
        QCOMPARE(start.interval.count(), interval);
        QCOMPARE(start.isValid(), valid);
    }

    // Keeps a zero or negative interval from the service from turning into polling without a
    // pause.
    void pairingPollIntervalHasAFloor_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("poll");
        QTest::addRow("zero") << 0 << 2;
        QTest::addRow("negative") << -3 << 2;
        // Only values below one second are replaced by 2. A plain lower bound of 2 would turn this
        // 1 into 2 and fail the row.
        QTest::addRow("one second kept") << 1 << 1;
        QTest::addRow("service value kept") << 7 << 7;
    }
    void pairingPollIntervalHasAFloor()
    {
        QFETCH(int, interval);
        QFETCH(int, poll);
        DevicePairingStart start;
        start.interval = std::chrono::seconds(interval);
        QCOMPARE(start.pollInterval().count(), poll);
    }

    void suggestionReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // kind|title|original|year, or empty for none
        // A local title of blanks counts as missing, so the original title fills both places.
        QTest::addRow("blank local title") << QByteArray("{\"kind\":\"movie\",\"title_local\":\" \","
                                                         "\"title_original\":\"Heat\",\"year\":1995}")
                                           << "movie|Heat|Heat|1995";
        // The fallback works the other way too: with an empty original title the local one is used
        // twice. The kind is trimmed, and a year in text form is accepted.
        QTest::addRow("year as text, no original") << QByteArray(
            "{\"kind\":\" series \",\"title_local\":\"Sombre\",\"title_original\":\"\",\"year\":\"2017\"}")
                                                   << "series|Sombre|Sombre|2017";
        QTest::addRow("both titles") << QByteArray("{\"kind\":\"movie\",\"title_local\":\"La Haine\","
                                                   "\"title_original\":\"Hate\",\"year\":1995}")
                                     << "movie|La Haine|Hate|1995";
        QTest::addRow("capital kind") << QByteArray("{\"kind\":\"Movie\",\"title_local\":\"X\",\"year\":1}") << "";
        QTest::addRow("missing year") << QByteArray("{\"kind\":\"movie\",\"title_local\":\"X\"}") << "";
        // Unlike the pairing reader, which cuts 90.9 to 90, this one does not truncate: the whole
        // suggestion is dropped.
        QTest::addRow("fractional year") << QByteArray("{\"kind\":\"movie\",\"title_local\":\"X\",\"year\":1995.5}")
                                         << "";
        // Even 1995.0 is refused. What counts is how the number is written in the JSON, not
        // whether its value is whole.
        QTest::addRow("whole real year") << QByteArray("{\"kind\":\"movie\",\"title_local\":\"X\",\"year\":1995.0}")
                                         << "";
        // One usable title is required; with neither there is nothing to fall back on, so the
        // reader returns no suggestion.
        QTest::addRow("no titles") << QByteArray("{\"kind\":\"movie\",\"year\":2001}") << "";
        QTest::addRow("null kind") << QByteArray("{\"kind\":null,\"title_local\":\"X\",\"year\":2001}") << "";
    }
    void suggestionReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto s = AiSuggestion::fromJson(doc(json));
        // Joins the fields into one text so that a row needs a single expected cell. A title in a
        // new row must not contain the | sign, or two different suggestions could look the same.
        // An empty optional becomes an empty string.
        const QString got = s
            ? QStringList({ai_suggestion_kind::toWire(s->kind), s->title, s->originalTitle, QString::number(s->year)})
                  .join(u'|')
            : QString();
        QCOMPARE(got, expected);
    }

    void quotaScopeAndTextForms()
    {
        QCOMPARE(ai_quota_scope::fromWire(QStringLiteral("  day ")), AiQuotaScope::day);
        // Matching is by exact case after trimming. An unknown or absent value becomes minute, so
        // this reader has no failure result that a caller would have to handle.
        QCOMPARE(ai_quota_scope::fromWire(QStringLiteral("Day")), AiQuotaScope::minute);
        QCOMPARE(ai_quota_scope::fromWire(std::nullopt), AiQuotaScope::minute);
        // The text names the scope only; the second argument, 5, does not appear in it.
        QCOMPARE(AiQuotaExceededException(AiQuotaScope::day, 5).message(),
            QStringLiteral("AiQuotaExceededException(AiQuotaScope.day)"));
        QCOMPARE(AiUnavailableException().message(), QStringLiteral("AiUnavailableException"));
    }

    void appReleaseReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("minimum"); // "-" for none
        QTest::addRow("both") << QByteArray("{\"version\":\" 1.4.2\",\"minimum_supported\":\"1.0.0 \"}") << "1.4.2"
                              << "1.0.0";
        // A blank minimum becomes no minimum at all, not an empty version that later comparisons
        // would have to handle.
        QTest::addRow("blank minimum") << QByteArray("{\"version\":\"2\",\"minimum_supported\":\"  \"}") << "2"
                                       << "-";
        // The two fields differ when absent: the version becomes an empty string, the minimum an
        // empty optional.
        QTest::addRow("absent and null") << QByteArray("{\"minimum_supported\":null}") << ""
                                         << "-";
        QTest::addRow("number") << QByteArray("{\"version\":3}") << "3"
                                << "-";
    }
    void appReleaseReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, version);
        QFETCH(QString, minimum);
        const auto release = AppRelease::fromJson(doc(json));
        QCOMPARE(release.version, version);
        // Using "-" for none keeps an absent minimum apart from an empty one, which would fail the
        // row.
        QCOMPARE(release.minimumSupported.value_or(QStringLiteral("-")), minimum);
    }

    void credentialFromAccount_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("xtreamUrl");
        QTest::addColumn<QString>("m3uUrl");
        QTest::addColumn<QString>("serverUrl");
        QTest::addColumn<int>("port"); // -1: none
        QTest::addColumn<QString>("error");
        // The blanks are trimmed and the missing scheme is filled in. The port stays absent
        // instead of being set to the default of http.
        QTest::addRow("bare host gets http") << "xtream"
                                             << "  panel.example.test "
                                             << ""
                                             << "http://panel.example.test" << -1 << "";
        // The address is split into two fields: scheme and host, in lower case, go to serverUrl
        // and 8443 goes to port. The rest of the address is dropped.
        QTest::addRow("path and query dropped, port kept") << "xtream"
                                                           << "https://Panel.Example.test:8443/c/get.php?x=1"
                                                           << ""
                                                           << "https://panel.example.test" << 8443 << "";
        // Port 80 is kept because it was written out, so a stated default port differs from none.
        QTest::addRow("explicit default port kept") << "xtream"
                                                    << "http://h.test:80"
                                                    << ""
                                                    << "http://h.test" << 80 << "";
        QTest::addRow("unknown kind is xtream") << "other"
                                                << "http://h.test"
                                                << ""
                                                << "http://h.test" << -1 << "";
        // The message ends with the address as it was given. Here that is empty, so the blank
        // after the colon is part of the expected text.
        QTest::addRow("empty url") << "xtream"
                                   << ""
                                   << ""
                                   << "" << -1 << "Invalid Xtream URL: ";
        // Text before a colon can be a scheme, so h.test is read as one and no http is put in
        // front. No host remains, and the error quotes the input unchanged.
        QTest::addRow("host:port reads as a scheme") << "xtream"
                                                     << "h.test:8080"
                                                     << ""
                                                     << "" << -1 << "Invalid Xtream URL: h.test:8080";
        // For a playlist account the server and port are taken from the playlist address, and the
        // Xtream address may be empty.
        QTest::addRow("m3u") << "m3u"
                             << ""
                             << "http://m.test:8000/list.m3u?u=1"
                             << "http://m.test" << 8000 << "";
        QTest::addRow("bad m3u") << "m3u"
                                 << ""
                                 << "ftp://m.test/x"
                                 << "" << -1 << "Invalid M3U playlist URL: ftp://m.test/x";
    }
    void credentialFromAccount()
    {
        QFETCH(QString, kind);
        QFETCH(QString, xtreamUrl);
        QFETCH(QString, m3uUrl);
        QFETCH(QString, serverUrl);
        QFETCH(int, port);
        QFETCH(QString, error);
        BackendCredentials creds;
        creds.kind = kind;
        creds.xtreamUrl = xtreamUrl;
        creds.xtreamUsername = QStringLiteral("user");
        creds.xtreamPassword = QStringLiteral("pass");
        creds.m3uUrl = m3uUrl;
        try {
            const Credential c = toCredential(creds);
            // Reached only when nothing was thrown, so a row that expects an error fails here and
            // prints the message it was waiting for.
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(c.serverUrl, serverUrl);
            QCOMPARE(c.port.value_or(-1), port);
            // A playlist keeps its full address, path and query included, since serverUrl holds
            // only scheme and host.
            if (kind == QLatin1String("m3u")) {
                QCOMPARE(c.m3uUrl, std::optional<QString>(m3uUrl));
            } else {
                QCOMPARE(c.username, QStringLiteral("user"));
                QCOMPARE(c.password, QStringLiteral("pass"));
                // Other accounts must leave both fields unset, also for the unknown kind "other".
                QVERIFY(!c.sourceKind && !c.m3uUrl);
            }
        } catch (const CredentialFormatError &e) {
            // A row that expects success has an empty error cell, so an unexpected exception fails
            // on its own text.
            QCOMPARE(e.message(), error);
        }
    }

    void envConfigParsing()
    {
        // Covers blanks around the equals sign, both kinds of quotes, a CRLF line end and the
        // export prefix. A value is split off at the first equals sign, so s=cr#t keeps its second
        // one, and the # inside it starts no comment. The two malformed lines do not stop the
        // parse: EMPTY after them is still read.
        const auto config = EnvConfig::parse("# comment\n"
                                             "ORVANEL_BACKEND_URL = 'https://a.test'\r\n"
                                             "export GOOGLE_CLIENT_SECRET=\"s=cr#t\"\n"
                                             "BROKEN LINE\n"
                                             "=novalue\n"
                                             "EMPTY=\n");
        QCOMPARE(config.value(QStringLiteral("ORVANEL_BACKEND_URL")), std::optional<QString>("https://a.test"));
        QCOMPARE(config.value(QStringLiteral("GOOGLE_CLIENT_SECRET")), std::optional<QString>("s=cr#t"));
        // A key with nothing after the equals sign is present with an empty value, while an
        // unknown key gives no value. Callers can tell the two apart.
        QCOMPARE(config.value(QStringLiteral("EMPTY")), std::optional<QString>(""));
        QVERIFY(!config.value(QStringLiteral("BROKEN LINE")));
        QVERIFY(!config.value(QStringLiteral("MISSING")));
    }
};

// Runs the class with a core application only, so no display is needed. The include that follows
// brings in the generated meta-object code, which a class with Q_OBJECT in a source file needs in
// order to link.
QTEST_GUILESS_MAIN(BackendRecordsTest)
#include "tst_backend_records.moc"
