#pragma once

// The Series tab's Discovery body: one vertical column of series rails. From top to bottom the
// trending shows the catalog has, "Must-watch", "New arrivals", one rail per popular genre and
// one "Because you watched" rail per watched title with catalog series among its
// recommendations. The model decides the sections, their titles and cards; each card's state
// decides its cover, title and subtitle, improving them once the card shows. QML lays out.

#include "core/api/tmdb/enrichment_service.h"
#include "core/media/discovery/because_you_watched.h"
#include "core/media/trending/trending_matching.h"
#include "core/models/series.h"
#include "core/series/discovery/series_discovery_providers.h"
#include "shared/widgets/card_generation.h"
#include "shared/widgets/discovery_section_rows.h"
#include "shared/widgets/series/series_services.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

struct SeriesDiscoveryRailMetrics {
    double railHeight = 0;
    double cardWidth = 0;
    double cardHeight = 0;
    bool operator==(const SeriesDiscoveryRailMetrics &) const = default;
};

SeriesDiscoveryRailMetrics _seriesDiscoveryRailMetrics(double windowWidth);

// The first year 1900–2099 in the year text, else in the release date.
std::optional<QString> _seriesYear(const Series &series);
// "7.5 / 10": held to 0..10, one decimal with a point in every language; none for 0 or less.
std::optional<QString> _seriesRatingSubtitle(std::optional<double> rating);
// Year, " - " and the rating text (the enrichment's rating first, else the series' own), or the
// one that exists.
std::optional<QString> _seriesSubtitle(const Series &series, const std::optional<EnrichedContent> &enrichment);
// The enrichment's trimmed title; none when empty.
std::optional<QString> _cleanEnrichedTitle(const std::optional<EnrichedContent> &enrichment);

inline constexpr int kSeriesDiscoveryListedCards = 18;

struct SeriesDiscoveryCard {
    Series series;
    std::optional<QString> title;
    std::optional<QString> coverUrl;
    std::optional<QString> subtitle;
    int index = 0;
    bool operator==(const SeriesDiscoveryCard &) const = default;
};

struct SeriesRailData {
    QString title;
    QList<SeriesDiscoveryCard> cards;
    // The series the detail dialog steps through (the cards' series, in order).
    QList<Series> sequence;
    bool operator==(const SeriesRailData &) const = default;
};

// The trending rail (first 18 matches, TMDB names kept), or nothing for an empty list.
std::optional<SeriesRailData> _seriesTrendingDiscoverySection(const QList<MatchedTrendingShow> &trending);
// A catalog rail: cards carry only their series.
SeriesRailData _seriesCatalogRail(const QString &title, const QList<Series> &series);
// One rail per row with series (rows of movies only are left out), its first 18 shows.
QList<SeriesRailData> _seriesHistoryDiscoverySections(const QList<BecauseYouWatchedRow> &rows);

// One rail of the body: a loading placeholder, a titled list of cards, or (no cards, not
// loading) the held place of a section that went from above a rail on show.
class SeriesDiscoveryRail : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The discovery body makes its rails")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool loading READ isLoading CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum class Role { seriesId = Qt::UserRole + 1, cardIndex };

    SeriesDiscoveryRail(SeriesRailData data, bool loading, QObject *parent = nullptr);

    const QString &title() const { return m_data.title; }
    bool isLoading() const { return m_loading; }
    int count() const { return static_cast<int>(m_data.cards.size()); }
    const SeriesRailData &data() const { return m_data; }
    const SeriesDiscoveryCard *card(int index) const;
    // The catalog generation its series were handed over in; its cards open only in it.
    CardGeneration generation() const { return m_generation; }
    void setGeneration(CardGeneration generation) { m_generation = generation; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    SeriesRailData m_data;
    bool m_loading;
    CardGeneration m_generation;
};

class SeriesDiscoveryBodyModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::SeriesServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QList<QObject *> sections READ sectionObjects NOTIFY sectionsChanged)
    Q_PROPERTY(orvanel::DiscoverySectionRows *sectionRows READ sectionRows CONSTANT)
    // Every section settled and none has a series: the profile has no series at all.
    Q_PROPERTY(bool noSeries READ hasNoSeries NOTIFY noSeriesChanged)

public:
    explicit SeriesDiscoveryBodyModel(QObject *parent = nullptr);

    SeriesServices *services() const { return m_services; }
    void setServices(SeriesServices *services);
    QList<QObject *> sectionObjects() const;
    const QList<SeriesDiscoveryRail *> &sections() const { return m_sections; }
    DiscoverySectionRows *sectionRows() const { return m_rows; }
    bool hasNoSeries() const { return m_noSeries; }

    // {railHeight, cardWidth, cardHeight} for a window width.
    Q_INVOKABLE QVariantMap metricsFor(double windowWidth) const;

Q_SIGNALS:
    void servicesChanged();
    void sectionsChanged();
    void noSeriesChanged();

private:
    void connectInputs();
    void rebuild();

    QPointer<SeriesServices> m_services;
    QList<QMetaObject::Connection> m_connections;
    QList<SeriesDiscoveryRail *> m_sections;
    DiscoverySectionRows *m_rows;
    bool m_noSeries = false;
};

// One card's state: the title, cover and subtitle shown now. A card given a TMDB poster asks
// for nothing; any other asks once it shows (more than 6 % visible) for the provider's cover and
// the official enrichment, then for another copy's cover. Answers for a card that meanwhile
// shows another series are dropped, and a TMDB poster is never replaced.
class SeriesDiscoveryCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::SeriesServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::SeriesDiscoveryRail *rail READ rail WRITE setRail NOTIFY railChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)
    Q_PROPERTY(QString coverUrl READ coverUrlText NOTIFY cardChanged)
    Q_PROPERTY(QString subtitle READ subtitleText NOTIFY cardChanged)
    Q_PROPERTY(qint64 seriesId READ seriesId NOTIFY cardChanged)
    Q_PROPERTY(QString visibilityKey READ visibilityKey NOTIFY cardChanged)

public:
    static constexpr double kVisibleThreshold = 0.06;

    explicit SeriesDiscoveryCardState(QObject *parent = nullptr);

    SeriesServices *services() const { return m_services; }
    void setServices(SeriesServices *services);
    SeriesDiscoveryRail *rail() const { return m_rail; }
    void setRail(SeriesDiscoveryRail *rail);
    int index() const { return m_index; }
    void setIndex(int index);

    const QString &title() const { return m_title; }
    const std::optional<QString> &coverUrl() const { return m_coverUrl; }
    QString coverUrlText() const { return m_coverUrl.value_or(QString()); }
    const std::optional<QString> &subtitle() const { return m_subtitle; }
    QString subtitleText() const { return m_subtitle.value_or(QString()); }
    qint64 seriesId() const { return m_card ? m_card->series.seriesId : 0; }
    QString visibilityKey() const;
    bool resolved() const { return m_resolved; }
    bool variantFallbackRequested() const { return m_variantRequested; }

    Q_INVOKABLE void setVisibleFraction(double fraction);
    Q_INVOKABLE void open();
    // The catalog generation of the card's rail (its menu acts only in it); empty: unstamped.
    Q_INVOKABLE QString catalogKey() const;
    Q_INVOKABLE void hoverEnter();
    Q_INVOKABLE void hoverExit();

    // Seams for the tests; empty members use the scope's resolvers.
    std::function<std::optional<EnrichedContent>(const Series &)> cachedOfficialFor;
    std::function<QCoro::Task<std::optional<QString>>(Series)> providerCoverFor;
    std::function<QCoro::Task<std::optional<EnrichedContent>>(Series)> officialArtworkFor;
    std::function<QCoro::Task<std::optional<QString>>(Series)> variantCoverFor;

Q_SIGNALS:
    void servicesChanged();
    void railChanged();
    void indexChanged();
    void cardChanged();

private:
    void reload();
    void applyInitialState();
    bool hasProvidedTmdbPoster() const;
    void onBecameVisible();
    void requestVariantCoverFallback();
    static QCoro::Task<> askProviderCover(QPointer<SeriesDiscoveryCardState> self, Series series);
    static QCoro::Task<> askOfficial(QPointer<SeriesDiscoveryCardState> self, Series series);
    static QCoro::Task<> askVariant(QPointer<SeriesDiscoveryCardState> self, Series series);
    bool stillShows(std::int64_t seriesId) const { return m_card && m_card->series.seriesId == seriesId; }

    QPointer<SeriesServices> m_services;
    QPointer<SeriesDiscoveryRail> m_rail;
    int m_index = -1;
    std::optional<SeriesDiscoveryCard> m_card;
    QString m_title;
    std::optional<QString> m_coverUrl;
    std::optional<QString> m_subtitle;
    bool m_resolved = false;
    bool m_variantRequested = false;
};

} // namespace orvanel
