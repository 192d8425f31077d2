#pragma once

// The home page's search view (`_SearchResults`): for the search text, up to three groups of
// at most 10 titles (movies, series, live channels), each from its own search provider, shown
// as soon as it has results. The providers prefer the home search worker and fall back to the
// in-memory fuzzy search without an index file or with raw provider sources; a worker answer,
// even an empty one, is final.

#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/stream_item.h"
#include "core/utils/provider.h"
#include "features/home/home_services.h"
#include "features/home/rails/home_title_list.h"
#include "shared/widgets/card_generation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvanel {

inline constexpr int kHomeSearchGroupLimit = 10;
inline constexpr int kHomeSearchCandidates = 80;
inline constexpr int kHomeSearchMinChars = 2;

// One kind's results and the catalog generation of the list or index they were found in: they
// open only while that generation is the open one, however late they arrive.
template<typename T> struct HomeSearchHits {
    QList<T> items;
    CardGeneration generation;
    bool operator==(const HomeSearchHits &) const = default;
};

using HomeSearchMoviesProvider = ComputedProvider<HomeSearchHits<Movie>>;
using HomeSearchSeriesProvider = ComputedProvider<HomeSearchHits<Series>>;
using HomeSearchLiveProvider = ComputedProvider<HomeSearchHits<StreamItem>>;

// One search per kind for `text`, owned by `parent` (dropping it drops the search).
HomeSearchMoviesProvider *_homeSearchMoviesProvider(HomeServices *services, const QString &text, QObject *parent);
HomeSearchSeriesProvider *_homeSearchSeriesProvider(HomeServices *services, const QString &text, QObject *parent);
HomeSearchLiveProvider *_homeSearchLiveProvider(HomeServices *services, const QString &text, QObject *parent);

class HomeSearchResults : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::HomeServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // The search text as the page hands it over (not trimmed).
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString trimmedQuery READ trimmedQuery NOTIFY queryChanged)
    // "keepTyping", "loading", "groups", "unavailable" or "noResults".
    Q_PROPERTY(QString state READ state NOTIFY resultsChanged)
    Q_PROPERTY(orvanel::HomeTitleList *movies READ movies CONSTANT)
    Q_PROPERTY(orvanel::HomeTitleList *series READ series CONSTANT)
    // {logo, name, subtitle, menuTarget} per channel.
    Q_PROPERTY(QVariantList live READ live NOTIFY resultsChanged)
    // A full group (10 results) ends with a "See all" card.
    Q_PROPERTY(bool moviesFull READ moviesFull NOTIFY resultsChanged)
    Q_PROPERTY(bool seriesFull READ seriesFull NOTIFY resultsChanged)
    Q_PROPERTY(bool liveFull READ liveFull NOTIFY resultsChanged)
    // The "No results found" message with the trimmed text.
    Q_PROPERTY(QString noResultsMessage READ noResultsMessage NOTIFY queryChanged)

public:
    explicit HomeSearchResults(QObject *parent = nullptr);
    ~HomeSearchResults() override;

    HomeServices *services() const { return m_services; }
    void setServices(HomeServices *services);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString trimmedQuery() const;
    QString state() const { return m_state; }
    HomeTitleList *movies() const { return m_movies; }
    HomeTitleList *series() const { return m_series; }
    QVariantList live() const { return m_live; }
    QString noResultsMessage() const;
    bool moviesFull() const { return m_movies->count() >= kHomeSearchGroupLimit; }
    bool seriesFull() const { return m_series->count() >= kHomeSearchGroupLimit; }
    bool liveFull() const { return m_live.size() >= kHomeSearchGroupLimit; }
    // Searches started so far (tests).
    int searchesStarted() const { return m_searchesStarted; }

    // Plays the channel at `index`.
    Q_INVOKABLE void playLive(int index) const;
    Q_INVOKABLE void hoverLive(int index) const;
    Q_INVOKABLE void hoverExit() const;
    // "See all": the catalog branch of the group.
    Q_INVOKABLE void seeAll(const QString &route) const;

Q_SIGNALS:
    void servicesChanged();
    void queryChanged();
    void resultsChanged();

private:
    void restart();
    void rebuild();

    QPointer<HomeServices> m_services;
    QString m_query;
    QString m_searchedText;
    QString m_state = QStringLiteral("keepTyping");
    HomeTitleList *m_movies;
    HomeTitleList *m_series;
    QList<StreamItem> m_liveItems;
    // The catalog generation the channels were found in; they play only in it.
    CardGeneration m_liveGeneration;
    QVariantList m_live;
    std::unique_ptr<QObject> m_searches;
    HomeSearchMoviesProvider *m_moviesSearch = nullptr;
    HomeSearchSeriesProvider *m_seriesSearch = nullptr;
    HomeSearchLiveProvider *m_liveSearch = nullptr;
    int m_searchesStarted = 0;
};

} // namespace orvanel
