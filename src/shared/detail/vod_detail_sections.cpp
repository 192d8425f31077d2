/*
 * Supplies the lower sections of the movie pane: cast, recommendations and alternative sources.
 * update() stores the movie and its ids, then _read() rebuilds all three lists from the callbacks
 * in DetailServices and emits changed(). Recommendations and sources are not asked for until their
 * section has been reported visible, which triggers another _read(). The list getters convert the
 * stored lists for QML in the same order, so the index QML passes back to the open and choose
 * methods addresses the same entry, as long as the lists have not been rebuilt in between.
 */
#include "vod_detail_sections.h"

#include "core/api/tmdb/tmdb_config.h"
#include "core/media/artwork/artwork_urls.h"
#include "detail_dialog_actions.h"
#include "detail_services.h"
#include "shared/utils/locale_flag.h"
#include "shared/widgets/cards/media_card_menu.h"

#include <QMetaType>

namespace orvanel {

namespace {

// The country letters of a flag emoji ("FR" for the French flag); empty for the globe. The
// application's fonts have no flag glyphs, so the row shows the letters.
QString flagCountryCode(const QString &flag)
{
    // Regional indicators lie outside the 16-bit range, so the text is read as whole code points.
    // U+1F1EB is 5 past U+1F1E6 and gives F, U+1F1F7 is 17 past and gives R.
    const QList<uint> points = flag.toUcs4();
    QString code;
    for (const uint point : points) {
        if (point < 0x1F1E6 || point > 0x1F1FF)
            return {};
        code.append(QChar(char16_t(u'A' + (point - 0x1F1E6))));
    }
    // A flag is exactly two indicators; empty text or a lone letter ends up here and gives
    // nothing.
    return code.size() == 2 ? code : QString();
}

} // namespace

// The whole tag must match, in any letter case: "1080p" gets the 1080P colour, while "1080p HDR"
// falls through to the default grey.
QColor alternativeSourceTagColor(const QString &tag)
{
    const QString t = tag.toUpper();
    if (t == u"4K" || t == u"UHD" || t == u"2160P")
        return QColor::fromRgba(0xFF6366F1);
    if (t == u"1080P" || t == u"FULLHD")
        return QColor::fromRgba(0xFF3B82F6);
    if (t == u"720P" || t == u"480P")
        return QColor::fromRgba(0xFF6B7280);
    if (t == u"FR" || t == u"VF" || t == u"TRUEFRENCH" || t == u"FRENCH")
        return QColor::fromRgba(0xFF2563EB);
    if (t == u"EN" || t == u"ENGLISH")
        return QColor::fromRgba(0xFFDC2626);
    if (t == u"MULTI" || t == u"VOSTFR")
        return QColor::fromRgba(0xFF059669);
    return QColor::fromRgba(0xFF4B5563);
}

// The switch is at exactly 700: 699 gives the small size, 700 the large one.
RecommendationRailSize recommendationRailSize(double shortestSide)
{
    if (shortestSide < 700)
        return {205, 118, 12};
    return {300, 220, 14};
}

// Keeps the matched order, leaves out the movie already on the page and stops at 18 entries. The
// shown movie does not use up a place, since it is skipped before the count is checked.
QList<MatchedRecommendedMovie> railRecommendations(
    const QList<MatchedRecommendedMovie> &matched, std::int64_t shownStreamId)
{
    QList<MatchedRecommendedMovie> out;
    for (const auto &m : matched) {
        if (m.iptv.streamId == shownStreamId)
            continue;
        out.append(m);
        if (out.size() >= 18)
            break;
    }
    return out;
}

// Returns true once, on the report that first exceeds the threshold, so the caller reads the
// services a single time for it. Later scrolling out of view does not hide the section again. The
// negated comparison also turns away NaN.
bool LazyDetailSection::report(double visibleFraction)
{
    if (m_shown || !(visibleFraction > kShowAbove))
        return false;
    m_shown = true;
    return true;
}

VodDetailSectionsModel::VodDetailSectionsModel(QObject *parent) : QObject(parent) { }

void VodDetailSectionsModel::update(DetailServices *services, const Movie &movie, std::optional<std::int64_t> tmdbId,
    const std::optional<QString> &castText, const std::optional<QString> &director, const std::optional<QString> &year,
    const std::optional<TitleIdentity> &title)
{
    // An update for the same movie, such as a source that finished loading, keeps sections that
    // were already revealed. The comparison needs the old m_movie, so it must come before the
    // assignment below.
    if (movie.streamId != m_movie.streamId || movie.name != m_movie.name) {
        // Another movie in the pane: its lazy sections start hidden again.
        m_recommendationsSection = LazyDetailSection();
        m_sourcesSection = LazyDetailSection();
    }
    m_services = services;
    m_movie = movie;
    m_title = title.value_or(TitleIdentity {std::nullopt, TitleKind::movie, movie.streamId});
    // An id of 0 or less is treated as no id, so it is never sent to the services.
    m_tmdbId = tmdbId && *tmdbId >= 1 ? tmdbId : std::nullopt;
    m_year = year;
    m_castText = castText.value_or(QString()).trimmed();
    m_director = director.value_or(QString()).trimmed();
    _read();
}

// Rebuilds everything from the stored fields, so those must be set first. Each list is cleared
// before its conditions are tested; a section that is hidden or has no answer yet therefore shows
// nothing rather than the previous movie's entries.
void VodDetailSectionsModel::_read()
{
    DetailServices *s = m_services;
    m_cast.clear();
    // The plain cast text is the starting point, and credits can only override it.
    m_castState = m_castText.isEmpty() ? CastSectionState::none : CastSectionState::fallback;
    if (s && s->movieCredits) {
        const auto credits = s->movieCredits(vodMovieArtworkKey(m_movie).title, m_year, m_tmdbId);
        // The outer optional empty means the answer is still pending. An answer without credits,
        // or with an empty list, leaves the state chosen above.
        if (!credits) {
            m_castState = CastSectionState::loading;
        } else if (*credits && !(*credits)->isEmpty()) {
            m_cast = castEntriesFromCredits(**credits);
            m_castState = CastSectionState::carousel;
        }
    }
    m_recommendations.clear();
    m_recommendationsGeneration = {};
    if (hasTmdbId() && m_recommendationsSection.shown() && s && s->movieRecommendations) {
        if (const auto matched = s->movieRecommendations(*m_tmdbId)) {
            m_recommendations = railRecommendations(*matched, m_movie.streamId);
            // Read together with the matches, so the menu targets built from them carry the
            // generation that belongs to this list.
            if (s->movieRecommendationsGeneration)
                m_recommendationsGeneration = s->movieRecommendationsGeneration(*m_tmdbId);
        }
    }
    m_sources.clear();
    if (m_sourcesSection.shown() && s && s->alternativeSources) {
        // The page's own title: another playlist's has none of the open catalog's copies.
        if (const auto sources = s->alternativeSources(m_title, m_tmdbId))
            m_sources = *sources;
    }
    Q_EMIT changed();
}

void VodDetailSectionsModel::setShortestSide(double side)
{
    const auto size = recommendationRailSize(side);
    // A resize within one size class emits nothing: going from 800 to 900 keeps the large size.
    if (size == m_railSize)
        return;
    m_railSize = size;
    Q_EMIT changed();
}

QString VodDetailSectionsModel::castState() const
{
    switch (m_castState) {
    case CastSectionState::loading:
        return QStringLiteral("loading");
    case CastSectionState::carousel:
        return QStringLiteral("carousel");
    case CastSectionState::fallback:
        return QStringLiteral("fallback");
    case CastSectionState::none:
        break;
    }
    return QStringLiteral("none");
}

QVariantList castCardsForQml(const QList<CastEntry> &cast)
{
    QVariantList out;
    for (const CastEntry &e : cast) {
        out.append(QVariantMap {{QStringLiteral("name"), e.name}, {QStringLiteral("character"), e.character},
            {QStringLiteral("photoUrl"), e.photoUrl.value_or(QString())}, {QStringLiteral("tappable"), e.tappable()}});
    }
    return out;
}

QVariantList VodDetailSectionsModel::cast() const
{
    return castCardsForQml(m_cast);
}

QVariantList VodDetailSectionsModel::recommendations() const
{
    QVariantList out;
    for (const auto &m : m_recommendations) {
        const QString poster = m.tmdb.posterUrl().value_or(QString());
        // The card's menu acts on the catalog movie, pictured as TMDB shows it but named as the
        // catalog does (what is sent becomes a history entry, which must name the playlist's
        // title), in the generation the recommendations were matched under.
        MediaCardMenuTarget target;
        target.kind = QStringLiteral("movie");
        target.id = m.iptv.streamId;
        target.containerExtension = m.iptv.containerExtension.value_or(QString()).trimmed();
        if (target.containerExtension.isEmpty())
            target.containerExtension = QStringLiteral("mp4");
        target.name = m.iptv.name;
        target.poster = poster;
        target.generation = m_recommendationsGeneration;
        // The card shows the TMDB title, while its menu target carries the catalog name.
        out.append(QVariantMap {{QStringLiteral("title"), m.tmdb.title}, {QStringLiteral("posterUrl"), poster},
            {QStringLiteral("streamId"), qint64(m.iptv.streamId)}, {QStringLiteral("menuTarget"), target.toVariant()}});
    }
    return out;
}

QVariantList VodDetailSectionsModel::sources() const
{
    QVariantList out;
    DetailServices *s = m_services;
    for (const AlternativeSource &source : m_sources) {
        std::optional<QString> thumbnail;
        if (s && s->officialArtwork) {
            if (const auto official = s->officialArtwork(vodMovieArtworkKey(source.movie)))
                thumbnail = cleanArtworkUrl(official->posterUrl);
        }
        // Reached when there is no official artwork and also when its poster did not survive
        // cleaning.
        if (!thumbnail)
            thumbnail = cleanArtworkUrl(source.movie.streamIcon);
        QString flag;
        if (source.flag)
            flag = flagEmojiForLanguage(source.flag->language, source.flag->country);
        // The flag parsed from the stream name is a second choice, tried only for a source that
        // has a translation.
        if (flag.isEmpty() && source.translation) {
            if (const auto own = _sourceFlagFromStreamName(source.movie.name, source.movie.containerExtension))
                flag = flagEmojiForLanguage(own->language, own->country);
        }
        // At most the first four tags are shown, in their given order.
        QVariantList tags;
        for (const QString &tag : source.title.tags.mid(0, 4))
            tags.append(
                QVariantMap {{QStringLiteral("text"), tag}, {QStringLiteral("color"), alternativeSourceTagColor(tag)}});
        out.append(
            QVariantMap {{QStringLiteral("title"), source.translation ? source.translation->title : source.movie.name},
                {QStringLiteral("flag"), flag}, {QStringLiteral("flagCode"), flagCountryCode(flag)},
                {QStringLiteral("thumbnail"), thumbnail.value_or(QString())}, {QStringLiteral("tags"), tags}});
    }
    return out;
}

void VodDetailSectionsModel::reportRecommendationsVisible(double fraction)
{
    // _read() skips this section until report() has marked it shown, so the order of the two
    // matters.
    if (m_recommendationsSection.report(fraction))
        _read();
}

void VodDetailSectionsModel::reportSourcesVisible(double fraction)
{
    if (m_sourcesSection.report(fraction))
        _read();
}

void VodDetailSectionsModel::openActor(QObject *context, int index)
{
    // The index comes from QML and may be older than the current list, so it is checked before
    // at(), which requires a valid position.
    if (index < 0 || index >= m_cast.size() || !m_cast.at(index).tappable())
        return;
    if (DetailDialogActions *actions = DetailDialogActions::maybeOf(context))
        actions->openActor(m_cast.at(index).id, m_cast.at(index).name);
}

void VodDetailSectionsModel::openRecommendation(QObject *context, int index)
{
    if (index < 0 || index >= m_recommendations.size())
        return;
    DetailDialogActions *actions = DetailDialogActions::maybeOf(context);
    if (!actions)
        return;
    // The whole rail goes along as the sequence. One item is added per recommendation, so the
    // index stays valid: tapping the third card passes index 2.
    QList<Movie> items;
    for (const auto &m : m_recommendations)
        items.append(m.iptv);
    const Movie chosen = items.at(index);
    actions->replaceWithMovie(chosen, MovieDetailSequence {items, index});
}

void VodDetailSectionsModel::chooseSource(QObject *context, int index)
{
    if (index < 0 || index >= m_sources.size())
        return;
    const Movie chosen = m_sources.at(index).movie;
    // When the context leads to a dialog, its page is replaced, without a sequence. Otherwise the
    // services open a new dialog for the chosen copy.
    if (DetailDialogActions *actions = DetailDialogActions::maybeOf(context)) {
        actions->replaceWithMovie(chosen, std::nullopt);
        return;
    }
    if (m_services)
        m_services->showVodDetailDialog(chosen, std::nullopt);
}

} // namespace orvanel
