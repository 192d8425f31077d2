// The worst answers a provider can serve, fed to the app's readers: each gives its documented
// error text or an empty result, never a crash, and a good answer right after reads whole.

#include "core/api/xtream_client.h"
#include "core/api/xtream_service.h"
#include "core/catalog/m3u_parser.h"
#include "core/utils/gated_catalog.h"
#include "m3u_host.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include <QBuffer>
#include <QTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// 50 * 1024 * 1024 is 52,428,800 bytes with no line break. As JSON it is invalid, and as a
// playlist it holds no entry.
QByteArray oneLongLine()
{
    return QByteArray(50 * 1024 * 1024, 'a');
}

} // namespace

// Tests two ways in: providerAnswers goes over HTTP to a local panel that plays faults, while
// playlists hands bytes straight to the M3U parser.
class BadInputTest : public QObject {
    Q_OBJECT

    std::unique_ptr<XtreamStandIn> m_panel;
    // Services get this as a raw pointer, so it lives as long as the test object and outlasts the
    // service made in each row.
    std::unique_ptr<CatalogIsolateGate> m_gate;

private Q_SLOTS:
    void initTestCase()
    {
        m_panel = std::make_unique<XtreamStandIn>();
        QVERIFY(m_panel->listen());
        m_gate = std::make_unique<CatalogIsolateGate>(2);
    }

    void providerAnswers_data()
    {
        QTest::addColumn<std::optional<FaultSwitch>>("fault");
        QTest::addColumn<QString>("error"); // the start of the error text; empty: no error
        QTest::addColumn<int>("items"); // the live channels read when there is no error

        // An empty body counts as an empty list, not as an error, and so does the object in place
        // of a list further down.
        QTest::addRow("empty body") << std::optional(FaultSwitch::blank()) << QString() << 0;
        QTest::addRow("html error page with 200")
            << std::optional(FaultSwitch::withStatus(200, "<html><body><h1>502 Bad Gateway</h1></body></html>"))
            << QStringLiteral("Invalid JSON answer: ") << 0;
        // The first channel is complete, yet the answer is rejected as a whole; no partial list
        // comes back.
        QTest::addRow("truncated json") << std::optional(
            FaultSwitch::withStatus(200, "[{\"stream_id\":1,\"name\":\"One\"},{\"stream_id\":2,\"name\":\"Tw"))
                                        << QStringLiteral("Invalid JSON answer: ") << 0;
        QTest::addRow("object where a list belongs")
            << std::optional(FaultSwitch::objectInsteadOfList()) << QString() << 0;
        QTest::addRow("50 MB of one line") << std::optional(FaultSwitch::withStatus(200, oneLongLine()))
                                           << QStringLiteral("Invalid JSON answer: ") << 0;
        // 0xC3 opens a two-byte sequence that 0x28, a plain "(", cannot finish. Broken names must
        // not cost a channel, so both are still counted.
        QTest::addRow("invalid utf-8 in a name") << std::optional(FaultSwitch::withStatus(
            200, "[{\"stream_id\":1,\"name\":\"Caf\xC3\x28\"},{\"stream_id\":2,\"name\":\"\xFF\xFE\"}]"))
                                                 << QString() << 2;
        // A byte order mark between two elements is not JSON white space, so it makes the answer
        // invalid.
        QTest::addRow("bom in the middle") << std::optional(FaultSwitch::withStatus(
            200, "[{\"stream_id\":1,\"name\":\"One\"}," + kBom + "{\"stream_id\":2,\"name\":\"Two\"}]"))
                                           << QStringLiteral("Invalid JSON answer: ") << 0;
        // The target is the very path that carries the fault, so the client goes round until it
        // gives up.
        QTest::addRow("redirect loop") << std::optional(FaultSwitch::redirect("/player_api.php"))
                                       << QStringLiteral("Network error: Too many redirects") << 0;
        QTest::addRow("server error page") << std::optional(FaultSwitch::withStatus(503, "<html>down</html>"))
                                           << QStringLiteral("Server error: 503") << 0;
    }

    void providerAnswers()
    {
        QFETCH(std::optional<FaultSwitch>, fault);
        QFETCH(QString, error);
        QFETCH(int, items);

        const Credential credential
            = Credential::fromXtreamInput(m_panel->serverUrl(), m_panel->username(), m_panel->password());
        const XtreamService service(std::make_shared<XtreamClient>(credential.baseUrl()), credential, m_gate.get());
        m_panel->setFault(QStringLiteral("/player_api.php"), fault);
        const auto bad = runTask(service.getLiveStreams(QString()), 30'000);
        // Cleared before the checks, because a failed QVERIFY returns at once and would leave the
        // fault switched on for the next row.
        m_panel->clearFaults();
        // Keeps a call that ran out of its 30 seconds apart from one that ended with an error.
        QVERIFY(bad.finished);
        if (error.isEmpty()) {
            QVERIFY2(bad.ok(), qPrintable(bad.errorText()));
            QCOMPARE(bad.value->size(), items);
        } else {
            QVERIFY(!bad.ok());
            // Only the start is compared: the expected JSON text stops at its colon, and the
            // detail after it differs by input.
            QVERIFY2(bad.errorText().startsWith(error), qPrintable(bad.errorText()));
        }

        // The same service reads a good answer whole right after.
        const auto good = runTask(service.getLiveStreams(QString()), 30'000);
        QVERIFY2(good.ok(), qPrintable(good.errorText()));
        // Compared with the panel's own catalog, so a list cut short by leftovers of the bad
        // answer would fail.
        QCOMPARE(good.value->size(), m_panel->catalog().live.size());
    }

    void playlists_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<QStringList>("live"); // channel names read

        // One complete channel, "One", reused below to show that damage around it does not lose
        // it.
        const QByteArray entry("#EXTINF:-1 group-title=\"News\",One\nhttp://h.example/live/1.ts\n");
        QTest::addRow("0-byte") << QByteArray() << QStringList();
        QTest::addRow("only comments") << QByteArray("#EXTM3U\n# made by hand\n#EXTVLCOPT:http-user-agent=x\n#\n")
                                       << QStringList();
        QTest::addRow("html error page") << QByteArray("<html><body>Forbidden</body></html>") << QStringList();
        QTest::addRow("50 MB of one line") << oneLongLine() << QStringList();
        // The stray 0xC3 becomes one replacement character and the "(" after it survives, giving
        // "Caf", U+FFFD, "(".
        QTest::addRow("invalid utf-8 in a name")
            << QByteArray("#EXTM3U\n#EXTINF:-1,Caf\xC3\x28\nhttp://h.example/live/1.ts\n")
            << QStringList {QStringLiteral("Caf\uFFFD(")};
        QTest::addRow("bom at the start") << kBom + "#EXTM3U\n" + entry << QStringList {QStringLiteral("One")};
        // The mark sits right before the second #EXTINF and must not hide it: both channels are
        // expected.
        QTest::addRow("bom in the middle")
            << QByteArray("#EXTM3U\n") + entry + kBom + "#EXTINF:-1,Two\nhttp://h.example/live/2.ts\n"
            << QStringList {QStringLiteral("One"), QStringLiteral("Two")};
        // The last entry breaks off before its address line, so it is dropped and only "One"
        // remains.
        QTest::addRow("truncated entry") << QByteArray("#EXTM3U\n") + entry + "#EXTINF:-1,Tw"
                                         << QStringList {QStringLiteral("One")};
    }

    void playlists()
    {
        QFETCH(QByteArray, playlist);
        QFETCH(QStringList, live);

        // The result must not depend on the thread count, so the same bytes are parsed with one
        // thread and with three.
        for (const int threads : {1, 3}) {
            const M3uCatalog catalog = parseM3uPlaylistUtf8(playlist, nullptr, threads);
            QStringList names;
            for (const StreamItem &item : catalog.live)
                names.append(item.name);
            // Compares the order as well as the names, so parts parsed in parallel must be joined
            // in file order.
            QCOMPARE(names, live);
            QVERIFY(catalog.movies.isEmpty() && catalog.series.isEmpty());

            // The buffer reads playlist in place, and a new one for each pass starts again at the
            // first byte.
            QBuffer buffer(&playlist);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            const std::optional<M3uCatalog> read = parseM3uPlaylist(buffer, nullptr, threads);
            QVERIFY(read.has_value());
            // Compares whole items, not only names: reading from a device must match parsing from
            // memory.
            QCOMPARE(read->live, catalog.live);
        }
    }
};

QTEST_MAIN(BadInputTest)
#include "tst_bad_input.moc"
