// The display sleep inhibitor against stand-ins of the desktop's screen saver and portal on
// a private session bus.

#include "session_bus_stand_in.h"
#include "shared/platform/display_sleep_inhibitor.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {
// Only the addresses of these two serve as holder keys; the characters are never read here. They
// have static storage, so a key stays valid for as long as an inhibitor may remember it.
const char kHolderA = 'a';
const char kHolderB = 'b';
} // namespace

class TestDisplaySleepInhibitor : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    // Counts on through the whole run and is not reset with the bus, so no name repeats: the first
    // row gets standin-1 and client-2, the next starts at standin-3. Qt keeps connection names per
    // process, and a repeated one could bring back an older connection.
    int m_connection = 0;

    QDBusConnection connection(const QString &role)
    {
        return m_bus->connect(QStringLiteral("%1-%2").arg(role).arg(++m_connection));
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so each starts on an empty bus. When the
    // check fails, QtTest skips the test function itself.
    void init()
    {
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(m_bus->isRunning(), "dbus-daemon did not start");
    }
    void cleanup() { m_bus.reset(); }

    void inhibitsThroughWhatAnswers_data()
    {
        QTest::addColumn<QList<int>>("services");
        QTest::addColumn<int>("backend");
        QTest::addColumn<QStringList>("calls");
        const int saver = int(ScreenSaverStandIn::Service::screenSaver);
        const int portal = int(ScreenSaverStandIn::Service::portal);
        // The number in the second call has to be the one the first call returned: 41 comes back
        // from Inhibit and is handed to UnInhibit.
        QTest::addRow("screen saver") << QList<int> {saver} << int(DisplaySleepInhibitor::Backend::screenSaver)
                                      << QStringList {"Inhibit OrvanelTV Playing video -> 41", "UnInhibit 41"};
        // With both services present the portal must stay untouched, so the expected list has no
        // portal entry.
        QTest::addRow("screen saver before the portal")
            << QList<int> {saver, portal} << int(DisplaySleepInhibitor::Backend::screenSaver)
            << QStringList {"Inhibit OrvanelTV Playing video -> 41", "UnInhibit 41"};
        QTest::addRow("portal only") << QList<int> {portal} << int(DisplaySleepInhibitor::Backend::portal)
                                     << QStringList {"portal Inhibit 8 Playing video -> "
                                                     "/org/freedesktop/portal/desktop/request/t/41",
                                            "portal Close /org/freedesktop/portal/desktop/request/t/41"};
    }
    void inhibitsThroughWhatAnswers()
    {
        QFETCH(QList<int>, services);
        QFETCH(int, backend);
        QFETCH(QStringList, calls);
        QCoreApplication::setApplicationName(QStringLiteral("OrvanelTV"));
        std::vector<std::unique_ptr<ScreenSaverStandIn>> standIns;
        for (int service : services) {
            standIns.push_back(std::make_unique<ScreenSaverStandIn>(
                connection(QStringLiteral("standin")), ScreenSaverStandIn::Service(service)));
            QVERIFY(standIns.back()->isRegistered());
        }
        DisplaySleepInhibitor inhibitor(connection(QStringLiteral("client")));
        QSignalSpy changed(&inhibitor, &DisplaySleepInhibitor::inhibitedChanged);

        inhibitor.acquire(&kHolderA);
        // The answer arrives through the event loop, so the test polls here and reads the backend
        // only afterwards. The release below takes effect at once and needs no wait.
        QTRY_VERIFY(inhibitor.isInhibited());
        QCOMPARE(int(inhibitor.backend()), backend);
        inhibitor.release(&kHolderA);
        QVERIFY(!inhibitor.isInhibited());

        QStringList seen;
        QTRY_VERIFY((seen = [&] {
            QStringList all;
            for (const auto &s : standIns)
                all += s->calls();
            return all;
        }()) == calls);
        for (const auto &s : standIns)
            QCOMPARE(s->activeCount(), 0);
        // One change to inhibited and one back; a repeated signal would raise the count.
        QCOMPARE(changed.size(), 2);
    }

    // One inhibition however many holders; it ends with the last of them.
    void lastHolderReleases()
    {
        ScreenSaverStandIn saver(connection(QStringLiteral("standin")));
        QVERIFY(saver.isRegistered());
        DisplaySleepInhibitor inhibitor(connection(QStringLiteral("client")));
        inhibitor.acquire(&kHolderA);
        inhibitor.acquire(&kHolderB);
        // A second acquire by the same holder adds nothing: the holders are a and b, so a single
        // release of a leaves just b.
        inhibitor.acquire(&kHolderA);
        QTRY_COMPARE(saver.activeCount(), 1);
        inhibitor.release(&kHolderA);
        // That something does not happen cannot be polled for, so a wrong UnInhibit gets 50 ms to
        // arrive before the count is read.
        QTest::qWait(50);
        QCOMPARE(saver.activeCount(), 1);
        QVERIFY(inhibitor.isInhibited());
        inhibitor.release(&kHolderB);
        QTRY_COMPARE(saver.activeCount(), 0);
        QCOMPARE(saver.calls().size(), 2);
    }

    // Released before the desktop answered: the cookie that arrives is handed back at once.
    void releaseWhileTheCallIsInFlight()
    {
        ScreenSaverStandIn saver(connection(QStringLiteral("standin")));
        DisplaySleepInhibitor inhibitor(connection(QStringLiteral("client")));
        inhibitor.acquire(&kHolderA);
        // No event loop runs between the two calls, so the answer to the first cannot have been
        // handled yet.
        inhibitor.release(&kHolderA);
        QTRY_COMPARE(saver.calls().size(), 2);
        QCOMPARE(saver.activeCount(), 0);
        QVERIFY(!inhibitor.isInhibited());
        // A new request after that is served again.
        inhibitor.acquire(&kHolderA);
        QTRY_VERIFY(inhibitor.isInhibited());
        QCOMPARE(saver.activeCount(), 1);
    }

    void withoutServiceOrBusNothingFails_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::addRow("bus without the services") << true;
        QTest::addRow("no bus") << false;
    }
    void withoutServiceOrBusNothingFails()
    {
        QFETCH(bool, bus);
        // A QDBusConnection made from a name that was never connected is a disconnected one, which
        // gives the row without a bus.
        DisplaySleepInhibitor inhibitor(
            bus ? connection(QStringLiteral("client")) : QDBusConnection(QStringLiteral("not-connected")));
        inhibitor.acquire(&kHolderA);
        QTest::qWait(300);
        QVERIFY(!inhibitor.isInhibited());
        QCOMPARE(inhibitor.backend(), DisplaySleepInhibitor::Backend::none);
        inhibitor.release(&kHolderA);
        QVERIFY(!inhibitor.isRequested());
    }

    // The inhibitor goes away while it holds an inhibition: the desktop gets it back.
    void destructionReleases()
    {
        ScreenSaverStandIn saver(connection(QStringLiteral("standin")));
        {
            DisplaySleepInhibitor inhibitor(connection(QStringLiteral("client")));
            inhibitor.acquire(&kHolderA);
            // Waits for the grant first, otherwise the closing brace would test a call still in
            // flight instead of a held inhibition.
            QTRY_VERIFY(inhibitor.isInhibited());
        }
        QTRY_COMPARE(saver.activeCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDisplaySleepInhibitor)
#include "tst_display_sleep_inhibitor.moc"
