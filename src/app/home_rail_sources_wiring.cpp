/*
 * Converts computed recommendation rows into the one row shape the home page draws, and signals
 * when they should be read again. For both row kinds a fresh and a stored provider are watched,
 * and the first with a non-empty value supplies the rows. The titleRow overloads let one template
 * serve both kinds. Discovery rails are handed out as plain providers, without a subscription
 * here.
 */
#include "home_rail_sources_wiring.h"

#include "core/media/discovery/because_you_watched.h"
#include "core/media/discovery/home_genre_providers.h"
#include "core/series/discovery/series_discovery_providers.h"
#include "core/utils/provider.h"
#include "core/vod/discovery/vod_discovery_providers.h"
#include "shared/home/home_rail_sources.h"

#include <QPointer>
#include <QSet>

namespace orvanel {

namespace {

} // namespace

// A row becomes a series row only when it has shows and no movies; if it has both, the movies win
// and the shows are left out. Titles and faces are appended in pairs, so the same index refers to
// the same item in both lists.
HomeTitleRow _becauseYouWatchedTitleRow(const BecauseYouWatchedRow &row)
{
    HomeTitleRow title;
    title.label = row.watchedTitle;
    title.isSeries = row.movies.isEmpty() && !row.shows.isEmpty();
    if (!title.isSeries) {
        for (const MatchedRecommendedMovie &movie : row.movies) {
            title.movies.append(movie.iptv);
            title.faces.append({movie.tmdb.title, movie.tmdb.posterUrl()});
        }
    } else {
        for (const MatchedRecommendedShow &show : row.shows) {
            title.series.append(show.iptv);
            title.faces.append({show.tmdb.name, show.tmdb.posterUrl()});
        }
    }
    return title;
}

namespace {

HomeTitleRow titleRow(const BecauseYouWatchedRow &row)
{
    return _becauseYouWatchedTitleRow(row);
}

// Both lists are copied whatever the kind, and faces stay empty, unlike in the because-you-watched
// overload.
HomeTitleRow titleRow(const HomeGenreRecommendationRow &row)
{
    HomeTitleRow title;
    title.label = row.score.label;
    title.genreKey = row.score.familyKey;
    title.isSeries = row.kind == HomeGenreRecommendationKind::series;
    title.movies = row.movies;
    title.series = row.series;
    return title;
}

// The fresh rows when they hold any, else the stored copy; loading while either loads.
template<typename Provider> HomeTitleRows freshElseStored(Provider *fresh, Provider *stored)
{
    HomeTitleRows out;
    // A provider that reloads while still holding a value does not count as loading. With the
    // fresh one loading and the stored one holding rows, this starts true and is reset to false
    // below once the stored rows are taken.
    out.loading = (fresh->isLoading() && !fresh->hasValue()) || (stored->isLoading() && !stored->hasValue());
    // The order of this list is the preference: fresh first, stored second.
    for (Provider *provider : {fresh, stored}) {
        if (!provider->hasValue() || provider->value()->isEmpty())
            continue;
        for (const auto &row : *provider->value()) {
            HomeTitleRow title = titleRow(row);
            // A row without titles is dropped, but its provider has already been chosen by then,
            // so the other one is not consulted.
            if (!title.movies.isEmpty() || !title.series.isEmpty())
                out.rows.append(std::move(title));
        }
        out.loading = false;
        // The tag comes from the provider whose rows were used, so it describes stored rows when
        // those are shown.
        out.generation = provider->catalogTag();
        break;
    }
    return out;
}

class AppHomeRailSources final : public HomeRailSources {
public:
    explicit AppHomeRailSources(QObject *parent) : HomeRailSources(parent) { }

    HomeTitleRows becauseYouWatched(Scope &scope) override
    {
        // Both arguments are evaluated, so the stored provider is subscribed even when the fresh
        // rows win.
        return freshElseStored(
            watched(homeBecauseYouWatchedProvider(scope)), watched(cachedHomeBecauseYouWatchedProvider(scope)));
    }
    HomeTitleRows genreRows(Scope &scope) override
    {
        return freshElseStored(
            watched(homeGenreRecommendationRowsProvider(scope)), watched(cachedHomeGenreRowsProvider(scope)));
    }
    ProviderBase *becauseYouWatchedProvider(Scope &scope) override
    {
        return watched(homeBecauseYouWatchedProvider(scope));
    }
    ProviderBase *genreRowsProvider(Scope &scope) override
    {
        return watched(homeGenreRecommendationRowsProvider(scope));
    }
    QList<ProviderBase *> discoveryRails(Scope &scope) override
    {
        return {vodDiscoveryMustWatchProvider(scope), vodDiscoveryNewArrivalsProvider(scope),
            vodDiscoveryPopularGenresProvider(scope), seriesDiscoveryMustWatchProvider(scope),
            seriesDiscoveryNewArrivalsProvider(scope), seriesDiscoveryPopularGenresProvider(scope)};
    }

private:
    // The sections read the rows again when a provider behind them moves.
    template<typename Provider> Provider *watched(Provider *provider)
    {
        // Rows are read repeatedly; without this set each read would add another connection, and a
        // single change would be signalled several times.
        if (!m_watched.contains(provider)) {
            m_watched.insert(provider);
            connect(provider, &ProviderBase::changed, this, &HomeRailSources::changed);
            // Forgetting a destroyed provider matters because a later one may get the same address
            // and would then be taken as already connected.
            connect(provider, &QObject::destroyed, this, [this, provider] { m_watched.remove(provider); });
        }
        return provider;
    }

    QSet<const QObject *> m_watched;
};

} // namespace

void installHomeRailSources(Scope &scope)
{
    scope.override(kHomeRailSourcesKey, new AppHomeRailSources(&scope));
}

} // namespace orvanel
