#pragma once

// The scrolling column below the movie detail header: the cast (from TMDB, else the provider's
// cast text), the director, "Recommended for you" and "Other sources". The last two are built
// lazily: their providers start only once the section scrolls into view.

#include "core/api/tmdb/tmdb_credits.h"
#include "core/media/recommendations/detail_recommendations.h"
#include "core/models/movie.h"
#include "core/models/title_identity.h"
#include "core/vod/vod_alternative_sources.h"
#include "shared/widgets/card_generation.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace orvanel {

class DetailServices;

// The cast cards as the carousel reads them: name, character, photoUrl ("" for none), tappable.
QVariantList castCardsForQml(const QList<CastEntry> &cast);

// The alternative-source tag colours, by the tag in upper case.
QColor alternativeSourceTagColor(const QString &tag);

struct RecommendationRailSize {
    int height = 0;
    int cardWidth = 0;
    int titleSize = 0;
    bool operator==(const RecommendationRailSize &) const = default;
};
// Below a 700 px shortest side 205 × 118 (titles 12), from 700 on 300 × 220 (titles 14).
RecommendationRailSize recommendationRailSize(double shortestSide);

// Without the shown movie, the first 18.
QList<MatchedRecommendedMovie> railRecommendations(
    const QList<MatchedRecommendedMovie> &matched, std::int64_t shownStreamId);

// A lazily built section: shown for good once more than 12 % of its placeholder is visible.
class LazyDetailSection {
public:
    static constexpr double kShowAbove = 0.12;
    // True when this report shows the section (the first time only).
    bool report(double visibleFraction);
    bool shown() const { return m_shown; }

private:
    bool m_shown = false;
};

// What the cast section shows.
enum class CastSectionState { loading, carousel, fallback, none };

class VodDetailSectionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the movie detail pane")
    Q_PROPERTY(QString castState READ castState NOTIFY changed)
    Q_PROPERTY(QVariantList cast READ cast NOTIFY changed)
    Q_PROPERTY(QString castText READ castText NOTIFY changed)
    Q_PROPERTY(QString director READ director NOTIFY changed)
    Q_PROPERTY(bool hasTmdbId READ hasTmdbId NOTIFY changed)
    Q_PROPERTY(QVariantList recommendations READ recommendations NOTIFY changed)
    Q_PROPERTY(int railHeight READ railHeight NOTIFY changed)
    Q_PROPERTY(int railCardWidth READ railCardWidth NOTIFY changed)
    Q_PROPERTY(int railTitleSize READ railTitleSize NOTIFY changed)
    Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)
    Q_PROPERTY(bool recommendationsShown READ recommendationsShown NOTIFY changed)
    Q_PROPERTY(bool sourcesShown READ sourcesShown NOTIFY changed)

public:
    explicit VodDetailSectionsModel(QObject *parent = nullptr);

    // Called by the pane at each resolve.
    // `title`: the title the page shows (its playlist); none: the movie's id, of no known playlist.
    void update(DetailServices *services, const Movie &movie, std::optional<std::int64_t> tmdbId,
        const std::optional<QString> &castText, const std::optional<QString> &director,
        const std::optional<QString> &year, const std::optional<TitleIdentity> &title = std::nullopt);
    // The window's shortest side picks the rail's size.
    Q_INVOKABLE void setShortestSide(double side);

    QString castState() const;
    CastSectionState castSectionState() const { return m_castState; }
    QVariantList cast() const;
    const QList<CastEntry> &castEntries() const { return m_cast; }
    QString castText() const { return m_castText; }
    QString director() const { return m_director; }
    bool hasTmdbId() const { return m_tmdbId.has_value() && *m_tmdbId >= 1; }
    QVariantList recommendations() const;
    const QList<MatchedRecommendedMovie> &railMovies() const { return m_recommendations; }
    int railHeight() const { return m_railSize.height; }
    int railCardWidth() const { return m_railSize.cardWidth; }
    int railTitleSize() const { return m_railSize.titleSize; }
    QVariantList sources() const;
    const QList<AlternativeSource> &alternativeSources() const { return m_sources; }
    bool recommendationsShown() const { return m_recommendationsSection.shown(); }
    bool sourcesShown() const { return m_sourcesSection.shown(); }

    // The placeholders' visibility reports.
    Q_INVOKABLE void reportRecommendationsVisible(double fraction);
    Q_INVOKABLE void reportSourcesVisible(double fraction);

    // Through the dialog's actions found above `context` (nothing without them, except for a
    // source, which then opens a new dialog).
    Q_INVOKABLE void openActor(QObject *context, int index);
    Q_INVOKABLE void openRecommendation(QObject *context, int index);
    Q_INVOKABLE void chooseSource(QObject *context, int index);

Q_SIGNALS:
    void changed();

private:
    void _read();

    QPointer<DetailServices> m_services;
    Movie m_movie;
    TitleIdentity m_title;
    std::optional<std::int64_t> m_tmdbId;
    std::optional<QString> m_year;
    CastSectionState m_castState = CastSectionState::none;
    QList<CastEntry> m_cast;
    QString m_castText;
    QString m_director;
    QList<MatchedRecommendedMovie> m_recommendations;
    CardGeneration m_recommendationsGeneration;
    QList<AlternativeSource> m_sources;
    RecommendationRailSize m_railSize = recommendationRailSize(1080);
    LazyDetailSection m_recommendationsSection;
    LazyDetailSection m_sourcesSection;
};

} // namespace orvanel
