// The player screen's state without a window: what a failed open shows (the classification
// and its three languages), the open rules (the newest open wins, an overtaken or closed
// screen says nothing, the downloaded-file fallbacks, which parameter changes reopen), the
// health monitor's counting, and the shutdown with a cast.

#include "fake_playback_engine.h"
#include "fake_player_screen_services.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/models/playlist_identity.h"
#include "core/offline/offline_download_record.h"
#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_paths.h"
#include "core/offline/offline_playback_args.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_model.h"
#include "features/player/player_screen_services.h"
#include "features/player/state/playback_error.h"
#include "l10n/app_translations.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/player_route.h"
#include "shared/router/route_location.h"
#include "shared/widgets/app_snack_host.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

PlayerCastState castState(bool casting, bool castPlaying, std::optional<QString> device)
{
    PlayerCastState state;
    state.casting = casting;
    state.castPlaying = castPlaying;
    state.deviceName = std::move(device);
    return state;
}

QVariantMap argsFor(const QString &location, const QVariant &extra = {})
{
    const RouteLocation parsed = RouteLocation::parse(location);
    return readPlayerRouteArgs(parsed.segments.value(1), parsed.segments.value(2), parsed.query, extra, [] {
        return QStringLiteral("ts");
    }).toVariantMap();
}

QVariantMap movieArgs(int id, const QString &title = QStringLiteral("Harbour Lights"))
{
    return argsFor(QStringLiteral("/player/movie/%1?ext=mp4&title=%2").arg(id).arg(title));
}

QVariantMap offlineArgs(const QString &path)
{
    return argsFor(QStringLiteral("/player/movie/42?ext=mp4"),
        QVariant::fromValue(
            OfflinePlaybackArgs(path, QStringLiteral("movie"), 42, QStringLiteral("Saved"), std::nullopt, 0)));
}

struct ScreenFixture {
    ScopedLocalStorage scoped;
    FakeEngineFactory engines;
    FakeFrameClock frames;
    FakeCast cast;
    CountingHealth health;
    std::unique_ptr<PlayerScreenServices> services;
    PlayerNotifier *player = nullptr;
    QStringList snacks;
    QMetaObject::Connection snackConnection;

    bool open(bool withPlaylist = true)
    {
        if (!scoped.open(false, QStringLiteral("p1")))
            return false;
        Scope &scope = *scoped.scope;
        if (withPlaylist) {
            credentialProvider(scope)->set(Credential::fromXtreamInput(
                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("viewer"), QStringLiteral("s3cret")));
        }
        player = new PlayerNotifier(scope, engines.factory());
        scope.override(playerProviderKey, player);
        services = std::make_unique<PlayerScreenServices>(scope, cast, health);
        snackConnection = QObject::connect(&AppSnackHost::instance(), &AppSnackHost::messageRequested,
            [this](const QString &text) { snacks.append(text); });
        return true;
    }
    ~ScreenFixture()
    {
        QObject::disconnect(snackConnection);
        // Lets the detached shutdown work finish before the scope goes.
        QTest::qWait(20);
    }

    std::unique_ptr<PlayerScreenModel> screen(const QVariantMap &args)
    {
        auto model = std::make_unique<PlayerScreenModel>();
        model->setFrameClock(&frames);
        model->setArgs(args);
        model->setServices(services.get());
        return model;
    }
    // Runs queued work until `done` holds or a second passes.
    static bool settle(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 1000)
            QTest::qWait(5);
        QTest::qWait(20);
        return done();
    }
};

// One row of the open table: what the row does to the screen, then what it must show.
using ScreenScript = std::function<void(ScreenFixture &, std::unique_ptr<PlayerScreenModel> &)>;

} // namespace

Q_DECLARE_METATYPE(PlaybackErrorKind)
Q_DECLARE_METATYPE(ScreenScript)
Q_DECLARE_METATYPE(PlayerCastState)

class PlayerScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void classification_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PlaybackErrorKind>("kind");
        QTest::addColumn<QString>("detail");

        const QString word = QStringLiteral("segment ");
        QString longText;
        while (longText.size() < 300)
            longText += word;
        longText = longText.left(300);
        QString collapsedLong = longText;
        QTest::addRow("empty") << QString() << PlaybackErrorKind::noDetails << QString();
        QTest::addRow("white space only")
            << QStringLiteral(" \n\t\u00A0\uFEFF ") << PlaybackErrorKind::noDetails << QString();
        QTest::addRow("300 characters without a keyword")
            << QStringLiteral("  ") + longText.replace(QStringLiteral(" "), QStringLiteral(" \n "))
            << PlaybackErrorKind::verbatim << collapsedLong.left(180) + QStringLiteral("...");
        QTest::addRow("exactly 180 characters stay whole")
            << QString(180, QLatin1Char('x')) << PlaybackErrorKind::verbatim << QString(180, QLatin1Char('x'));
        QTest::addRow("403 with Forbidden")
            << QStringLiteral("HTTP/1.1 403 Forbidden") << PlaybackErrorKind::forbidden << QString();
        QTest::addRow("404 with Not Found")
            << QStringLiteral("HTTP error 404 Not Found") << PlaybackErrorKind::notFound << QString();
        QTest::addRow("404 and 403 together")
            << QStringLiteral("403 after a 404") << PlaybackErrorKind::notFound << QString();
        QTest::addRow("unauthorized") << QStringLiteral("Unauthorized") << PlaybackErrorKind::forbidden << QString();
        QTest::addRow("timeout") << QStringLiteral("Connection timeout") << PlaybackErrorKind::timeout << QString();
        QTest::addRow("timed out") << QStringLiteral("The read TIMED OUT") << PlaybackErrorKind::timeout << QString();
        QTest::addRow("invalid data") << QStringLiteral("Invalid data found when processing input")
                                      << PlaybackErrorKind::cannotOpen << QString();
        QTest::addRow("could not open") << QStringLiteral("Could not open the stream") << PlaybackErrorKind::cannotOpen
                                        << QString();
        QTest::addRow("a keyword beats the length") << QStringLiteral("x").repeated(250) + QStringLiteral(" timed out")
                                                    << PlaybackErrorKind::timeout << QString();
        QTest::addRow("verbatim keeps its case")
            << QStringLiteral("Not connected") << PlaybackErrorKind::verbatim << QStringLiteral("Not connected");
        QTest::addRow("a URL with credentials in a stream path")
            << QStringLiteral("Stream ended: http://panel.example:8080/movie/viewer/s3cret/42.mp4")
            << PlaybackErrorKind::verbatim
            << QStringLiteral("Stream ended: http://panel.example:8080/movie/***/***/42.mp4");
        QTest::addRow("a URL with user info")
            << QStringLiteral("Stream ended:\nrtsp://viewer:s3cret@cam.example/live") << PlaybackErrorKind::verbatim
            << QStringLiteral("Stream ended: rtsp://***@cam.example/live");
        // The masked password must not make a word that decides the kind.
        QTest::addRow("a password holding a keyword")
            << QStringLiteral("Stream ended: http://h.example/live/u/timeout404/7.ts") << PlaybackErrorKind::verbatim
            << QStringLiteral("Stream ended: http://h.example/live/***/***/7.ts");
    }
    void classification()
    {
        QFETCH(QString, text);
        QFETCH(PlaybackErrorKind, kind);
        QFETCH(QString, detail);
        const PlaybackErrorInfo info = _classifyPlaybackError(text);
        QCOMPARE(info.kind, kind);
        QCOMPARE(info.detail, detail);
    }

    void localizedTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<PlaybackErrorKind>("kind");
        QTest::addColumn<QString>("expected");
        const struct {
            PlaybackErrorKind kind;
            const char *en, *fr, *es;
        } texts[] = {
            {PlaybackErrorKind::noDetails, "The player did not provide more details.",
                "Le lecteur n'a pas donné plus de détails.", "El reproductor no ha dado más detalles."},
            {PlaybackErrorKind::notFound, "The provider says this stream was not found. It may be offline or expired.",
                "Le fournisseur indique que ce flux est introuvable. Il est peut-être hors ligne ou expiré.",
                "El proveedor indica que no se encuentra este flujo. Puede estar fuera de línea o caducado."},
            {PlaybackErrorKind::forbidden,
                "The provider refused access to this stream. The playlist credentials may have expired.",
                "Le fournisseur a refusé l'accès à ce flux. Les identifiants de la playlist ont peut-être expiré.",
                "El proveedor ha denegado el acceso a este flujo. Puede que las credenciales de la lista hayan "
                "caducado."},
            {PlaybackErrorKind::timeout, "The stream timed out before playback could begin.",
                "Le flux a expiré avant que la lecture puisse commencer.",
                "El flujo ha caducado antes de que pudiera empezar la reproducción."},
            {PlaybackErrorKind::cannotOpen,
                "The player could not open this stream. It may be unavailable from the provider.",
                "Le lecteur n'a pas pu ouvrir ce flux. Il est peut-être indisponible chez le fournisseur.",
                "El reproductor no ha podido abrir este flujo. Puede que no esté disponible en el proveedor."},
        };
        for (const auto &text : texts) {
            const int k = static_cast<int>(text.kind);
            QTest::addRow("en %d", k) << "en" << text.kind << QString::fromUtf8(text.en);
            QTest::addRow("fr %d", k) << "fr" << text.kind << QString::fromUtf8(text.fr);
            QTest::addRow("es %d", k) << "es" << text.kind << QString::fromUtf8(text.es);
        }
        for (const char *language : {"en", "fr", "es"})
            QTest::addRow("%s verbatim", language) << language << PlaybackErrorKind::verbatim << "Not connected";
    }
    void localizedTexts()
    {
        QFETCH(QString, language);
        QFETCH(PlaybackErrorKind, kind);
        QFETCH(QString, expected);
        AppTranslations::instance().install(AppLocale(language));
        const PlaybackErrorInfo info {
            kind, kind == PlaybackErrorKind::verbatim ? QStringLiteral("Not connected") : QString()};
        QCOMPARE(info.localized(), expected);
    }

    // The screen's other texts, with their fixed French and Spanish wordings.
    void screenTexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("fr");
        QTest::addColumn<QString>("es");
        QTest::addRow("failure title") << "PlayerVideoLayer"
                                       << "Playback could not start"
                                       << QString::fromUtf8("La lecture n'a pas pu démarrer")
                                       << QString::fromUtf8("No se ha podido iniciar la reproducción");
        QTest::addRow("offline fallback")
            << "PlayerScreen"
            << "Offline file missing, playing the online stream instead."
            << QString::fromUtf8("Fichier hors ligne introuvable, lecture du flux en ligne à la place.")
            << QString::fromUtf8("No se encuentra el archivo sin conexión, se reproduce la emisión en línea.");
        QTest::addRow("offline unavailable")
            << "PlayerScreen"
            << "Offline file missing and no playlist is connected for streaming."
            << QString::fromUtf8("Fichier hors ligne introuvable et aucune playlist n'est connectée pour le streaming.")
            << QString::fromUtf8(
                   "No se encuentra el archivo sin conexión y no hay ninguna lista conectada para el streaming.");
        QTest::addRow("offline of another playlist")
            << "PlayerScreen"
            << "Offline file missing and the playlist it was downloaded from is not open."
            << QString::fromUtf8("Fichier hors ligne introuvable et la playlist dont il provient n'est pas ouverte.")
            << QString::fromUtf8(
                   "No se encuentra el archivo sin conexión y la lista de la que procede no está abierta.");
    }
    void screenTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, fr);
        QFETCH(QString, es);
        const QByteArray c = context.toUtf8();
        const QByteArray text = source.toUtf8();
        AppTranslations::instance().install(AppLocale(QStringLiteral("fr")));
        QCOMPARE(QCoreApplication::translate(c.constData(), text.constData()), fr);
        AppTranslations::instance().install(AppLocale(QStringLiteral("es")));
        QCOMPARE(QCoreApplication::translate(c.constData(), text.constData()), es);
    }

    void opens_data()
    {
        QTest::addColumn<bool>("withPlaylist");
        QTest::addColumn<bool>("failOpens");
        QTest::addColumn<bool>("holdOpens");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<ScreenScript>("script");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<int>("failedProbes");
        QTest::addColumn<int>("enginesMade");

        const QString cannotOpen
            = QStringLiteral("The player could not open this stream. It may be unavailable from the provider.");
        const ScreenScript nothing = [](ScreenFixture &, std::unique_ptr<PlayerScreenModel> &) {};

        QTest::addRow("a failing open") << true << true << false << movieArgs(10) << nothing << cannotOpen
                                        << QStringList {QStringLiteral("Error: ") + cannotOpen} << 1 << 1;
        // Both updates land before the first open leaves its first wait: one open goes on.
        QTest::addRow("two route updates in a row")
            << true << true << false << movieArgs(10)
            << ScreenScript([](ScreenFixture &, std::unique_ptr<PlayerScreenModel> &screen) {
                   screen->setArgs(movieArgs(11));
                   screen->setArgs(movieArgs(12));
               })
            << cannotOpen << QStringList {QStringLiteral("Error: ") + cannotOpen} << 1 << 1;
        // The first open fails only because the second replaced its engine: it says nothing.
        QTest::addRow("an overtaken open that fails")
            << true << false << true << movieArgs(10)
            << ScreenScript([](ScreenFixture &f, std::unique_ptr<PlayerScreenModel> &screen) {
                   QVERIFY(ScreenFixture::settle([&] { return f.engines.last() && f.engines.last()->isHolding(); }));
                   f.engines.holdOpens = false;
                   screen->setArgs(movieArgs(11));
               })
            << QString() << QStringList() << 0 << 2;
        // The first open is waiting inside the player when the second starts; it then fails
        // on its own account, which the player does not hold back: the screen drops it.
        QTest::addRow("an overtaken open that fails on its own")
            << true << false << false << offlineArgs(QStringLiteral("/etc/passwd"))
            << ScreenScript([](ScreenFixture &, std::unique_ptr<PlayerScreenModel> &screen) {
                   QCoreApplication::processEvents();
                   screen->setArgs(movieArgs(11));
               })
            << QString() << QStringList() << 0 << 1;
        QTest::addRow("dispose during an open")
            << true << false << true << movieArgs(10)
            << ScreenScript([](ScreenFixture &f, std::unique_ptr<PlayerScreenModel> &screen) {
                   QVERIFY(ScreenFixture::settle([&] { return f.engines.last() && f.engines.last()->isHolding(); }));
                   screen.reset();
               })
            << QString() << QStringList() << 0 << 1;
        QTest::addRow("offline file missing, with a playlist")
            << true << false << false << offlineArgs(QStringLiteral("<offline>/gone.mp4")) << nothing << QString()
            << QStringList {QStringLiteral("Offline file missing, playing the online stream instead.")} << 0 << 1;
        // Another playlist's id names another film here: nothing streams in the file's place.
        QTest::addRow("offline file missing, another playlist's download")
            << true << false << false << offlineArgs(QStringLiteral("<other>/gone.mp4")) << nothing
            << QStringLiteral("Offline file missing and the playlist it was downloaded from is not open.")
            << QStringList {QStringLiteral(
                   "Error: Offline file missing and the playlist it was downloaded from is not open.")}
            << 0 << 0;
        QTest::addRow("offline file missing, without a playlist")
            << false << false << false << offlineArgs(QStringLiteral("<offline>/gone.mp4")) << nothing
            << QStringLiteral("Offline file missing and no playlist is connected for streaming.")
            << QStringList {QStringLiteral("Error: Offline file missing and no playlist is connected for streaming.")}
            << 0 << 0;
        QTest::addRow("a path outside the offline folders")
            << true << false << false << offlineArgs(QStringLiteral("/etc/passwd")) << nothing
            << QStringLiteral("Invalid offline path") << QStringList {QStringLiteral("Error: Invalid offline path")}
            << 1 << 0;
        QTest::addRow("without a playlist")
            << false << false << false << movieArgs(10) << nothing << QStringLiteral("Not connected")
            << QStringList {QStringLiteral("Error: Not connected")} << 1 << 0;
        QTest::addRow("a title change reopens")
            << true << false << false << movieArgs(10)
            << ScreenScript([](ScreenFixture &f, std::unique_ptr<PlayerScreenModel> &screen) {
                   QVERIFY(ScreenFixture::settle([&] { return f.player->state().has_value(); }));
                   screen->setArgs(movieArgs(10, QStringLiteral("Harbour Lights (HD)")));
               })
            << QString() << QStringList() << 0 << 2;
    }
    void opens()
    {
        QFETCH(bool, withPlaylist);
        QFETCH(bool, failOpens);
        QFETCH(bool, holdOpens);
        QFETCH(QVariantMap, args);
        QFETCH(ScreenScript, script);
        QFETCH(QString, errorText);
        QFETCH(QStringList, snacks);
        QFETCH(int, failedProbes);
        QFETCH(int, enginesMade);

        ScreenFixture f;
        QVERIFY(f.open(withPlaylist));
        f.engines.failOpens = failOpens;
        f.engines.holdOpens = holdOpens;
        // The offline folder is known once the storage is open. "<offline>" names a download of
        // the open playlist's title there, "<other>" one of another playlist that reuses its id.
        const QVariant offline = args.value(QStringLiteral("offline"));
        const QString given = offline.isValid() ? offline.value<OfflinePlaybackArgs>().localPath() : QString();
        if (given.startsWith(u"<offline>") || given.startsWith(u"<other>")) {
            const bool other = given.startsWith(u"<other>");
            QString path = given;
            path.replace(QRegularExpression(QStringLiteral("^<[a-z]+>")), defaultOfflineMediaRootPath());
            args = offlineArgs(path);
            const std::optional<Credential> &credential = credentialProvider(*f.scoped.scope)->state();
            OfflineDownloadRecord record;
            record.streamId = 42;
            record.title = QStringLiteral("Saved");
            record.localPath = path;
            record.status = QStringLiteral("completed");
            record.playlistIdentity
                = other || !credential ? QStringLiteral("another playlist") : playlistIdentity(*credential);
            QVERIFY(
                runTask(OfflineDownloadRepository(*f.scoped.local).put(QStringLiteral("p1"), record.innerKey(), record))
                    .ok());
        }
        std::unique_ptr<PlayerScreenModel> screen = f.screen(args);
        QVERIFY(screen->started());
        QCOMPARE(f.health.started, 1);
        script(f, screen);
        if (QTest::currentTestFailed())
            return;
        ScreenFixture::settle([&] {
            if (f.snacks.size() < snacks.size() || f.engines.made.size() < enginesMade)
                return false;
            if (!screen)
                return true;
            return errorText.isEmpty() ? enginesMade == 0 || screen->hasPlayerState()
                                       : screen->errorText() == errorText;
        });

        if (screen) {
            QCOMPARE(screen->errorText(), errorText);
            QCOMPARE(screen->hasPlayerState(), errorText.isEmpty());
        } else {
            QCOMPARE(f.health.ended, 1);
            QCOMPARE(f.engines.alive(), 0);
        }
        QCOMPARE(f.snacks, snacks);
        QCOMPARE(f.health.failed, failedProbes);
        QCOMPARE(f.engines.made.size(), enginesMade);
        QCOMPARE(f.health.started, 1);
        // A failed open leaves no engine behind.
        if (!errorText.isEmpty())
            QCOMPARE(f.engines.alive(), 0);
    }

    void retryOpensAgain()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        f.engines.failOpens = true;
        auto screen = f.screen(movieArgs(10));
        QVERIFY(ScreenFixture::settle([&] { return !screen->errorText().isEmpty(); }));
        f.engines.failOpens = false;
        screen->retry();
        QVERIFY(ScreenFixture::settle([&] { return screen->hasPlayerState(); }));
        QCOMPARE(screen->errorText(), QString());
        QCOMPARE(screen->stateTitle(), QStringLiteral("Harbour Lights"));
        QCOMPARE(f.engines.alive(), 1);
    }

    // The same episode under another series id keeps playing; the queue moves to it after the
    // next frame.
    void seriesIdAloneDoesNotReopen()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        SeriesPlaybackQueueNotifier *queue = seriesPlaybackQueueProvider(*f.scoped.scope);
        SeriesEpisodeQueueEntry first;
        first.episodeId = QStringLiteral("3");
        first.title = QStringLiteral("Pilot");
        SeriesEpisodeQueueEntry second = first;
        second.episodeId = QStringLiteral("5");
        second.title = QStringLiteral("Second");

        auto screen = f.screen(argsFor(QStringLiteral("/player/series/5?ext=mp4&seriesId=7&title=Coast")));
        QVERIFY(ScreenFixture::settle([&] { return screen->hasPlayerState(); }));
        const int generation = screen->_initGeneration();
        // The first frame drops a queue of another series; this one comes after it.
        f.frames.frame();
        queue->startQueue({first, second}, std::nullopt, 8, QStringLiteral("Coast"), 0);

        screen->setArgs(argsFor(QStringLiteral("/player/series/5?ext=mp4&seriesId=8&title=Coast")));
        QTest::qWait(20);
        QCOMPARE(screen->_initGeneration(), generation);
        QCOMPARE(f.engines.made.size(), 1);
        QCOMPARE(queue->state()->currentIndex, 0);
        f.frames.frame();
        QCOMPARE(queue->state()->currentIndex, 1);
        QCOMPARE(screen->headerEpisodeLine(), QStringLiteral("Second"));
        QCOMPARE(screen->headerSeriesName(), QStringLiteral("Coast"));

        // pinSource and extFromHistory alone do not reopen either; the extension does.
        screen->setArgs(argsFor(QStringLiteral("/player/series/5?ext=mp4&seriesId=8&title=Coast&pinSource=1")));
        QTest::qWait(20);
        QCOMPARE(screen->_initGeneration(), generation);
        screen->setArgs(argsFor(QStringLiteral("/player/series/5?ext=mkv&seriesId=8&title=Coast")));
        QVERIFY(ScreenFixture::settle([&] { return f.engines.made.size() == 2 && screen->hasPlayerState(); }));
        QCOMPARE(screen->_initGeneration(), generation + 1);
    }

    void shutdownWithACast_data()
    {
        QTest::addColumn<PlayerCastState>("cast");
        QTest::addColumn<bool>("recasting");
        QTest::addColumn<int>("disconnects");
        QTest::addRow("casting") << castState(true, true, QStringLiteral("Lounge")) << false << 1;
        QTest::addRow("a device connected") << castState(false, false, QStringLiteral("Lounge")) << false << 1;
        QTest::addRow("re-casting") << castState(true, true, QStringLiteral("Lounge")) << true << 0;
        QTest::addRow("no cast") << PlayerCastState {} << false << 0;
    }
    void shutdownWithACast()
    {
        QFETCH(PlayerCastState, cast);
        QFETCH(bool, recasting);
        QFETCH(int, disconnects);
        ScreenFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(movieArgs(10));
        QVERIFY(ScreenFixture::settle([&] { return screen->hasPlayerState(); }));
        f.cast.recasting = recasting;
        f.cast.set(cast);
        screen.reset();
        QVERIFY(ScreenFixture::settle([&] { return f.engines.alive() == 0; }));
        QCOMPARE(f.cast.disconnects, disconnects);
        QCOMPARE(f.health.ended, 1);
        QVERIFY(!f.player->state());
    }

    void castNoticeAndOverride()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(movieArgs(10));
        QVERIFY(ScreenFixture::settle([&] { return screen->hasPlayerState(); }));
        QVERIFY(!screen->casting());
        QVERIFY(!screen->hasPlayingOverride());

        QSignalSpy castChanged(screen.get(), &PlayerScreenModel::castChanged);
        f.cast.set(castState(true, false, std::nullopt));
        QCOMPARE(castChanged.count(), 1);
        QVERIFY(screen->casting());
        QCOMPARE(screen->castingLabel(), QStringLiteral("Casting to TV"));
        QVERIFY(screen->hasPlayingOverride());
        QVERIFY(!screen->playingOverride());
        screen->togglePlayPause();
        QCOMPARE(f.cast.toggles, 1);
        QCOMPARE(f.engines.last()->toggles, 0);

        f.cast.set(castState(true, true, QStringLiteral("Lounge")));
        QCOMPARE(screen->castingLabel(), QStringLiteral("Casting to Lounge"));
        QVERIFY(screen->playingOverride());
        AppTranslations::instance().install(AppLocale(QStringLiteral("fr")));
        QCOMPARE(screen->castingLabel(), QStringLiteral("Diffusion sur Lounge"));
        AppTranslations::instance().install(AppLocale(QStringLiteral("es")));
        QCOMPARE(screen->castingLabel(), QStringLiteral("Emitiendo en Lounge"));
    }

    void backDisposesThenPops()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(movieArgs(10));
        QVERIFY(ScreenFixture::settle([&] { return screen->hasPlayerState(); }));
        // Without a router there is nowhere to go, but the player is disposed once.
        screen->goBack();
        screen->goBack();
        QVERIFY(ScreenFixture::settle([&] { return !f.player->state(); }));
        QCOMPARE(f.engines.alive(), 0);
    }

    // Qt Quick repeats hover reports at a still pointer while the picture changes: only a
    // movement shows the chrome.
    void onlyAMovementShowsTheControls()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(movieArgs(10));
        screen->onMouseMove(10, 10);
        screen->hideControlsNow();
        screen->onMouseMove(10, 10);
        QVERIFY(!screen->controlsVisible());
        screen->onMouseMove(11, 10);
        QVERIFY(screen->controlsVisible());
    }

    void sheetClosedShowsTheControls()
    {
        ScreenFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(movieArgs(10));
        screen->hideControlsNow();
        QVERIFY(!screen->controlsVisible());
        screen->tvHandles()->sheetClosed();
        QVERIFY(screen->controlsVisible());
    }
};

QTEST_MAIN(PlayerScreenTest)
#include "tst_player_screen.moc"
