#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_slowdown.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/preferences/preference_notifiers.h"
#include "core/storage/local_storage.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/provider.h"
#include "player_media.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <malloc.h>

#include <algorithm>
#include <limits>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// How long the UI thread went without turning its event loop: the longest gap between the ticks
// of a 20 ms timer since the last reset.
class UiHeartbeat : public QObject {
public:
    UiHeartbeat()
    {
        m_timer.setInterval(20);
        QObject::connect(
            &m_timer, &QTimer::timeout, this, [this] { m_longestMs = std::max(m_longestMs, m_sinceTick.restart()); });
        reset();
        m_timer.start();
    }
    void reset()
    {
        m_sinceTick.start();
        m_longestMs = 0;
    }
    qint64 longestMs() const { return std::max(m_longestMs, m_sinceTick.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestMs = 0;
};

// The runs every provider of the application's scope has started so far: what a change sets
// off, counted.
qint64 providerRuns()
{
    qint64 runs = 0;
    for (const ProviderBase *provider : appRuntime().scope->findChildren<ProviderBase *>(Qt::FindDirectChildrenOnly))
        runs += provider->generation();
    return runs;
}

// Waits until no provider starts a run for 1.5 s and the catalog gate is idle.
bool settled()
{
    qint64 last = providerRuns();
    QElapsedTimer quiet;
    quiet.start();
    return QTest::qWaitFor(
        [&] {
            const qint64 now = providerRuns();
            if (now != last || catalogIsolateGate().active() > 0 || catalogIsolateGate().queued() > 0) {
                last = now;
                quiet.start();
            }
            return quiet.elapsed() >= 1500;
        },
        120000 * kAppSlowdown);
}

// A generous bound on a step answering: a switch re-evaluates every text of the window.
constexpr int kAnswerMs = 3000 * kAppSlowdown;

// The heap's bytes in use once the window is quiet: the least of ten reads over a second, so
// what a frame or a timer holds for a moment does not count.
qint64 heapInUse()
{
    qint64 least = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(100);
        const struct mallinfo2 info = mallinfo2();
        least = std::min(least, qint64(info.uordblks) + qint64(info.hblkhd));
    }
    return least;
}
// Both languages were met once by the second switch; after it the heap stays where it was, give
// or take 16 MiB seen between switches (about 215 MiB in all): twice that is allowed.
constexpr qint64 kHeapDriftBytes = qint64(32) << 20;

} // namespace

// Runs the real application in this process, against the stand-ins, and changes the language
// setting while its window is open.
class LanguageSwitchGuiTest : public QObject {
    Q_OBJECT

private:
    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({40, 300, 60, 20261216})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;

    QString shownTitle() const
    {
        QQuickWindow *window = appRuntime().window;
        QQuickItem *subtitle = window ? visibleItem(window->contentItem(), QStringLiteral("accountSubtitle")) : nullptr;
        if (!subtitle)
            return QStringLiteral("<nothing shown>");
        return subtitle->property("text").toString();
    }

    bool setLanguage(AppLanguageMode mode)
    {
        return runTask(appLanguageModeProvider(*appRuntime().scope)->setMode(mode)).ok();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_xtream.setMediaDir(playerMediaDir());
        QVERIFY(launchAppWithStandIns(m_home, m_account, m_xtream, m_tmdb, false));
    }

    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void languageSettingSwitchesTheOpenWindow()
    {
        QVERIFY(setLanguage(AppLanguageMode::english));
        // Without a stored session the application opens on the account screen.
        QTRY_COMPARE(shownTitle(),
            QStringLiteral("Sign in to recover your profiles, playlists, favorites, history and preferences."));
        const QPointer<QQuickWindow> window = appRuntime().window;
        const QPointer<QQuickItem> title = visibleItem(window->contentItem(), QStringLiteral("accountSubtitle"));
        // What the window draws around the title, which stays centred in every language.
        const auto drawnTitle = [&] {
            const QPointF centre = title->mapToScene(QPointF(title->width() / 2, title->height() / 2));
            const qreal ratio = window->devicePixelRatio();
            const QRect area(qRound((centre.x() - 350) * ratio), qRound((centre.y() - 30) * ratio), qRound(700 * ratio),
                qRound(90 * ratio));
            return window->grabWindow().copy(area);
        };
        const QImage english = drawnTitle();

        QVERIFY(setLanguage(AppLanguageMode::french));
        QTRY_COMPARE(shownTitle(),
            QStringLiteral(
                "Connectez-vous pour retrouver vos profils, playlists, favoris, historique et préférences."));
        const QImage french = drawnTitle();
        QVERIFY(french != english);

        QVERIFY(setLanguage(AppLanguageMode::english));
        QTRY_COMPARE(shownTitle(),
            QStringLiteral("Sign in to recover your profiles, playlists, favorites, history and preferences."));
        QVERIFY(drawnTitle() != french);

        // The same window and the same page all along: nothing restarted or rebuilt.
        QCOMPARE(appRuntime().window, window.data());
        QVERIFY(title);
        QCOMPARE(visibleItem(window->contentItem(), QStringLiteral("accountSubtitle")), title.data());
    }

    // After a film was opened and played, five switches of the language, then the removal of
    // the playlist: each answers at once, a switch sets off as much work as the one before, and
    // the switches after the second leave the heap where it was.
    // A switch used to set off eight times the provider runs of the previous one, until the
    // window froze for minutes and the removal after it never finished.
    void fiveSwitchesThenRemovingThePlaylistAnswer()
    {
        QWindow *window = appRuntime().window;
        window->resize(1280, 800);
        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_xtream));
        QVERIFY(clickAppItem(QStringLiteral("profilesBack")));
        QVERIFY(clickAppItem(QStringLiteral("tab2")));
        QVERIFY(openAppCard(QStringLiteral("vodDiscoveryCard_"), true, QStringLiteral("vodDetailDialog")));
        QVERIFY(clickAppItem(QStringLiteral("vodDetailPlay")));
        QTRY_VERIFY_WITH_TIMEOUT(appItem(QStringLiteral("playerScreen")), 10000 * kAppSlowdown);
        QTest::qWait(3000);
        QVERIFY(clickAppItem(QStringLiteral("playerBackButton")));
        QTRY_VERIFY_WITH_TIMEOUT(appItem(QStringLiteral("vodScreen")), 10000 * kAppSlowdown);
        if (appItem(QStringLiteral("vodDetailDialog")))
            QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!appItem(QStringLiteral("vodDetailDialog")), 10000 * kAppSlowdown);

        QVERIFY(clickAppItem(QStringLiteral("settingsButton")));
        QVERIFY(clickAppItem(QStringLiteral("settingsCategory_appearance")));
        QQuickItem *panel = appItem(QStringLiteral("appearancePanel"));
        QVERIFY(panel);
        // What the panel does with a choice of its language dropdown.
        const QPointer<QObject> model = panel->property("model").value<QObject *>();
        QVERIFY(model);
        const auto automaticLabel
            = [&model] { return model ? model->property("languageLabels").toStringList().value(0) : QString(); };
        QVERIFY(settled());

        UiHeartbeat heartbeat;
        QList<qint64> runs;
        QList<qint64> heap;
        for (int i = 0; i < 5; ++i) {
            const bool french = i % 2 == 0;
            const qint64 before = providerRuns();
            heartbeat.reset();
            QVERIFY(QMetaObject::invokeMethod(model, "setLanguage", Q_ARG(int, french ? 1 : 2)));
            QTRY_COMPARE_WITH_TIMEOUT(
                automaticLabel(), french ? QStringLiteral("Automatique") : QStringLiteral("Automatic"), kAnswerMs);
            QVERIFY(settled());
            runs.append(providerRuns() - before);
            heap.append(heapInUse());
            const qint64 stalled = heartbeat.longestMs();
            QVERIFY2(stalled < kAnswerMs,
                qPrintable(
                    QStringLiteral("switch %1: the window stopped answering for %2 ms").arg(i + 1).arg(stalled)));
            QVERIFY2(runs.last() <= 2 * runs.first() + 50,
                qPrintable(QStringLiteral("switch %1 set off %2 provider runs, the first %3")
                               .arg(i + 1)
                               .arg(runs.last())
                               .arg(runs.first())));
            QVERIFY2(i < 2 || heap.last() - heap.at(1) <= kHeapDriftBytes,
                qPrintable(QStringLiteral("switch %1: the heap holds %2 KiB, after the second switch %3 KiB")
                               .arg(i + 1)
                               .arg(heap.last() / 1024)
                               .arg(heap.at(1) / 1024)));
        }

        // Settings, Profiles & playlists, remove, confirm.
        QVERIFY(clickAppItem(QStringLiteral("settingsCategory_subscription")));
        QTRY_VERIFY_WITH_TIMEOUT(appItem(QStringLiteral("removePlaylistRow")), 10000 * kAppSlowdown);
        QQuickItem *row = appItem(QStringLiteral("removePlaylistRow"));
        // The row sits low in the panel: brought into view first.
        const QPointF middle(window->width() / 2.0, window->height() / 2.0);
        for (int i = 0; i < 40 && row->mapToScene(QPointF(0, row->height())).y() > window->height() - 20; ++i) {
            QWheelEvent wheel(middle, window->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &wheel);
            QTest::qWait(50);
        }
        QVERIFY(clickAppItem(QStringLiteral("removePlaylistRow")));
        QVERIFY(settled());
        const qint64 before = providerRuns();
        heartbeat.reset();
        QVERIFY(clickAppItem(QStringLiteral("removeConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(appItem(QStringLiteral("missingPlaylistCard")), kAnswerMs);
        QVERIFY(settled());
        const qint64 stalled = heartbeat.longestMs();
        QVERIFY2(
            stalled < kAnswerMs, qPrintable(QStringLiteral("the removal stopped the window for %1 ms").arg(stalled)));
        const auto joined = [](const QList<qint64> &figures, qint64 unit) {
            QStringList out;
            for (const qint64 figure : figures)
                out.append(QString::number(figure / unit));
            return out.join(QStringLiteral(", "));
        };
        qInfo("provider runs per switch: %s; for the removal: %lld; heap after each switch (KiB): %s",
            qPrintable(joined(runs, 1)), static_cast<long long>(providerRuns() - before),
            qPrintable(joined(heap, 1024)));
    }
};

QTEST_MAIN(LanguageSwitchGuiTest)
#include "tst_gui_language_switch.moc"
