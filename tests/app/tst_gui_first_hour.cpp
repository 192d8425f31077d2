// A new viewer's first hour in the real application, with clicks and keys only: signed in
// on a profile without a playlist, the Live tab says so and its button opens the playlist
// dialog; the settings page can be left with Escape, Alt+Left, the mouse's back button and its
// own back arrow; the Movies grid answers End, Home and Page Down and shows where it is.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/storage/local_storage.h"
#include "shared/router/app_router.h"
#include "test_paths.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class FirstHourGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 90, 0, 20261215, 2})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;

    QQuickWindow *window() const { return appRuntime().window; }
    AppRouter *router() const { return appRuntime().bootstrap->router(); }
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    bool type(const QString &field, const QString &text) { return typeIntoAppItem(field, text); }
    void shot(const QString &name) const { saveAppShot(name); }
    // The settings page from the top bar's gear, on top of the shell.
    bool openSettings()
    {
        if (!click(QStringLiteral("settingsButton")))
            return false;
        return QTest::qWaitFor([this] { return router()->path() == QLatin1String("/settings"); }, 5000)
            && QTest::qWaitFor([this] { return find(QStringLiteral("settingsBack")) != nullptr; }, 5000);
    }
    bool backOnTheShell()
    {
        return QTest::qWaitFor(
            [this] { return router()->isShellOnTop() && router()->path() == QLatin1String("/live"); }, 5000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(launchAppWithStandIns(m_home, m_account, m_xtream, m_tmdb)); }

    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void fromNoPlaylistToTheEndOfTheMovies()
    {
        QVERIFY(type(QStringLiteral("emailField"), QString::fromLatin1(AccountStandIn::kDemoEmail)));
        QVERIFY(type(QStringLiteral("passwordField"), QString::fromLatin1(AccountStandIn::kDemoPassword)));
        QVERIFY(click(QStringLiteral("primaryButton")));
        QVERIFY(click(QStringLiteral("profileCircle_") + QString::fromLatin1(AccountStandIn::kDemoProfileId)));

        // No playlist: the Live tab says so instead of "No channels found".
        QVERIFY(click(QStringLiteral("tab1"), false, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("noPlaylistMessage")), 10000);
        QVERIFY(!find(QStringLiteral("liveStatus")));
        shot(QStringLiteral("first_hour_no_playlist"));

        // The settings page can be left every way, back to where the viewer was.
        QVERIFY(openSettings());
        QVERIFY(!find(QStringLiteral("topBar")));
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(backOnTheShell());
        QVERIFY(openSettings());
        QTest::keyClick(window(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(backOnTheShell());
        QVERIFY(openSettings());
        QTest::mouseClick(window(), Qt::BackButton, Qt::NoModifier, QPoint(640, 400));
        QVERIFY(backOnTheShell());
        QVERIFY(openSettings());
        QVERIFY(click(QStringLiteral("settingsBack")));
        QVERIFY(backOnTheShell());
        // The shell itself has nowhere to go back to: Escape leaves it where it is.
        QTest::keyClick(window(), Qt::Key_Escape);
        QTest::qWait(100);
        QVERIFY(router()->isShellOnTop());

        // The empty state's button opens the playlist dialog for the open profile.
        QVERIFY(click(QStringLiteral("statusAction")));
        QTRY_VERIFY(find(QStringLiteral("editProviderDialog")));
        QVERIFY(type(QStringLiteral("providerServerField"), m_xtream.serverUrl()));
        QVERIFY(type(QStringLiteral("providerUsernameField"), m_xtream.username()));
        QVERIFY(type(QStringLiteral("providerPasswordField"), m_xtream.password()));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 90000);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("liveTile_"), true), 30000);
        QVERIFY(!find(QStringLiteral("noPlaylistMessage")));

        // The Movies grid: End reaches the last tile, Home the first; the ring shows the place.
        QVERIFY(click(QStringLiteral("tab2")));
        QVERIFY(click(QStringLiteral("vodPill_3"), false, 30000)); // the first category
        QQuickItem *grid = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((grid = find(QStringLiteral("vodMovieGrid"))) != nullptr, 30000);
        QTRY_VERIFY(grid->property("count").toInt() > 12);
        const int count = grid->property("count").toInt();
        QTRY_VERIFY(grid->hasActiveFocus());
        QVERIFY(!find(QStringLiteral("vodGridFocusRing")));

        QTest::keyClick(window(), Qt::Key_End);
        QTRY_COMPARE(grid->property("currentIndex").toInt(), count - 1);
        QTRY_VERIFY(grid->property("atYEnd").toBool());
        QVERIFY(find(QStringLiteral("vodGridFocusRing")));
        QVERIFY(find(QStringLiteral("vodGridScrollBar")));
        QQuickItem *last = grid->property("currentItem").value<QQuickItem *>();
        QVERIFY(last && last->isVisible());
        const QPointF lastBottom = last->mapToItem(grid, QPointF(0, last->height()));
        QVERIFY2(lastBottom.y() <= grid->height(), "the last tile shows whole");
        // The ring sits around that tile.
        QQuickItem *ring = find(QStringLiteral("vodGridFocusRing"));
        QCOMPARE(ring->mapToScene(QPointF(4, 4)), last->mapToScene(QPointF(0, 0)));
        shot(QStringLiteral("first_hour_movies_end"));

        QTest::keyClick(window(), Qt::Key_Home);
        QTRY_COMPARE(grid->property("currentIndex").toInt(), 0);
        QTRY_VERIFY(grid->property("atYBeginning").toBool());
        QTest::keyClick(window(), Qt::Key_PageDown);
        QTRY_VERIFY(grid->property("currentIndex").toInt() > 0);
        QTRY_VERIFY(!grid->property("atYBeginning").toBool());
        // The tile the keys moved to shows below the sticky header.
        QQuickItem *current = grid->property("currentItem").value<QQuickItem *>();
        QVERIFY(current);
        QTRY_VERIFY(current->mapToItem(grid, QPointF(0, 0)).y() >= 194);
    }
};

QTEST_MAIN(FirstHourGuiTest)
#include "tst_gui_first_hour.moc"
