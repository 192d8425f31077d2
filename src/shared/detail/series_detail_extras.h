#pragma once

// The series detail's extra sections, as components the series dialog hosts in its deferred
// slots: "Other sources" (the other catalog copies), "Recommended for you" (only with a TMDB id)
// and "Cast". Their state lives here; QML lays them out.

#include "core/media/recommendations/detail_recommendations.h"
#include "core/models/series.h"
#include "core/series/series_alternative_sources.h"
#include "series_detail_overlay_model.h"
#include "vod_detail_sections.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace orvanel {

class DetailServices;

// The copy's cover, unless absent or "null" in any case.
std::optional<QString> alternativeSeriesSourceCover(const Series &series);
// Without the shown series (before counting), the first 18; two matches of one series both stay.
QList<MatchedRecommendedShow> railShowRecommendations(
    const QList<MatchedRecommendedShow> &matched, std::int64_t shownSeriesId);

class SeriesDetailExtrasModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::DetailServices *services READ services WRITE setServices NOTIFY changed)
    // The series pane the sections belong to: they follow its series and TMDB id.
    Q_PROPERTY(orvanel::SeriesDetailOverlayModel *pane READ pane WRITE setPane NOTIFY paneChanged)
    Q_PROPERTY(QString castState READ castState NOTIFY changed)
    Q_PROPERTY(QVariantList cast READ cast NOTIFY changed)
    Q_PROPERTY(bool hasTmdbId READ hasTmdbId NOTIFY changed)
    Q_PROPERTY(QVariantList recommendations READ recommendations NOTIFY changed)
    Q_PROPERTY(int railHeight READ railHeight NOTIFY changed)
    Q_PROPERTY(int railCardWidth READ railCardWidth NOTIFY changed)
    Q_PROPERTY(int railTitleSize READ railTitleSize NOTIFY changed)
    Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)

public:
    explicit SeriesDetailExtrasModel(QObject *parent = nullptr) : QObject(parent) { }

    DetailServices *services() const { return m_services; }
    void setServices(DetailServices *services);
    SeriesDetailOverlayModel *pane() const { return m_pane; }
    void setPane(SeriesDetailOverlayModel *pane);
    // The series shown, the show it is (its playlist and id) and its TMDB id (the pane's, at each
    // change).
    void setSeries(const Series &series, const TitleIdentity &show, std::optional<std::int64_t> tmdbId);
    Q_INVOKABLE void setShortestSide(double side);
    // A deferred section was built ("recommendations" or "sources"): only now does its lookup
    // start. Another series in the pane starts both unbuilt again.
    Q_INVOKABLE void sectionShown(const QString &section);
    bool recommendationsShown() const { return m_recommendationsShown; }
    bool sourcesShown() const { return m_sourcesShown; }

    QString castState() const;
    QVariantList cast() const;
    const QList<CastEntry> &castEntries() const { return m_cast; }
    bool hasTmdbId() const { return m_tmdbId.has_value(); }
    QVariantList recommendations() const;
    const QList<MatchedRecommendedShow> &railShows() const { return m_recommendations; }
    int railHeight() const { return m_railSize.height; }
    int railCardWidth() const { return m_railSize.cardWidth; }
    int railTitleSize() const { return m_railSize.titleSize; }
    QVariantList sources() const;
    const QList<AlternativeSeriesSource> &alternativeSources() const { return m_sources; }

    Q_INVOKABLE void openActor(QObject *context, int index);
    Q_INVOKABLE void openRecommendation(QObject *context, int index);
    Q_INVOKABLE void chooseSource(QObject *context, int index);

Q_SIGNALS:
    void changed();
    void paneChanged();

private:
    void _read();
    void _followPane();

    QPointer<DetailServices> m_services;
    QPointer<SeriesDetailOverlayModel> m_pane;
    Series m_series;
    TitleIdentity m_show {std::nullopt, TitleKind::series, 0};
    std::optional<std::int64_t> m_tmdbId;
    CastSectionState m_castState = CastSectionState::none;
    QList<CastEntry> m_cast;
    QList<MatchedRecommendedShow> m_recommendations;
    CardGeneration m_recommendationsGeneration;
    QList<AlternativeSeriesSource> m_sources;
    RecommendationRailSize m_railSize = recommendationRailSize(1080);
    bool m_recommendationsShown = false;
    bool m_sourcesShown = false;
};

} // namespace orvanel
