// The cast picker's decisions: which view it shows, the connected marker, the manual form's
// checks and what it hands to the cast notifier.

#include "core/cast/cast_notifier.h"
#include "core/cast/cast_session.h"
#include "l10n/app_translations.h"
#include "shared/cast/cast_device_picker.h"

#include "started_task.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Inherits the AppException constructors, so the rig can throw a message as a distinct type from
// its discovery coroutine.
class DiscoveryError : public AppException {
public:
    using AppException::AppException;
};

// Joins a picker model to a real notifier whose discovery runs on a clock the test moves by hand.
// The service lambdas capture this, so a Rig has to stay at the address where it was built. Member
// order matters too: destruction runs backwards, so the model goes before the notifier it was
// given, and the clock goes last.
struct Rig {
    FakeClock clock;
    // The answer of the next discovery, after one second; none: it fails.
    std::optional<QList<CastDevice>> found = QList<CastDevice> {};
    std::unique_ptr<CastNotifier> notifier;
    std::unique_ptr<CastPickerModel> model;

    Rig()
    {
        CastNotifier::Services services;
        // The list is read after the sleep, not when discovery starts, so a test can still change
        // found until it advances the clock. An empty optional becomes an exception, while an
        // empty list is a successful answer with no devices. The captured this lives in the lambda
        // object rather than in the coroutine frame, so the stored lambda must outlive a pending
        // call.
        services.discoverDevices = [this]() -> QCoro::Task<QList<CastDevice>> {
            co_await sleepFor(clock, Millis(1000));
            if (!found)
                throw DiscoveryError(QStringLiteral("Network discovery failed."));
            co_return *found;
        };
        services.makeSession = [this] { return std::make_unique<CastSession>(clock); };
        notifier = std::make_unique<CastNotifier>(std::move(services));
        model = std::make_unique<CastPickerModel>(
            *notifier, QStringLiteral("http://h/movie/1.mp4"), QStringLiteral("Up"), std::nullopt);
    }

    // Runs one whole discovery: retry starts it, the clock then passes the one-second sleep, and
    // pending events are delivered. The advance must come after retry, since the sleep has to
    // exist before time can end it. Callers still wait with QTRY macros where the result may need
    // more turns of the event loop.
    void discover()
    {
        model->retry();
        clock.advance(Millis(1000));
        QCoreApplication::processEvents();
    }
};

} // namespace

// A function ending in _data fills the table for the test of the same name, which then runs once
// per row. Tests that need a notifier build their own Rig, so rows share no devices or
// diagnostics; the installed language is process-wide and has to be put back by hand.
class CastPickerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sheetHeight_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("sheet");
        // 385 is 55 percent of 700. The same share would give 594 for a height of 1080 and 275 for
        // a height of 500, so the 430 and 380 rows cover sizes where a plain share of the height
        // is not the answer.
        QTest::addRow("1920 x 1080") << 1920.0 << 1080.0 << 430.0;
        QTest::addRow("600 x 700") << 600.0 << 700.0 << 385.0;
        QTest::addRow("wide and low") << 800.0 << 500.0 << 380.0;
    }

    void sheetHeight()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, sheet);
        QCOMPARE(castPickerSheetHeight(width, height), sheet);
    }

    // One rig goes through the views in sequence, and each stage relies on what the previous one
    // left: the typed text survives the first discovery, and the devices found later survive a
    // failure.
    void views()
    {
        Rig rig;
        QSignalSpy changed(rig.model.get(), &CastPickerModel::stateChanged);
        rig.model->revealManual();
        rig.model->setIpText("10.0.0.");
        // The clock is not advanced yet, so discovery stays suspended in its sleep and the
        // searching view can be observed.
        rig.model->retry();
        QCOMPARE(rig.model->view(), QStringLiteral("searching"));
        // The form is hidden during discovery and comes back as it was.
        QVERIFY(!rig.model->manualSectionVisible());
        rig.clock.advance(Millis(1000));
        QTRY_COMPARE(rig.model->view(), QStringLiteral("empty"));
        QVERIFY(rig.model->manualSectionVisible());
        QVERIFY(rig.model->manualRevealed());
        QCOMPARE(rig.model->ipText(), QStringLiteral("10.0.0."));
        // A lower bound, so extra notifications do not break the test.
        QVERIFY(changed.size() >= 2);

        // No device has been found so far, so this failure has nothing to list and gets its own
        // view.
        rig.found.reset();
        rig.discover();
        QTRY_COMPARE(rig.model->view(), QStringLiteral("failed"));

        rig.found = QList<CastDevice> {{"Salon", "10.0.0.2", 8009}, {"Bureau", "10.0.0.3", 8009}};
        rig.discover();
        QTRY_COMPARE(rig.model->view(), QStringLiteral("devices"));

        // A failed rediscovery still lists the devices found before.
        rig.found.reset();
        rig.discover();
        // Waits on the error rather than the view, because the view is "devices" both before and
        // after this discovery and could not show that it had ended.
        QTRY_VERIFY(rig.notifier->state().error.has_value());
        QCOMPARE(rig.model->view(), QStringLiteral("devices"));
        QCOMPARE(rig.model->devices().size(), 2);
        QCOMPARE(rig.model->devices().at(1).toMap().value("address").toString(), QStringLiteral("10.0.0.3:8009"));
    }

    // The marker follows host and port, whatever the name, and goes to the first match only.
    void connectedMarker_data()
    {
        QTest::addColumn<std::optional<CastDevice>>("connected");
        QTest::addColumn<int>("index");
        QTest::addRow("none") << std::optional<CastDevice>() << -1;
        QTest::addRow("other name, same host and port")
            << std::optional<CastDevice>(CastDevice {"Renamed", "10.0.0.2", 8009}) << 0;
        QTest::addRow("same host, other port")
            << std::optional<CastDevice>(CastDevice {"Salon", "10.0.0.2", 8010}) << 1;
        QTest::addRow("not listed") << std::optional<CastDevice>(CastDevice {"Salon", "10.0.0.9", 8009}) << -1;
    }

    void connectedMarker()
    {
        QFETCH(std::optional<CastDevice>, connected);
        QFETCH(int, index);
        const QList<CastDevice> devices {
            {"Salon", "10.0.0.2", 8009}, {"Salon 2", "10.0.0.2", 8010}, {"Again", "10.0.0.2", 8009}};
        QCOMPARE(castPickerConnectedIndex(devices, connected), index);
    }

    void manualForm_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message"); // empty: connects
        QTest::addColumn<QString>("target");
        const QString bad = "Invalid IP address format.";
        const QString badPort = "Port must be between 1 and 65535.";
        QTest::addRow("empty port is 8009") << "127.0.0.1"
                                            << "" << QString() << "127.0.0.1:8009";
        // Covers two rules at once: blanks around the address are dropped, and port text that is
        // not a number falls back to the default instead of being refused.
        QTest::addRow("letters are 8009") << " 127.0.0.1 "
                                          << "abc" << QString() << "127.0.0.1:8009";
        QTest::addRow("given port") << "127.0.0.1"
                                    << " 9 " << QString() << "127.0.0.1:9";
        QTest::addRow("port 70000") << "192.168.1.20"
                                    << "70000" << badPort << "";
        QTest::addRow("port 0") << "192.168.1.20"
                                << "0" << badPort << "";
        // A number too long for an integer is still a number, far above the range.
        QTest::addRow("port beyond the integer range") << "192.168.1.20"
                                                       << "99999999999" << badPort << "";
        // 99999999999 overflows 32 bits but fits in 64, while this 23-digit value fits in neither.
        // Both must give the range message, not the fallback to 8009 that letters get.
        QTest::addRow("port beyond 64 bits") << "192.168.1.20"
                                             << "99999999999999999999999" << badPort << "";
        // A signed number counts as a number, so it is refused rather than replaced by 8009.
        QTest::addRow("negative port") << "192.168.1.20"
                                       << "-5" << badPort << "";
        QTest::addRow("leading zero") << "192.168.01.20"
                                      << "" << bad << "";
        QTest::addRow("256") << "256.1.1.1"
                             << "" << bad << "";
        QTest::addRow("three numbers") << "192.168.1"
                                       << "" << bad << "";
        QTest::addRow("trailing dot") << "192.168.1.20."
                                      << "" << bad << "";
        // The port is valid here, so the message can only come from the address, and blanks count
        // as missing rather than badly formed.
        QTest::addRow("blanks") << "   "
                                << "8009"
                                << "Please enter an IP address."
                                << "";
    }

    void manualForm()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, message);
        QFETCH(QString, target);
        Rig rig;
        QSignalSpy closes(rig.model.get(), &CastPickerModel::closeRequested);
        rig.model->revealManual();
        rig.model->setIpText(address);
        rig.model->setPortText(port);
        rig.model->connectManual();
        // A null and an empty QString compare equal, so rows without a message expect an empty
        // error.
        QCOMPARE(rig.model->manualError(), message);
        QCOMPARE(closes.size(), message.isEmpty() ? 1 : 0);
        if (message.isEmpty()) {
            // The notifier tries the typed receiver (nothing listens there) and records it.
            QVERIFY(rig.notifier->state().connecting);
            QTRY_VERIFY(!rig.notifier->state().connecting);
            QVERIFY(rig.notifier->state().diagnostics.join('\n').contains("Connecting to " + target));
        } else {
            QVERIFY(!rig.notifier->state().connecting);
        }
    }

    // Each press replaces the message; a valid press clears it.
    void messagesReplaceEachOther()
    {
        Rig rig;
        rig.model->connectManual();
        QCOMPARE(rig.model->manualError(), QStringLiteral("Please enter an IP address."));
        rig.model->setIpText("1.2.3");
        // Typing alone leaves the old message in place; the new text is judged at the next press.
        QCOMPARE(rig.model->manualError(), QStringLiteral("Please enter an IP address."));
        rig.model->connectManual();
        QCOMPARE(rig.model->manualError(), QStringLiteral("Invalid IP address format."));
    }

    // A downloaded copy plays from a file no receiver can fetch: the picker says so at once,
    // searches nothing and casts nothing, whatever is pressed.
    void downloadedCopyIsNotCast_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("view");
        QTest::addRow("file") << "file:///home/viewer/Downloads/vod_201.mkv"
                              << "download";
        // The control row: the same presses on a network address must search and connect, which
        // shows that the download row stays idle because of its URL.
        QTest::addRow("provider stream") << "http://h/movie/201.mkv"
                                         << "devices";
    }

    void downloadedCopyIsNotCast()
    {
        QFETCH(QString, url);
        QFETCH(QString, view);
        Rig rig;
        rig.found = QList<CastDevice> {{"Salon", "127.0.0.1", 1}};
        rig.discover();
        // The list has to reach the notifier first, because the model built next takes its view
        // from the notifier's state.
        QTRY_COMPARE(rig.notifier->state().devices.size(), 1);
        // A second model on the same notifier, differing from the rig's own in its URL.
        CastPickerModel model(*rig.notifier, url, QStringLiteral("Le Grand Voyage"), std::nullopt);
        QCOMPARE(model.view(), view);
        const bool download = view == u"download";
        QCOMPARE(model.manualSectionVisible(), !download);

        QSignalSpy closes(&model, &CastPickerModel::closeRequested);
        // The rig hands its list over with each answer.
        rig.found = QList<CastDevice> {{"Salon", "127.0.0.1", 1}};
        model.retry();
        QCOMPARE(rig.notifier->state().discovering, !download);
        rig.clock.advance(Millis(1000));
        QTRY_VERIFY(!rig.notifier->state().discovering);
        model.revealManual();
        model.setIpText("127.0.0.1");
        model.connectManual();
        // Empty in both rows: the address is valid, and a downloaded copy reports no form error
        // either.
        QCOMPARE(model.manualError(), QString());
        QCOMPARE(closes.size(), download ? 0 : 1);
        model.connectDevice(0);
        // No events run between the two presses, so the tile is pressed while the manual attempt
        // is still pending, and the picker asks to close a second time.
        QCOMPARE(closes.size(), download ? 0 : 2);
        QCOMPARE(rig.notifier->state().connecting, !download);
        QTRY_VERIFY(!rig.notifier->state().connecting);
        // An attempt leaves diagnostics even when it fails, so an empty list shows that none was
        // started for the download.
        QCOMPARE(rig.notifier->state().diagnostics.isEmpty(), download);
    }

    // The message in the three languages.
    void downloadTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addRow("en") << "en"
                            << "A downloaded copy cannot be cast"
                            << "A TV plays titles from the playlist, which no longer offers this one.";
        QTest::addRow("fr") << "fr"
                            << "Impossible de caster une copie téléchargée"
                            << "La TV lit les titres depuis la playlist, qui ne propose plus celui-ci.";
        QTest::addRow("es") << "es"
                            << "No se puede transmitir una copia descargada"
                            << "La TV reproduce los títulos desde la lista, que ya no ofrece este.";
    }

    void downloadTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        AppTranslations::instance().install(AppLocale(language));
        const QString shownTitle = CastPickerModel::text("downloadTitle");
        const QString shownHint = CastPickerModel::text("downloadHint");
        // English returns before the comparisons because a failing QCOMPARE leaves the function at
        // once, and other tests compare against English messages. Both texts are therefore read
        // into locals first.
        AppTranslations::instance().install(AppLocale(QStringLiteral("en")));
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownHint, hint);
    }

    void deviceTileCasts()
    {
        Rig rig;
        rig.found = QList<CastDevice> {{"Salon", "127.0.0.1", 1}};
        rig.discover();
        QTRY_COMPARE(rig.model->view(), QStringLiteral("devices"));
        QSignalSpy closes(rig.model.get(), &CastPickerModel::closeRequested);
        // The tile index refers to the notifier's list, here its single entry, and takes the same
        // route as the form: a close request, a pending attempt and a diagnostics line with host
        // and port.
        rig.model->connectDevice(0);
        QCOMPARE(closes.size(), 1);
        QVERIFY(rig.notifier->state().connecting);
        QTRY_VERIFY(!rig.notifier->state().connecting);
        QVERIFY(rig.notifier->state().diagnostics.join('\n').contains("Connecting to 127.0.0.1:1"));
    }
};

// Supplies the application object whose event loop the QTRY waits depend on. The moc output is
// included below because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_MAIN(CastPickerTest)
#include "tst_cast_picker.moc"
