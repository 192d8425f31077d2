// The player's menus in a real window against the Xtream stand-in: a movie in three copies
// lists "Auto - …" and its three copies in the source sheet and switches copy from the same
// point; the multi-track file's tracks sheet switches to the second audio language and turns
// subtitles off.

#include "fake_player_screen_services.h"
#include "player_media.h"
#include "player_room.h"
#include "routed_window.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "catalog_generator.h"
#include "core/api/xtream_service.h"
#include "core/backend/backend_session_revocation.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_services.h"
#include "features/player/preferred_tracks.h"
#include "shared/router/player_route.h"
#include "shared/theme/app_theme.h"

#include <QGuiApplication>
#include <QTest>

#include <clocale>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// As a viewer does: the pointer comes over the item, then clicks. The point is taken once the
// item has kept its place for a moment: a button that has just appeared is laid out (and its
// row moved) only at the next frame, and a point taken before lands on its neighbour.
void click(QQuickWindow *window, QQuickItem *item)
{
    const auto centre = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
    QPoint at = centre();
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(50);
        const QPoint now = centre();
        if (now == at)
            break;
        at = now;
    }
    QTest::mouseMove(window, at);
    QTest::qWait(50);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

// The first shown item of that name: each bar lays out its full and its compact form, and
// only one of them shows.
QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findShown(child, name))
            return found;
    }
    return nullptr;
}

bool shows(QQuickItem *item)
{
    return item && item->isVisible();
}

QQuickItem *shown(const RoutedWindow &ui, const QString &name)
{
    return findShown(ui.window->contentItem(), name);
}

} // namespace

class TestGuiPlayerMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }

    void sourceAndTracksSheets()
    {
        AppTheme::setLight(false);
        XtreamStandIn xtream(generateCatalog({8, 40, 4, 20261215}));
        xtream.setMediaDir(playerMediaDir());
        QVERIFY(xtream.listen());
        QList<CatalogEntry> copies;
        for (const CatalogEntry &movie : xtream.catalog().movies) {
            if (movie.extension == QLatin1String("mkv") && copies.size() < 3)
                copies.append(movie);
        }
        QCOMPARE(copies.size(), 3);

        PlayerRoom room;
        QVERIFY(room.opened);
        Scope &scope = room.scope();
        AppRouter &router = *room.router;
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));

        PlayerRouteRequest request;
        request.type = QStringLiteral("movie");
        request.id = QString::number(copies.first().id);
        request.extension = QStringLiteral("mkv");
        request.title = copies.first().name;
        router.go(playerRouteLocation(request));
        RoutedWindow ui;
        QVERIFY2(ui.open(&router, room.session.get(), nullptr, room.services.get()), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        PlayerNotifier *player = playerProvider(scope);
        QTRY_VERIFY_WITH_TIMEOUT(player->state() && player->engine() && player->engine()->playing(), 20000);

        // The three copies, as the background fill ranks them, once the open's own fill (which
        // finds a single copy here) is done: the bars would otherwise move under the pointer.
        QTest::qWait(3000);
        const auto service = xtreamServiceProvider(scope)->service();
        QVERIFY(service);
        QList<PlaybackSourceOption> options;
        for (const CatalogEntry &copy : copies) {
            PlaybackSourceOption option;
            option.streamId = copy.id;
            option.name = copy.name;
            option.ext = QStringLiteral("mkv");
            option.url = service->movieStreamUrl(copy.id, option.ext);
            option.quality = QStringLiteral("FHD");
            options.append(option);
        }
        options[2].isBackup = true;
        player->replaceSourceOptions(copies.first().id, options, 0);

        QQuickItem *sourceButton = nullptr;
        QTRY_VERIFY(sourceButton = shown(ui, QStringLiteral("playerSourceButton")));
        click(ui.window, sourceButton);
        QTRY_VERIFY(shows(shown(ui, QStringLiteral("playerSourceRow3"))));
        QCOMPARE(shown(ui, QStringLiteral("playerSheetTitle"))->property("text").toString(),
            QStringLiteral("Quality / source"));
        const QString firstLabel = QStringLiteral("FHD - MKV - #%1").arg(copies.first().id);
        QCOMPARE(shown(ui, QStringLiteral("playerSourceRow0"))->property("label").toString(),
            QStringLiteral("Auto - ") + firstLabel);
        QCOMPARE(shown(ui, QStringLiteral("playerSourceRow1"))->property("label").toString(), firstLabel);
        QCOMPARE(shown(ui, QStringLiteral("playerSourceRow3"))->property("label").toString(),
            QStringLiteral("FHD - MKV - Backup - #%1").arg(copies.at(2).id));
        // The first copy plays: Auto alone is ticked, not its own row beside it.
        QVERIFY(shown(ui, QStringLiteral("playerSourceRow0"))->property("selected").toBool());
        QVERIFY(!shown(ui, QStringLiteral("playerSourceRow1"))->property("selected").toBool());
        QVERIFY(!shown(ui, QStringLiteral("playerSourceRow2"))->property("selected").toBool());
        QVERIFY(!shown(ui, QStringLiteral("playerSourceRow4")));
        QTest::qWait(250);
        QVERIFY(!ui.screenshot(QStringLiteral("player_source_sheet")).isNull());

        // The second copy plays; the sheet has closed.
        click(ui.window, shown(ui, QStringLiteral("playerSourceRow2")));
        QTRY_COMPARE_WITH_TIMEOUT(player->state()->streamId(), copies.at(1).id, 20000);
        QTRY_VERIFY(!shows(shown(ui, QStringLiteral("playerSourceRow2"))));
        QTRY_VERIFY_WITH_TIMEOUT(player->engine() && player->engine()->playing(), 20000);

        // The multi-track file: English and French audio, a forced French subtitle.
        QQuickItem *tracksButton = shown(ui, QStringLiteral("playerTracksButton"));
        QVERIFY(tracksButton);
        QTRY_VERIFY_WITH_TIMEOUT(tracksButton->property("actionEnabled").toBool(), 20000);
        click(ui.window, tracksButton);
        QQuickItem *audio2 = nullptr;
        QTRY_VERIFY(shows(audio2 = shown(ui, QStringLiteral("playerAudioRow2"))));
        QCOMPARE(
            shown(ui, QStringLiteral("playerAudioRow0"))->property("label").toString(), QStringLiteral("Automatic"));
        QTest::qWait(250);
        QVERIFY(!ui.screenshot(QStringLiteral("player_tracks_sheet")).isNull());
        const QString secondAudio = player->engine()->tracks().audio.at(3).id;
        click(ui.window, audio2);
        QTRY_COMPARE_WITH_TIMEOUT(player->engine()->selection().audio.id, secondAudio, 10000);
        QVERIFY(preferredPlaybackTracksProvider(scope)->state().audio.has_value());

        click(ui.window, tracksButton);
        QTRY_VERIFY(shows(shown(ui, QStringLiteral("playerTracksTab1"))));
        for (int i = 0; i < 3 && !shows(shown(ui, QStringLiteral("playerSubtitleRow0"))); ++i) {
            click(ui.window, shown(ui, QStringLiteral("playerTracksTab1")));
            QTest::qWait(300);
        }
        QQuickItem *disabled = nullptr;
        QTRY_VERIFY(shows(disabled = shown(ui, QStringLiteral("playerSubtitleRow0"))));
        QCOMPARE(disabled->property("label").toString(), QStringLiteral("Disabled"));
        click(ui.window, disabled);
        QTRY_COMPARE_WITH_TIMEOUT(player->engine()->selection().subtitle.id, QStringLiteral("no"), 10000);
        QVERIFY(preferredPlaybackTracksProvider(scope)->state().subOff);
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TestGuiPlayerMenus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gui_player_menus.moc"
