#include "core/refresh/playlist_background_refresh.h"

#include "core/api/playlist_health.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/lifecycle/app_foreground_gate.h"
#include "core/observability/observability.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/preferences/color_extractor_switch.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/playlist_refresh_schedule.h"
#include "core/preferences/preference_notifiers.h"
#include "core/preferences/state_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/memory_release.h"
#include "core/utils/provider.h"

#include <QTimer>

#include <cmath>
#include <coroutine>
#include <vector>

namespace orvanel {

namespace {

const QString kLastSuccessfulRefreshKey = QStringLiteral("playlistLastSuccessfulRefreshProvider");

// "After the next frame" without a window: the next turn of the event loop.
class NextTurnFrameClock final : public FrameClock {
public:
    void afterNextFrame(std::function<void()> fn) override { QTimer::singleShot(0, std::move(fn)); }
};

FrameClock &nextTurnFrameClock()
{
    static NextTurnFrameClock clock;
    return clock;
}

QCoro::Task<> completed()
{
    co_return;
}

// One wait that ends on the first of: the awaited work's end, its failure, a time limit, or a
// break (cancel, destruction). The work runs on after a time-out or a break; its end is ignored.
struct Race {
    enum class Outcome { done, failed, timedOut, broken };
    bool settled = false;
    Outcome outcome = Outcome::done;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void settle(Outcome how, std::exception_ptr e = {})
    {
        if (settled)
            return;
        settled = true;
        outcome = how;
        error = std::move(e);
        if (auto h = std::exchange(waiter, {}))
            resumeLater(h);
    }

    struct Awaiter {
        Race &race;
        bool await_ready() const noexcept { return race.settled; }
        void await_suspend(std::coroutine_handle<> h) { race.waiter = h; }
        Race::Outcome await_resume() const noexcept { return race.outcome; }
    };
};

QCoro::Task<> runIntoRace(QCoro::Task<> work, std::shared_ptr<Race> race)
{
    try {
        co_await std::move(work);
        race->settle(Race::Outcome::done);
    } catch (...) {
        race->settle(Race::Outcome::failed, std::current_exception());
    }
}

// A run cut short is not a failed one: neither logged as a failure nor reported. The
// application's close ends every wait with OperationCancelled.
bool isRefreshCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const _PlaylistRefreshCancelled &) {
        return true;
    } catch (const M3uRefreshCancelled &) {
        return true;
    } catch (const OperationCancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

// The open profile's first load has not brought its catalog to the screens yet: the catalog on
// disk is another playlist's, or a kind is still on its way.
bool firstLoadPending(Scope &scope, const QString &profileId)
{
    const CatalogColdWindowState &window = catalogColdWindowProvider(scope)->state();
    const QString generation = catalogGenerationOf(*localStorageProvider(scope), profileId).key();
    if (!window.belongsTo(profileId, generation) || activeProfileIdProvider(scope)->state() != profileId)
        return false;
    if (PlaylistState(*localStorageProvider(scope)).isPlaylistCatalogReplaced(profileId))
        return true;
    for (const QString &kind : playlist_kinds::all()) {
        if (window.stageFor(profileId, generation, kind) != ColdCatalogStage::canonicalReady)
            return true;
    }
    return false;
}

} // namespace

// Fires once on cancel or destruction; each run's initial-catalog wait listens to the one
// current when it began.
struct PlaylistRefreshWaitBreaker {
    bool broken = false;
    std::vector<std::shared_ptr<Race>> races;

    void fire()
    {
        broken = true;
        for (const auto &race : std::exchange(races, {}))
            race->settle(Race::Outcome::broken);
    }
};

struct PlaylistBackgroundRefreshNotifier::Flight {
    // The run's number: the flight is stale once the engine's number moved past it.
    std::int64_t number = 0;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;

    void finish()
    {
        done = true;
        answerWaiters();
    }
    // Answers those waiting now; a later waiter still waits for the end.
    void answerWaiters()
    {
        for (auto h : std::exchange(waiters, {}))
            resumeLater(h);
    }
    struct Awaiter {
        Flight &flight;
        bool await_ready() const noexcept { return flight.done; }
        void await_suspend(std::coroutine_handle<> h) { flight.waiters.push_back(h); }
        void await_resume() const noexcept { }
    };
};

struct PlaylistRefreshEngine {
    using Self = QPointer<PlaylistBackgroundRefreshNotifier>;
    using Flight = PlaylistBackgroundRefreshNotifier::Flight;
    using Progress = std::function<void(double, const QString &)>;
    using Cancelled = std::function<bool()>;

    struct RunArgs {
        bool allowAdoption = true;
        bool awaitInitialCatalog = false;
        // The catalog on disk is another playlist's: the run is cold, its window opened by start.
        bool replacesCatalog = false;
        std::int64_t number = 0;
        CatalogGeneration generation;
        Millis initialDelay {0};
        QDateTime now;
        QString profileId;
        std::shared_ptr<const XtreamService> service;
        std::shared_ptr<const PlaylistRefreshDependencies> deps;
        QPointer<Scope> scope;
        std::shared_ptr<PlaylistRefreshWaitBreaker> breaker;
    };

    static bool isCurrent(const Self &self, std::int64_t number) { return self && self->m_generation == number; }

    static Clock &clockOf(const PlaylistRefreshDependencies &deps)
    {
        return deps.clock ? *deps.clock : Clock::system();
    }

    static QCoro::Task<> awaitFlight(std::shared_ptr<Flight> flight) { co_await Flight::Awaiter {*flight}; }

    // The stale run's end, then the run that was queued behind it (started by its end).
    static QCoro::Task<> awaitSuccessor(Self self, std::shared_ptr<Flight> flight)
    {
        co_await Flight::Awaiter {*flight};
        if (!self || !self->m_inFlight || self->m_inFlight == flight)
            co_return;
        const std::shared_ptr<Flight> next = self->m_inFlight;
        co_await Flight::Awaiter {*next};
    }

    // Waits for `work` at most `limit` (none: no limit) or until `breaker` fires.
    static QCoro::Task<Race::Outcome> race(QCoro::Task<> work, Clock &clock, std::optional<Millis> limit,
        std::shared_ptr<PlaylistRefreshWaitBreaker> breaker, std::exception_ptr *error = nullptr)
    {
        auto state = std::make_shared<Race>();
        if (breaker) {
            if (breaker->broken)
                state->settle(Race::Outcome::broken);
            else {
                std::erase_if(breaker->races, [](const std::shared_ptr<Race> &r) { return r->settled; });
                breaker->races.push_back(state);
            }
        }
        runDetached(runIntoRace(std::move(work), state), QStringLiteral("playlist refresh wait"));
        Clock::TimerId timer = 0;
        if (limit && !state->settled)
            timer = clock.schedule(*limit, [state] { state->settle(Race::Outcome::timedOut); });
        const Race::Outcome outcome = co_await Race::Awaiter {*state};
        if (timer)
            clock.cancel(timer);
        if (error)
            *error = state->error;
        co_return outcome;
    }

    static Progress progressReporter(const Self &self, std::int64_t number)
    {
        return [self, number](double progress, const QString &label) {
            if (isCurrent(self, number))
                self->setState({PlaylistRefreshPhase::refreshing, progress, label, number});
        };
    }

    static void clearRunningProfile(const Self &self)
    {
        if (self)
            self->m_runningProfileId.reset();
    }

    static QCoro::Task<> runChain(Self self, std::shared_ptr<Flight> flight, RunArgs args)
    {
        std::exception_ptr error;
        try {
            auto task = runRefreshAfterDelay(self, args);
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        // The window closes whatever ended the run; a failed or cut-short first load stays on
        // the screens as not loaded, with its reason, in place of a catalog (the other
        // playlist's is never shown). The application's close shows nothing more.
        if (args.replacesCatalog && isCurrent(self, args.number) && args.scope) {
            CatalogColdWindowNotifier *window = catalogColdWindowProvider(*args.scope);
            if (error && !isRefreshCancellation(error))
                window->fail(scrubSensitiveText(exceptionText(error)), args.generation.key());
            else if (error && !isClosing())
                window->fail(kFirstLoadCancelledText, args.generation.key());
            else if (!error)
                window->close();
        }
        if (error)
            onFailed(self, args, error);
        else
            onCompleted(self, args);
        finalHandler(self, flight);
        flight->finish();
    }

    static void scheduleAutoHide(const Self &self, const RunArgs &args)
    {
        const std::int64_t number = args.number;
        clockOf(*args.deps).schedule(PlaylistBackgroundRefreshNotifier::kAutoHideDelay, [self, number] {
            if (self && self->m_state.generation == number && self->m_state.phase != PlaylistRefreshPhase::refreshing)
                self->setState(PlaylistRefreshState::idle());
        });
    }

    static void onCompleted(const Self &self, const RunArgs &args)
    {
        if (!isCurrent(self, args.number) || !self->m_runningProfileId)
            return;
        self->setState({PlaylistRefreshPhase::completed, 1.0, refresh_labels::updated, args.number});
        scheduleAutoHide(self, args);
    }

    static void onFailed(const Self &self, const RunArgs &args, const std::exception_ptr &error)
    {
        // A destroyed engine's run is cancelled: its storage may be gone with it.
        if (!self)
            return;
        if (isRefreshCancellation(error)) {
            // Cut short without cancel() (its storage went, say): the pill does not stay on
            // "Refreshing" for ever. Nothing is shown any more once the application closes.
            if (isCurrent(self, args.number) && !isClosing())
                self->setState(PlaylistRefreshState::idle());
            return;
        }
        const PlaylistRefreshState &state = self->m_state;
        // No URL, user name or password may reach the log or the report.
        const QString line = QStringLiteral("[CATALOG] refresh failed at %1% (%2): %3")
                                 .arg(std::lround(state.progress * 100))
                                 .arg(state.label, scrubSensitiveText(exceptionText(error)));
        qCWarning(lcPlaylistRefresh).noquote() << line;
        if (args.deps->reportError)
            args.deps->reportError(error, QStringLiteral("playlist refresh"));
        else
            runDetached(reportError(error, QString(), QStringLiteral("playlist refresh")),
                QStringLiteral("playlist refresh report"));
        if (isCurrent(self, args.number)) {
            self->setState({PlaylistRefreshPhase::failed, state.progress, refresh_labels::failed, args.number});
            scheduleAutoHide(self, args);
        }
    }

    static void finalHandler(const Self &self, const std::shared_ptr<Flight> &flight)
    {
        if (!self)
            return;
        if (self->m_inFlight == flight)
            self->m_inFlight.reset();
        // The run's download, parse and builds freed hundreds of megabytes on worker threads.
        releaseFreedMemorySoon();
        self->m_runningProfileId.reset();
        self->m_runningGeneration = {};
        if (self->m_queued) {
            const bool force = self->m_queuedForce;
            self->m_queued = false;
            self->m_queuedForce = false;
            runDetached(self->start(force, Millis(0)), QStringLiteral("playlist refresh"));
        }
        // Only a run holds the window open: one a superseded run opened is not left behind when
        // no run follows it (the profile closed meanwhile).
        if (!self->m_inFlight && self->m_scope)
            catalogColdWindowProvider(*self->m_scope)->close();
    }

    static QCoro::Task<QSet<QString>> runRefreshAfterDelay(Self self, RunArgs args)
    {
        const PlaylistRefreshDependencies &deps = *args.deps;
        Clock &clock = clockOf(deps);
        const std::int64_t number = args.number;
        const Progress progress = progressReporter(self, number);
        const Cancelled cancelled = [self, number] { return !isCurrent(self, number); };

        if (args.initialDelay.count() > 0)
            co_await sleepFor(clock, args.initialDelay);
        co_await yieldToEventLoop();
        if (cancelled()) {
            clearRunningProfile(self);
            co_return QSet<QString>();
        }

        if (args.awaitInitialCatalog) {
            // Errors are ignored; there is no time limit, but a cancel ends the wait.
            auto wait = awaitInitialCatalog(args);
            auto raced = race(std::move(wait), clock, std::optional<Millis>(), args.breaker);
            co_await std::move(raced);
            if (cancelled()) {
                clearRunningProfile(self);
                co_return QSet<QString>();
            }
        }

        if (args.allowAdoption) {
            auto adoption = tryReuseCachedPlaylist(self, args, progress);
            const bool adopted = co_await std::move(adoption);
            if (adopted) {
                // The adopted catalog is this playlist's: nothing is hidden any more.
                if (args.replacesCatalog && args.scope && !cancelled())
                    catalogColdWindowProvider(*args.scope)->close();
                if (!cancelled()) {
                    auto rails = awaitHomeRails(
                        args, cancelled, progress, PlaylistBackgroundRefreshNotifier::kAdoptionProgress);
                    co_await std::move(rails);
                }
                co_return playlist_kinds::all();
            }
        }

        bool cold = args.replacesCatalog;
        if (!cold) {
            auto coldCheck = isColdCatalogProfile(args);
            cold = co_await std::move(coldCheck);
        }
        if (cancelled()) {
            clearRunningProfile(self);
            co_return QSet<QString>();
        }
        if (cold) {
            if (!args.replacesCatalog
                || !catalogColdWindowProvider(*args.scope)->isOpenFor(args.profileId, args.generation.key()))
                catalogColdWindowProvider(*args.scope)->open(args.profileId, args.generation.key());
            ColorExtractorSwitch::setEnabled(false);
        }

        PlaylistRefreshRun run;
        run.isCancelled = cancelled;
        run.profileId = args.profileId;
        run.service = args.service;
        run.generation = args.generation;
        if (cold) {
            QPointer<Scope> scope = args.scope;
            run.onCategoriesPublished = [self, number, scope](const QString &kind) {
                if (!isCurrent(self, number) || !scope)
                    return;
                if (kind == playlist_kinds::live)
                    runPlaylistInvalidationStep(*scope, QStringLiteral("liveCategoriesProvider"));
                else if (kind == playlist_kinds::movies)
                    runPlaylistInvalidationStep(*scope, QStringLiteral("vodCategoriesProvider"));
                else
                    runPlaylistInvalidationStep(*scope, QStringLiteral("seriesCategoriesProvider"));
            };
            std::shared_ptr<QSet<QString>> delivered = run.coldDeliveredKinds;
            run.onColdStage = [self, number, scope, delivered](const QString &kind, ColdCatalogStage stage) {
                if (!isCurrent(self, number) || !scope)
                    return;
                if (stage == ColdCatalogStage::canonicalReady)
                    delivered->insert(kind);
                catalogColdWindowProvider(*scope)->mark(kind, stage);
            };
            run.onProgress = [progress](double value, const QString &label) {
                progress(value * PlaylistBackgroundRefreshNotifier::kColdProgressShare, label);
            };
        } else {
            run.onProgress = progress;
        }

        std::exception_ptr error;
        QSet<QString> changed;
        try {
            auto refresh = refreshFromRef(self, run);
            changed = co_await std::move(refresh);
        } catch (...) {
            error = std::current_exception();
        }
        if (cold && !error && !cancelled()) {
            // An M3U refresh writes every kind at once and marks none: all of it is there now.
            if (args.scope) {
                CatalogColdWindowNotifier *window = catalogColdWindowProvider(*args.scope);
                for (const QString &kind : playlist_kinds::all()) {
                    if (window->state().stageFor(args.profileId, args.generation.key(), kind)
                        == ColdCatalogStage::downloading)
                        window->mark(kind, ColdCatalogStage::canonicalReady);
                }
            }
            auto rails
                = awaitHomeRails(args, cancelled, progress, PlaylistBackgroundRefreshNotifier::kColdProgressShare);
            co_await std::move(rails);
        }
        if (cold && self && args.scope) {
            // A superseded run leaves the window to the run that follows it: the catalog on disk
            // may now be neither playlist's.
            if (!cancelled())
                catalogColdWindowProvider(*args.scope)->close();
            ColorExtractorSwitch::setEnabled(ambientBackgroundHoverEnabledProvider(*args.scope)->state());
        }
        if (error)
            std::rethrow_exception(error);
        co_return changed;
    }

    static QCoro::Task<> awaitInitialCatalog(RunArgs args)
    {
        if (args.deps->awaitInitialCatalog) {
            auto wait = args.deps->awaitInitialCatalog();
            co_await std::move(wait);
            co_return;
        }
        if (!args.scope)
            co_return;
        // Each view started computing when first read; waiting in turn waits for all three.
        LiveListProvider *live = liveStreamsCatalogProvider(*args.scope);
        MovieListProvider *movies = vodMoviesCanonicalCatalogProvider(*args.scope);
        SeriesListProvider *series = vodSeriesCanonicalCatalogProvider(*args.scope);
        QPointer<ProviderBase> guards[] = {live, movies, series};
        try {
            auto a = awaitProviderValue<QList<StreamItem>>(live);
            co_await std::move(a);
        } catch (...) {
        }
        if (!guards[1])
            co_return;
        try {
            auto b = awaitProviderValue<QList<Movie>>(movies);
            co_await std::move(b);
        } catch (...) {
        }
        if (!guards[2])
            co_return;
        try {
            auto c = awaitProviderValue<QList<Series>>(series);
            co_await std::move(c);
        } catch (...) {
        }
    }

    static QCoro::Task<> awaitHomeRail(RunArgs args, int index)
    {
        if (args.deps->awaitHomeRail) {
            auto wait = args.deps->awaitHomeRail(index);
            co_await std::move(wait);
            co_return;
        }
        if (!args.scope)
            co_return;
        auto wait = playlistHomeRailsProvider(*args.scope)->awaitRail(index);
        co_await std::move(wait);
    }

    static QCoro::Task<> awaitHomeRails(RunArgs args, Cancelled cancelled, Progress progress, double progressBase)
    {
        Clock &clock = clockOf(*args.deps);
        const std::int64_t budget = PlaylistBackgroundRefreshNotifier::kHomeRailsBudget.count();
        const std::int64_t started = clock.monotonicMs();
        for (int i = 0; i < 3; ++i) {
            if (cancelled())
                co_return;
            progress(i / 3.0 * (1.0 - progressBase) + progressBase, refresh_labels::preparingHome);
            const std::int64_t elapsed = clock.monotonicMs() - started;
            if (elapsed >= budget)
                co_return;
            std::exception_ptr error;
            auto wait = awaitHomeRail(args, i);
            const std::optional<Millis> limit = Millis(budget - elapsed);
            auto raced = race(std::move(wait), clock, limit, nullptr, &error);
            const Race::Outcome outcome = co_await std::move(raced);
            if (outcome == Race::Outcome::timedOut) {
                qCInfo(lcPlaylistRefresh).noquote()
                    << QStringLiteral("[CATALOG] home rails wait: TimeoutException after %1 ms").arg(budget - elapsed);
                co_return;
            }
            if (outcome == Race::Outcome::failed) {
                qCInfo(lcPlaylistRefresh).noquote()
                    << QStringLiteral("[CATALOG] home rails wait: ") + scrubSensitiveText(exceptionText(error));
                co_return;
            }
        }
    }

    static std::optional<Credential> profileCredential(const LocalStorage &storage, const QString &profileId)
    {
        if (auto own = storage.getCredential(profileId))
            return own;
        return storage.getCredential(std::nullopt);
    }

    static QCoro::Task<bool> tryReuseCachedPlaylist(Self self, RunArgs args, Progress progress)
    {
        if (!args.scope)
            co_return false;
        QPointer<LocalStorage> storage = localStorageProvider(*args.scope);
        const QString id = args.profileId;
        const std::optional<Credential> credential = profileCredential(*storage, id);
        if (!credential)
            co_return false;
        const QString fingerprint = playlistCredentialFingerprint(*credential);
        const PlaylistRefreshFrequency frequency = getPlaylistRefreshFrequency(*storage, id);
        const QList<ViewerProfile> profiles = storage->getViewerProfiles();
        for (const ViewerProfile &other : profiles) {
            if (!storage)
                co_return false;
            if (other.id == id)
                continue;
            const std::optional<Credential> otherCredential = storage->getCredential(other.id);
            if (!otherCredential || playlistCredentialFingerprint(*otherCredential) != fingerprint)
                continue;
            PlaylistState state(*storage);
            const std::optional<QDateTime> last = state.getPlaylistLastSuccessfulRefreshAt(other.id);
            if (!last || playlist_refresh_frequency::shouldRefresh(frequency, last, args.now))
                continue;
            progress(PlaylistBackgroundRefreshNotifier::kAdoptionProgress, refresh_labels::saving);
            bool copied = false;
            try {
                auto copy = state.copyPlaylistCatalogCacheFromProfile(other.id, id);
                copied = co_await std::move(copy);
            } catch (...) {
                copied = false;
            }
            if (!copied)
                continue;
            // Stale meanwhile (cancelled, or the playlist replaced): the copy is not published.
            if (!isCurrent(self, args.number))
                co_return false;
            if (self && storage && args.scope) {
                PlaylistState target(*storage);
                auto stamp = target.setPlaylistLastSuccessfulRefreshAt(*last, id);
                co_await std::move(stamp);
                if (storage) {
                    if (const auto signature = target.getPlaylistContentSignature(other.id))
                        co_await target.setPlaylistContentSignature(*signature, id);
                }
                if (self && args.scope) {
                    _invalidateXtreamPlaylistProviders(*args.scope, playlist_kinds::all());
                    invalidateProvider(*args.scope, kLastSuccessfulRefreshKey);
                }
            }
            co_return true;
        }
        co_return false;
    }

    static QCoro::Task<bool> isColdCatalogProfile(RunArgs args)
    {
        if (!args.scope || !catalogDiskStoreProvider())
            co_return false;
        LocalStorage *storage = localStorageProvider(*args.scope);
        const std::optional<Credential> credential = profileCredential(*storage, args.profileId);
        if (!credential || credential->isM3u())
            co_return false;
        const bool hasContent = co_await PlaylistState(*storage).hasAnyPlaylistCatalogContent(args.profileId);
        co_return !hasContent;
    }

    static QCoro::Task<QSet<QString>> refreshFromRef(Self self, PlaylistRefreshRun run)
    {
        if (run.profileId.isEmpty())
            throw ProgrammingError(QStringLiteral("No active profile"));
        if (!self)
            throw _PlaylistRefreshCancelled();
        QPointer<Scope> scope = self->m_scope;
        const std::shared_ptr<const PlaylistRefreshDependencies> deps = self->m_deps;
        QPointer<LocalStorage> storage = localStorageProvider(*scope);
        const std::optional<Credential> credential = profileCredential(*storage, run.profileId);
        const QSet<QString> hiddenLive = hiddenLiveCategoryIdsProvider(*scope)->stateSet();
        const QSet<QString> hiddenMovies = hiddenVodCategoryIdsProvider(*scope)->stateSet();
        const QSet<QString> hiddenSeries = hiddenSeriesCategoryIdsProvider(*scope)->stateSet();
        const CatalogProfilePreferences preferences = catalogProfilePreferencesProvider(*scope)->state();

        QSet<QString> changed;
        if (!credential || !credential->isM3u()) {
            XtreamRefreshInputs in;
            in.preferences = preferences;
            in.diskStore = catalogDiskStoreProvider();
            in.foregroundGate = &appForegroundGateProvider();
            in.hiddenLive = hiddenLive;
            in.hiddenMovies = hiddenMovies;
            in.hiddenSeries = hiddenSeries;
            in.hooks.isCancelled = run.isCancelled;
            in.hooks.onProgress = run.onProgress;
            in.hooks.onCategoriesPublished = run.onCategoriesPublished;
            in.hooks.onColdStage = run.onColdStage;
            in.profileId = run.profileId;
            in.service = run.service;
            in.storage = storage;
            in.clock = deps->clock;
            auto task
                = deps->refreshXtream ? deps->refreshXtream(std::move(in)) : _refreshXtreamPlaylistCache(std::move(in));
            changed = co_await std::move(task);
        } else {
            M3uRefreshInputs in;
            in.preferences = preferences;
            in.fingerprint = playlistCredentialFingerprint(*credential);
            in.diskStore = catalogDiskStoreProvider();
            in.hiddenLive = hiddenLive;
            in.hiddenMovies = hiddenMovies;
            in.hiddenSeries = hiddenSeries;
            in.hooks.isCancelled = run.isCancelled;
            in.hooks.onProgress = run.onProgress;
            in.m3uUrl = credential->m3uUrl.value_or(QString());
            in.profileId = run.profileId;
            in.storage = storage;
            in.clock = deps->clock;
            auto task = deps->refreshM3u ? deps->refreshM3u(std::move(in)) : refreshM3uPlaylistCache(std::move(in));
            const bool all = co_await std::move(task);
            if (all)
                changed = playlist_kinds::all();
        }
        // A destroyed engine's run stops here: its scope and storage may be gone.
        if (!self || !scope || !storage)
            throw _PlaylistRefreshCancelled();
        // A stale run, or one whose playlist was replaced meanwhile, downloaded a catalog that
        // is no longer the profile's: it neither publishes it nor clears the replaced mark.
        if (run.isCancelled && run.isCancelled())
            throw _PlaylistRefreshCancelled();
        if (!run.generation.isEmpty() && catalogGenerationOf(*storage, run.profileId) != run.generation)
            throw _PlaylistRefreshCancelled();
        co_await PlaylistState(*storage).setPlaylistLastSuccessfulRefreshAt(clockOf(*deps).now(), run.profileId);
        if (!self || !scope)
            throw _PlaylistRefreshCancelled();
        // The provider has just served the whole catalog: an unreachable verdict from before
        // (the failed load a Retry follows) is out of date.
        if (activeProfileIdProvider(*scope)->state() == run.profileId) {
            if (PlaylistHealthMonitor *health = findPlaylistHealthMonitor(*scope))
                health->onPlaylistLoaded();
        }
        FrameClock &frames = deps->frameClock ? *deps->frameClock : nextTurnFrameClock();
        _invalidateXtreamPlaylistProvidersAfterFrame(*scope, frames, self.data(), changed, *run.coldDeliveredKinds);
        invalidateProvider(*scope, kLastSuccessfulRefreshKey);
        co_return changed;
    }
};

PlaylistBackgroundRefreshNotifier::PlaylistBackgroundRefreshNotifier(
    Scope &scope, PlaylistRefreshDependencies dependencies, QObject *parent)
    : QObject(parent),
      m_scope(&scope),
      m_deps(std::make_shared<const PlaylistRefreshDependencies>(std::move(dependencies))),
      m_waitBreaker(std::make_shared<PlaylistRefreshWaitBreaker>())
{
    watchCatalogGeneration();
}

PlaylistBackgroundRefreshNotifier::~PlaylistBackgroundRefreshNotifier()
{
    // A run waiting for the initial catalog ends now and finds itself stale.
    m_waitBreaker->fire();
}

void PlaylistBackgroundRefreshNotifier::setState(PlaylistRefreshState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

bool PlaylistBackgroundRefreshNotifier::_shouldRefreshForProfile(const QString &profileId, const QDateTime &now) const
{
    LocalStorage &storage = *localStorageProvider(*m_scope);
    PlaylistState state(storage);
    if (state.isPlaylistCatalogReplaced(profileId))
        return true;
    return playlist_refresh_frequency::shouldRefresh(
        getPlaylistRefreshFrequency(storage, profileId), state.getPlaylistLastSuccessfulRefreshAt(profileId), now);
}

QCoro::Task<> PlaylistBackgroundRefreshNotifier::start(bool force, Millis initialDelay)
{
    const std::optional<QString> id = activeProfileIdProvider(*m_scope)->state();
    std::shared_ptr<const XtreamService> service = xtreamServiceProvider(*m_scope)->service();
    if (!id || id->isEmpty() || !service)
        return completed();
    watchCatalogGeneration();
    Clock &clock = PlaylistRefreshEngine::clockOf(*m_deps);
    const QDateTime now = clock.now();
    if (!force && !_shouldRefreshForProfile(*id, now))
        return completed();
    LocalStorage &storage = *localStorageProvider(*m_scope);
    const PlaylistState playlists(storage);
    const bool hasLastRefresh = playlists.getPlaylistLastSuccessfulRefreshAt(*id).has_value();
    // The profile's playlist was replaced: what is on disk is the other playlist's catalog. The
    // screens show the cold catalog's loading state from now on, never a card of the old one,
    // until the new catalog arrives.
    const bool replacesCatalog = playlists.isPlaylistCatalogReplaced(*id);

    if (m_inFlight) {
        supersedeIfGenerationGone();
        if (m_runningProfileId != id || force) {
            m_queued = true;
            m_queuedForce = m_queuedForce || force;
        }
        // A stale run's caller waits for the run queued behind it.
        if (m_queued && m_inFlight->number != m_generation) {
            // A Retry behind a cancelled first load: the screens show the load again at once,
            // not the failure, while the cancelled run unwinds.
            CatalogColdWindowNotifier *window = catalogColdWindowProvider(*m_scope);
            const QString generation = catalogGenerationOf(storage, *id).key();
            if (replacesCatalog && !window->isOpenFor(*id, generation)) {
                window->open(*id, generation);
                setState({PlaylistRefreshPhase::refreshing, 0.0, refresh_labels::refreshing, m_generation});
            }
            return PlaylistRefreshEngine::awaitSuccessor(QPointer(this), m_inFlight);
        }
        return PlaylistRefreshEngine::awaitFlight(m_inFlight);
    }

    if (replacesCatalog)
        catalogColdWindowProvider(*m_scope)->open(*id, catalogGenerationOf(storage, *id).key());
    const std::int64_t number = ++m_generation;
    m_runningProfileId = id;
    m_runningGeneration = catalogGenerationOf(storage, *id);
    setState({PlaylistRefreshPhase::refreshing, 0.0, refresh_labels::refreshing, number});

    PlaylistRefreshEngine::RunArgs args;
    args.allowAdoption = !force;
    // The initial views stay loading while the window hides the old catalog.
    args.awaitInitialCatalog = hasLastRefresh && !force && !replacesCatalog;
    args.replacesCatalog = replacesCatalog;
    args.number = number;
    args.generation = m_runningGeneration;
    args.initialDelay = initialDelay;
    args.now = now;
    args.profileId = *id;
    args.service = std::move(service);
    args.deps = m_deps;
    args.scope = m_scope;
    args.breaker = m_waitBreaker;
    auto flight = std::make_shared<Flight>();
    flight->number = number;
    m_inFlight = flight;
    runDetached(
        PlaylistRefreshEngine::runChain(QPointer(this), flight, std::move(args)), QStringLiteral("playlist refresh"));
    return PlaylistRefreshEngine::awaitFlight(flight);
}

void PlaylistBackgroundRefreshNotifier::watchCatalogGeneration()
{
    if (m_watchingGeneration)
        return;
    m_watchingGeneration = true;
    connect(catalogGenerationProvider(*m_scope), &CatalogGenerationNotifier::changed, this,
        &PlaylistBackgroundRefreshNotifier::onCatalogGenerationChanged);
}

void PlaylistBackgroundRefreshNotifier::onCatalogGenerationChanged()
{
    // With no run in flight the next start hides a replaced catalog (the save that replaced it
    // starts one at once); opening the window here would leave it open over a catalog that is
    // adopted again without a run (the sign-out archive).
    supersedeIfGenerationGone();
}

bool PlaylistBackgroundRefreshNotifier::supersedeIfGenerationGone()
{
    if (!m_inFlight || m_inFlight->number != m_generation || !m_runningProfileId || m_runningGeneration.isEmpty())
        return false;
    // A run for a profile that was closed goes on: the catalog it downloads stays that profile's.
    if (activeProfileIdProvider(*m_scope)->state() != m_runningProfileId)
        return false;
    LocalStorage &storage = *localStorageProvider(*m_scope);
    if (catalogGenerationOf(storage, *m_runningProfileId) == m_runningGeneration)
        return false;
    qCInfo(lcPlaylistRefresh).noquote() << QStringLiteral("[CATALOG] refresh superseded: the playlist was replaced");
    ++m_generation;
    m_waitBreaker->fire();
    m_waitBreaker = std::make_shared<PlaylistRefreshWaitBreaker>();
    m_runningGeneration = {};
    // The new playlist's catalog is downloaded right after the stale run has unwound.
    m_queued = true;
    m_queuedForce = true;
    if (PlaylistState(storage).isPlaylistCatalogReplaced(*m_runningProfileId)) {
        catalogColdWindowProvider(*m_scope)->open(
            *m_runningProfileId, catalogGenerationOf(storage, *m_runningProfileId).key());
    }
    setState({PlaylistRefreshPhase::refreshing, 0.0, refresh_labels::refreshing, m_generation});
    return true;
}

void PlaylistBackgroundRefreshNotifier::startDetached(bool force, int initialDelayMs)
{
    runDetached(start(force, Millis(initialDelayMs)), QStringLiteral("playlist refresh"));
}

void PlaylistBackgroundRefreshNotifier::cancel()
{
    if (!m_inFlight)
        return;
    m_queued = false;
    m_queuedForce = false;
    ++m_generation;
    m_runningGeneration = {};
    m_waitBreaker->fire();
    m_waitBreaker = std::make_shared<PlaylistRefreshWaitBreaker>();
    // A cancelled first load leaves no catalog: the screens say so and offer Retry, instead of
    // loading for ever.
    CatalogColdWindowNotifier *window = catalogColdWindowProvider(*m_scope);
    if (m_runningProfileId && firstLoadPending(*m_scope, *m_runningProfileId))
        window->fail(
            kFirstLoadCancelledText, catalogGenerationOf(*localStorageProvider(*m_scope), *m_runningProfileId).key());
    else
        window->close();
    setState(PlaylistRefreshState::idle());
    // Whoever waits for the run (the playlist dialog) learns now how it ended, not once the
    // stale run has unwound (a request may hold it for its whole time-out).
    m_inFlight->answerWaiters();
}

QCoro::Task<QSet<QString>> PlaylistBackgroundRefreshNotifier::_refreshXtreamPlaylistFromRef(PlaylistRefreshRun run)
{
    return PlaylistRefreshEngine::refreshFromRef(QPointer(this), std::move(run));
}

PlaylistHomeRails *playlistHomeRailsProvider(Scope &scope)
{
    return scope.get<PlaylistHomeRails>(
        kPlaylistHomeRailsKey, [](Scope &owner) { return new PlaylistHomeRails(&owner); });
}

PlaylistBackgroundRefreshNotifier *playlistBackgroundRefreshProvider(Scope &scope)
{
    return scope.get<PlaylistBackgroundRefreshNotifier>(kPlaylistBackgroundRefreshKey,
        [](Scope &owner) { return new PlaylistBackgroundRefreshNotifier(owner, {}, &owner); });
}

} // namespace orvanel
