// A downloaded film played in the real application against the stand-ins, with the provider's
// movie path switched off so only the file can play: it resumes from its saved position with
// the buffering cover gone once frames come, the continue-watching card opens the file, a
// film watched to its end starts again from the beginning, and once the playlist is removed the
// film is still listed under Downloads, with its saved poster and a title that fits its tile, and
// plays.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/offline/offline_downloads.h"
#include "core/storage/local_storage.h"
#include "features/home/rails/home_rails.h"
#include "features/player/player_notifier.h"
#include "player_media.h"
#include "shared/router/app_router.h"
#include "test_paths.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

class OfflinePlayGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 10, 2, 20261215})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;
    qint64 m_movieId = 0;
    qint64 m_savedMs = 0;
    qint64 m_durationMs = 0;

    QQuickWindow *window() const { return appRuntime().window; }
    AppRouter *router() const { return appRuntime().bootstrap->router(); }
    PlayerNotifier *player() const { return playerProvider(*appRuntime().scope); }
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    bool type(const QString &field, const QString &text) { return typeIntoAppItem(field, text); }
    void shot(const QString &name) const { saveAppShot(name); }
    qint64 positionMs() const
    {
        const PlaybackEngine *engine = player()->engine();
        return engine ? std::chrono::duration_cast<std::chrono::milliseconds>(engine->position()).count() : -1;
    }
    qint64 durationMs() const
    {
        const PlaybackEngine *engine = player()->engine();
        return engine ? std::chrono::duration_cast<std::chrono::milliseconds>(engine->duration()).count() : -1;
    }
    // The player shows the downloaded file, plays past `fromMs` and nothing covers the picture.
    bool playsTheFileFrom(qint64 fromMs, qint64 belowMs)
    {
        if (!QTest::qWaitFor([this] { return find(QStringLiteral("playerSurface")) != nullptr; }, 20000))
            return false;
        const QVariant extra = router()->extra();
        if (!extra.isValid() || extra.metaType() != QMetaType::fromType<OfflinePlaybackArgs>()) {
            qWarning() << "the player was not given the downloaded file" << router()->location();
            return false;
        }
        if (!QTest::qWaitFor(
                [&] { return player()->engine() && player()->engine()->playing() && positionMs() > fromMs; }, 20000)) {
            qWarning() << "not playing past" << fromMs << "at" << positionMs();
            return false;
        }
        if (positionMs() >= belowMs) {
            qWarning() << "playing at" << positionMs() << "not below" << belowMs;
            return false;
        }
        // The cover leaves once frames come, and stays away while it plays on.
        if (!QTest::qWaitFor([this] { return find(QStringLiteral("vodBufferingOverlay")) == nullptr; }, 10000)) {
            qWarning() << "the buffering cover stayed";
            return false;
        }
        const qint64 at = positionMs();
        QTest::qWait(1200);
        if (find(QStringLiteral("vodBufferingOverlay")) != nullptr || positionMs() <= at) {
            qWarning() << "covered or stopped:" << at << positionMs();
            return false;
        }
        return true;
    }
    // Seeks, lets a progress tick store the position, then leaves the player.
    bool leaveAt(qint64 ms)
    {
        player()->seekTo(std::chrono::milliseconds(ms));
        if (!QTest::qWaitFor([&] { return std::abs(positionMs() - ms) < 1500; }, 10000))
            return false;
        runTask(player()->_saveProgressNow(QStringLiteral("movie"), m_movieId));
        QTest::keyClick(window(), Qt::Key_Escape);
        return QTest::qWaitFor([this] { return !router()->location().startsWith(u"/player/"); }, 10000);
    }
    // The downloaded film's tile under Downloads shows the film's poster saved with it, and
    // every text on it is drawn inside the tile.
    bool downloadTileShowsItsPosterAndTitle()
    {
        const QString name = QStringLiteral("movieTile_%1").arg(m_movieId);
        if (!QTest::qWaitFor([&] { return find(name) != nullptr; }, 20000)) {
            qWarning() << "no tile for the downloaded film";
            return false;
        }
        QQuickItem *tile = find(name);
        const QList<OfflineDownloadRecord> records = offlineDownloadsProvider(*appRuntime().scope)->state();
        const QString posterPath = records.isEmpty() ? QString() : records.first().posterLocalPath.value_or(QString());
        if (posterPath.isEmpty() || !QFile::exists(posterPath)) {
            qWarning() << "the download saved no poster:" << posterPath;
            return false;
        }
        // The film's own poster, as its detail shows it, not the provider's captioned placeholder.
        const QString poster = records.first().poster.value_or(QString());
        if (!poster.startsWith(m_tmdb.baseUrl().toString())) {
            qWarning() << "the download saved the provider's placeholder" << poster;
            return false;
        }
        const QUrl expected = QUrl::fromLocalFile(posterPath);
        QQuickItem *image = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                image = nullptr;
                forEachVisibleAppItem(tile, [&](QQuickItem *item) {
                    if (item->inherits("QQuickImage") && item->property("source").toUrl() == expected
                        && item->property("status").toInt() == 1)
                        image = item;
                    return true;
                });
                return image != nullptr;
            },
            10000);
        if (!shown) {
            qWarning() << "the tile does not show" << expected;
            return false;
        }
        const QRectF bounds = tile->mapRectToScene(tile->boundingRect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        bool fits = true;
        forEachVisibleAppItem(tile, [&](QQuickItem *item) {
            if (item->opacity() <= 0)
                return false;
            if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
                const qreal painted = item->property("paintedWidth").toReal();
                const int align = item->property("horizontalAlignment").toInt();
                const qreal offset = align == Qt::AlignHCenter ? (item->width() - painted) / 2
                    : align == Qt::AlignRight                  ? item->width() - painted
                                                               : 0;
                const QRectF drawn
                    = item->mapRectToScene(QRectF(offset, 0, painted, item->property("paintedHeight").toReal()));
                if (!bounds.contains(drawn)) {
                    qWarning() << "text" << item->property("text").toString() << "drawn at" << drawn
                               << "outside its tile" << bounds;
                    fits = false;
                }
            }
            return true;
        });
        return fits;
    }
    bool removeThePlaylist()
    {
        if (!click(QStringLiteral("settingsButton")) || !click(QStringLiteral("settingsCategory_subscription")))
            return false;
        if (!QTest::qWaitFor([this] { return find(QStringLiteral("removePlaylistRow")) != nullptr; }, 10000))
            return false;
        // The row sits low in the panel: brought into view first.
        QQuickItem *row = find(QStringLiteral("removePlaylistRow"));
        for (int i = 0; i < 40 && row->mapToScene(QPointF(0, row->height())).y() > window()->height() - 20; ++i) {
            QWheelEvent wheel(QPointF(640, 400), window()->mapToGlobal(QPointF(640, 400)), QPoint(), QPoint(0, -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window(), &wheel);
            QTest::qWait(50);
        }
        if (!click(QStringLiteral("removePlaylistRow")) || !click(QStringLiteral("removeConfirm")))
            return false;
        if (!QTest::qWaitFor([this] { return find(QStringLiteral("missingPlaylistCard")) != nullptr; }, 30000))
            return false;
        return click(QStringLiteral("settingsBack"))
            && QTest::qWaitFor([this] { return router()->isShellOnTop(); }, 10000);
    }
    bool playFromDownloads()
    {
        if (!click(QStringLiteral("tab2")) || !click(QStringLiteral("vodPill_2"))
            || !click(QStringLiteral("movieTile_"), true))
            return false;
        return click(QStringLiteral("vodDetailPlay"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_xtream.setMediaDir(playerMediaDir());
        QVERIFY(launchAppWithStandIns(m_home, m_account, m_xtream, m_tmdb));
    }

    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void downloadedFilmPlaysFromItsPosition()
    {
        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_xtream));
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("tab2")));

        QVERIFY(openAppCard(QStringLiteral("vodDiscoveryCard_"), true, QStringLiteral("vodDetailDialog")));
        // Saved once the detail shows the film's own poster, which the download keeps (on a slow
        // machine the official one comes a moment after the detail opens).
        const auto shownPoster = [this] {
            QQuickItem *dialog = find(QStringLiteral("vodDetailDialog"));
            const auto *page = dialog ? dialog->property("currentPage").value<QQuickItem *>() : nullptr;
            const QObject *pane = page ? page->property("model").value<QObject *>() : nullptr;
            return pane ? pane->property("posterUrl").toString() : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownPoster().startsWith(m_tmdb.baseUrl().toString()), 20000);
        QVERIFY(click(QStringLiteral("vodDetailDownload")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("vodDetailDownloadText"))
                && find(QStringLiteral("vodDetailDownloadText"))->property("text").toString()
                    == QStringLiteral("Saved for offline playback"),
            30000);
        const QList<OfflineDownloadRecord> downloads = offlineDownloadsProvider(*appRuntime().scope)->state();
        QCOMPARE(downloads.size(), 1);
        m_movieId = downloads.first().streamId;
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("vodDetailDialog")), 10000);
        QVERIFY(click(QStringLiteral("vodPill_2")));
        const bool tile = downloadTileShowsItsPosterAndTitle();
        shot(QStringLiteral("offline_downloads"));
        QVERIFY(tile);

        // Only the file can play from here on.
        m_xtream.setFault(QStringLiteral("/movie/"), FaultSwitch::withStatus(404));

        // First play from the start; leave a third of the way in.
        QVERIFY(playFromDownloads());
        QVERIFY(playsTheFileFrom(0, 5000));
        const qint64 duration = durationMs();
        QVERIFY2(duration > 10000, qPrintable(QString::number(duration)));
        m_durationMs = duration;
        const qint64 third = duration / 3;
        m_savedMs = third;
        QVERIFY(leaveAt(third));

        // Play again: from the saved position, the cover gone.
        QVERIFY(playFromDownloads());
        QVERIFY(playsTheFileFrom(third - 1000, third + 5000));
        shot(QStringLiteral("offline_play_resumed"));
        QVERIFY(leaveAt(third));
    }

    // The home card of the downloaded film plays the file, not the stream the provider refuses.
    void continueWatchingPlaysTheFile()
    {
        QVERIFY(m_movieId > 0);
        QVERIFY(click(QStringLiteral("tab0")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("homeContinueWatchingRow")), 30000);
        auto *section = find(QStringLiteral("homeContinueWatching"))->findChild<ContinueWatchingSection *>();
        QVERIFY(section);
        QTRY_COMPARE_WITH_TIMEOUT(section->entries().size(), 1, 10000);
        section->play(0);
        QVERIFY(playsTheFileFrom(m_savedMs - 1000, m_savedMs + 5000));
        shot(QStringLiteral("offline_play_continue_watching"));
        QVERIFY(leaveAt(m_savedMs));
    }

    // Watched to its end, the film starts again from the beginning instead of at its last
    // second behind a cover.
    void finishedFilmStartsOver()
    {
        const qint64 duration = m_durationMs;
        QVERIFY(duration > 10000);
        QVERIFY(playFromDownloads());
        QVERIFY(playsTheFileFrom(m_savedMs - 1000, m_savedMs + 5000));
        QVERIFY(leaveAt(duration - 400));
        QVERIFY(playFromDownloads());
        QVERIFY(playsTheFileFrom(0, 5000));
        shot(QStringLiteral("offline_play_started_over"));

        QVERIFY(leaveAt(m_savedMs));
    }

    // Without the playlist the download is still listed under Downloads, with its own poster, and
    // plays; the continue-watching card plays it instead of failing for want of a connection.
    void downloadsOutliveThePlaylist()
    {
        QVERIFY(m_movieId > 0);
        QVERIFY(removeThePlaylist());

        QVERIFY(click(QStringLiteral("tab2")));
        QVERIFY(click(QStringLiteral("vodPill_2")));
        const bool tile = downloadTileShowsItsPosterAndTitle();
        shot(QStringLiteral("offline_downloads_without_playlist"));
        QVERIFY(tile);
        QVERIFY(playFromDownloads());
        QVERIFY(playsTheFileFrom(m_savedMs - 1000, m_savedMs + 5000));
        shot(QStringLiteral("offline_play_without_playlist"));
        QVERIFY(leaveAt(m_savedMs));

        QVERIFY(click(QStringLiteral("tab0")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("homeContinueWatchingRow")), 30000);
        auto *section = find(QStringLiteral("homeContinueWatching"))->findChild<ContinueWatchingSection *>();
        QVERIFY(section);
        QTRY_COMPARE_WITH_TIMEOUT(section->entries().size(), 1, 10000);
        section->play(0);
        QVERIFY(playsTheFileFrom(m_savedMs - 1000, m_savedMs + 5000));
        QVERIFY(leaveAt(m_savedMs));
    }
};

QTEST_MAIN(OfflinePlayGuiTest)
#include "tst_gui_offline_play.moc"
