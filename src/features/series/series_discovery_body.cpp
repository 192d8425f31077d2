/*
 * Builds the rails of the series discovery page and resolves what each of their cards shows. The
 * body model listens to the scope's providers and on a change collects their values into sections,
 * then into rails that carry cards and the matching series sequence. A card state takes a rail and
 * an index, copies that card and shows at once what is given or cached. Once visible, it starts
 * detached requests whose answers may improve the cover, title and subtitle. An answer is applied
 * only while the state still exists and shows the same series id.
 */
#include "series_discovery_body.h"

#include "core/catalog_providers/catalog_view_provider.h"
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

// The series side of the shared discovery_body templates: they take this type as a parameter and
// reach the providers and the section builders through its members. A changed name or signature
// here breaks connectInputs, collectSections or hasNoTitles at compile time.
struct SeriesSections {
    using Data = SeriesRailData;
    static auto *trendingProvider(Scope &scope) { return matchedTrendingShowsProvider(scope); }
    static auto *mustWatchProvider(Scope &scope) { return seriesDiscoveryMustWatchProvider(scope); }
    static auto *newArrivalsProvider(Scope &scope) { return seriesDiscoveryNewArrivalsProvider(scope); }
    static auto *genresProvider(Scope &scope) { return seriesDiscoveryPopularGenresProvider(scope); }
    static const QList<Series> &genreItems(const SeriesGenreDiscoveryRail &rail) { return rail.series; }
    static constexpr auto trendingSection = &_seriesTrendingDiscoverySection;
    static constexpr auto catalogRail = &_seriesCatalogRail;
    static constexpr auto historySections = &_seriesHistoryDiscoverySections;
};

// The whole trimmed text must be a number in C notation: " 7.5 " gives 7.5, while "7,5" and
// "7.5/10" give none.
std::optional<double> _ratingNumber(const std::optional<QString> &text)
{
    bool ok = false;
    const double value = trimUnicode(text.value_or(QString())).toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A card with the TMDB name, poster and rating of a matched show.
SeriesDiscoveryCard _tmdbShowCard(const TmdbShow &show, const Series &series, int index)
{
    // A vote of 0 leaves the card without a subtitle, so the card state builds one from the series
    // instead.
    const std::optional<double> vote = show.voteAverage > 0 ? std::optional(show.voteAverage) : std::nullopt;
    return SeriesDiscoveryCard {series, show.name, show.posterUrl(), _seriesRatingSubtitle(vote), index};
}

} // namespace

// The widest matching step wins, so the checks must run from large to small: 1280 fails the 1500
// test, passes 1100 and gets 475, 270 and 390.
SeriesDiscoveryRailMetrics _seriesDiscoveryRailMetrics(double windowWidth)
{
    if (windowWidth >= 1500)
        return {515, 300, 430};
    if (windowWidth >= 1100)
        return {475, 270, 390};
    if (windowWidth >= 760)
        return {445, 250, 360};
    return {380, 210, 305};
}

std::optional<QString> _seriesYear(const Series &series)
{
    // The pattern is searched for anywhere in the text, so "2014-2019" gives "2014" and a full
    // date gives its year.
    static const QRegularExpression pattern(QStringLiteral("(19|20)\\d{2}"));
    for (const std::optional<QString> &text : {series.year, series.releaseDate}) {
        const QRegularExpressionMatch match = pattern.match(text.value_or(QString()));
        if (match.hasMatch())
            return match.captured(0);
    }
    return std::nullopt;
}

std::optional<QString> _seriesRatingSubtitle(std::optional<double> rating)
{
    // Written as a negated comparison so that NaN is refused along with 0 and negative numbers.
    if (!rating || !(*rating > 0))
        return std::nullopt;
    // Always a point: the number is not localised.
    return QString::number(std::clamp(*rating, 0.0, 10.0), 'f', 1) + QStringLiteral(" / 10");
}

// With the year 2019 and a rating of 7.5 the result is "2019 - 7.5 / 10"; with neither it is none.
std::optional<QString> _seriesSubtitle(const Series &series, const std::optional<EnrichedContent> &enrichment)
{
    const std::optional<QString> year = _seriesYear(series);
    const std::optional<double> rating
        = enrichment && enrichment->rating ? enrichment->rating : _ratingNumber(series.rating);
    const std::optional<QString> ratingText = _seriesRatingSubtitle(rating);
    if (year && ratingText)
        return *year + QStringLiteral(" - ") + *ratingText;
    return year ? year : ratingText;
}

std::optional<QString> _cleanEnrichedTitle(const std::optional<EnrichedContent> &enrichment)
{
    if (!enrichment)
        return std::nullopt;
    const QString title = trimUnicode(enrichment->title);
    return title.isEmpty() ? std::nullopt : std::optional(title);
}

std::optional<SeriesRailData> _seriesTrendingDiscoverySection(const QList<MatchedTrendingShow> &trending)
{
    if (trending.isEmpty())
        return std::nullopt;
    SeriesRailData rail;
    rail.title = SeriesDiscoveryBodyModel::tr("Trending series");
    // 25 matches give 18 cards, with indexes 0 to 17.
    const qsizetype count = std::min<qsizetype>(trending.size(), kSeriesDiscoveryListedCards);
    for (qsizetype i = 0; i < count; ++i) {
        // Card and sequence entry are added together, so a card's index is also its series' place
        // in the sequence; open() passes both to the dialog.
        rail.cards.append(_tmdbShowCard(trending.at(i).tmdb, trending.at(i).iptv, int(i)));
        rail.sequence.append(trending.at(i).iptv);
    }
    return rail;
}

// Takes the whole list without a cap. The empty title, cover and subtitle let the card state fill
// them from the enrichment or the series.
SeriesRailData _seriesCatalogRail(const QString &title, const QList<Series> &series)
{
    SeriesRailData rail;
    rail.title = title;
    rail.sequence = series;
    for (qsizetype i = 0; i < series.size(); ++i)
        rail.cards.append(SeriesDiscoveryCard {series.at(i), std::nullopt, std::nullopt, std::nullopt, int(i)});
    return rail;
}

QList<SeriesRailData> _seriesHistoryDiscoverySections(const QList<BecauseYouWatchedRow> &rows)
{
    QList<SeriesRailData> rails;
    for (const BecauseYouWatchedRow &row : rows) {
        if (row.shows.isEmpty())
            continue;
        SeriesRailData rail;
        // The watched title is appended directly, so translations must keep the trailing space.
        rail.title = SeriesDiscoveryBodyModel::tr("Because you watched ") + row.watchedTitle;
        const qsizetype count = std::min<qsizetype>(row.shows.size(), kSeriesDiscoveryListedCards);
        for (qsizetype i = 0; i < count; ++i) {
            rail.cards.append(_tmdbShowCard(row.shows.at(i).tmdb, row.shows.at(i).iptv, int(i)));
            rail.sequence.append(row.shows.at(i).iptv);
        }
        rails.append(std::move(rail));
    }
    return rails;
}

// --- rail ---

SeriesDiscoveryRail::SeriesDiscoveryRail(SeriesRailData data, bool loading, QObject *parent)
    : QAbstractListModel(parent), m_data(std::move(data)), m_loading(loading)
{
}

// Points into the rail's own data, which stays unchanged after construction, so the pointer holds
// as long as the rail does. An index out of range, such as a card state's initial -1, gives null.
const SeriesDiscoveryCard *SeriesDiscoveryRail::card(int index) const
{
    return index >= 0 && index < m_data.cards.size() ? &m_data.cards.at(index) : nullptr;
}

int SeriesDiscoveryRail::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

// Only the id and the index are roles; the texts and the cover reach QML through
// SeriesDiscoveryCardState, which can change them without touching this model.
QVariant SeriesDiscoveryRail::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const SeriesDiscoveryCard &card = m_data.cards.at(index.row());
    switch (static_cast<Role>(role)) {
    case Role::seriesId:
        return QVariant::fromValue<qint64>(card.series.seriesId);
    case Role::cardIndex:
        return card.index;
    }
    return {};
}

QHash<int, QByteArray> SeriesDiscoveryRail::roleNames() const
{
    static const QHash<int, QByteArray> names {
        {int(Role::seriesId), "seriesId"},
        {int(Role::cardIndex), "cardIndex"},
    };
    return names;
}

// --- body ---

SeriesDiscoveryBodyModel::SeriesDiscoveryBodyModel(QObject *parent)
    : QObject(parent), m_rows(new DiscoverySectionRows(this))
{
    // Titles are made here: a language change makes them again.
    connect(&AppL10n::instance(), &AppL10n::languageChanged, this, &SeriesDiscoveryBodyModel::rebuild);
}

// The inputs are connected to the new scope before the rebuild reads from it.
void SeriesDiscoveryBodyModel::setServices(SeriesServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    connectInputs();
    Q_EMIT servicesChanged();
    rebuild();
}

QList<QObject *> SeriesDiscoveryBodyModel::sectionObjects() const
{
    return QList<QObject *>(m_sections.cbegin(), m_sections.cend());
}

QVariantMap SeriesDiscoveryBodyModel::metricsFor(double windowWidth) const
{
    const SeriesDiscoveryRailMetrics metrics = _seriesDiscoveryRailMetrics(windowWidth);
    return {{QStringLiteral("railHeight"), metrics.railHeight}, {QStringLiteral("cardWidth"), metrics.cardWidth},
        {QStringLiteral("cardHeight"), metrics.cardHeight}};
}

void SeriesDiscoveryBodyModel::connectInputs()
{
    // The old connections go first, or a scope no longer in use would still trigger rebuilds. With
    // null services none are left.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (!m_services)
        return;
    m_connections = discovery_body::connectInputs<SeriesSections>(m_services->scope(), this, [this] { rebuild(); });
}

// Runs on a change of inputs, services or language. The providers' values are collected, arranged
// by the services' discoveryPlaces and turned into rails in `next`, which is then compared with
// the rails on show. Without services `next` stays empty and noSeries is false.
void SeriesDiscoveryBodyModel::rebuild()
{
    QList<SeriesDiscoveryRail *> next;
    bool noSeries = false;
    if (m_services) {
        Scope &scope = m_services->scope();
        const discovery_body::Titles titles {tr("Must-watch"), tr("New arrivals"), tr("Popular ")};
        const auto rows = discovery_body::arrangeSections(
            m_services->discoveryPlaces, scope, discovery_body::collectSections<SeriesSections>(scope, titles));
        for (const discovery_body::Section<SeriesRailData> &row : rows)
            discovery_body::keepOrMakeRail(m_sections, next, row.data, row.loading, this);
        discovery_body::handOverRails(next, scope);
        noSeries = discovery_body::hasNoTitles<SeriesSections>(scope, next.size());
    }
    // Handled before the early return below, because noSeries can change while the rails stay the
    // same.
    if (noSeries != m_noSeries) {
        m_noSeries = noSeries;
        Q_EMIT noSeriesChanged();
    }
    if (!discovery_body::replaceSections(m_sections, next))
        return;
    // The rows are updated before the signal, so a listener to sectionsChanged finds them in line
    // with the sections.
    m_rows->update(sectionObjects());
    Q_EMIT sectionsChanged();
}

// --- card ---

SeriesDiscoveryCardState::SeriesDiscoveryCardState(QObject *parent) : QObject(parent) { }

void SeriesDiscoveryCardState::setServices(SeriesServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    reload();
}

void SeriesDiscoveryCardState::setRail(SeriesDiscoveryRail *rail)
{
    if (m_rail == rail)
        return;
    m_rail = rail;
    Q_EMIT railChanged();
    reload();
}

void SeriesDiscoveryCardState::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
    reload();
}

// Uses the card's given title, not the one on show, so the key stays the same when an enrichment
// arrives. Series 42 without a given title has the key "series-discovery-42-null".
QString SeriesDiscoveryCardState::visibilityKey() const
{
    if (!m_card)
        return QString();
    return QStringLiteral("series-discovery-") + QString::number(m_card->series.seriesId) + u'-'
        + m_card->title.value_or(QStringLiteral("null"));
}

// Catalog cards carry neither title nor cover, so this holds only for cards made from a matched
// show.
bool SeriesDiscoveryCardState::hasProvidedTmdbPoster() const
{
    return m_card && m_card->title.has_value() && isTmdbArtworkUrl(m_card->coverUrl);
}

// Run after each change of services, rail or index. Copies the card out of the rail, so the state
// does not depend on the rail's lifetime for what it shows.
void SeriesDiscoveryCardState::reload()
{
    const SeriesDiscoveryCard *card = m_rail ? m_rail->card(m_index) : nullptr;
    std::optional<SeriesDiscoveryCard> next = card ? std::optional(*card) : std::nullopt;
    // A rebuilt rail may hold the same card at another index. Only the stored copy is renewed
    // then: improved texts and covers stay, and the requests are not started again.
    if (next && m_card && next->series.seriesId == m_card->series.seriesId && next->title == m_card->title
        && next->coverUrl == m_card->coverUrl && next->subtitle == m_card->subtitle) {
        m_card = std::move(next);
        return;
    }
    m_card = std::move(next);
    m_variantRequested = false;
    applyInitialState();
    // A given TMDB poster counts as resolved from the start, which keeps onBecameVisible from
    // asking for anything.
    m_resolved = hasProvidedTmdbPoster();
}

// Fills title, cover and subtitle without waiting, from the card, the cached enrichment and the
// series, in one cardChanged. With no card it clears all three.
void SeriesDiscoveryCardState::applyInitialState()
{
    if (!m_card) {
        m_title.clear();
        m_coverUrl.reset();
        m_subtitle.reset();
        Q_EMIT cardChanged();
        return;
    }
    const Series &series = m_card->series;
    std::optional<EnrichedContent> enrichment;
    if (cachedOfficialFor) {
        enrichment = cachedOfficialFor(series);
        // The first usable cover wins: a given TMDB poster, the cached official poster, any other
        // given cover, then the series' own.
        m_coverUrl = isTmdbArtworkUrl(m_card->coverUrl)            ? cleanArtworkUrl(m_card->coverUrl)
            : enrichment && cleanArtworkUrl(enrichment->posterUrl) ? cleanArtworkUrl(enrichment->posterUrl)
            : cleanArtworkUrl(m_card->coverUrl)                    ? cleanArtworkUrl(m_card->coverUrl)
                                                                   : cleanArtworkUrl(series.cover);
    } else if (m_services) {
        const SeriesArtworkResolver resolver = seriesArtworkResolverProvider(m_services->scope());
        enrichment = resolver.cachedOfficialFor(series);
        m_coverUrl = resolver.initialCoverFor(series, m_card->coverUrl);
    } else {
        // Without services there is no cache to ask, so only the given cover and the series' own
        // remain.
        m_coverUrl
            = cleanArtworkUrl(m_card->coverUrl) ? cleanArtworkUrl(m_card->coverUrl) : cleanArtworkUrl(series.cover);
    }
    // A given title wins over the cached one, and the catalog name is the last resort. The
    // subtitle below follows the same order.
    m_title = m_card->title ? *m_card->title : _cleanEnrichedTitle(enrichment).value_or(series.name);
    m_subtitle = m_card->subtitle ? m_card->subtitle : _seriesSubtitle(series, enrichment);
    Q_EMIT cardChanged();
}

// The threshold itself does not count: 0.06 does nothing, 0.07 starts the requests.
void SeriesDiscoveryCardState::setVisibleFraction(double fraction)
{
    if (fraction > kVisibleThreshold)
        onBecameVisible();
}

void SeriesDiscoveryCardState::onBecameVisible()
{
    if (!m_card || m_resolved)
        return;
    // Set before the requests start, so further visibility reports for the same card do not start
    // them again; reload() sets it anew for a different card.
    m_resolved = true;
    const Series series = m_card->series;
    // The provider is asked only for a cover, so a TMDB one makes that needless. The official
    // enrichment is asked in both cases, as it can also bring a title and a rating.
    if (!isTmdbArtworkUrl(m_coverUrl))
        runDetached(askProviderCover(this, series), QStringLiteral("series discovery card cover"));
    runDetached(askOfficial(this, series), QStringLiteral("series discovery card artwork"));
}

// A QCoro task runs at once up to its first suspension, so `self` is still alive when the request
// is made. `series` is a parameter by value, kept in the coroutine while m_card may change.
QCoro::Task<> SeriesDiscoveryCardState::askProviderCover(QPointer<SeriesDiscoveryCardState> self, Series series)
{
    std::optional<QString> url;
    try {
        if (self->providerCoverFor) {
            auto asking = self->providerCoverFor(series);
            url = co_await std::move(asking);
        } else if (self->m_services) {
            const SeriesArtworkResolver resolver = seriesArtworkResolverProvider(self->m_services->scope());
            auto asking = resolver.providerCoverFor(series);
            url = co_await std::move(asking);
        }
    } catch (...) {
        co_return; // the card keeps what it shows
    }
    url = cleanArtworkUrl(url);
    // The object may be gone or show another series after the wait, and askOfficial, running
    // alongside, may have set a TMDB cover that this answer must not replace.
    if (!self || !self->stillShows(series.seriesId) || !url || url == self->m_coverUrl
        || isTmdbArtworkUrl(self->m_coverUrl))
        co_return;
    self->m_coverUrl = url;
    Q_EMIT self->cardChanged();
}

// Applies the official poster, title and subtitle, then turns to a variant's cover if the request
// failed or brought no new cover and the one on show is not from TMDB.
QCoro::Task<> SeriesDiscoveryCardState::askOfficial(QPointer<SeriesDiscoveryCardState> self, Series series)
{
    std::optional<EnrichedContent> enrichment;
    bool failed = false;
    try {
        if (self->officialArtworkFor) {
            auto asking = self->officialArtworkFor(series);
            enrichment = co_await std::move(asking);
        } else if (self->m_services) {
            auto asking = awaitProviderValue(
                seriesOfficialArtworkProvider(self->m_services->scope(), seriesArtworkKey(series)));
            enrichment = co_await std::move(asking);
        }
    } catch (...) {
        // Only noted here, because `self` has to be checked before the fallback can use it.
        failed = true;
    }
    if (!self || !self->stillShows(series.seriesId))
        co_return;
    if (failed) {
        self->requestVariantCoverFallback();
        co_return;
    }
    bool changed = false;
    bool coverReplaced = false;
    if (enrichment) {
        const std::optional<QString> cover = cleanArtworkUrl(enrichment->posterUrl);
        if (cover && cover != self->m_coverUrl) {
            self->m_coverUrl = cover;
            changed = coverReplaced = true;
        }
        // Only a card without a given title takes the enrichment's, so the name of a matched show
        // stays.
        const std::optional<QString> title = self->m_card->title ? std::nullopt : _cleanEnrichedTitle(enrichment);
        if (title && *title != self->m_title) {
            self->m_title = *title;
            changed = true;
        }
        // The same rule for the subtitle: a given one stays, otherwise it is built again with the
        // enrichment's rating. A series from 2019 rated 8.1 there then shows "2019 - 8.1 / 10".
        const std::optional<QString> subtitle
            = self->m_card->subtitle ? std::nullopt : _seriesSubtitle(series, enrichment);
        if (subtitle && subtitle != self->m_subtitle) {
            self->m_subtitle = subtitle;
            changed = true;
        }
    }
    // One signal covers all three values, since they share cardChanged.
    if (changed)
        Q_EMIT self->cardChanged();
    if (!coverReplaced && !isTmdbArtworkUrl(self->m_coverUrl))
        self->requestVariantCoverFallback();
}

// Asks at most once per card: the flag is set before the task starts, and reload() clears it when
// a different card comes.
void SeriesDiscoveryCardState::requestVariantCoverFallback()
{
    if (!m_card || m_variantRequested || isTmdbArtworkUrl(m_coverUrl))
        return;
    m_variantRequested = true;
    runDetached(askVariant(this, m_card->series), QStringLiteral("series discovery card variant cover"));
}

QCoro::Task<> SeriesDiscoveryCardState::askVariant(QPointer<SeriesDiscoveryCardState> self, Series series)
{
    std::optional<QString> url;
    try {
        if (self->variantCoverFor) {
            auto asking = self->variantCoverFor(series);
            url = co_await std::move(asking);
        } else if (self->m_services) {
            auto asking = resolveSeriesVariantCoverFallback(self->m_services->scope(), series);
            url = co_await std::move(asking);
        }
    } catch (...) {
        co_return;
    }
    // The same checks as for the provider's cover, as the card may have changed or gained a TMDB
    // cover during the wait.
    if (!self || !self->stillShows(series.seriesId) || !url || url == self->m_coverUrl
        || isTmdbArtworkUrl(self->m_coverUrl))
        co_return;
    self->m_coverUrl = url;
    Q_EMIT self->cardChanged();
}

QString SeriesDiscoveryCardState::catalogKey() const
{
    return m_rail && m_rail->generation().isStamped() ? m_rail->generation().key() : QString();
}

// Does nothing without a card, a rail, services or a dialog callback, or when cardMayOpen refuses
// the rail's generation.
void SeriesDiscoveryCardState::open()
{
    if (!m_card || !m_rail || !m_services || !m_services->showSeriesDetailDialog)
        return;
    if (!cardMayOpen(&m_services->scope(), m_rail->generation()))
        return;
    // The index works for the sequence because the rail builders fill cards and sequence in the
    // same order.
    m_services->showSeriesDetailDialog(m_card->series, m_rail->data().sequence, m_card->index);
}

// Passes the cover on show at this moment, or an empty text for none; a cover that arrives during
// the hover is not passed on. The shell's callbacks are optional here and in hoverExit.
void SeriesDiscoveryCardState::hoverEnter()
{
    if (m_services && m_services->activateShellAmbientFromPoster)
        m_services->activateShellAmbientFromPoster(coverUrlText());
}

void SeriesDiscoveryCardState::hoverExit()
{
    if (m_services && m_services->scheduleShellAmbientClear)
        m_services->scheduleShellAmbientClear();
}

} // namespace orvanel
