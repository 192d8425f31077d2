/*
 * Builds the movie discovery page as rails of cards and looks up the artwork the cards show.
 * VodDiscoveryBodyModel collects the sections from the scope's providers through the shared
 * discovery_body helpers and passes them on as rails, again whenever an input or the language
 * changes. VodDiscoveryCardState follows one card: a change of services, rail or index reloads it
 * from what is already known, and coming into view starts detached lookups for better artwork.
 * After its wait, a lookup writes only if the state still exists and still shows the same movie.
 */
#include "vod_discovery_body.h"

#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_urls.h"
#include "core/media/trending/trending_providers.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "core/utils/text.h"
#include "shared/l10n/app_l10n.h"
#include "shared/widgets/discovery_body_sections.h"

#include <QRegularExpression>

#include <algorithm>

namespace orvanel {

namespace {

// The movie side of the shared section templates: the provider and the builder function for each
// kind of section. connectInputs, collectSections and hasNoTitles get this same struct, so a
// provider exchanged here is exchanged for all of them.
struct MovieSections {
    using Data = VodMovieRailData;
    static auto *trendingProvider(Scope &scope) { return matchedTrendingMoviesProvider(scope); }
    static auto *mustWatchProvider(Scope &scope) { return vodDiscoveryMustWatchProvider(scope); }
    static auto *newArrivalsProvider(Scope &scope) { return vodDiscoveryNewArrivalsProvider(scope); }
    static auto *genresProvider(Scope &scope) { return vodDiscoveryPopularGenresProvider(scope); }
    static const QList<Movie> &genreItems(const VodGenreDiscoveryRail &rail) { return rail.movies; }
    static constexpr auto trendingSection = &_vodTrendingDiscoverySection;
    static constexpr auto catalogRail = &_vodCatalogRail;
    static constexpr auto historySections = &_vodHistoryDiscoverySections;
};

VodDiscoveryMovieCard recommendationCard(const MatchedRecommendedMovie &entry, int index)
{
    // The card opens the playlist's own movie but shows the title, poster and rating of its TMDB
    // match. The index must be the movie's place in the rail's sequence, because open() passes it
    // on with that list.
    return VodDiscoveryMovieCard {
        entry.iptv, entry.tmdb.title, entry.tmdb.posterUrl(), _vodRatingText(entry.tmdb.voteAverage), index};
}

} // namespace

// Tested from the widest down, so a width on a limit belongs to the larger step: 1100 gives {490,
// 270, 405}, 1099 gives {460, 250, 375}. In each step the last number is 1.5 times the middle one,
// so the two have to change together.
VodDiscoveryRailMetrics _vodDiscoveryRailMetrics(double windowWidth)
{
    if (windowWidth >= 1500)
        return {525, 300, 450};
    if (windowWidth >= 1100)
        return {490, 270, 405};
    if (windowWidth >= 760)
        return {460, 250, 375};
    return {395, 210, 315};
}

std::optional<QString> _vodMovieYear(const Movie &movie)
{
    // Finds the first 19xx or 20xx anywhere in the text: "2014-11" gives "2014", while "1895"
    // gives nothing.
    static const QRegularExpression pattern(QStringLiteral("(19|20)\\d{2}"));
    // The release date is tried when the year is missing or holds no match: "unknown" with
    // "2014-11" still gives "2014".
    for (const std::optional<QString> &text : {movie.year, movie.releaseDate}) {
        if (!text)
            continue;
        const QRegularExpressionMatch match = pattern.match(*text);
        if (match.hasMatch())
            return match.captured(0);
    }
    return std::nullopt;
}

std::optional<QString> _vodRatingText(double rating)
{
    // Written as a negation so that NaN is turned away too. 7.46 becomes "7.5 / 10" and 12 becomes
    // "10.0 / 10".
    if (!(rating > 0))
        return std::nullopt;
    // Always a point: the number is not localised.
    return QString::number(std::clamp(rating, 0.0, 10.0), 'f', 1) + QStringLiteral(" / 10");
}

std::optional<QString> _vodMovieSubtitle(const Movie &movie, const std::optional<EnrichedContent> &enrichment)
{
    const std::optional<QString> year = _vodMovieYear(movie);
    const std::optional<double> rating = enrichment && enrichment->rating ? enrichment->rating : movie.rating;
    const std::optional<QString> ratingText = rating ? _vodRatingText(*rating) : std::nullopt;
    // Both parts give "2014 - 7.5 / 10"; a single part stands without the dash, and with neither
    // the result is empty.
    if (year && ratingText)
        return *year + QStringLiteral(" - ") + *ratingText;
    return year ? year : ratingText;
}

std::optional<VodMovieRailData> _vodTrendingDiscoverySection(const QList<MatchedTrendingMovie> &trending)
{
    if (trending.isEmpty())
        return std::nullopt;
    VodMovieRailData rail;
    rail.title = VodDiscoveryBodyModel::tr("Trending movies");
    const qsizetype count = std::min<qsizetype>(trending.size(), kVodDiscoveryListedCards);
    for (qsizetype i = 0; i < count; ++i) {
        const MatchedTrendingMovie &entry = trending.at(i);
        rail.cards.append(VodDiscoveryMovieCard {entry.iptv, entry.tmdb.title, entry.tmdb.posterUrl(),
            _vodRatingText(entry.tmdb.voteAverage), static_cast<int>(i)});
        // Cards and sequence grow together, so a card's index points at its own movie in the
        // sequence.
        rail.sequence.append(entry.iptv);
    }
    return rail;
}

VodMovieRailData _vodCatalogRail(const QString &title, const QList<Movie> &movies)
{
    VodMovieRailData rail;
    rail.title = title;
    // The whole list is taken, without the limit the other two builders use. The cards leave
    // title, poster and subtitle empty, which lets the card state fill them from the enrichment or
    // the movie itself.
    rail.sequence = movies;
    for (qsizetype i = 0; i < movies.size(); ++i)
        rail.cards.append(VodDiscoveryMovieCard {movies.at(i), std::nullopt, std::nullopt, std::nullopt, int(i)});
    return rail;
}

QList<VodMovieRailData> _vodHistoryDiscoverySections(const QList<BecauseYouWatchedRow> &rows)
{
    QList<VodMovieRailData> rails;
    for (const BecauseYouWatchedRow &row : rows) {
        // A row without movies would leave a heading above an empty rail.
        if (row.movies.isEmpty())
            continue;
        VodMovieRailData rail;
        rail.title = VodDiscoveryBodyModel::tr("Because you watched ") + row.watchedTitle;
        const qsizetype count = std::min<qsizetype>(row.movies.size(), kVodDiscoveryListedCards);
        for (qsizetype i = 0; i < count; ++i) {
            rail.cards.append(recommendationCard(row.movies.at(i), static_cast<int>(i)));
            rail.sequence.append(row.movies.at(i).iptv);
        }
        rails.append(std::move(rail));
    }
    return rails;
}

// --- rail ---

VodDiscoveryRail::VodDiscoveryRail(VodMovieRailData data, bool loading, QObject *parent)
    : QAbstractListModel(parent), m_data(std::move(data)), m_loading(loading)
{
}

const VodDiscoveryMovieCard *VodDiscoveryRail::card(int index) const
{
    // The pointer leads into the rail's own data, so callers must not keep it; reload() copies the
    // card. An index outside the list gives null.
    return index >= 0 && index < m_data.cards.size() ? &m_data.cards.at(index) : nullptr;
}

int VodDiscoveryRail::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant VodDiscoveryRail::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const VodDiscoveryMovieCard &card = m_data.cards.at(index.row());
    switch (static_cast<Role>(role)) {
    case Role::streamId:
        return QVariant::fromValue<qint64>(card.movie.streamId);
    case Role::cardIndex:
        return card.index;
    }
    return {};
}

QHash<int, QByteArray> VodDiscoveryRail::roleNames() const
{
    static const QHash<int, QByteArray> names {
        {int(Role::streamId), "streamId"},
        {int(Role::cardIndex), "cardIndex"},
    };
    return names;
}

// --- body ---

VodDiscoveryBodyModel::VodDiscoveryBodyModel(QObject *parent) : QObject(parent), m_rows(new DiscoverySectionRows(this))
{
    // Titles are made here: a language change makes them again.
    connect(&AppL10n::instance(), &AppL10n::languageChanged, this, &VodDiscoveryBodyModel::rebuild);
}

void VodDiscoveryBodyModel::setServices(VodServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    // Connected before rebuild() reads the providers, so that a change arriving during the read is
    // not missed.
    connectInputs();
    Q_EMIT servicesChanged();
    rebuild();
}

QList<QObject *> VodDiscoveryBodyModel::sectionObjects() const
{
    return QList<QObject *>(m_sections.cbegin(), m_sections.cend());
}

QVariantMap VodDiscoveryBodyModel::metricsFor(double windowWidth) const
{
    const VodDiscoveryRailMetrics metrics = _vodDiscoveryRailMetrics(windowWidth);
    // QML gets the sizes by name; a renamed key must be renamed there as well.
    return {{QStringLiteral("railHeight"), metrics.railHeight}, {QStringLiteral("cardWidth"), metrics.cardWidth},
        {QStringLiteral("posterHeight"), metrics.posterHeight}};
}

void VodDiscoveryBodyModel::connectInputs()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // Null services leave no connections behind, and the rebuild that follows empties the page.
    if (!m_services)
        return;
    m_connections = discovery_body::connectInputs<MovieSections>(m_services->scope(), this, [this] { rebuild(); });
}

// Runs on provider changes, a language change and new services. Without services the new list
// stays empty and noMovies stays false, so a page that has nothing to read from is not reported as
// a catalogue without movies.
void VodDiscoveryBodyModel::rebuild()
{
    QList<VodDiscoveryRail *> next;
    bool noMovies = false;
    if (m_services) {
        Scope &scope = m_services->scope();
        const discovery_body::Titles titles {tr("Must-watch"), tr("New arrivals"), tr("Popular ")};
        const auto rows = discovery_body::arrangeSections(
            m_services->discoveryPlaces, scope, discovery_body::collectSections<MovieSections>(scope, titles));
        for (const discovery_body::Section<VodMovieRailData> &row : rows)
            discovery_body::keepOrMakeRail(m_sections, next, row.data, row.loading, this);
        discovery_body::handOverRails(next, scope);
        noMovies = discovery_body::hasNoTitles<MovieSections>(scope, next.size());
    }
    // Settled before the sections are compared: the flag can change while the list stays the same,
    // for example empty before and after, and the return below would swallow that.
    if (noMovies != m_noMovies) {
        m_noMovies = noMovies;
        Q_EMIT noMoviesChanged();
    }
    if (!discovery_body::replaceSections(m_sections, next))
        return;
    // The rows are brought up to date before the signal, so its listeners find rows and sections
    // in agreement.
    m_rows->update(sectionObjects());
    Q_EMIT sectionsChanged();
}

// --- card ---

VodDiscoveryCardState::VodDiscoveryCardState(QObject *parent) : QObject(parent) { }

void VodDiscoveryCardState::setServices(VodServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    reload();
}

void VodDiscoveryCardState::setRail(VodDiscoveryRail *rail)
{
    if (m_rail == rail)
        return;
    m_rail = rail;
    Q_EMIT railChanged();
    reload();
}

void VodDiscoveryCardState::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
    reload();
}

QString VodDiscoveryCardState::containerExtension() const
{
    const QString extension = m_card ? m_card->movie.containerExtension.value_or(QString()) : QString();
    // A missing extension and an empty one are both answered with "mp4".
    return extension.isEmpty() ? QStringLiteral("mp4") : extension;
}

QString VodDiscoveryCardState::visibilityKey() const
{
    if (!m_card)
        return QString();
    // The title is part of the key because one movie can stand in several rails under different
    // titles. Stream 42 without a title of its own gives "vod-discovery-42-null".
    return QStringLiteral("vod-discovery-") + QString::number(m_card->movie.streamId) + u'-'
        + m_card->title.value_or(QStringLiteral("null"));
}

void VodDiscoveryCardState::reload()
{
    const VodDiscoveryMovieCard *card = m_rail ? m_rail->card(m_index) : nullptr;
    std::optional<VodDiscoveryMovieCard> next = card ? std::optional(*card) : std::nullopt;
    // Same movie with the same title, poster and subtitle: the artwork found so far and the
    // request flags are kept, and nothing is looked up or signalled again. The copy is still
    // replaced, since the card's index is not compared and open() needs the current one.
    if (next && m_card && next->movie.streamId == m_card->movie.streamId && next->title == m_card->title
        && next->posterUrl == m_card->posterUrl && next->subtitle == m_card->subtitle) {
        m_card = std::move(next);
        return;
    }
    m_card = std::move(next);
    // A different card may ask for its variant poster again.
    m_variantRequested = false;
    applyInitialState();
}

void VodDiscoveryCardState::applyInitialState()
{
    if (!m_card) {
        m_title.clear();
        m_posterUrl.reset();
        m_subtitle.reset();
        m_artworkRequested = false;
        rebuild();
        return;
    }
    const Movie &movie = m_card->movie;
    std::optional<EnrichedContent> enrichment;
    std::optional<QString> initialPoster;
    // When this function is set it takes the resolver's place, and the poster order is applied
    // here: the card's TMDB poster, the cached official one, the card's other poster, then the
    // stream icon. A step that gives no clean address falls through to the next.
    if (cachedOfficialFor) {
        enrichment = cachedOfficialFor(movie);
        initialPoster = isTmdbArtworkUrl(m_card->posterUrl)        ? cleanArtworkUrl(m_card->posterUrl)
            : enrichment && cleanArtworkUrl(enrichment->posterUrl) ? cleanArtworkUrl(enrichment->posterUrl)
            : cleanArtworkUrl(m_card->posterUrl)                   ? cleanArtworkUrl(m_card->posterUrl)
                                                                   : cleanArtworkUrl(movie.streamIcon);
    } else if (m_services) {
        const VodArtworkResolver resolver = vodArtworkResolverProvider(m_services->scope());
        enrichment = resolver.cachedOfficialFor(movie);
        initialPoster = resolver.initialPosterFor(movie, m_card->posterUrl);
    } else {
        initialPoster = cleanArtworkUrl(m_card->posterUrl) ? cleanArtworkUrl(m_card->posterUrl)
                                                           : cleanArtworkUrl(movie.streamIcon);
    }
    const QString enrichedTitle = enrichment ? trimUnicode(enrichment->title) : QString();
    // The card's own title wins, then the enriched one, then the playlist's name. An enriched
    // title of nothing but spaces is empty after trimming and is passed over.
    m_title = m_card->title ? *m_card->title : !enrichedTitle.isEmpty() ? enrichedTitle : movie.name;
    m_posterUrl = initialPoster;
    m_subtitle = m_card->subtitle ? m_card->subtitle : _vodMovieSubtitle(movie, enrichment);
    // A card that brings both its own title and a TMDB poster counts as already asked, so coming
    // into view starts no lookups for it. Catalogue cards have no title of their own and do ask.
    m_artworkRequested = m_card->title.has_value() && isTmdbArtworkUrl(m_card->posterUrl);
    rebuild();
}

void VodDiscoveryCardState::rebuild()
{
    // The fields are written before this is called, so QML reads a consistent card on the signal.
    ++m_rebuilds;
    Q_EMIT cardChanged();
}

void VodDiscoveryCardState::setVisibleFraction(double fraction)
{
    if (fraction > kVisibleThreshold)
        onBecameVisible();
}

void VodDiscoveryCardState::onBecameVisible()
{
    if (!m_card || m_artworkRequested)
        return;
    // Set before the lookups start, because visibility is reported repeatedly while scrolling. A
    // failed lookup does not lower it; only loading a different card decides it anew.
    m_artworkRequested = true;
    // Copied, since m_card can be replaced while the lookups wait.
    const Movie movie = m_card->movie;
    // The provider's poster is of use only while no TMDB poster is shown. The official lookup runs
    // either way, as it can also bring a title and a rating.
    if (!isTmdbArtworkUrl(m_posterUrl))
        runDetached(askProviderPoster(this, movie), QStringLiteral("vod discovery card poster"));
    runDetached(askOfficial(this, movie), QStringLiteral("vod discovery card artwork"));
}

QCoro::Task<> VodDiscoveryCardState::askProviderPoster(QPointer<VodDiscoveryCardState> self, Movie movie)
{
    std::optional<QString> url;
    try {
        // Nothing has waited yet, so self still points at the caller; after a co_await it has to
        // be checked first.
        if (self->providerPosterFor) {
            auto asking = self->providerPosterFor(movie);
            url = co_await std::move(asking);
        } else if (self->m_services) {
            const VodArtworkResolver resolver = vodArtworkResolverProvider(self->m_services->scope());
            auto asking = resolver.providerPosterFor(movie);
            url = co_await std::move(asking);
        }
    } catch (...) {
        co_return; // the card keeps what it shows
    }
    // The answer is dropped when the state is gone or shows another movie, when it brings nothing
    // new, or when the official lookup has put up a TMDB poster in the meantime.
    if (!self || !self->stillShows(movie.streamId) || !url || url == self->m_posterUrl
        || isTmdbArtworkUrl(self->m_posterUrl))
        co_return;
    self->m_posterUrl = url;
    self->rebuild();
}

QCoro::Task<> VodDiscoveryCardState::askOfficial(QPointer<VodDiscoveryCardState> self, Movie movie)
{
    std::optional<EnrichedContent> enrichment;
    bool failed = false;
    try {
        if (self->officialArtworkFor) {
            auto asking = self->officialArtworkFor(movie);
            enrichment = co_await std::move(asking);
        } else if (self->m_services) {
            auto asking = awaitProviderValue(
                vodOfficialMovieArtworkProvider(self->m_services->scope(), vodMovieArtworkKey(movie)));
            enrichment = co_await std::move(asking);
        }
    } catch (...) {
        // Only noted here: the fallback touches the state, which must first pass the check below.
        failed = true;
    }
    if (!self || !self->stillShows(movie.streamId))
        co_return;
    if (failed) {
        self->requestVariantPosterFallback();
        co_return;
    }
    bool changed = false;
    bool posterReplaced = false;
    if (enrichment) {
        const std::optional<QString> poster = cleanArtworkUrl(enrichment->posterUrl);
        // The official poster replaces whatever is shown, even a TMDB one; the provider and
        // variant lookups give way to a TMDB poster.
        if (poster && poster != self->m_posterUrl) {
            self->m_posterUrl = poster;
            changed = posterReplaced = true;
        }
        const QString title = trimUnicode(enrichment->title);
        // A title given by the card is never overwritten. Comparing with the shown title avoids a
        // signal that changes nothing.
        if (!self->m_card->title && !title.isEmpty() && title != self->m_title) {
            self->m_title = title;
            changed = true;
        }
        if (!self->m_card->subtitle) {
            // Made again because the enrichment may bring a rating: "2014" can become "2014 - 7.5
            // / 10". An empty result leaves the shown subtitle alone.
            const std::optional<QString> subtitle = _vodMovieSubtitle(movie, enrichment);
            if (subtitle && subtitle != self->m_subtitle) {
                self->m_subtitle = subtitle;
                changed = true;
            }
        }
    }
    // One signal covers poster, title and subtitle together.
    if (changed)
        self->rebuild();
    // A new official poster ends the search even if it is not from TMDB; otherwise the variants
    // are the last source to ask.
    if (!posterReplaced && !isTmdbArtworkUrl(self->m_posterUrl))
        self->requestVariantPosterFallback();
}

void VodDiscoveryCardState::requestVariantPosterFallback()
{
    // Asked at most once per loaded card; reload() lowers the flag when the card changes.
    if (!m_card || m_variantRequested || isTmdbArtworkUrl(m_posterUrl))
        return;
    m_variantRequested = true;
    runDetached(askVariant(this, m_card->movie), QStringLiteral("vod discovery card variant poster"));
}

QCoro::Task<> VodDiscoveryCardState::askVariant(QPointer<VodDiscoveryCardState> self, Movie movie)
{
    std::optional<QString> url;
    try {
        if (self->variantPosterFor) {
            auto asking = self->variantPosterFor(movie);
            url = co_await std::move(asking);
        } else if (self->m_services) {
            auto asking = resolveVodVariantPosterFallback(self->m_services->scope(), movie);
            url = co_await std::move(asking);
        }
    } catch (...) {
        co_return;
    }
    // The provider lookup may still be running. Whichever of the two ends later sets the poster,
    // but neither replaces one from TMDB.
    if (!self || !self->stillShows(movie.streamId) || !url || url == self->m_posterUrl
        || isTmdbArtworkUrl(self->m_posterUrl))
        co_return;
    self->m_posterUrl = url;
    self->rebuild();
}

QString VodDiscoveryCardState::catalogKey() const
{
    // Empty while the rail has no stamped generation.
    return m_rail && m_rail->generation().isStamped() ? m_rail->generation().key() : QString();
}

void VodDiscoveryCardState::open()
{
    if (!m_card || !m_rail || !m_services || !m_services->showVodDetailDialog)
        return;
    // Checked at the click rather than at loading, because the scope can move on while the rail
    // stays on screen.
    if (!cardMayOpen(&m_services->scope(), m_rail->generation()))
        return;
    // The index counts within this same sequence, so the two must come from the same rail.
    m_services->showVodDetailDialog(m_card->movie, m_rail->data().sequence, m_card->index);
}

void VodDiscoveryCardState::hoverEnter()
{
    if (m_services && m_services->activateShellAmbientFromPoster)
        m_services->activateShellAmbientFromPoster(posterUrlText());
}

void VodDiscoveryCardState::hoverExit()
{
    if (m_services && m_services->scheduleShellAmbientClear)
        m_services->scheduleShellAmbientClear();
}

} // namespace orvanel
