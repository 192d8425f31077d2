// The shell's status pills in the real application, in French, while a playlist refresh runs
// and the provider has just gone silent (the two tallest pills at once): on every branch the
// column covers none of the page's controls and rows, and a click on a pill reaches nothing
// under it.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_slowdown.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/api/playlist_health.h"
#include "core/preferences/preference_notifiers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "core/utils/clock.h"
#include "shared/router/app_router.h"
#include "shared/widgets/top_nav/shell_status_pills.h"
#include "test_paths.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// What the viewer can act on: a control, a text field, or a row or page that scrolls.
bool interactive(const QQuickItem *item)
{
    if (item->inherits("QQuickMouseArea") || item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit") || item->inherits("QQuickFlickable"))
        return item->isEnabled();
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickTapHandler") || child->inherits("QQuickDragHandler")
            || child->inherits("QQuickWheelHandler"))
            return item->isEnabled();
    }
    return false;
}

// The part of an item the window draws: its rectangle cut by every clipping ancestor.
QRectF drawnRect(const QQuickItem *item)
{
    QRectF rect = item->mapRectToScene(item->boundingRect());
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip())
            rect &= up->mapRectToScene(up->boundingRect());
    }
    if (item->window())
        rect &= QRectF(QPointF(), item->window()->size());
    return rect;
}

// The controls and rows under `item` whose drawn part meets `area`, described; the controls
// before the rows and pages that scroll, which name the place better.
QStringList coveredItems(const QQuickItem *item, const QRectF &area)
{
    QStringList controls;
    QStringList scrolling;
    std::function<void(const QQuickItem *)> walk = [&](const QQuickItem *at) {
        if (!at->isVisible() || at->opacity() <= 0)
            return;
        if (interactive(at)) {
            const QRectF rect = drawnRect(at);
            if (!rect.isEmpty() && rect.intersects(area))
                (at->inherits("QQuickFlickable") ? scrolling : controls)
                    << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                           .arg(QString::fromLatin1(at->metaObject()->className()), at->objectName())
                           .arg(rect.x())
                           .arg(rect.y())
                           .arg(rect.width())
                           .arg(rect.height());
        }
        for (const QQuickItem *child : at->childItems())
            walk(child);
    };
    walk(item);
    return controls + scrolling;
}

} // namespace

class ShellStatusPillsGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({12, 30, 6, 20261216})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;
    // Holds the outage notice up for as long as the test looks at it.
    FakeClock m_pillClock;

    QQuickWindow *window() const { return appRuntime().window; }
    Scope &scope() const { return *appRuntime().scope; }
    void shot(const QString &name) const { saveAppShot(name); }
    // The pills drawn now, by their names: the refresh pill and the health bubble.
    QRectF pillRect(const QString &name) const
    {
        QQuickItem *pill = appItem(name);
        return pill ? pill->mapRectToScene(pill->boundingRect()) : QRectF();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(launchAppWithStandIns(m_home, m_account, m_xtream, m_tmdb));
        QVERIFY(runTask(appLanguageModeProvider(scope())->setMode(AppLanguageMode::french)).ok());
        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_xtream));
        QVERIFY(clickAppItem(QStringLiteral("profilesBack")));
        QVERIFY(clickAppItem(QStringLiteral("tab1")));
        QTRY_VERIFY_WITH_TIMEOUT(appItem(QStringLiteral("liveTile_"), true), 20000 * kAppSlowdown);

        // A refresh held on its series for longer than the test, with a two-line subtitle.
        m_xtream.setFault(QStringLiteral("action:get_series"), FaultSwitch::delayed(25000));
        m_xtream.setFault(QStringLiteral("action:get_series_categories"), FaultSwitch::delayed(25000));
        playlistBackgroundRefreshProvider(scope())->startDetached(true, 0);
        QTRY_VERIFY_WITH_TIMEOUT(appItem(QStringLiteral("refreshPill")), 10000 * kAppSlowdown);
        QTRY_VERIFY_WITH_TIMEOUT(m_xtream.requestCount(QStringLiteral("/player_api.php")) > 0
                && !playlistBackgroundRefreshProvider(scope())->state().label.isEmpty(),
            20000 * kAppSlowdown);

        // Then the provider stops answering its health check: the outage is explained.
        auto *pills = qobject_cast<ShellStatusPillsModel *>(appItem(QStringLiteral("statusPillsModel")));
        QVERIFY(pills);
        pills->setClock(m_pillClock);
        m_xtream.setFault(QStringLiteral("action:"), FaultSwitch::withStatus(503));
        playlistHealthMonitorProvider(scope())->onPlaybackFailed();
        QTRY_VERIFY_WITH_TIMEOUT(appItem(QStringLiteral("health-outage")), 20000 * kAppSlowdown);
        QVERIFY(playlistBackgroundRefreshProvider(scope())->isInFlight());
    }

    void cleanupTestCase()
    {
        m_xtream.clearFaults();
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void thePillsCoverNothingOfTheBranch_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("content"); // a name (prefix) that shows once the page is filled

        QTest::addRow("Live") << "tab1"
                              << "liveScreen"
                              << "liveTile_";
        QTest::addRow("Movies") << "tab2"
                                << "vodScreen"
                                << "vodDiscoveryCard_";
        QTest::addRow("Home") << "tab0"
                              << "homeScreen"
                              << "homeHeroCard_";
        QTest::addRow("Series") << "tab3"
                                << "seriesScreen"
                                << "seriesDiscoveryCard_";
    }

    void thePillsCoverNothingOfTheBranch()
    {
        QFETCH(QString, tab);
        QFETCH(QString, page);
        QFETCH(QString, content);
        QVERIFY(clickAppItem(tab));
        QTRY_VERIFY_WITH_TIMEOUT(appItem(content, true), 20000 * kAppSlowdown);
        QTest::qWait(600); // the rails and the pills settle
        QVERIFY(playlistBackgroundRefreshProvider(scope())->isInFlight());
        const QRectF refresh = pillRect(QStringLiteral("refreshPill"));
        const QRectF outage = pillRect(QStringLiteral("health-outage"));
        QVERIFY(!refresh.isEmpty() && !outage.isEmpty());
        shot(QStringLiteral("status_pills_") + page);

        QQuickItem *screen = appItem(page);
        QVERIFY(screen);
        const QStringList coveredByRefresh = coveredItems(screen, refresh);
        QVERIFY2(coveredByRefresh.isEmpty(),
            qPrintable(QStringLiteral("the refresh pill covers ") + coveredByRefresh.mid(0, 4).join(u"; ")));
        const QStringList coveredByOutage = coveredItems(screen, outage);
        QVERIFY2(coveredByOutage.isEmpty(),
            qPrintable(QStringLiteral("the outage bubble covers ") + coveredByOutage.mid(0, 4).join(u"; ")));

        // A click on the refresh pill's text stays on the pill: the page does not change under it.
        const QString path = appRuntime().bootstrap->router()->path();
        QQuickItem *live = appItem(QStringLiteral("liveModeLogos"));
        const bool logos = live && live->property("current").toBool();
        QTest::mouseClick(
            window(), Qt::LeftButton, Qt::NoModifier, QPoint(int(refresh.left() + 60), int(refresh.center().y())));
        QTest::qWait(300);
        QCOMPARE(appRuntime().bootstrap->router()->path(), path);
        QVERIFY(!appItem(QStringLiteral("vodDetailDialog")) && !appItem(QStringLiteral("seriesDetailDialog")));
        if (live)
            QCOMPARE(live->property("current").toBool(), logos);
        QVERIFY(playlistBackgroundRefreshProvider(scope())->isInFlight());
    }
};

QTEST_MAIN(ShellStatusPillsGuiTest)
#include "tst_gui_shell_status_pills.moc"
