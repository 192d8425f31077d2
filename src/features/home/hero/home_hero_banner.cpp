/*
 * Chooses the titles of the home hero and hands them to QML as plain maps. `rebuild` reads the
 * providers in order of preference and ends in one of the build functions or in `clearHero`; the
 * build functions fill a list of items, and `showHero` publishes it. Each item's callbacks stay in
 * `m_items`, while QML sees `m_itemMaps`, so the two lists must keep the same order for `play` and
 * `details` to find their slide by index. `m_generation` ties a running `precache` to the list it
 * was started for.
 */
#include "home_hero_banner.h"

#include "home_hero_layout.h"

#include "core/catalog_providers/cold_window_flags.h"
#include "core/catalog_providers/home_catalog_providers.h"
#include "core/media/artwork/artwork_urls.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/media/trending/home_hero_backdrop.h"
#include "core/media/trending/trending_providers.h"
#include "core/models/credential_notifier.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/utils/async.h"
#include "core/utils/text.h"
#include "l10n/app_translations.h"
#include "shared/detail/vod_playback_info.h"
#include "shared/home/home_prefetch.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/router/player_route.h"
#include "shared/widgets/app_snack_host.h"
#include "shared/widgets/card_generation.h"

namespace orvanel {

namespace {

QString languageCode()
{
    // "fr_FR" becomes "fr", the two-letter form the genre labels are compared with.
    return AppTranslations::instance().current()->localeName().left(2);
}

QVariantList chipMaps(const QList<HomeHeroChip> &chips)
{
    QVariantList out;
    for (const HomeHeroChip &chip : chips)
        out.append(
            QVariantMap {{QStringLiteral("label"), chip.label}, {QStringLiteral("highlighted"), chip.highlighted}});
    return out;
}

// What QML gets of one slide. The callbacks are left out, a missing address becomes an empty
// string, and both chip sets are made here so the view can switch between them without asking
// again.
QVariantMap itemMap(const HomeHeroItem &item, const QString &language)
{
    return QVariantMap {{QStringLiteral("id"), item.id}, {QStringLiteral("title"), item.title},
        {QStringLiteral("overview"), item.overview}, {QStringLiteral("rating"), item.rating},
        {QStringLiteral("ratingLabel"), _heroRatingLabel(item.rating)},
        {QStringLiteral("backdropUrl"), trimUnicode(item.backdropUrl.value_or(QString()))},
        {QStringLiteral("posterUrl"), trimUnicode(item.posterUrl.value_or(QString()))},
        {QStringLiteral("paletteUrl"), _heroPaletteUrl(item)}, {QStringLiteral("isPreparing"), item.isPreparing},
        {QStringLiteral("chips"), chipMaps(_metadataChips(item, language, false))},
        {QStringLiteral("compactChips"), chipMaps(_metadataChips(item, language, true))}};
}

// True only before the first answer: a provider that refreshes while it still holds a value does
// not count as loading here.
template<typename P> bool loading(P *provider)
{
    return !provider->hasValue() && !provider->hasError();
}

} // namespace

QString _playHomeHeroMovieLocation(const Movie &movie, const std::optional<QString> &posterUrl, qint64 resumeMs)
{
    PlayerRouteRequest request;
    request.type = QStringLiteral("movie");
    request.id = QString::number(movie.streamId);
    const QString ext = vodContainerExtension(movie);
    request.extension = ext.isEmpty() ? QStringLiteral("mp4") : ext;
    request.title = movie.name;
    request.poster = posterUrl;
    request.resumeMs = resumeMs;
    return playerRouteLocation(request);
}

void HomeHeroBanner::setContext(QQuickItem *context)
{
    if (m_context == context)
        return;
    m_context = context;
    Q_EMIT contextChanged();
}

// Covers the providers the build functions read, so a change in any of them leads to a new list.
// Watch history belongs here because the resume position is stored inside each slide's callback,
// and the language because labels are translated while the maps are made. Credential and playlist
// refresh state are read at click time in `onHeroAction` and need no watch.
void HomeHeroBanner::connectInputs(Scope &scope)
{
    watchSignal(matchedTrendingMoviesProvider(scope), SIGNAL(changed()));
    watchSignal(cachedMatchedTrendingMoviesProvider(scope), SIGNAL(changed()));
    watchSignal(homeHasMoviesProvider(scope), SIGNAL(changed()));
    watchSignal(trendingMoviesProvider(scope), SIGNAL(changed()));
    watchSignal(catalogColdWindowProvider(scope), SIGNAL(changed()));
    watchSignal(homeHeroSessionBackdropPrecachedProvider(scope), SIGNAL(changed()));
    watchSignal(watchHistoryProvider(scope), SIGNAL(changed()));
    watchSignal(&AppTranslations::instance(), SIGNAL(languageChanged()));
}

void HomeHeroBanner::rebuild()
{
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    MatchedTrendingMoviesProvider *fresh = matchedTrendingMoviesProvider(scope);
    MatchedTrendingMoviesProvider *cached = cachedMatchedTrendingMoviesProvider(scope);
    // An empty fresh list is no reason to stop: the stored pairs and the fallback still get their
    // turn.
    if (fresh->hasValue() && !fresh->value()->isEmpty())
        return buildMatched(*fresh->value(), false);
    // Stored pairs name titles of the catalog they were matched in: none of them is left once
    // the catalog is known to hold no movie.
    BoolViewProvider *hasMovies = homeHasMoviesProvider(scope);
    // Only a known "no movies" counts. While the answer is pending or failed, the stored pairs may
    // still be shown.
    const bool noMovies = !hasMovies->hasError() && hasMovies->hasValue() && !*hasMovies->value();
    if (cached->hasValue() && !cached->value()->isEmpty() && !noMovies)
        return buildMatched(*cached->value(), true);
    // An empty value that is still being reloaded has not ended, since the reload may bring
    // matches. The fallback also waits for the stored list, else TMDB titles could appear and be
    // replaced a moment later.
    const bool freshEnded = fresh->hasError() || (fresh->hasValue() && !fresh->isLoading());
    if (freshEnded && !cached->isLoading())
        return buildFallback();
    clearHero(QStringLiteral("loading"));
}

void HomeHeroBanner::buildMatched(const QList<MatchedTrendingMovie> &list, bool fromCache)
{
    Scope &scope = m_services->scope();
    const QList<QVariantMap> history = watchHistoryProvider(scope)->entries();
    // The stored list counts as precached without a look at the session flag, so it is shown at
    // once.
    const bool precached = homeHeroSessionBackdropPrecachedProvider(scope)->isDone() || fromCache;
    // The callbacks hold this guarded pointer instead of the banner, as they may be called after
    // the services are gone.
    QPointer<HomeServices> services = m_services;
    // The slides' titles are the generation they were matched in: their buttons open nothing in another.
    const ProviderBase *source = fromCache ? static_cast<ProviderBase *>(cachedMatchedTrendingMoviesProvider(scope))
                                           : matchedTrendingMoviesProvider(scope);
    const CardGeneration generation = cardGenerationOf(scope, source);
    QList<HomeHeroItem> items;
    QStringList ids;
    for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), kHeroMatchedItems); ++i) {
        const MatchedTrendingMovie &match = list.at(i);
        const Movie movie = match.iptv;
        ids.append(QString::number(movie.streamId));
        HomeHeroItem item;
        // The prefix keeps playlist stream ids apart from TMDB ids: "matched_42" and "tmdb_42" are
        // different slides, so a change of source starts the carousel over.
        item.id = QStringLiteral("matched_%1").arg(movie.streamId);
        item.backdropUrl = tmdbBackdropTrendingHeroUrl(match.tmdb.backdropUrl());
        item.posterUrl = match.tmdb.posterUrl() ? match.tmdb.posterUrl() : movie.streamIcon;
        item.title = match.tmdb.title;
        item.overview = match.tmdb.overview;
        item.rating = match.tmdb.voteAverage;
        item.rank = int(i) + 1;
        // A bare year is good enough as the last choice, because the year chip reads only the
        // first four characters: "1999" and "1999-03-31" give the same chip.
        item.releaseDate = match.tmdb.releaseDate ? match.tmdb.releaseDate
            : movie.releaseDate                   ? movie.releaseDate
                                                  : movie.year;
        item.duration = movie.duration;
        item.tmdbGenreIds = QList<qint64>(match.tmdb.genreIds.begin(), match.tmdb.genreIds.end());
        const std::optional<QString> poster = item.posterUrl;
        // A slide shows TMDB's name: an entry written under it (sent or cast from a card) resumes.
        const std::optional<QString> tmdbYear = match.tmdb.releaseDate && match.tmdb.releaseDate->size() >= 4
            ? std::optional(match.tmdb.releaseDate->left(4))
            : std::nullopt;
        // Looked up once per build and captured below. A TMDB date of "2024-05-01" passes "2024"
        // as the year; a date shorter than four characters passes none.
        const qint64 resumeMs = _movieResumePositionMs(history, movie, HistoryTmdbName {match.tmdb.title, tmdbYear});
        // The conditions are tested at the click, not at the build: by then the services may be
        // gone or another catalog generation may be open.
        item.onPlay = [services, movie, poster, resumeMs, generation] {
            if (services && services->pushRoute && cardMayOpen(&services->scope(), generation))
                services->pushRoute(_playHomeHeroMovieLocation(movie, poster, resumeMs));
        };
        item.onDetails = [services, movie, generation] {
            if (services && services->showVodDetailDialog && cardMayOpen(&services->scope(), generation))
                services->showVodDetailDialog(movie, {}, -1);
        };
        items.append(std::move(item));
    }
    // The key lists the ids in slide order, for example "matched_12,7", so a reordered list has
    // another key.
    showHero(std::move(items), QStringLiteral("matched_") + ids.join(QLatin1Char(',')), precached);
}

// Reached when there are no matched pairs to show. TMDB titles are offered unless the catalog is
// known to hold no movie; a failed check does not hide the hero.
void HomeHeroBanner::buildFallback()
{
    BoolViewProvider *hasMovies = homeHasMoviesProvider(m_services->scope());
    if (loading(hasMovies))
        return clearHero(QStringLiteral("loading"));
    if (!hasMovies->hasError() && hasMovies->hasValue() && !*hasMovies->value())
        return clearHero(QStringLiteral("none"));
    buildTmdb();
}

void HomeHeroBanner::buildTmdb()
{
    Scope &scope = m_services->scope();
    TrendingMoviesProvider *trending = trendingMoviesProvider(scope);
    if (!trending->hasValue() && !trending->hasError())
        return clearHero(QStringLiteral("loading"));
    // An error wins over a value the provider may still hold. The empty frame stays in place,
    // unlike "none", which removes the hero.
    if (trending->hasError() || !trending->hasValue() || trending->value()->isEmpty())
        return clearHero(QStringLiteral("frame"));
    const bool preparing = coldWindowOpenForOpenGeneration(scope);
    const bool precached = homeHeroSessionBackdropPrecachedProvider(scope)->isDone();
    // The callbacks need the banner itself here, for `onHeroAction`, so they guard it and do
    // nothing once it is destroyed.
    QPointer<const HomeHeroBanner> self(this);
    const auto action = [self] {
        if (self)
            self->onHeroAction();
    };
    const QList<TmdbMovie> &list = *trending->value();
    QList<HomeHeroItem> items;
    QStringList ids;
    for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), kHeroTmdbItems); ++i) {
        const TmdbMovie &movie = list.at(i);
        ids.append(QString::number(movie.id));
        HomeHeroItem item;
        item.id = QStringLiteral("tmdb_%1").arg(movie.id);
        item.backdropUrl = tmdbBackdropTrendingHeroUrl(movie.backdropUrl());
        item.posterUrl = movie.posterUrl();
        item.title = movie.title;
        item.overview = movie.overview;
        item.rating = movie.voteAverage;
        item.rank = int(i) + 1;
        item.releaseDate = movie.releaseDate;
        item.tmdbGenreIds = QList<qint64>(movie.genreIds.begin(), movie.genreIds.end());
        // Read once before the loop, so all slides carry the same status chip. The duration is
        // left unset, and these slides therefore have no running time chip.
        item.isPreparing = preparing;
        // These titles are not tied to a movie of the playlist, so there is nothing to play or
        // describe and both buttons lead to the same next step.
        item.onPlay = action;
        item.onDetails = action;
        items.append(std::move(item));
    }
    showHero(std::move(items), QStringLiteral("tmdb_") + ids.join(QLatin1Char(',')), precached);
}

void HomeHeroBanner::onHeroAction() const
{
    if (!m_services)
        return;
    // Without a playlist the catalog tabs are empty: the first step is to add one.
    if (!credentialProvider(m_services->scope())->hasCredential()) {
        if (m_services->openPlaylistDialog)
            m_services->openPlaylistDialog(m_context);
        return;
    }
    // Tested after the credential and before the route, so the user gets a message instead of a
    // catalog that is still being filled.
    if (playlistBackgroundRefreshProvider(m_services->scope())->isRefreshing()) {
        showSnack(QPointer<QObject>(const_cast<HomeHeroBanner *>(this)),
            tr("The playlist is still being prepared, please wait a moment before browsing the catalog."));
        return;
    }
    if (m_services->goRoute)
        m_services->goRoute(QStringLiteral("/vod"));
}

void HomeHeroBanner::showHero(QList<HomeHeroItem> items, const QString &key, bool precached)
{
    // Must be worked out before `m_items` and the state change below. Coming from any state but
    // "hero", even the same ids count as a new list.
    const bool sameIds = state() == u"hero" && _sameHeroItemIds(m_items, items);
    const QString language = languageCode();
    QVariantList maps;
    // The maps are made before the items are moved away.
    for (const HomeHeroItem &item : std::as_const(items))
        maps.append(itemMap(item, language));
    m_items = std::move(items);
    // A new resume position changes only the callbacks: `m_items` is replaced all the same, but
    // QML is not told, as nothing it shows differs.
    const bool changed = maps != m_itemMaps || key != m_key;
    m_itemMaps = maps;
    m_key = key;
    if (!sameIds) {
        // Another list of titles starts over: shown at once when its backdrops are known to
        // be cached, else after they are.
        ++m_generation;
        // Goes first, so slides whose backdrops are not loaded yet are hidden before the work
        // starts.
        setReady(precached);
        if (!precached) {
            QStringList urls;
            // With 18 slides only the first 5 are looked at; blank addresses among them are
            // skipped, not replaced by later ones.
            for (qsizetype i = 0; i < std::min<qsizetype>(m_items.size(), kHeroBackdropsPrecached); ++i) {
                const QString url = trimUnicode(m_items.at(i).backdropUrl.value_or(QString()));
                if (!url.isEmpty())
                    urls.append(url);
            }
            runDetached(
                precache(QPointer<HomeHeroBanner>(this), m_generation, urls), QStringLiteral("home hero backdrops"));
        }
    } else if (precached && !m_ready) {
        // Same titles, and the session flag has turned true meanwhile: show them now. If it has
        // not, the running `precache` goes on, since its generation is unchanged.
        setReady(true);
    }
    setState(QStringLiteral("hero"));
    if (changed)
        Q_EMIT itemsChanged();
}

void HomeHeroBanner::clearHero(const QString &state)
{
    // Makes a running `precache` stop at its next check, so it cannot mark a later list as ready.
    ++m_generation;
    setReady(false);
    setState(state);
    if (!m_items.isEmpty() || !m_itemMaps.isEmpty()) {
        m_items.clear();
        m_itemMaps.clear();
        m_key.clear();
        Q_EMIT itemsChanged();
    }
}

void HomeHeroBanner::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    Q_EMIT readyChanged();
}

// Static, with its arguments taken by value, because the banner may be destroyed while the
// coroutine is suspended. After each wait `current` must be asked again before `self` is used.
// Images load one at a time with a frame between them: five addresses take six frame waits, the
// first one before any image.
QCoro::Task<> HomeHeroBanner::precache(QPointer<HomeHeroBanner> self, int generation, QStringList urls)
{
    const auto current = [&self, generation] { return self && self->m_services && self->m_generation == generation; };
    if (!current())
        co_return;
    FrameClock *frames = self->m_services->frameClock ? self->m_services->frameClock : &frameClockFor(self->m_context);
    auto pending1 = yieldUiFrame(*frames);
    co_await std::move(pending1);
    for (const QString &url : std::as_const(urls)) {
        if (!current())
            co_return;
        HomeImagePrecacher *precacher = homeImagePrecacherProvider(self->m_services->scope());
        auto pending2 = precacher->precache(self->m_context, url);
        co_await std::move(pending2);
        if (!current())
            co_return;
        auto pending3 = yieldUiFrame(*frames);
        co_await std::move(pending3);
    }
    // Also reached with no address at all, so slides without backdrops still appear after one
    // frame.
    if (current())
        self->setReady(true);
}

// The index comes from QML and may belong to an older, longer list, hence the range check. Calling
// an empty `std::function` would throw, so that is tested too.
void HomeHeroBanner::play(int index) const
{
    if (index >= 0 && index < m_items.size() && m_items.at(index).onPlay)
        m_items.at(index).onPlay();
}

void HomeHeroBanner::details(int index) const
{
    if (index >= 0 && index < m_items.size() && m_items.at(index).onDetails)
        m_items.at(index).onDetails();
}

} // namespace orvanel
