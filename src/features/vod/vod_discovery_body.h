#pragma once

// The Movies tab's Discovery body: one vertical column of movie rails. From top to bottom the
// trending movies the catalog has, "Must-watch", "New arrivals", up to eight popular-genre
// rails and one "Because you watched" rail per watched title with catalog recommendations.
// The model decides the sections, their titles and cards; each card's state decides its poster,
// title and subtitle, improving them once the card shows. QML lays out.

#include "core/api/tmdb/enrichment_service.h"
#include "core/media/discovery/because_you_watched.h"
#include "core/media/trending/trending_matching.h"
#include "core/models/movie.h"
#include "core/vod/discovery/vod_discovery_providers.h"
#include "shared/widgets/card_generation.h"
#include "shared/widgets/discovery_section_rows.h"
#include "shared/widgets/vod_services.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

struct VodDiscoveryRailMetrics {
    double railHeight = 0;
    double cardWidth = 0;
    double posterHeight = 0;
    bool operator==(const VodDiscoveryRailMetrics &) const = default;
};

VodDiscoveryRailMetrics _vodDiscoveryRailMetrics(double windowWidth);

// The movie's four-digit year from `year`, else from `releaseDate`.
std::optional<QString> _vodMovieYear(const Movie &movie);
// "7.3 / 10": clamped to 0..10, one decimal with a point in every language; none for 0 or less.
std::optional<QString> _vodRatingText(double rating);
// Year, " - " and the rating text (the enrichment's rating first), or the one that exists.
std::optional<QString> _vodMovieSubtitle(const Movie &movie, const std::optional<EnrichedContent> &enrichment);

inline constexpr int kVodDiscoveryListedCards = 18;

struct VodDiscoveryMovieCard {
    Movie movie;
    std::optional<QString> title;
    std::optional<QString> posterUrl;
    std::optional<QString> subtitle;
    int index = 0;
    bool operator==(const VodDiscoveryMovieCard &) const = default;
};

struct VodMovieRailData {
    QString title;
    QList<VodDiscoveryMovieCard> cards;
    // The movies the detail dialog steps through (the cards' movies, in order).
    QList<Movie> sequence;
    bool operator==(const VodMovieRailData &) const = default;
};

// The trending rail (first 18 matches), or nothing for an empty list.
std::optional<VodMovieRailData> _vodTrendingDiscoverySection(const QList<MatchedTrendingMovie> &trending);
// A catalog rail: cards carry only their movie.
VodMovieRailData _vodCatalogRail(const QString &title, const QList<Movie> &movies);
// One rail per row with movies, its first 18 recommendations.
QList<VodMovieRailData> _vodHistoryDiscoverySections(const QList<BecauseYouWatchedRow> &rows);

// One rail of the body: a loading placeholder, a titled list of cards, or (no cards, not
// loading) the held place of a section that went from above a rail on show.
class VodDiscoveryRail : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The discovery body makes its rails")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool loading READ isLoading CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum class Role { streamId = Qt::UserRole + 1, cardIndex };

    VodDiscoveryRail(VodMovieRailData data, bool loading, QObject *parent = nullptr);

    const QString &title() const { return m_data.title; }
    bool isLoading() const { return m_loading; }
    int count() const { return static_cast<int>(m_data.cards.size()); }
    const VodMovieRailData &data() const { return m_data; }
    const VodDiscoveryMovieCard *card(int index) const;
    // The catalog generation its movies were handed over in; its cards open only in it.
    CardGeneration generation() const { return m_generation; }
    void setGeneration(CardGeneration generation) { m_generation = generation; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    VodMovieRailData m_data;
    bool m_loading;
    CardGeneration m_generation;
};

class VodDiscoveryBodyModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::VodServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QList<QObject *> sections READ sectionObjects NOTIFY sectionsChanged)
    Q_PROPERTY(orvanel::DiscoverySectionRows *sectionRows READ sectionRows CONSTANT)
    // Every section settled and none has a movie: the profile has no movies at all.
    Q_PROPERTY(bool noMovies READ hasNoMovies NOTIFY noMoviesChanged)

public:
    explicit VodDiscoveryBodyModel(QObject *parent = nullptr);

    VodServices *services() const { return m_services; }
    void setServices(VodServices *services);
    QList<QObject *> sectionObjects() const;
    const QList<VodDiscoveryRail *> &sections() const { return m_sections; }
    DiscoverySectionRows *sectionRows() const { return m_rows; }
    bool hasNoMovies() const { return m_noMovies; }

    // {railHeight, cardWidth, posterHeight} for a window width.
    Q_INVOKABLE QVariantMap metricsFor(double windowWidth) const;

Q_SIGNALS:
    void servicesChanged();
    void sectionsChanged();
    void noMoviesChanged();

private:
    void connectInputs();
    void rebuild();

    QPointer<VodServices> m_services;
    QList<QMetaObject::Connection> m_connections;
    QList<VodDiscoveryRail *> m_sections;
    DiscoverySectionRows *m_rows;
    bool m_noMovies = false;
};

// One card's state: the title, poster and subtitle shown now. A card given TMDB artwork asks
// for nothing; any other asks once it shows (more than 6 % visible) for the provider's image and
// the official enrichment, then for another copy's poster. Answers for a card that meanwhile
// shows another movie are dropped.
class VodDiscoveryCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::VodServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::VodDiscoveryRail *rail READ rail WRITE setRail NOTIFY railChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)
    Q_PROPERTY(QString posterUrl READ posterUrlText NOTIFY cardChanged)
    Q_PROPERTY(QString subtitle READ subtitleText NOTIFY cardChanged)
    Q_PROPERTY(qint64 streamId READ streamId NOTIFY cardChanged)
    Q_PROPERTY(QString containerExtension READ containerExtension NOTIFY cardChanged)
    Q_PROPERTY(QString visibilityKey READ visibilityKey NOTIFY cardChanged)

public:
    static constexpr double kVisibleThreshold = 0.06;

    explicit VodDiscoveryCardState(QObject *parent = nullptr);

    VodServices *services() const { return m_services; }
    void setServices(VodServices *services);
    VodDiscoveryRail *rail() const { return m_rail; }
    void setRail(VodDiscoveryRail *rail);
    int index() const { return m_index; }
    void setIndex(int index);

    const QString &title() const { return m_title; }
    const std::optional<QString> &posterUrl() const { return m_posterUrl; }
    QString posterUrlText() const { return m_posterUrl.value_or(QString()); }
    const std::optional<QString> &subtitle() const { return m_subtitle; }
    QString subtitleText() const { return m_subtitle.value_or(QString()); }
    qint64 streamId() const { return m_card ? m_card->movie.streamId : 0; }
    QString containerExtension() const;
    QString visibilityKey() const;
    bool artworkRequested() const { return m_artworkRequested; }
    bool variantFallbackRequested() const { return m_variantRequested; }
    // Rebuilds so far (tests: an answer bringing nothing new rebuilds nothing).
    int rebuilds() const { return m_rebuilds; }

    Q_INVOKABLE void setVisibleFraction(double fraction);
    Q_INVOKABLE void open();
    // The catalog generation of the card's rail (its menu acts only in it); empty: unstamped.
    Q_INVOKABLE QString catalogKey() const;
    Q_INVOKABLE void hoverEnter();
    Q_INVOKABLE void hoverExit();

    // Seams for the tests; empty members use the scope's resolvers.
    std::function<QCoro::Task<std::optional<QString>>(Movie)> providerPosterFor;
    std::function<QCoro::Task<std::optional<EnrichedContent>>(Movie)> officialArtworkFor;
    std::function<QCoro::Task<std::optional<QString>>(Movie)> variantPosterFor;
    std::function<std::optional<EnrichedContent>(const Movie &)> cachedOfficialFor;

Q_SIGNALS:
    void servicesChanged();
    void railChanged();
    void indexChanged();
    void cardChanged();

private:
    void reload();
    void applyInitialState();
    void onBecameVisible();
    void requestVariantPosterFallback();
    static QCoro::Task<> askProviderPoster(QPointer<VodDiscoveryCardState> self, Movie movie);
    static QCoro::Task<> askOfficial(QPointer<VodDiscoveryCardState> self, Movie movie);
    static QCoro::Task<> askVariant(QPointer<VodDiscoveryCardState> self, Movie movie);
    bool stillShows(std::int64_t streamId) const { return m_card && m_card->movie.streamId == streamId; }
    void rebuild();

    QPointer<VodServices> m_services;
    QPointer<VodDiscoveryRail> m_rail;
    int m_index = -1;
    std::optional<VodDiscoveryMovieCard> m_card;
    QString m_title;
    std::optional<QString> m_posterUrl;
    std::optional<QString> m_subtitle;
    bool m_artworkRequested = false;
    bool m_variantRequested = false;
    int m_rebuilds = 0;
};

} // namespace orvanel
