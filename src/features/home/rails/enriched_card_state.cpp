/*
 * Keeps one card's title and poster in step with a list and an index. Setting either one runs
 * reload, which copies the movie or series, shows the artwork at hand and books _requestEnrichment
 * for the next frame. That starts detached coroutines that write back through setPoster, the
 * provider's and official requests first and the variant one when the official answer brings
 * nothing. The title's id travels with every request, so an answer is checked against the card's
 * current title before it is used.
 */
#include "enriched_card_state.h"

#include "core/media/artwork/artwork_urls.h"
#include "core/utils/async.h"
#include "shared/platform/window_frame_clock.h"

namespace orvanel {

EnrichedCardState::EnrichedCardState(QObject *parent) : QObject(parent) { }

// The old list is disconnected first, so its later changes cannot reload a card that has moved on.
// Setting no list leaves the last title and poster in place, because reload returns without one.
void EnrichedCardState::setList(HomeTitleList *list)
{
    if (m_list == list)
        return;
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    if (list)
        connect(list, &HomeTitleList::changed, this, &EnrichedCardState::reload);
    Q_EMIT listChanged();
    reload();
}

// List and index may be set in either order: reload does nothing until the list, its services and
// a title at the index are all there.
void EnrichedCardState::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
    reload();
}

// A face's name wins over the catalog's. menuTarget does the opposite on purpose, so the two can
// differ for one card.
QString EnrichedCardState::name() const
{
    if (!m_hasTitle)
        return {};
    if (m_face)
        return m_face->name;
    return m_isSeries ? m_series.name : m_movie.name;
}

// No poster and an empty poster compare as different here, though posterText gives an empty string
// for both.
void EnrichedCardState::setPoster(std::optional<QString> poster)
{
    if (m_poster == poster)
        return;
    m_poster = std::move(poster);
    Q_EMIT posterChanged();
}

// Another catalog id starts the card over; the same id keeps its artwork and requests.
void EnrichedCardState::reload()
{
    HomeServices *home = services();
    if (!m_list || !home)
        return;
    const Movie *movie = m_list->movieAt(m_index);
    const Series *series = m_list->seriesAt(m_index);
    if (!movie && !series)
        return;
    const qint64 id = movie ? movie->streamId : series->seriesId;
    const HomeTitleFace *face = m_list->faceAt(m_index);
    const std::optional<HomeTitleFace> newFace = face ? std::optional(*face) : std::nullopt;
    // Kind and face count as well as the id: movie 7 and series 7 are two titles, and a changed
    // face on the same id starts the card over too.
    if (m_hasTitle && m_isSeries == (series != nullptr) && m_id == id && m_face == newFace)
        return;
    m_hasTitle = true;
    m_face = newFace;
    m_isSeries = series != nullptr;
    m_id = id;
    // Both flags belong to the title, not to the card. Left set, they would keep the new title
    // from ever asking for its artwork.
    m_enrichmentRequested = false;
    m_variantFallbackRequested = false;
    std::optional<QString> initial;
    if (movie) {
        m_movie = *movie;
        initial = home->initialPosterFor ? home->initialPosterFor(*movie) : movie->streamIcon;
    } else {
        m_series = *series;
        initial = home->initialCoverFor ? home->initialCoverFor(*series) : series->cover;
    }
    if (m_face) {
        // A recommendation shows its own TMDB face: nothing to look up.
        setPoster(cleanArtworkUrl(m_face->poster));
        Q_EMIT titleChanged();
        return;
    }
    setPoster(cleanArtworkUrl(initial));
    Q_EMIT titleChanged();
    FrameClock &frames = home->frameClock ? *home->frameClock : frameClockFor(nullptr);
    // The card may be destroyed or show another title by the next frame, hence the QPointer and
    // the captured id. If it goes from title 5 to 6 and back to 5 within one frame, both callbacks
    // for 5 pass the check, and m_enrichmentRequested stops the second.
    frames.afterNextFrame([self = QPointer<EnrichedCardState>(this), id] {
        if (self && self->shows(id))
            self->_requestEnrichment();
    });
}

void EnrichedCardState::_requestEnrichment()
{
    HomeServices *home = services();
    if (!home || !m_hasTitle || m_enrichmentRequested || m_face)
        return;
    m_enrichmentRequested = true;
    const QPointer<EnrichedCardState> self(this);
    const qint64 id = m_id;
    // The provider's artwork could not replace a TMDB poster, so it is not asked for when one
    // already shows. The official request below goes out either way.
    if (!isTmdbArtworkUrl(m_poster)) {
        if (m_isSeries && home->providerCoverFor)
            runDetached(askProvider(self, id, home->providerCoverFor(m_series)), QStringLiteral("home_card_provider"));
        else if (!m_isSeries && home->providerPosterFor)
            runDetached(askProvider(self, id, home->providerPosterFor(m_movie)), QStringLiteral("home_card_provider"));
    }
    // With no official hook no answer would ever lead to the variant fallback, so it is tried here
    // at once.
    if (m_isSeries && home->officialCoverFor)
        runDetached(askOfficial(self, id, home->officialCoverFor(m_series)), QStringLiteral("home_card_official"));
    else if (!m_isSeries && home->officialPosterFor)
        runDetached(askOfficial(self, id, home->officialPosterFor(m_movie)), QStringLiteral("home_card_official"));
    else
        _requestVariantPosterFallback();
}

void EnrichedCardState::_requestVariantPosterFallback()
{
    HomeServices *home = services();
    if (!home || m_variantFallbackRequested || isTmdbArtworkUrl(m_poster))
        return;
    // Set only past the TMDB check, so a call turned away for a TMDB poster does not use up the
    // title's one try.
    m_variantFallbackRequested = true;
    const QPointer<EnrichedCardState> self(this);
    if (m_isSeries && home->variantCoverFor)
        runDetached(askVariant(self, m_id, home->variantCoverFor(m_series)), QStringLiteral("home_card_variant"));
    else if (!m_isSeries && home->variantPosterFor)
        runDetached(askVariant(self, m_id, home->variantPosterFor(m_movie)), QStringLiteral("home_card_variant"));
}

// Static, with the card held by a QPointer, because the card may be gone when the awaited answer
// comes. A failed request changes nothing.
QCoro::Task<> EnrichedCardState::askProvider(
    QPointer<EnrichedCardState> self, qint64 id, QCoro::Task<std::optional<QString>> task)
{
    std::optional<QString> url;
    try {
        url = cleanArtworkUrl(co_await std::move(task));
    } catch (...) {
        co_return;
    }
    // The poster is tested again after the wait: the official answer may have put TMDB artwork
    // there meanwhile, and a late provider answer must not replace it.
    if (self && self->shows(id) && url && url != self->m_poster && !isTmdbArtworkUrl(self->m_poster))
        self->setPoster(url);
}

QCoro::Task<> EnrichedCardState::askOfficial(
    QPointer<EnrichedCardState> self, qint64 id, QCoro::Task<std::optional<QString>> task)
{
    std::optional<QString> url;
    bool failed = false;
    try {
        url = cleanArtworkUrl(co_await std::move(task));
    } catch (...) {
        failed = true;
    }
    if (!self || !self->shows(id))
        co_return;
    // A new official url ends the search, whatever its host. A failure, no url or the url already
    // shown leads on to the variant request, which in turn does nothing over a TMDB poster.
    if (!failed && url && url != self->m_poster)
        self->setPoster(url);
    else if (failed || !isTmdbArtworkUrl(self->m_poster))
        self->_requestVariantPosterFallback();
}

QCoro::Task<> EnrichedCardState::askVariant(
    QPointer<EnrichedCardState> self, qint64 id, QCoro::Task<std::optional<QString>> task)
{
    std::optional<QString> url;
    try {
        url = cleanArtworkUrl(co_await std::move(task));
    } catch (...) {
        co_return;
    }
    if (self && self->shows(id) && url && url != self->m_poster && !isTmdbArtworkUrl(self->m_poster))
        self->setPoster(url);
}

QVariantMap EnrichedCardState::menuTarget() const
{
    if (!m_hasTitle)
        return {};
    // Sent and cast under the catalog's own name, not the face's: the history entry it becomes
    // must name the title as the playlist does.
    const QString catalogName = m_isSeries ? m_series.name : m_movie.name;
    QVariantMap target;
    if (m_isSeries) {
        // A series has no playable id of its own, so id is 0 and seriesId names the show.
        target = {{QStringLiteral("kind"), QStringLiteral("series")}, {QStringLiteral("id"), 0},
            {QStringLiteral("seriesId"), static_cast<qint64>(m_series.seriesId)},
            {QStringLiteral("containerExtension"), QStringLiteral("mp4")}, {QStringLiteral("name"), catalogName},
            {QStringLiteral("poster"), posterText()}, {QStringLiteral("lastPositionMs"), 0}};
    } else {
        // A missing or blank extension becomes mp4, and " mkv " becomes "mkv".
        const QString extension = m_movie.containerExtension && !m_movie.containerExtension->trimmed().isEmpty()
            ? m_movie.containerExtension->trimmed()
            : QStringLiteral("mp4");
        target = {{QStringLiteral("kind"), QStringLiteral("movie")},
            {QStringLiteral("id"), static_cast<qint64>(m_movie.streamId)},
            {QStringLiteral("containerExtension"), extension}, {QStringLiteral("name"), catalogName},
            {QStringLiteral("poster"), posterText()}, {QStringLiteral("lastPositionMs"), 0}};
    }
    // The menu acts only in the generation the row's titles were read under.
    if (m_list && m_list->generation().isStamped())
        target.insert(QStringLiteral("catalogKey"), m_list->generation().key());
    return target;
}

void EnrichedCardState::open() const
{
    if (m_list)
        m_list->open(m_index);
}

void EnrichedCardState::hoverEnter() const
{
    HomeServices *home = services();
    if (home && home->activateShellAmbientFromPoster)
        home->activateShellAmbientFromPoster(posterText());
}

void EnrichedCardState::hoverExit() const
{
    HomeServices *home = services();
    if (home && home->scheduleShellAmbientClear)
        home->scheduleShellAmbientClear();
}

} // namespace orvanel
