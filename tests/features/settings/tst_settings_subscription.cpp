// The playlist panel's model against the account stand-in: the removal (signed out, without an
// account profile, confirmed, dismissed), the copied links, the frequency labels and the
// last-refresh line in three languages, and the refresh bar's value.

#include "activation_fixture.h"

#include "core/models/credential_notifier.h"
#include "core/offline/offline_download_repository.h"
#include "core/preferences/preference_notifiers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/boxes/box_store.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "features/settings/settings_services.h"
#include "features/settings/settings_style.h"
#include "features/settings/subscription_panel_model.h"
#include "l10n/app_translations.h"
#include "shared/router/app_router.h"
#include "shared/utils/external_player.h"
#include "test_gate.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Runs SubscriptionPanelModel against a local account server, real storage and a real scope, with
// the clipboard, the snack messages and the refresh work replaced by recorders. Panel::open()
// prepares all of this in a fixed order and must succeed before the model is touched. Actions then
// go through the model, and their outcome is read from several sides: the model's state, what
// storage still holds, the messages shown and the texts copied. Removal is a two-step exchange, a
// request followed by an answer, and it finishes asynchronously. The last tests call the free
// helpers for the last-refresh line and the bar directly.
struct FakeClipboard final : ClipboardWriter {
    QStringList texts;
    void setText(const QString &text) override { texts << text; }
};

// Messages shown at once, without the 4 s turns.
struct SnackRecorder {
    // The clock and the list stand before the queue because members are built in this order and
    // destroyed in reverse: the queue refers to both.
    FakeClock clock;
    QStringList shown;
    // Moving the clock by one full duration inside the callback ends the message's turn as soon as
    // it is recorded, so the next one does not have to wait. The lambda keeps `this`, so a
    // recorder must stay where it was built.
    SettingsSnackQueue queue {clock, [this](const QString &text) {
                                  shown << text;
                                  clock.advance(SettingsSnackQueue::kDuration);
                              }};
    // The queue is installed for the whole process, which is how messages posted by the model
    // arrive here. The destructor takes it out again so that no pointer to a dead queue remains.
    SnackRecorder() { SettingsSnackQueue::install(&queue); }
    ~SnackRecorder() { SettingsSnackQueue::install(nullptr); }
};

// A boxed catalog long enough that its deletion waits between keys, the playlist's state keys
// and a finished download of the profile.
bool seedCachedCatalogAndDownload(LocalStorage &storage, const QString &profileId)
{
    QList<Movie> list;
    for (int i = 1; i <= 3 * CatalogCache::kChunkSize; ++i) {
        Movie m;
        m.streamId = i;
        m.name = QStringLiteral("Movie %1").arg(i);
        list.append(m);
    }
    CatalogCache cache(storage);
    PlaylistState state(storage);
    OfflineDownloadRecord record;
    record.streamId = 7;
    record.title = QStringLiteral("Kept");
    record.status = QStringLiteral("completed");
    // No file is expected at this path; the test looks only at whether the record survives.
    record.localPath = QStringLiteral("/nowhere/kept.mp4");
    // Each write is run to its end before the next starts, and the chain stops at the first
    // failure, so true means that the catalog, both state keys and the download are stored.
    return runTask(cache.saveCachedVodMovies(list, profileId)).ok()
        && runTask(state.setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTimeUtc(), profileId)).ok()
        && runTask(state.setPlaylistContentSignature(QStringLiteral("sig"), profileId)).ok()
        && runTask(OfflineDownloadRepository(storage).put(profileId, record.innerKey(), record)).ok();
}

QCoro::Task<QSet<QString>> heldRefresh(TestGate *gate, int *runs)
{
    // Counted before the wait, so a run shows up as soon as it starts, even if it is cancelled and
    // never gets past the gate. Both pointers belong to the caller and must outlive the run.
    ++*runs;
    co_await TestGate::wait(gate);
    co_return QSet<QString> {};
}

} // namespace

class TestSettingsSubscription : public QObject {
    Q_OBJECT

    struct Panel {
        // Declared first and so destroyed last: the services and the model work on the scope and
        // storage that the fixture provides.
        ActivationFixture fx;
        std::unique_ptr<SettingsServices> services;
        FakeClipboard clipboard;
        SnackRecorder snacks;
        std::unique_ptr<SubscriptionPanelModel> model;

        // Builds a panel for profile p1, with `remoteId` empty for a profile that is not linked to
        // the account. On false the model may still be null, so callers must stop there.
        bool open(bool signedIn, std::optional<QString> remoteId)
        {
            if (!fx.open())
                return false;
            if (signedIn && !fx.signIn())
                return false;
            const ViewerProfile profile = ActivationFixture::profile(QStringLiteral("p1"), remoteId, true);
            if (!runTask(fx.storage().upsertViewerProfile(profile)).ok())
                return false;
            // The credential is needed in two places: in storage under the profile, and in the
            // scope's provider below, which holds the current one. The removal tests check both.
            if (!runTask(fx.storage().saveCredential(fx.xtreamCredential(), profile.id)).ok())
                return false;
            activeProfileIdProvider(fx.scope())->activate(profile.id, fx.storage());
            credentialProvider(fx.scope())->set(fx.xtreamCredential());
            services = std::make_unique<SettingsServices>(fx.scope());
            // Set before the model receives the services, so copying never reaches the system
            // clipboard.
            services->clipboard = &clipboard;
            model = std::make_unique<SubscriptionPanelModel>();
            model->setServices(services.get());
            return true;
        }
        ~Panel()
        {
            // Members are destroyed only after this body has run, which would leave the model
            // alive on a closed fixture. It is therefore dropped by hand before close().
            model.reset();
            fx.close();
        }
    };

private Q_SLOTS:
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void removal_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("snack");
        // False for a dismissal and for both refusals: without a sign-in or a linked account
        // profile the playlist must stay on the device too.
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("cachedCatalog");
        QTest::addRow("confirmed") << true << true << true << "Playlist removed from this profile" << true << false;
        QTest::addRow("confirmed, catalog cached")
            << true << true << true << "Playlist removed from this profile" << true << true;
        QTest::addRow("dismissed") << true << true << false << "" << false << true;
        QTest::addRow("signed out") << false << true << true
                                    << "Could not remove playlist: Sign in to your OrvanelTV account first" << false
                                    << true;
        // No catalog is seeded for this row, so it covers the message and the credential but ends
        // before the storage checks.
        QTest::addRow("no account profile")
            << true << false << true
            << "Could not remove playlist: Save this profile to your OrvanelTV account before removing its playlist"
            << false << false;
    }

    void removal()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, linked);
        QFETCH(bool, confirm);
        QFETCH(QString, snack);
        QFETCH(bool, removed);
        QFETCH(bool, cachedCatalog);
        Panel panel;
        QVERIFY(panel.open(signedIn, linked ? std::optional<QString>(kDemoRemoteId) : std::nullopt));
        SubscriptionPanelModel &model = *panel.model;
        QVERIFY(model.hasCredential());
        LocalStorage &storage = panel.fx.storage();
        if (cachedCatalog)
            QVERIFY(seedCachedCatalogAndDownload(storage, QStringLiteral("p1")));

        model.removePlaylist();
        // The request alone removes nothing; it only opens the question, and the answer closes it
        // whichever way it goes.
        QVERIFY(model.confirmingRemoval());
        model.answerRemoval(confirm);
        QVERIFY(!model.confirmingRemoval());
        QTRY_VERIFY(!model.removing());
        // A short pause after the removal has ended, so that a second message or a late change
        // would still be caught by the comparisons below.
        QTest::qWait(20);
        // Compares the whole list: exactly one message after a confirmed attempt, failed or not,
        // and none after a dismissal.
        QCOMPARE(panel.snacks.shown, snack.isEmpty() ? QStringList {} : QStringList {snack});
        QCOMPARE(model.hasCredential(), !removed);
        QCOMPARE(panel.fx.storage().getCredential(QStringLiteral("p1")).has_value(), !removed);
        if (!cachedCatalog)
            return;
        // Nothing of the playlist stays behind a removal, and nothing of it goes without one;
        // the profile's downloads stay either way.
        const PlaylistState state(storage);
        QCOMPARE(state.getPlaylistLastSuccessfulRefreshAt(QStringLiteral("p1")).has_value(), !removed);
        QCOMPARE(state.getPlaylistContentSignature(QStringLiteral("p1")).has_value(), !removed);
        // The cached catalog's keys start with the profile id and a bar, so this prefix finds what
        // is left for p1 alone. The list must be empty after a removal and must not be empty
        // without one.
        QCOMPARE(testing::CatalogFixtureFiles::box(storage, box_names::playlistCatalogCache)
                     ->keysWithPrefix(QStringLiteral("p1|"))
                     .isEmpty(),
            removed);
        const auto downloads = runTask(OfflineDownloadRepository(storage).listForProfile(QStringLiteral("p1")));
        QVERIFY(downloads.ok());
        QCOMPARE(downloads.value->size(), 1);
        QCOMPARE(downloads.value->first().title, QStringLiteral("Kept"));
    }

    void secondRemovalWhileOneRunsDoesNothing()
    {
        Panel panel;
        QVERIFY(panel.open(true, kDemoRemoteId));
        SubscriptionPanelModel &model = *panel.model;
        model.removePlaylist();
        model.answerRemoval(true);
        // The answer returns while the removal is still under way, which is the state the second
        // request below has to meet.
        QVERIFY(model.removing());
        model.removePlaylist();
        // The second request does not even open the question, and the single message at the end
        // shows that it was not kept for later.
        QVERIFY(!model.confirmingRemoval());
        QTRY_VERIFY(!model.removing());
        QCOMPARE(panel.snacks.shown, QStringList {"Playlist removed from this profile"});
    }

    // "Refresh now" starts a forced run at once and only when none runs; "Cancel refresh" stops
    // it; a removal stops it before anything of the playlist is deleted, so the run cannot
    // write the playlist's files and keys back afterwards.
    void refreshActions_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("refreshingAfter");
        QTest::addRow("refresh now") << QStringList {"refresh"} << 1 << true;
        QTest::addRow("refresh now twice") << QStringList {"refresh", "refresh"} << 1 << true;
        QTest::addRow("cancel refresh") << QStringList {"refresh", "cancel"} << 1 << false;
        QTest::addRow("cancel with nothing running") << QStringList {"cancel"} << 0 << false;
        QTest::addRow("removal while refreshing") << QStringList {"refresh", "remove"} << 1 << false;
    }

    void refreshActions()
    {
        QFETCH(QStringList, actions);
        QFETCH(int, runs);
        QFETCH(bool, refreshingAfter);
        Panel panel;
        QVERIFY(panel.open(true, kDemoRemoteId));
        Scope &scope = panel.fx.scope();
        TestGate gate;
        int started = 0;
        PlaylistRefreshDependencies deps;
        // Stands in for the real Xtream refresh: the run is counted and then held at the gate, so
        // it lasts as long as the test wants.
        deps.refreshXtream = [&gate, &started](XtreamRefreshInputs) { return heldRefresh(&gate, &started); };
        deps.reportError = [](std::exception_ptr, const QString &) {};
        auto *engine = new PlaylistBackgroundRefreshNotifier(scope, std::move(deps), &scope);
        scope.override(kPlaylistBackgroundRefreshKey, engine);
        // The model received its services in open(), before the engine was replaced. Taking them
        // away and giving them back makes it attach to the new engine.
        panel.model->setServices(nullptr);
        panel.model->setServices(panel.services.get());

        // Whether a run was still going when the account was asked to drop the playlist.
        std::optional<bool> refreshingAtRemoval;
        connect(&panel.fx.account->server(), &TestHttpServer::requestReceived, this, [&](const QString &path) {
            // Only the first request to a profile path is recorded, because the order matters at
            // the moment the account is first contacted; later requests must not overwrite it.
            if (path.startsWith(u"/profiles/") && !refreshingAtRemoval)
                refreshingAtRemoval = engine->isRefreshing();
        });
        for (const QString &action : std::as_const(actions)) {
            if (action == u"refresh") {
                panel.model->refreshNow();
                // Waiting for both the model and the counter means the next action meets a run
                // that has truly started. For the second "refresh" both already hold, and an extra
                // run would raise the counter to 2.
                QTRY_VERIFY(panel.model->refreshing());
                QTRY_COMPARE(started, 1);
            } else if (action == u"cancel") {
                panel.model->cancelRefresh();
            } else if (action == u"remove") {
                panel.model->removePlaylist();
                panel.model->answerRemoval(true);
                QTRY_VERIFY(!panel.model->removing());
                // The optional separates two failures from success: empty means the account was
                // never asked, true means it was asked while the run was still going.
                QCOMPARE(refreshingAtRemoval, std::optional<bool>(false));
                QVERIFY(!panel.fx.storage().getCredential(QStringLiteral("p1")));
            }
        }
        // Gives an unwanted second run, or a cancelled one coming back, time to show before the
        // final state is read.
        QTest::qWait(50);
        QCOMPARE(started, runs);
        QCOMPARE(panel.model->refreshing(), refreshingAfter);
        // The model's flag is checked against the engine's own, so a panel that only looks idle
        // while the run goes on would fail.
        QCOMPARE(engine->isRefreshing(), refreshingAfter);
        // Opened only after the checks, since a run expected to be still going has to be held
        // until then. The gate and the counter are locals, so a held run should not be left
        // waiting on them.
        gate.open();
    }

    void copiedLinks()
    {
        Panel panel;
        QVERIFY(panel.open(true, kDemoRemoteId));
        // The playlist link takes its output from this preference, so m3u8 must turn up as the
        // last parameter of the copied link.
        QVERIFY(runTask(defaultLiveStreamExtProvider(panel.fx.scope())->setExtension(QStringLiteral("m3u8"))).ok());
        panel.model->copyM3uUrl();
        panel.model->copyPlayerApiUrl();
        // The texts are compared by position: the playlist link was copied first, the player API
        // link second.
        QCOMPARE(panel.clipboard.texts.size(), 2);
        QVERIFY2(panel.clipboard.texts.at(0).contains(u"/get.php?"), qPrintable(panel.clipboard.texts.at(0)));
        QVERIFY(panel.clipboard.texts.at(0).endsWith(u"&type=m3u_plus&output=m3u8"));
        QVERIFY(panel.clipboard.texts.at(1).contains(u"/player_api.php?username="));
        QCOMPARE(panel.snacks.shown, QStringList({"Playlist URL copied", "Player API URL copied"}));
    }

    void addPlaylistWithoutAccountProfileOpensProfiles()
    {
        Panel panel;
        QVERIFY(panel.open(true, std::nullopt));
        ProfileSessionNotifier gate;
        gate.confirmSession();
        BackendSessionRevocationNotifier revoked;
        AppRouter router([] { return true; }, [] { return QStringLiteral("ts"); }, gate, revoked);
        router.go(routes::settings);
        panel.model->setRouter(&router);
        bool dialogOpened = false;
        // Takes the place of the edit dialog and only notes that it was asked for. The profile has
        // no account link, so the panel must go to the profiles page and leave this uncalled.
        panel.services->editPlaylist = [&dialogOpened](QQuickItem *, std::optional<ViewerProfile>) -> QCoro::Task<> {
            dialogOpened = true;
            co_return;
        };
        QVERIFY(runTask(panel.model->_addPlaylist(nullptr)).ok());
        QCOMPARE(router.path(), routes::profilesSettings);
        QVERIFY(!dialogOpened);
    }

    void frequencyLabelsAndSaving_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("saved");
        QTest::addRow("en") << "en"
                            << QStringList {"Manual only", "Every opening", "Once per day (recommended)",
                                   "Once per week", "Once per month"}
                            << "Saved";
        QTest::addRow("fr") << "fr"
                            << QStringList {"Manuel uniquement", "À chaque ouverture", "Une fois par jour (recommandé)",
                                   "Une fois par semaine", "Une fois par mois"}
                            << "Enregistré";
        QTest::addRow("es") << "es"
                            << QStringList {"Solo manual", "Cada vez que se abre", "Una vez al día (recomendado)",
                                   "Una vez a la semana", "Una vez al mes"}
                            << "Guardado";
    }

    void frequencyLabelsAndSaving()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, labels);
        QFETCH(QString, saved);
        // Installed before the panel is built, so the labels and the message are both made in the
        // row's language.
        AppTranslations::instance().install(AppLocale(language));
        Panel panel;
        QVERIFY(panel.open(true, kDemoRemoteId));
        QCOMPARE(panel.model->frequencyLabels(), labels);
        // Index 2 is the daily entry, the one marked as recommended, and it applies with nothing
        // saved. Weekly is the next entry, so saving it moves the index to 3; the labels and the
        // enum must keep the same order.
        QCOMPARE(panel.model->frequencyIndex(), 2);
        QVERIFY(runTask(panel.model->_setFrequency(PlaylistRefreshFrequency::weekly)).ok());
        QCOMPARE(panel.model->frequencyIndex(), 3);
        QCOMPARE(panel.snacks.shown, QStringList {saved});
    }

    void lastRefreshText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("never");
        QTest::addColumn<QString>("expected");
        QTest::addRow("en never") << "en" << true << "Last refresh: never";
        QTest::addRow("fr never") << "fr" << true << "Dernière actualisation : jamais";
        QTest::addRow("es never") << "es" << true << "Última actualización: nunca";
        QTest::addRow("en") << "en" << false << "Last refresh: Tue, Mar 3 2:05 PM";
        QTest::addRow("fr") << "fr" << false << "Dernière actualisation : mar. 3 mars 14:05";
        QTest::addRow("es") << "es" << false << "Última actualización: mar, 3 mar 14:05";
    }

    void lastRefreshText()
    {
        QFETCH(QString, language);
        QFETCH(bool, never);
        QFETCH(QString, expected);
        AppTranslations::instance().install(AppLocale(language));
        // A fixed local time, a Tuesday, after noon so that the two clock styles differ: English
        // shows 2:05 PM, French and Spanish 14:05.
        const QDateTime when(QDate(2026, 3, 3), QTime(14, 5));
        // The language goes in twice, as the installed translation above and as the locale
        // argument here; an empty date selects the "never" wording.
        QCOMPARE(_playlistLastRefreshText(never ? std::nullopt : std::optional<QDateTime>(when), QLocale(language)),
            expected);
    }

    void refreshBar_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("bar");
        // A run that has reported no progress yet has no share to draw, so 0 becomes -1, the value
        // for an indeterminate bar.
        QTest::addRow("0 is indeterminate") << 0.0 << -1.0;
        QTest::addRow("half") << 0.5 << 0.5;
        // Progress above 1 is cut to a full bar, while values in between, such as 0.5, pass
        // unchanged.
        QTest::addRow("1.3 is full") << 1.3 << 1.0;
    }

    void refreshBar()
    {
        QFETCH(double, progress);
        QFETCH(double, bar);
        QCOMPARE(_refreshBarValue(progress), bar);
    }
};

QTEST_MAIN(TestSettingsSubscription)
#include "tst_settings_subscription.moc"
