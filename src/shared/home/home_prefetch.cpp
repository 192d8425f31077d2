/*
 * Starts and awaits the data home needs, then loads images into the network cache, as coroutines
 * that give the interface a frame between steps. The staged prefetch reads providers from the
 * scope, waits for some of them under a time limit and reports progress; the backdrop and poster
 * loaders then turn provider values into addresses and fetch them one at a time. The scope, the
 * window or the context item can go away during a wait, so guarded pointers are checked again
 * after waits before those objects are used. Limited waits rest on SettleWait, whose shared state
 * lets a signal, a timer or the application's close end the wait just once.
 */
#include "home_prefetch.h"

#include "home_rail_sources.h"

#include "core/api/xtream_service.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_urls.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/media/trending/home_hero_backdrop.h"
#include "core/media/trending/trending_providers.h"
#include "core/utils/async.h"
#include "core/utils/signal_wait.h"
#include "core/utils/text.h"
#include "shared/platform/window_frame_clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <vector>

// Tasks are named before they are awaited: g++ 12 destroys a co_await temporary twice when it
// does not suspend (a wait that is already over), which frees its frame twice.

namespace orvanel {

namespace {

// Resumes once `settled()` holds after a `changed` of the sender, when the sender goes, or
// when `limit` has passed, whichever comes first.
class SettleWait {
public:
    // The constructor only records how to connect. Nothing is connected or scheduled until
    // await_suspend, so a wait that is built but not awaited leaves nothing to undo.
    template<typename Sender>
    SettleWait(Sender *sender, std::function<bool()> settled, Millis limit, Clock &clock)
        : m_state(std::make_shared<State>())
    {
        m_state->clock = &clock;
        m_state->limit = limit;
        // Wrapping the connections in a function keeps the sender's type out of State, which can
        // then be a plain struct for every kind of sender.
        m_state->arm = [sender, settled = std::move(settled)](const std::shared_ptr<State> &state) {
            // The relay is the receiver of both connections, so deleting it drops both. The
            // connections hold the state and the state holds the relay: this cycle lasts until
            // fire or abandon lets go of the relay.
            state->relay = std::make_unique<QObject>();
            QObject::connect(sender, &Sender::changed, state->relay.get(), [state, settled] {
                if (settled())
                    fire(state);
            });
            QObject::connect(sender, &QObject::destroyed, state->relay.get(), [state] { fire(state); });
        };
    }

    // Ends the wait without resuming: for a waiting coroutine destroyed before it was resumed
    // (its task dropped), so no timer stays on a clock that may be gone and no connection
    // resumes a freed frame.
    void abandon() const
    {
        // Set before the early return: when fire has already queued the resume, this flag is what
        // keeps the queued call from resuming a destroyed frame.
        m_state->abandoned = true;
        // Without a handle the wait was never suspended, so there is no timer or relay to take
        // back.
        if (m_state->fired || !m_state->handle)
            return;
        // Marks the wait as over, so that a late call of fire returns at once.
        m_state->fired = true;
        m_state->clock->cancel(m_state->timer);
        m_state->relay.reset();
        m_state->closing.withdraw();
    }

    // Suspends even if the sender has already settled, in which case no further signal may come.
    // Callers therefore test the settled condition before they await.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        const std::shared_ptr<State> state = m_state;
        // The handle is stored before the connections and the timer exist, since each of them can
        // lead to its resumption.
        state->handle = h;
        state->arm(state);
        // The closure is needed once; dropping it frees its copy of the check.
        state->arm = nullptr;
        state->timer = state->clock->schedule(state->limit, [state] { fire(state); });
        // The application's close drops the timer: the wait ends then.
        state->closing = ClosingWake([weak = std::weak_ptr<State>(state)] {
            // The state owns this wake, so a strong pointer in the callback would keep the state
            // alive through itself.
            if (auto live = weak.lock())
                fire(live);
        });
    }
    void await_resume() const noexcept { }

private:
    struct State {
        Clock *clock = nullptr;
        Millis limit {0};
        Clock::TimerId timer = 0;
        std::coroutine_handle<> handle;
        std::unique_ptr<QObject> relay;
        std::function<void(const std::shared_ptr<State> &)> arm;
        ClosingWake closing;
        bool fired = false;
        bool abandoned = false;
    };

    // Several sources can end the same wait. The first call wins and takes the others down; for
    // example, a signal at 300 ms of an 8000 ms limit cancels the timer, and the limit has no
    // effect.
    static void fire(const std::shared_ptr<State> &state)
    {
        if (state->fired)
            return;
        state->fired = true;
        state->closing.withdraw();
        state->clock->cancel(state->timer);
        // The relay may be the sender of this very call: let the loop delete it.
        if (QObject *relay = state->relay.release())
            relay->deleteLater();
        // Resuming from the event loop rather than inside the signal lets the sender finish its
        // emission before the coroutine goes on. The lambda holds the state, so the abandoned flag
        // can still be read after the waiting frame has ended.
        QTimer::singleShot(0, [state] {
            if (!state->abandoned)
                state->handle.resume();
        });
    }

    std::shared_ptr<State> m_state;
};

// Held in the waiting frame beside its SettleWait: the frame's end abandons the wait.
class SettleWaitGuard {
public:
    explicit SettleWaitGuard(const SettleWait &wait) : m_wait(wait) { }
    SettleWaitGuard(const SettleWaitGuard &) = delete;
    SettleWaitGuard &operator=(const SettleWaitGuard &) = delete;
    ~SettleWaitGuard() { m_wait.abandon(); }

private:
    // A copy, but it shares the State with the awaited object, so abandoning it reaches the same
    // timer and connections. After a normal resume, abandon finds the wait already fired and only
    // sets the flag.
    SettleWait m_wait;
};

// Only a value ends this wait early. A change that brings none, such as an error, leaves it
// waiting up to the limit, unlike _warmHomeFuture, which ends once loading stops.
QCoro::Task<> waitHistory(QPointer<WatchHistoryNotifier> history, Millis limit, Clock &clock)
{
    if (!history || history->hasValue())
        co_return;
    WatchHistoryNotifier *raw = history.data();
    // Named, and the check holds a plain pointer: it runs only on the sender's own signal.
    SettleWait wait(
        raw, [raw] { return raw->hasValue(); }, limit, clock);
    const SettleWaitGuard guard(wait);
    co_await wait;
}

// QCoro tasks start running when they are created, so the waits overlap although they are awaited
// in turn. Limits of 8000, 8000 and 2000 ms add up to about 8000 ms at worst, not 18000.
QCoro::Task<> waitAll(std::vector<QCoro::Task<>> waits)
{
    for (QCoro::Task<> &wait : waits)
        co_await std::move(wait);
}

bool mounted(const QPointer<QQuickItem> &context)
{
    return !context.isNull();
}

// Absent and blank addresses are skipped, so the list can be shorter than its source and its
// positions do not match the titles' positions.
void appendUrl(QStringList &urls, const std::optional<QString> &url)
{
    if (!url)
        return;
    const QString trimmed = trimUnicode(*url);
    if (!trimmed.isEmpty())
        urls.append(trimmed);
}

// The movie is taken by value because the coroutine still needs it after the look-up suspends. An
// error of the look-up is not caught here and reaches the awaiting caller.
QCoro::Task<std::optional<QString>> moviePoster(QPointer<Scope> scope, Movie movie)
{
    std::optional<QString> poster;
    if (scope) {
        auto task = awaitProviderValue(vodOfficialMovieArtworkProvider(*scope, vodMovieArtworkKey(movie)));
        const std::optional<EnrichedContent> content = co_await std::move(task);
        if (content)
            poster = content->posterUrl;
    }
    poster = poster ? std::optional<QString>(trimUnicode(*poster)) : std::nullopt;
    // A blank official poster counts as missing: "  " trims to "" and the movie's own icon is
    // tried. If that is blank too, the result is no poster rather than an empty address.
    if (!poster || poster->isEmpty())
        poster = movie.streamIcon ? std::optional<QString>(trimUnicode(*movie.streamIcon)) : std::nullopt;
    co_return poster && !poster->isEmpty() ? poster : std::nullopt;
}

// Same order of choice as moviePoster, with the series cover as the fallback.
QCoro::Task<std::optional<QString>> seriesPoster(QPointer<Scope> scope, Series series)
{
    std::optional<QString> poster;
    if (scope) {
        auto task = awaitProviderValue(seriesOfficialArtworkProvider(*scope, seriesArtworkKey(series)));
        const std::optional<EnrichedContent> content = co_await std::move(task);
        if (content)
            poster = content->posterUrl;
    }
    poster = poster ? std::optional<QString>(trimUnicode(*poster)) : std::nullopt;
    if (!poster || poster->isEmpty())
        poster = series.cover ? std::optional<QString>(trimUnicode(*series.cover)) : std::nullopt;
    co_return poster && !poster->isEmpty() ? poster : std::nullopt;
}

// Looks up the posters two at a time, a frame after each pair.
template<typename T, typename Lookup>
QCoro::Task<QList<std::optional<QString>>> enrichPosterUrls(
    QPointer<Scope> scope, QPointer<QQuickItem> context, QList<T> titles, Lookup lookup, FrameClock &frames)
{
    QList<std::optional<QString>> out;
    // The limit covers the whole list, not each row: 12 titles joined from two rows still give 6
    // look-ups.
    const qsizetype count = std::min<qsizetype>(titles.size(), kRailPostersPerKind);
    for (qsizetype i = 0; i < count; i += 2) {
        auto first = lookup(scope, titles.at(i));
        std::optional<QCoro::Task<std::optional<QString>>> second;
        // Started before the first is awaited, so the pair runs side by side. An odd count leaves
        // the last one alone: 5 titles go as 2, 2 and 1.
        if (i + 1 < count)
            second.emplace(lookup(scope, titles.at(i + 1)));
        out.append(co_await std::move(first));
        if (second)
            out.append(co_await std::move(*second));
        // Ends early with the posters found so far; the caller checks the context again before
        // using them. The frame clock is not touched once the context is gone.
        if (!mounted(context))
            co_return out;
        auto pending1 = yieldUiFrame(frames);
        co_await std::move(pending1);
    }
    co_return out;
}

} // namespace

QCoro::Task<bool> HomeImagePrecacher::precache(QPointer<QQuickItem> context, QString url)
{
    QQmlEngine *engine = context ? qmlEngine(context.data()) : nullptr;
    QNetworkAccessManager *network = engine ? engine->networkAccessManager() : nullptr;
    const QUrl address(url);
    // Relative addresses and other schemes, such as file or qrc, are turned away before a request
    // is made.
    if (!network || !address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        co_return false;
    QNetworkRequest request(address);
    // A cached copy is used even if it is stale, and the network is asked only when there is none.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // The engine's manager deletes its replies when it goes; the wait ends then too.
    const QPointer<QNetworkReply> reply(network->get(request));
    // A finished reply does not emit finished again, so waiting on it would not end.
    if (!reply->isFinished()) {
        SignalWait finished = nextSignal(reply.data(), &QNetworkReply::finished);
        co_await finished;
    }
    if (!reply)
        co_return false;
    const bool loaded = reply->error() == QNetworkReply::NoError;
    // The result is read first, then the reply is handed to the event loop, since the manager does
    // not delete finished replies by default. The early return above has no reply left to release.
    reply->deleteLater();
    co_return loaded;
}

HomeImagePrecacher *homeImagePrecacherProvider(Scope &scope)
{
    // The scope passed to the factory becomes the QObject parent, so the precacher is deleted
    // along with it at the latest.
    return scope.get<HomeImagePrecacher>(
        kHomeImagePrecacherKey, [](Scope &owner) { return new HomeImagePrecacher(&owner); });
}

namespace {

// Hands NextFrame the frame-time wait, so a window closing first still cancels the waiter.
class FrameTimeClock final : public FrameClock {
public:
    explicit FrameTimeClock(FrameClock &frames) : m_frames(frames) { }
    void afterNextFrame(std::function<void()> fn) override { afterFrameTime(m_frames, std::move(fn)); }

private:
    FrameClock &m_frames;
};

} // namespace

QCoro::Task<> yieldUiFrame(FrameClock &frames)
{
    // The adapter lives in this coroutine's frame, so the reference given to NextFrame stays valid
    // for the whole wait.
    FrameTimeClock frameTime(frames);
    co_await NextFrame {frameTime};
}

// A provider that is absent or no longer loading costs no wait, and an error counts as settled
// just like data. Reaching the limit only ends the wait; the provider is not stopped.
QCoro::Task<> _warmHomeFuture(QPointer<ProviderBase> provider, Millis limit, Clock &clock)
{
    if (!provider || !provider->isLoading())
        co_return;
    ProviderBase *raw = provider.data();
    SettleWait wait(
        raw, [raw] { return !raw->isLoading(); }, limit, clock);
    const SettleWaitGuard guard(wait);
    co_await wait;
}

namespace {

// The three stages; an error escapes to prefetchHomeBootstrapData.
QCoro::Task<bool> _prefetchStages(
    QPointer<Scope> alive, std::function<void(int, int)> onProgress, FrameClockSource frames, Clock &clock)
{
    // A stage's waits can outlast the window: its frame clock is asked for again after each.
    const auto yieldFrame = [&frames]() -> QCoro::Task<bool> {
        // This lambda is a coroutine and reads its capture through the closure object, so the
        // closure has to stay a named local that outlives each call.
        FrameClock *clock = frames();
        if (!clock)
            co_return false;
        co_await yieldUiFrame(*clock);
        co_return true;
    };
    // Without a playlist service there is nothing to warm, which counts as success, and no
    // progress is reported.
    if (!alive || !xtreamServiceProvider(*alive)->service())
        co_return true;
    Scope &scope = *alive;
    namespace limits = home_prefetch_limits;

    // Stage 1: the trending lists and the stored matches the hero shows first.
    {
        std::vector<QCoro::Task<>> waits;
        waits.push_back(_warmHomeFuture(trendingMoviesProvider(scope), limits::trending, clock));
        waits.push_back(_warmHomeFuture(trendingShowsProvider(scope), limits::trending, clock));
        waits.push_back(
            _warmHomeFuture(cachedMatchedTrendingMoviesProvider(scope), limits::cachedMatchedMovies, clock));
        auto pending3 = waitAll(std::move(waits));
        co_await std::move(pending3);
    }
    auto pending4 = yieldFrame();
    // The scope reference may be used again only after this check, because the scope can be
    // destroyed during the waits or the frame.
    if (const bool framed = co_await std::move(pending4); !framed || !alive)
        co_return false;
    onProgress(1, kHomePrefetchStages);

    // Stage 2: the lists are started; the fresh matches and the history are waited for.
    {
        // These three results are dropped on purpose: the calls set the lists going, and the stage
        // does not wait for them. Only the matches (8000 ms) and the history (4000 ms) can hold it
        // up, about 8000 ms together.
        vodSeriesCatalogProvider(scope);
        matchedTrendingShowsProvider(scope);
        liveStreamsCatalogProvider(scope);
        std::vector<QCoro::Task<>> waits;
        waits.push_back(_warmHomeFuture(matchedTrendingMoviesProvider(scope), limits::matchedMovies, clock));
        waits.push_back(waitHistory(watchHistoryProvider(scope), limits::watchHistory, clock));
        auto pending5 = waitAll(std::move(waits));
        co_await std::move(pending5);
    }
    auto pending6 = yieldFrame();
    if (const bool framed = co_await std::move(pending6); !framed || !alive)
        co_return false;
    onProgress(2, kHomePrefetchStages);

    // Stage 3: the derived rails are only started; their own isolates do the work.
    HomeRailSources *rails = homeRailSourcesProvider(scope);
    rails->genreRowsProvider(scope);
    rails->discoveryRails(scope);
    rails->becauseYouWatchedProvider(scope);
    auto pending7 = yieldFrame();
    if (const bool framed = co_await std::move(pending7); !framed || !alive)
        co_return false;
    // Reports that the rails were started and a frame has passed, not that their data is ready.
    onProgress(3, kHomePrefetchStages);
    co_return true;
}

} // namespace

QCoro::Task<bool> prefetchHomeBootstrapData(
    Scope &scope, std::function<void(int, int)> onProgress, FrameClockSource frames, Clock &clock)
{
    bool done = false;
    try {
        // Named outside the co_await: g++ 12 can destroy a temporary task in a try twice.
        auto stages = _prefetchStages(QPointer<Scope>(&scope), std::move(onProgress), std::move(frames), clock);
        // An exception thrown inside the stages comes out at this await and is turned into false.
        // Progress reported before it stands.
        done = co_await std::move(stages);
    } catch (...) {
        done = false;
    }
    co_return done;
}

// hadMatches tells whether there were matched movies, not whether addresses were found. Matches
// without a usable backdrop give an empty list together with true.
QStringList _heroBackdropUrlsFromMatched(Scope &scope, bool *hadMatches)
{
    QStringList urls;
    MatchedTrendingMoviesProvider *matched = matchedTrendingMoviesProvider(scope);
    const bool any = matched->hasValue() && !matched->value()->isEmpty();
    if (hadMatches)
        *hadMatches = any;
    if (!any)
        return urls;
    const QList<MatchedTrendingMovie> &list = *matched->value();
    // The limit counts movies before blank addresses are dropped, so five movies of which two lack
    // a backdrop give three addresses.
    for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), kHeroBackdropsConsidered); ++i)
        appendUrl(urls, tmdbBackdropTrendingHeroUrl(list.at(i).tmdb.backdropUrl()));
    return urls;
}

QStringList _heroBackdropUrlsFromTrending(Scope &scope)
{
    QStringList urls;
    TrendingMoviesProvider *trending = trendingMoviesProvider(scope);
    if (!trending->hasValue())
        return urls;
    const QList<TmdbMovie> &list = *trending->value();
    for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), kHeroBackdropsConsidered); ++i)
        appendUrl(urls, tmdbBackdropTrendingHeroUrl(list.at(i).backdropUrl()));
    return urls;
}

QCoro::Task<> precacheHomeHeroBackdrops(QPointer<QQuickItem> context, Scope &scope, FrameClock &frames)
{
    if (!mounted(context))
        co_return;
    QPointer<Scope> alive(&scope);
    // Bounded like the prefetch's own wait: a match that stays loading (a catalog still in its
    // first load) must not hold the preparation screen.
    auto matchedWait
        = _warmHomeFuture(matchedTrendingMoviesProvider(scope), home_prefetch_limits::matchedMovies, Clock::system());
    co_await std::move(matchedWait);
    if (!alive)
        co_return;
    bool hadMatches = false;
    QStringList urls = _heroBackdropUrlsFromMatched(scope, &hadMatches);
    // The trending list replaces the matches only when there are none; matches that merely lack
    // backdrops do not lead here.
    if (!hadMatches) {
        auto pending8 = _warmHomeFuture(trendingMoviesProvider(scope), home_prefetch_limits::trending, Clock::system());
        co_await std::move(pending8);
        if (!alive)
            co_return;
        urls = _heroBackdropUrlsFromTrending(scope);
    }
    // With nothing to load the session flag stays unset, so it is not marked done for an empty
    // list.
    if (!mounted(context) || urls.isEmpty())
        co_return;
    HomeImagePrecacher *precacher = homeImagePrecacherProvider(scope);
    QPointer<HomeImagePrecacher> precacherAlive(precacher);
    // Up to five addresses may arrive, yet only the first two are loaded; with a single address
    // the loop runs once.
    for (qsizetype i = 0; i < std::min<qsizetype>(urls.size(), kHeroBackdropsLoaded); ++i) {
        if (!mounted(context) || !precacherAlive)
            co_return;
        auto pending9 = precacher->precache(context, urls.at(i));
        co_await std::move(pending9);
        // The context is checked before the frame clock is used, because the load can outlast the
        // window.
        if (!mounted(context))
            co_return;
        auto pending10 = yieldUiFrame(frames);
        co_await std::move(pending10);
    }
    // The results of the loads are not looked at, so the flag says that the attempts are over, not
    // that each image arrived.
    if (mounted(context) && alive)
        homeHeroSessionBackdropPrecachedProvider(scope)->markDone();
}

QCoro::Task<> precacheHomeRailPosterImages(QPointer<QQuickItem> context, Scope &scope, FrameClock &frames)
{
    if (!mounted(context))
        co_return;
    QPointer<Scope> alive(&scope);
    HomeRailSources *rails = homeRailSourcesProvider(scope);
    if (ProviderBase *provider = rails->genreRowsProvider(scope)) {
        QPointer<ProviderBase> watched(provider);
        // A change can arrive while the provider is still loading, so the state is tested after
        // each one. This wait has no time limit, and the guarded pointer ends the loop if the
        // provider goes.
        while (watched && watched->isLoading()) {
            SignalWait changed = nextSignal(watched.data(), &ProviderBase::changed);
            co_await changed;
        }
        // Passes the rows' error on to the caller instead of going on with empty rows.
        if (watched && watched->hasError())
            std::rethrow_exception(watched->error());
    }
    if (!mounted(context))
        co_return;
    auto pending11 = yieldUiFrame(frames);
    co_await std::move(pending11);
    if (!alive)
        co_return;
    QList<Movie> movies;
    QList<Series> series;
    // Rows are sorted by kind, with up to six titles taken from each. enrichPosterUrls then cuts
    // each joined list to six, so titles of the first rows come first.
    for (const HomeTitleRow &row : rails->genreRows(scope).rows) {
        if (row.isSeries)
            series.append(row.series.mid(0, kRailPostersPerKind));
        else
            movies.append(row.movies.mid(0, kRailPostersPerKind));
    }
    // The movie look-ups finish before the series ones begin, which keeps the number running at
    // once to two.
    auto movieLookups = enrichPosterUrls(alive, context, movies, &moviePoster, frames);
    const QList<std::optional<QString>> moviePosters = co_await std::move(movieLookups);
    auto seriesLookups = enrichPosterUrls(alive, context, series, &seriesPoster, frames);
    const QList<std::optional<QString>> seriesPosters = co_await std::move(seriesLookups);
    if (!alive || !mounted(context))
        co_return;
    // Movie posters go ahead of series posters, at most 12 addresses in total and fewer when some
    // are missing.
    QStringList urls;
    for (const auto &url : moviePosters)
        appendUrl(urls, url);
    for (const auto &url : seriesPosters)
        appendUrl(urls, url);
    HomeImagePrecacher *precacher = homeImagePrecacherProvider(scope);
    QPointer<HomeImagePrecacher> precacherAlive(precacher);
    for (const QString &url : std::as_const(urls)) {
        // Both can go during the previous image's load or frame, so they are tested before each
        // use.
        if (!mounted(context) || !precacherAlive)
            co_return;
        auto pending12 = precacher->precache(context, url);
        co_await std::move(pending12);
        if (!mounted(context))
            co_return;
        auto pending13 = yieldUiFrame(frames);
        co_await std::move(pending13);
    }
}

// The scope is held by a plain pointer and not owned, so it has to outlive this object.
HomePrefetchWarmup::HomePrefetchWarmup(Scope &scope, QObject *parent) : HomeWarmup(parent), m_scope(&scope) { }

FrameClock &HomePrefetchWarmup::frames() const
{
    return frameClockFor(qobject_cast<QQuickItem *>(context.data()));
}

QCoro::Task<bool> HomePrefetchWarmup::prefetchHomeBootstrapData(StageCallback onStage)
{
    QPointer<QQuickItem> item(qobject_cast<QQuickItem *>(context.data()));
    // Captures a guarded item instead of a clock, so that each call looks the clock up afresh and
    // gives null once the item is gone. The stages take that null as the sign to stop.
    FrameClockSource clock = [item]() -> FrameClock * { return item ? &frameClockFor(item) : nullptr; };
    auto task = orvanel::prefetchHomeBootstrapData(*m_scope, std::move(onStage), std::move(clock));
    co_return co_await std::move(task);
}

QCoro::Task<> HomePrefetchWarmup::precacheHomeHeroBackdrops()
{
    QPointer<QQuickItem> item(qobject_cast<QQuickItem *>(context.data()));
    // The clock is looked up once here and passed by reference for the whole run, unlike the
    // staged prefetch, which asks again at each frame.
    auto task = orvanel::precacheHomeHeroBackdrops(item, *m_scope, frames());
    co_await std::move(task);
}

void installHomePrefetch(Scope &scope)
{
    scope.override(kHomeWarmupKey, new HomePrefetchWarmup(scope));
}

} // namespace orvanel
