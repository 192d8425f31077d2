/*
 * Supplies the cast, recommendations and alternative sources that go with a series pane.
 * _followPane hands the pane's show and TMDB id to setSeries when they change, and _read then asks
 * the services for the sections again and emits changed. Cast is asked for as soon as a series is
 * set, while recommendations and sources wait until sectionShown has named them. The QML lists
 * keep the order of the stored ones, so their indexes can come back through the open and choose
 * methods.
 */
#include "series_detail_extras.h"

#include "core/media/artwork/artwork_urls.h"
#include "detail_dialog_actions.h"
#include "detail_services.h"
#include "shared/widgets/cards/media_card_menu.h"

namespace orvanel {

std::optional<QString> alternativeSeriesSourceCover(const Series &series)
{
    const QString cover = series.cover.value_or(QString()).trimmed();
    // A cover holding the text null in any case, such as " NULL ", counts as missing just like a
    // blank one, which lets sources() fall back to the official poster.
    if (cover.isEmpty() || cover.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return cover;
}

QList<MatchedRecommendedShow> railShowRecommendations(
    const QList<MatchedRecommendedShow> &matched, std::int64_t shownSeriesId)
{
    QList<MatchedRecommendedShow> out;
    for (const auto &m : matched) {
        // The shown series is skipped before the limit is counted, so it does not take a place: if
        // it is the fifth of 20 matches, the result holds the other 18 up to the nineteenth.
        if (m.iptv.seriesId == shownSeriesId)
            continue;
        out.append(m);
        if (out.size() >= 18)
            break;
    }
    return out;
}

void SeriesDetailExtrasModel::setServices(DetailServices *services)
{
    if (m_services == services)
        return;
    if (m_services)
        disconnect(m_services, nullptr, this, nullptr);
    m_services = services;
    if (m_services)
        connect(m_services, &DetailServices::changed, this, &SeriesDetailExtrasModel::_read);
    _read();
}

void SeriesDetailExtrasModel::setPane(SeriesDetailOverlayModel *pane)
{
    if (m_pane == pane)
        return;
    if (m_pane)
        disconnect(m_pane, nullptr, this, nullptr);
    m_pane = pane;
    if (m_pane)
        connect(m_pane, &SeriesDetailOverlayModel::presentationChanged, this, &SeriesDetailExtrasModel::_followPane);
    Q_EMIT paneChanged();
    // The pane may already show a series whose signal came before this connection, so it is
    // followed at once. A null pane changes nothing here and the sections keep their content.
    _followPane();
}

void SeriesDetailExtrasModel::_followPane()
{
    if (!m_pane || m_pane->series().seriesId == 0)
        return;
    // The pane resolves on every answer; the sections read again only when the show or its id changes.
    const Series &series = m_pane->series();
    const std::optional<std::int64_t> id = m_pane->presentation().tmdbId;
    // Brought to the same form that setSeries stores. Without this, a pane id of 0 would never
    // equal the stored empty value, and each presentation change would read all sections again.
    const std::optional<std::int64_t> tmdbId = id && *id >= 1 ? id : std::nullopt;
    const TitleIdentity &show = m_pane->shownTitle();
    if (series.seriesId == m_series.seriesId && series.name == m_series.name && tmdbId == m_tmdbId && show == m_show)
        return;
    setSeries(series, show, tmdbId);
}

void SeriesDetailExtrasModel::setSeries(
    const Series &series, const TitleIdentity &show, std::optional<std::int64_t> tmdbId)
{
    // Only a change from one series to another hides the sections again. The first series keeps
    // flags set before it arrived, and a TMDB id that becomes known later keeps them too.
    if (m_series.seriesId != 0 && (series.seriesId != m_series.seriesId || series.name != m_series.name)) {
        m_recommendationsShown = false;
        m_sourcesShown = false;
    }
    m_series = series;
    m_show = show;
    m_tmdbId = tmdbId && *tmdbId >= 1 ? tmdbId : std::nullopt;
    _read();
}

void SeriesDetailExtrasModel::setShortestSide(double side)
{
    const auto size = recommendationRailSize(side);
    // Only a different rail size is announced, so resizing within one size does not make QML
    // rebuild the lists.
    if (size == m_railSize)
        return;
    m_railSize = size;
    Q_EMIT changed();
}

void SeriesDetailExtrasModel::sectionShown(const QString &section)
{
    // Any name other than recommendations binds to the sources flag for the moment; the next check
    // returns on unknown names before the flag is written.
    bool &shown = section == u"recommendations" ? m_recommendationsShown : m_sourcesShown;
    if (shown || (section != u"recommendations" && section != u"sources"))
        return;
    shown = true;
    _read();
}

void SeriesDetailExtrasModel::_read()
{
    DetailServices *s = m_services;
    // Each section is emptied before it is asked for, so one whose service, id or shown flag is
    // missing ends up empty instead of keeping the previous show's entries.
    m_cast.clear();
    m_castState = CastSectionState::none;
    if (s && s->seriesCredits && m_series.seriesId != 0) {
        const auto credits = s->seriesCredits(m_series.name, m_tmdbId);
        // There are two levels of absence: no outer value means the credits are still loading,
        // while an outer value without credits, or with an empty list, leaves the state at none.
        if (!credits) {
            m_castState = CastSectionState::loading;
        } else if (*credits && !(*credits)->isEmpty()) {
            m_cast = castEntriesFromCredits(**credits);
            m_castState = CastSectionState::carousel;
        }
    }
    m_recommendations.clear();
    m_recommendationsGeneration = {};
    // Recommendations are looked up by TMDB id alone, so without one the rail stays empty even
    // after it was shown. When the id arrives, setSeries reads again.
    if (m_tmdbId && m_recommendationsShown && s && s->showRecommendations) {
        if (const auto matched = s->showRecommendations(*m_tmdbId)) {
            m_recommendations = railShowRecommendations(*matched, m_series.seriesId);
            if (s->showRecommendationsGeneration)
                m_recommendationsGeneration = s->showRecommendationsGeneration(*m_tmdbId);
        }
    }
    m_sources.clear();
    if (m_sourcesShown && s && s->alternativeSeriesSources && m_series.seriesId != 0) {
        // The show on screen, which may be another playlist's: the open catalog's copies of its
        // id are another show's.
        if (const auto sources = s->alternativeSeriesSources(m_show))
            m_sources = *sources;
    }
    Q_EMIT changed();
}

QString SeriesDetailExtrasModel::castState() const
{
    switch (m_castState) {
    case CastSectionState::loading:
        return QStringLiteral("loading");
    case CastSectionState::carousel:
        return QStringLiteral("carousel");
    // QML gets no separate word for fallback; it is reported as none.
    case CastSectionState::fallback:
    case CastSectionState::none:
        break;
    }
    return QStringLiteral("none");
}

QVariantList SeriesDetailExtrasModel::cast() const
{
    return castCardsForQml(m_cast);
}

QVariantList SeriesDetailExtrasModel::recommendations() const
{
    QVariantList out;
    for (const auto &m : m_recommendations) {
        // Without a TMDB poster the card keeps the missing-artwork look under the TMDB name.
        const QString poster = m.tmdb.posterUrl().value_or(QString());
        // The card's menu acts on the catalog series, pictured as TMDB shows it but named as the
        // catalog does (what is sent becomes a history entry, which must name the playlist's
        // title), in the generation the recommendations were matched under.
        MediaCardMenuTarget target;
        target.kind = QStringLiteral("series");
        target.seriesId = m.iptv.seriesId;
        target.name = m.iptv.name;
        target.poster = poster;
        target.generation = m_recommendationsGeneration;
        out.append(QVariantMap {{QStringLiteral("title"), m.tmdb.name}, {QStringLiteral("posterUrl"), poster},
            {QStringLiteral("menuTarget"), target.toVariant()}});
    }
    return out;
}

QVariantList SeriesDetailExtrasModel::sources() const
{
    QVariantList out;
    DetailServices *s = m_services;
    for (const AlternativeSeriesSource &source : m_sources) {
        std::optional<QString> cover = alternativeSeriesSourceCover(source.series);
        // The official poster is asked for only when the source has no usable cover of its own,
        // and again each time QML reads the list.
        if (!cover && s && s->seriesOfficialPoster)
            cover = s->seriesOfficialPoster(source.series);
        QVariantList tags;
        // At most four tags are shown; a source with two simply gives two.
        for (const QString &tag : source.title.tags.mid(0, 4))
            tags.append(
                QVariantMap {{QStringLiteral("text"), tag}, {QStringLiteral("color"), alternativeSourceTagColor(tag)}});
        out.append(QVariantMap {{QStringLiteral("title"), source.series.name},
            {QStringLiteral("thumbnail"), cover.value_or(QString())}, {QStringLiteral("tags"), tags}});
    }
    return out;
}

void SeriesDetailExtrasModel::openActor(QObject *context, int index)
{
    // Entries that are not tappable are ignored here as well, whatever the card in QML allows.
    if (index < 0 || index >= m_cast.size() || !m_cast.at(index).tappable())
        return;
    if (DetailDialogActions *actions = DetailDialogActions::maybeOf(context))
        actions->openActor(m_cast.at(index).id, m_cast.at(index).name);
}

void SeriesDetailExtrasModel::openRecommendation(QObject *context, int index)
{
    if (index < 0 || index >= m_recommendations.size())
        return;
    DetailDialogActions *actions = DetailDialogActions::maybeOf(context);
    if (!actions)
        return;
    // The whole rail becomes the dialog's new sequence, so choosing the third card passes index 2,
    // and previous and next then move to the cards beside it.
    QList<Series> items;
    for (const auto &m : m_recommendations)
        items.append(m.iptv);
    actions->replaceWithSeries(items.at(index), SeriesDetailSequence {items, index});
}

void SeriesDetailExtrasModel::chooseSource(QObject *context, int index)
{
    if (index < 0 || index >= m_sources.size())
        return;
    // Copied because the replacement may change the pane and lead to _read, which clears m_sources
    // while the series is still in use.
    const Series chosen = m_sources.at(index).series;
    // In the dialog the series is replaced and the dialog keeps its sequence.
    if (DetailDialogActions *actions = DetailDialogActions::maybeOf(context)) {
        actions->replaceWithSeries(chosen, std::nullopt);
        return;
    }
    // Without dialog actions around the context, the services are asked to open the chosen series
    // instead.
    if (m_services && m_services->openSeriesDetail)
        m_services->openSeriesDetail(chosen);
}

} // namespace orvanel
