#include "home_rail_sources_wiring.h"

#include "core/media/discovery/because_you_watched.h"
#include "core/series/discovery/series_discovery_providers.h"
#include "core/utils/provider.h"
#include "core/vod/discovery/vod_discovery_providers.h"
#include "shared/home/home_rail_sources.h"

#include <QPointer>

namespace orvanel {

namespace {

class AppHomeRailSources final : public HomeRailSources {
public:
    explicit AppHomeRailSources(QObject *parent) : HomeRailSources(parent) { }

    HomeTitleRows becauseYouWatched(Scope &scope) override
    {
        BecauseYouWatchedProvider *provider = watched(scope);
        HomeTitleRows out;
        out.loading = provider->isLoading() && !provider->hasValue();
        if (!provider->hasValue())
            return out;
        for (const BecauseYouWatchedRow &row : *provider->value()) {
            HomeTitleRow title;
            title.label = row.watchedTitle;
            title.isSeries = row.movies.isEmpty() && !row.shows.isEmpty();
            for (const MatchedRecommendedMovie &movie : row.movies)
                title.movies.append(movie.iptv);
            for (const MatchedRecommendedShow &show : row.shows)
                title.series.append(show.iptv);
            if (!title.movies.isEmpty() || !title.series.isEmpty())
                out.rows.append(std::move(title));
        }
        return out;
    }
    ProviderBase *becauseYouWatchedProvider(Scope &scope) override { return watched(scope); }
    QList<ProviderBase *> discoveryRails(Scope &scope) override
    {
        return {vodDiscoveryMustWatchProvider(scope), vodDiscoveryNewArrivalsProvider(scope),
            vodDiscoveryPopularGenresProvider(scope), seriesDiscoveryMustWatchProvider(scope),
            seriesDiscoveryNewArrivalsProvider(scope), seriesDiscoveryPopularGenresProvider(scope)};
    }

private:
    BecauseYouWatchedProvider *watched(Scope &scope)
    {
        BecauseYouWatchedProvider *provider = homeBecauseYouWatchedProvider(scope);
        if (m_watched != provider) {
            m_watched = provider;
            connect(provider, &ProviderBase::changed, this, &HomeRailSources::changed, Qt::UniqueConnection);
        }
        return provider;
    }

    QPointer<BecauseYouWatchedProvider> m_watched;
};

} // namespace

void installHomeRailSources(Scope &scope)
{
    scope.override(kHomeRailSourcesKey, new AppHomeRailSources(&scope));
}

} // namespace orvanel
