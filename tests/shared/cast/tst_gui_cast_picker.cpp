// The cast picker in a real window: it searches, lists the stand-in receiver found on
// loopback, and its manual form refuses an address out of range.

#include "core/cast/cast_discovery.h"
#include "core/cast/cast_notifier.h"
#include "core/cast/cast_session.h"
#include "core/utils/http_client.h"
#include "shared/cast/cast_device_picker.h"
#include "shared/theme/app_theme.h"

#include "cast_receiver_stand_in.h"
#include "qml_test_support.h"
#include "started_task.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// One window, built in initTestCase, serves both tests. Each test therefore ends by closing its
// picker and waiting until castPickerScope is gone; a sheet left open would be found by the next
// test's lookups.
class CastPickerGuiTest : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    // Owns the window. It is declared after m_engine, so it is destroyed first, while the engine
    // that made it still exists.
    std::unique_ptr<QObject> m_root;
    // Borrowed from m_root and null until initTestCase has run, so the helpers below cannot be
    // used earlier.
    QQuickWindow *m_window = nullptr;

    QQuickItem *find(const QString &name) { return findVisibleItem(m_window->contentItem(), name); }
    // Gives null when no visible item has the name, which the negative checks in both tests rely
    // on.
    QQuickItem *findInOverlay(const QString &name)
    {
        // Popups live in the window's overlay, below the content item.
        return findVisibleItem(m_window->contentItem(), name);
    }

    // The click goes to the window at the item's centre, not to the item itself, so whatever lies
    // on top at that point receives it.
    void click(QQuickItem *item) { QTest::mouseClick(m_window, Qt::LeftButton, {}, sceneCentre(item)); }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::setLight(false);
        QString error;
        // The window's width is what the sheet's width is compared with later. The "context" item
        // is the content item's first child, and the tests fetch it by that position.
        m_root = createQml(m_engine, R"(
import QtQuick
import Orvanel.Shared

Window {
    width: 1920
    height: 1080
    visible: true
    color: AppTheme.background
    Item { objectName: "context"; anchors.fill: parent }
}
)",
            &error);
        QVERIFY2(m_root, qPrintable(error));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void listsTheStandInAndRefusesBadAddresses()
    {
        // The tile is expected on port 18489, which comes from ssdpReceiverPort below, and not on
        // the 8009 given here.
        CastDiscoveryAnswerers answerers("Stand-in TV", 8009);
        QVERIFY(answerers.listen());
        HttpClient http;
        CastDiscoverySettings settings;
        // Both query targets are loopback with the answerers' own ports, in place of the multicast
        // groups that SSDP and mDNS normally use.
        settings.ssdpTarget = QHostAddress::LocalHost;
        settings.ssdpPort = answerers.ssdpPort();
        settings.mdnsTarget = QHostAddress::LocalHost;
        settings.mdnsPort = answerers.mdnsPort();
        settings.mdnsMulticastListener = false;
        // The receiver's port as the demo's setting gives it (SSDP answers name none).
        settings.ssdpReceiverPort = 18489;
        // The optional is engaged but its list is empty, which is a different answer from nullopt.
        settings.interfaceAddresses = [] { return std::optional<QList<QHostAddress>>(QList<QHostAddress> {}); };
        CastDiscovery discovery(http, Clock::system(), settings);
        CastNotifier::Services services;
        // The lambda refers to the local discovery, so discovery is declared before the notifier
        // and outlives it.
        services.discoverDevices = [&discovery] { return discovery.discoverDevices(); };
        services.makeSession = [] { return std::make_unique<CastSession>(); };
        CastNotifier notifier(std::move(services));

        // value(0) gives null on an empty list instead of asserting, so the check below can report
        // it.
        QQuickItem *context = m_window->contentItem()->childItems().value(0);
        QVERIFY(context);
        StartedTask<void> picker(showCastDevicePicker(
            context, notifier, QStringLiteral("http://h/movie/1.mp4"), QStringLiteral("Up"), std::nullopt));

        QTRY_VERIFY(findInOverlay("castPickerScope"));
        QQuickItem *sheetItem = findInOverlay("castPickerScope");
        QTRY_COMPARE(sheetItem->height(), 430.0);
        QCOMPARE(sheetItem->width(), 1920.0);
        // Has to be read while the search still runs: once a device is listed, this item is
        // expected to be gone.
        QVERIFY(findInOverlay("castPickerSearching"));
        QVERIFY(!findInOverlay("castPickerManual"));

        // Discovery goes through sockets, so the wait is longer than the 5 seconds QTRY_VERIFY
        // allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(findInOverlay("castPickerDevice_0"), 10000);
        QVERIFY(!findInOverlay("castPickerSearching"));
        QQuickItem *tile = findInOverlay("castPickerDevice_0");
        QCOMPARE(tile->property("name").toString(), QStringLiteral("Stand-in TV"));
        QCOMPARE(tile->property("address").toString(), QStringLiteral("127.0.0.1:18489"));

        QQuickItem *reveal = findInOverlay("castPickerReveal");
        QVERIFY(reveal);
        click(reveal);
        QTRY_VERIFY(findInOverlay("castPickerAddress"));
        QQuickItem *address = findInOverlay("castPickerAddress");
        click(address);
        // Keys are sent to the window and reach whichever item has focus, so typing must wait for
        // it.
        QTRY_VERIFY(address->hasActiveFocus());
        // 256 is one above the largest octet. The QByteArray leaves out the terminating zero that
        // a loop over the bare literal would also type.
        for (const char c : QByteArray("256.1.1.1"))
            QTest::keyClick(m_window, c);
        // The field takes the text unchanged, so the refusal below comes from Connect and not from
        // filtered input.
        QCOMPARE(address->property("text").toString(), QStringLiteral("256.1.1.1"));
        click(findInOverlay("castPickerConnect"));
        QTRY_VERIFY(findInOverlay("castPickerManualError"));
        QCOMPARE(findInOverlay("castPickerManualError")->property("text").toString(),
            QStringLiteral("Invalid IP address format."));
        QVERIFY(!notifier.state().connecting);

        // The close button ends the picker.
        click(findInOverlay("castPickerClose"));
        QTRY_VERIFY(picker.finished());
        QTRY_VERIFY(!findInOverlay("castPickerScope"));
    }

    // A downloaded copy: the sheet opens on its message, without a search or a form.
    void downloadedCopySaysSoAtOnce()
    {
        int searches = 0;
        CastNotifier::Services services;
        // Offers a device on purpose: an unwanted search would raise the count and could also show
        // a tile. The return type is spelled out because a coroutine's cannot be deduced.
        services.discoverDevices = [&searches]() -> QCoro::Task<QList<CastDevice>> {
            ++searches;
            co_return QList<CastDevice> {{"Salon", "127.0.0.1", 1}};
        };
        services.makeSession = [] { return std::make_unique<CastSession>(); };
        CastNotifier notifier(std::move(services));

        QQuickItem *context = m_window->contentItem()->childItems().value(0);
        QVERIFY(context);
        StartedTask<void> picker(showCastDevicePicker(context, notifier,
            QStringLiteral("file:///home/viewer/Downloads/vod_201.mkv"), QStringLiteral("Up"), std::nullopt));
        QTRY_VERIFY(findInOverlay("castPickerMessageTitle"));
        QCOMPARE(findInOverlay("castPickerMessageTitle")->property("text").toString(),
            QStringLiteral("A downloaded copy cannot be cast"));
        QCOMPARE(findInOverlay("castPickerMessageHint")->property("text").toString(),
            QStringLiteral("A TV plays titles from the playlist, which no longer offers this one."));
        // These absences are checked only after the message is visible; on a sheet not yet loaded
        // they would hold trivially.
        QVERIFY(!findInOverlay("castPickerSearching"));
        QVERIFY(!findInOverlay("castPickerRetry"));
        QVERIFY(!findInOverlay("castPickerManual"));
        QVERIFY(!findInOverlay("castPickerDevice_0"));
        QCOMPARE(searches, 0);
        QVERIFY(!notifier.state().discovering);

        click(findInOverlay("castPickerClose"));
        QTRY_VERIFY(picker.finished());
        QTRY_VERIFY(!findInOverlay("castPickerScope"));
        QVERIFY(!notifier.state().connecting);
    }
};

QTEST_MAIN(CastPickerGuiTest)
#include "tst_gui_cast_picker.moc"
