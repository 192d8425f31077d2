/*
 * Finds film and series details on TMDB and caches them in local storage. A lookup builds a key
 * from title or id, returns a fresh entry if there is one, and otherwise asks TMDB and stores the
 * content or a marker for "not found". Lookups with a known id try it first and fall back to the
 * title search, while the cached variants read the same entries without a request. The holder
 * replaces the service when the TMDB service or the label language changes, and its signal makes
 * the enrichment and episode providers compute again. Jobs hold the service they started with
 * until they end.
 */
#include "core/api/tmdb/enrichment_service.h"

#include "core/api/tmdb/tmdb_movie_matching.h"
#include "core/api/tmdb/tmdb_providers.h"
#include "core/catalog/adult_title_filter.h"
#include "core/catalog/title_normalizer.h"
#include "core/search/home_search_service.h"
#include "core/storage/catalog_cache/tmdb_enrichment_cache.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/signal_wait.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

namespace orvanel {

Q_LOGGING_CATEGORY(lcEnrichment, "orvanel.enrichment")

QString contentTypeName(ContentType type)
{
    // These words are part of the cache keys, so changing one leaves the entries stored under the
    // old word unread.
    return type == ContentType::movie ? QStringLiteral("movie") : QStringLiteral("series");
}

// ---------------------------------------------------------------------------------------------
// EnrichedContent

namespace {

// An absent value becomes an invalid QVariant: its key stays in the map, and textOf and numberOf
// read it back as absent.
QVariant orNull(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}

std::optional<QString> textOf(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // Other types are accepted if they convert: a year held as the number 1999 comes back as the
    // text "1999".
    if (v.canConvert<QString>())
        return v.toString();
    return std::nullopt;
}

// Accepts only values already held as numbers. The text "7.5" gives nothing rather than being
// parsed, and so does a missing key, whose invalid QVariant falls to the default case.
std::optional<double> numberOf(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QString::fromLatin1(key));
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

// Primary subtag: trimmed, lower-cased, cut at the first "-" or "_".
QString primarySubtag(const QString &tag)
{
    const QString t = trimUnicode(tag).toLower();
    // Both " pt-BR" and "pt_PT" give "pt"; a tag without a separator is returned whole.
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('_'))
            return t.left(i);
    }
    return t;
}

// The first "19xx" or "20xx" of a text, as text.
std::optional<QString> firstYear(const std::optional<QString> &text)
{
    const std::optional<int> year = tmdb_match::_extractYear(text);
    return year ? std::optional<QString>(QString::number(*year)) : std::nullopt;
}

} // namespace

QByteArray EnrichedContent::toJson() const
{
    json::Writer w;
    w.startObject();
    w.key("title").value(title);
    w.nullable("posterUrl", posterUrl);
    w.nullable("backdropUrl", backdropUrl);
    w.nullable("synopsis", synopsis);
    w.nullable("rating", rating);
    w.nullable("tmdbId", tmdbId);
    w.nullable("year", year);
    w.nullable("releaseDate", releaseDate);
    w.endObject();
    return w.data();
}

// fromMap reads these same keys, so a key must be renamed in both. Entries already stored under
// the old name would then lack that field, unless kCacheVersion changes too and sets them aside.
QVariantMap EnrichedContent::toMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("title"), title);
    map.insert(QStringLiteral("posterUrl"), orNull(posterUrl));
    map.insert(QStringLiteral("backdropUrl"), orNull(backdropUrl));
    map.insert(QStringLiteral("synopsis"), orNull(synopsis));
    map.insert(QStringLiteral("rating"), rating ? QVariant(*rating) : QVariant());
    // The cast yields the LongLong type that numberOf accepts. Where std::int64_t is a plain long,
    // the uncast value would not match any of its cases.
    map.insert(QStringLiteral("tmdbId"), tmdbId ? QVariant(static_cast<qlonglong>(*tmdbId)) : QVariant());
    map.insert(QStringLiteral("year"), orNull(year));
    map.insert(QStringLiteral("releaseDate"), orNull(releaseDate));
    return map;
}

EnrichedContent EnrichedContent::fromMap(const QVariantMap &map)
{
    EnrichedContent c;
    // The title is the one field that cannot be absent: a missing one becomes an empty string.
    c.title = textOf(map, "title").value_or(QString());
    c.posterUrl = textOf(map, "posterUrl");
    c.backdropUrl = textOf(map, "backdropUrl");
    c.synopsis = textOf(map, "synopsis");
    c.rating = numberOf(map, "rating");
    // A damaged cache file may hold an id that no whole number holds: no id.
    if (const auto id = numberOf(map, "tmdbId"))
        c.tmdbId = wholeNumber(*id);
    c.year = textOf(map, "year");
    c.releaseDate = textOf(map, "releaseDate");
    return c;
}

// ---------------------------------------------------------------------------------------------
// EnrichmentService

EnrichmentService::EnrichmentService(
    std::shared_ptr<const TmdbService> tmdb, LocalStorage &storage, std::optional<QString> labelLanguage, Clock &clock)
    : m_tmdb(std::move(tmdb)), m_storage(&storage), m_labelLanguage(std::move(labelLanguage)), m_clock(&clock)
{
}

// Read from storage at each call rather than remembered, so a changed setting takes effect in the
// next cache key without a new service. The fixed language serves only when the storage is gone.
QString EnrichmentService::tmdbLanguage() const
{
    return m_storage ? m_storage->getTmdbContentLanguage() : QStringLiteral("en-US");
}

// Gives the label language only when it differs from the TMDB language by primary subtag. With
// TMDB at "en-US", the label "fr" is returned, while "en", "en-GB" and a blank label give nothing.
// The result is trimmed but keeps its case and region.
std::optional<QString> EnrichmentService::_searchLabelLanguage(const QString &tmdbLanguage) const
{
    if (!m_labelLanguage)
        return std::nullopt;
    const QString label = trimUnicode(*m_labelLanguage);
    if (label.isEmpty() || primarySubtag(label) == primarySubtag(tmdbLanguage))
        return std::nullopt;
    return label;
}

// Everything that can change the answer is part of the key. After the version, the film " Heat "
// with year "1995", language "en-US" and label "fr" gives "_movie_heat_1995_en-US_lfr". Readers
// and writers must both build keys here, or stored entries are not found again.
QString EnrichmentService::_cacheKey(
    const QString &title, ContentType type, const std::optional<QString> &preferredYear) const
{
    const QString language = tmdbLanguage();
    QString key
        = kCacheVersion + QLatin1Char('_') + contentTypeName(type) + QLatin1Char('_') + trimUnicode(title).toLower();
    // A blank year counts as no year and adds nothing to the key.
    const QString year = preferredYear ? trimUnicode(*preferredYear) : QString();
    if (!year.isEmpty())
        key += QLatin1Char('_') + year;
    key += QLatin1Char('_') + language;
    if (const auto label = _searchLabelLanguage(language))
        key += QStringLiteral("_l") + *label;
    return key;
}

// The label language is left out because a lookup by id does no search. Films and series need
// separate keys, as TMDB numbers them independently and the same id can stand for one of each.
QString EnrichmentService::_movieIdCacheKey(std::int64_t id) const
{
    return kCacheVersion + QStringLiteral("_movie_id_") + QString::number(id) + QLatin1Char('_') + tmdbLanguage();
}

QString EnrichmentService::_seriesIdCacheKey(std::int64_t id) const
{
    return kCacheVersion + QStringLiteral("_series_id_") + QString::number(id) + QLatin1Char('_') + tmdbLanguage();
}

// Only a stamp that can be read makes an entry expire; a missing or unreadable one leaves it
// fresh. The age must be below the limit, so an entry exactly kFreshSeconds old is stale, and one
// stamped ahead of the clock has a negative age and stays fresh.
bool EnrichmentService::_cachePayloadIsFresh(const QVariantMap &payload) const
{
    const QVariant stamp = payload.value(QStringLiteral("_cachedAt"));
    if (!stamp.isValid() || stamp.isNull())
        return true;
    const QDateTime cachedAt = QDateTime::fromString(stamp.toString(), Qt::ISODateWithMs);
    if (!cachedAt.isValid())
        return true;
    const qint64 ageMs = m_clock->now().toUTC().toMSecsSinceEpoch() - cachedAt.toUTC().toMSecsSinceEpoch();
    return ageMs < kFreshSeconds * 1000;
}

QVariantMap EnrichmentService::_cachePayload(const EnrichedContent &content) const
{
    QVariantMap map = content.toMap();
    map.insert(QStringLiteral("_cacheVersion"), kCacheVersion);
    // Written in UTC with its zone mark, so the text reads back as the same instant after the
    // device changes time zone.
    map.insert(QStringLiteral("_cachedAt"), m_clock->now().toUTC().toString(Qt::ISODateWithMs));
    return map;
}

// A remembered miss carries the same stamp as content, so it expires too and the title is asked
// for again.
QVariantMap EnrichmentService::_missPayload() const
{
    return QVariantMap {{QStringLiteral("_miss"), true}, {QStringLiteral("_cacheVersion"), kCacheVersion},
        {QStringLiteral("_cachedAt"), m_clock->now().toUTC().toString(Qt::ISODateWithMs)}};
}

// The two levels of optional mean different things. An empty result says nothing usable is stored
// and TMDB should be asked; a result with empty content says TMDB was asked and had nothing, so no
// request is needed.
std::optional<_CachedEnrichment> EnrichmentService::_readCachedEntry(const QString &key) const
{
    if (!m_storage)
        return std::nullopt;
    const std::optional<QVariantMap> payload = TmdbEnrichmentCache(*m_storage, *m_clock).getTmdbEnrichment(key);
    if (!payload || !_cachePayloadIsFresh(*payload))
        return std::nullopt;
    if (payload->value(QStringLiteral("_miss")).toBool())
        return _CachedEnrichment {std::nullopt};
    return _CachedEnrichment {EnrichedContent::fromMap(*payload)};
}

// Flattens both levels: a remembered miss and no entry look alike here, which suits callers that
// only show what is stored.
std::optional<EnrichedContent> EnrichmentService::_cached(const QString &key) const
{
    const std::optional<_CachedEnrichment> entry = _readCachedEntry(key);
    return entry ? entry->content : std::nullopt;
}

// Key and content are taken by value because the coroutine's frame must own them while the write
// is awaited.
QCoro::Task<> EnrichmentService::_saveContent(QString key, EnrichedContent content)
{
    if (!m_storage)
        co_return;
    // The temporary cache object lives until the end of the full expression, so it outlasts the
    // awaited write.
    co_await TmdbEnrichmentCache(*m_storage, *m_clock).setTmdbEnrichment(key, _cachePayload(content));
}

QCoro::Task<> EnrichmentService::_saveMiss(QString key)
{
    if (!m_storage)
        co_return;
    co_await TmdbEnrichmentCache(*m_storage, *m_clock).setTmdbEnrichment(key, _missPayload());
}

std::optional<QString> EnrichmentService::_yearFromDate(const std::optional<QString> &date)
{
    return firstYear(date);
}

// Years one apart still agree, since release dates vary by country: 1999 against 2000 is no
// conflict, 1999 against 2001 is. If either text holds no year there is nothing to compare, and
// the answer is false.
bool EnrichmentService::_yearConflicts(
    const std::optional<QString> &contentYear, const std::optional<QString> &yearText)
{
    const std::optional<int> a = tmdb_match::_extractYear(contentYear);
    const std::optional<int> b = tmdb_match::_extractYear(yearText);
    if (!a || !b)
        return false;
    return std::abs(*a - *b) > 1;
}

EnrichedContent EnrichmentService::_movieToEnriched(const TmdbMovie &movie)
{
    EnrichedContent c;
    c.title = movie.title;
    c.posterUrl = movie.posterUrl();
    c.backdropUrl = movie.backdropUrl();
    c.synopsis = movie.overview;
    c.rating = movie.voteAverage;
    c.tmdbId = movie.id;
    // Derived from the release date: "1999-10-15" gives "1999". Without a date the year stays
    // absent, and _yearConflicts then accepts any year.
    c.year = _yearFromDate(movie.releaseDate);
    c.releaseDate = movie.releaseDate;
    return c;
}

// The year is left absent for a series; its first air date is kept in releaseDate alone.
EnrichedContent EnrichmentService::_showToEnriched(const TmdbShow &show)
{
    EnrichedContent c;
    c.title = show.name;
    c.posterUrl = show.posterUrl();
    c.backdropUrl = show.backdropUrl();
    c.synopsis = show.overview;
    c.rating = show.voteAverage;
    c.tmdbId = show.id;
    c.releaseDate = show.firstAirDate;
    return c;
}

// Searches by title, cache first. An empty result may mean a blank title, a remembered or new
// miss, or a failed request; only the two kinds of miss leave a marker in the cache.
QCoro::Task<std::optional<EnrichedContent>> EnrichmentService::enrich(
    QString title, ContentType type, std::optional<QString> preferredYear)
{
    // The holder may replace the service while this job waits; the extra reference keeps the
    // members used below alive.
    const auto self = shared_from_this();
    // The storage goes with the application's scope, and the TMDB client's transport with it.
    if (!m_storage || trimUnicode(title).isEmpty())
        co_return std::nullopt;
    // Built once, before any wait, so the answer is stored under the year and language read at the
    // start.
    const QString key = _cacheKey(title, type, preferredYear);
    // A remembered miss also returns here, with empty content and without a request.
    if (const std::optional<_CachedEnrichment> cached = _readCachedEntry(key))
        co_return cached->content;
    try {
        std::optional<EnrichedContent> content;
        if (type == ContentType::movie) {
            auto searching = m_tmdb->searchMovie(title, preferredYear, _searchLabelLanguage(tmdbLanguage()));
            const std::optional<TmdbMovie> movie = co_await std::move(searching);
            if (movie)
                content = _movieToEnriched(*movie);
        } else {
            // A series name is normalized before the search, while a film title is passed on as
            // given. If normalizing leaves nothing, the trimmed name is searched instead, so the
            // query is not blank.
            const QString cleaned = trimUnicode(normalizeVodTitle(title).title);
            auto searching = m_tmdb->searchShow(cleaned.isEmpty() ? trimUnicode(title) : cleaned);
            const std::optional<TmdbShow> show = co_await std::move(searching);
            if (show)
                content = _showToEnriched(*show);
        }
        // A search that throws skips this branch, so a miss is written only after one that
        // completed without a match.
        if (!content) {
            auto saving = _saveMiss(key);
            co_await std::move(saving);
            co_return std::nullopt;
        }
        auto saving = _saveContent(key, *content);
        co_await std::move(saving);
        // Every title found also fills its id entry, so a later lookup by id needs no request.
        const std::int64_t id = content->tmdbId.value_or(0);
        // A missing id was turned into 0 above and is skipped here together with invalid ones.
        if (id > 0) {
            auto savingId
                = _saveContent(type == ContentType::movie ? _movieIdCacheKey(id) : _seriesIdCacheKey(id), *content);
            co_await std::move(savingId);
        }
        co_return content;
    } catch (...) {
        // A failed search is not "nothing found": nothing is cached, the next call asks again.
        qCDebug(lcEnrichment) << "[TMDB] enrichment failed for a" << contentTypeName(type);
    }
    co_return std::nullopt;
}

// The counterpart of enrich for a known id, with the same cache-first order. Ids below 1 are
// refused before any request. The caller gets an empty result for an unknown title and for a
// failed request alike; the difference shows only in whether a miss is stored.
QCoro::Task<std::optional<EnrichedContent>> EnrichmentService::byId(std::int64_t id, ContentType type)
{
    const auto self = shared_from_this();
    if (!m_storage || id < 1)
        co_return std::nullopt;
    const QString key = type == ContentType::movie ? _movieIdCacheKey(id) : _seriesIdCacheKey(id);
    if (const std::optional<_CachedEnrichment> cached = _readCachedEntry(key))
        co_return cached->content;
    try {
        std::optional<EnrichedContent> content;
        // Both branches below assign this before it is read; a lookup that throws goes past the
        // read to the handler.
        TmdbLookupOutcome outcome;
        if (type == ContentType::movie) {
            auto lookup = m_tmdb->lookupMovieById(id);
            const TmdbLookup<TmdbMovie> found = co_await std::move(lookup);
            outcome = found.outcome;
            if (found.value)
                content = _movieToEnriched(*found.value);
        } else {
            auto lookup = m_tmdb->lookupShowById(id);
            const TmdbLookup<TmdbShow> found = co_await std::move(lookup);
            outcome = found.outcome;
            if (found.value)
                content = _showToEnriched(*found.value);
        }
        if (content) {
            auto saving = _saveContent(key, *content);
            co_await std::move(saving);
            co_return content;
        }
        // Only a title TMDB does not know is remembered as a miss; a failed request is not.
        if (outcome == TmdbLookupOutcome::notFound) {
            auto saving = _saveMiss(key);
            co_await std::move(saving);
        }
    } catch (...) {
        qCDebug(lcEnrichment) << "[TMDB] lookup by id failed";
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<EnrichedContent>> EnrichmentService::enrichMovieByTmdbId(std::int64_t id)
{
    auto lookup = byId(id, ContentType::movie);
    co_return co_await std::move(lookup);
}

QCoro::Task<std::optional<EnrichedContent>> EnrichmentService::enrichSeriesByTmdbId(std::int64_t id)
{
    auto lookup = byId(id, ContentType::series);
    co_return co_await std::move(lookup);
}

QCoro::Task<std::optional<EnrichedContent>> EnrichmentService::enrichMovie(
    QString title, std::optional<QString> yearText, std::optional<std::int64_t> tmdbId)
{
    const auto self = shared_from_this();
    // Checked before the id, so a title that looks adult gets no cache read and no request, even
    // when its id is known.
    if (isLikelyAdultVodTitle(title))
        co_return std::nullopt;
    if (tmdbId && *tmdbId > 0) {
        auto lookup = enrichMovieByTmdbId(*tmdbId);
        const std::optional<EnrichedContent> content = co_await std::move(lookup);
        // The year guards against a wrong id. If the playlist says 2003 and TMDB dates the id's
        // film 1999, that content is set aside and the title is searched with the year 2003
        // instead.
        if (content && !_yearConflicts(content->year, yearText)) {
            if (!trimUnicode(title).isEmpty()) {
                // The content is already in hand, so a failed write must not keep it from the
                // caller.
                try {
                    // Also stored under the title, so cachedMovie finds it with the same title and
                    // year without knowing the id.
                    auto saving = _saveContent(_cacheKey(title, ContentType::movie, yearText), *content);
                    co_await std::move(saving);
                } catch (...) {
                }
            }
            co_return content;
        }
    }
    // Reached without a usable id, after an id lookup that gave nothing, and after a year
    // conflict.
    auto searching = enrich(title, ContentType::movie, yearText);
    co_return co_await std::move(searching);
}

// Works like enrichMovie but compares no years: the caller passes none, and series content carries
// none. Whatever the id lookup finds is therefore accepted, and the title search runs only when it
// finds nothing.
QCoro::Task<std::optional<EnrichedContent>> EnrichmentService::enrichSeries(
    QString title, std::optional<std::int64_t> tmdbId)
{
    const auto self = shared_from_this();
    if (isLikelyAdultVodTitle(title))
        co_return std::nullopt;
    if (tmdbId && *tmdbId > 0) {
        auto lookup = enrichSeriesByTmdbId(*tmdbId);
        const std::optional<EnrichedContent> content = co_await std::move(lookup);
        if (content) {
            if (!trimUnicode(title).isEmpty()) {
                try {
                    // The key has no year, exactly as cachedSeries and the title search build it.
                    auto saving = _saveContent(_cacheKey(title, ContentType::series, std::nullopt), *content);
                    co_await std::move(saving);
                } catch (...) {
                }
            }
            co_return content;
        }
    }
    auto searching = enrich(title, ContentType::series, std::nullopt);
    co_return co_await std::move(searching);
}

// The year text must match the one given when the film was enriched, because it is part of the
// key: an entry stored with "1995" is not found by asking without a year.
std::optional<EnrichedContent> EnrichmentService::cachedMovie(
    const QString &title, const std::optional<QString> &yearText) const
{
    if (trimUnicode(title).isEmpty())
        return std::nullopt;
    return _cached(_cacheKey(title, ContentType::movie, yearText));
}

std::optional<EnrichedContent> EnrichmentService::cachedSeries(const QString &title) const
{
    if (trimUnicode(title).isEmpty())
        return std::nullopt;
    return _cached(_cacheKey(title, ContentType::series, std::nullopt));
}

std::optional<EnrichedContent> EnrichmentService::cachedMovieByTmdbId(std::int64_t id) const
{
    // The same lower bound as in byId, which stores nothing for ids below 1.
    return id < 1 ? std::nullopt : _cached(_movieIdCacheKey(id));
}

std::optional<EnrichedContent> EnrichmentService::cachedSeriesByTmdbId(std::int64_t id) const
{
    return id < 1 ? std::nullopt : _cached(_seriesIdCacheKey(id));
}

// ---------------------------------------------------------------------------------------------
// Providers

EnrichmentServiceHolder::EnrichmentServiceHolder(Scope &scope, QObject *parent) : QObject(parent), m_scope(&scope)
{
    connect(tmdbServiceProvider(scope), &TmdbServiceHolder::changed, this, &EnrichmentServiceHolder::rebuild);
    connect(catalogLabelLanguageProvider(scope), &ProviderBase::changed, this, &EnrichmentServiceHolder::rebuild);
    // Builds the first service at once, so service() has one as soon as the holder exists. No
    // signal is sent for it, as nothing was replaced.
    rebuild();
}

void EnrichmentServiceHolder::rebuild()
{
    LabelLanguageProvider *label = catalogLabelLanguageProvider(*m_scope);
    // Loading or failed counts as no label language.
    std::optional<QString> language;
    if (!label->isLoading() && !label->hasError() && label->value())
        language = *label->value();
    // Both inputs are compared because a signal need not mean a new value: a label provider going
    // from loading to failed still gives no language. Keeping the service then spares its readers
    // a needless recomputation.
    if (m_service && m_service->tmdb() == tmdbServiceProvider(*m_scope)->service()
        && m_service->labelLanguage() == language)
        return;
    const bool had = static_cast<bool>(m_service);
    // Jobs under way keep the former service through their own reference and finish with it.
    m_service = std::make_shared<EnrichmentService>(
        tmdbServiceProvider(*m_scope)->service(), *localStorageProvider(*m_scope), language);
    if (had)
        Q_EMIT changed();
}

EnrichmentServiceHolder *enrichmentServiceProvider(Scope &scope)
{
    return scope.get<EnrichmentServiceHolder>(QStringLiteral("enrichmentServiceProvider"),
        [](Scope &owner) { return new EnrichmentServiceHolder(owner, &owner); });
}

namespace {

using Enrich = std::function<QCoro::Task<std::optional<EnrichedContent>>(EnrichmentService &)>;

// One entry of an enrichment family: recomputed whenever the service is rebuilt.
EnrichmentProvider *enrichmentFamily(Scope &scope, const QString &key, Enrich enrich)
{
    // The family's job looks up the service on each run instead of capturing one, so a
    // recomputation uses the rebuilt service. The holder is captured through a guarded pointer,
    // since a run may find it already gone.
    return scopedComputedProvider<EnrichmentProvider>(scope, key, [enrich](Scope &owner) {
        EnrichmentServiceHolder *holder = enrichmentServiceProvider(owner);
        QPointer<EnrichmentServiceHolder> holderPtr(holder);
        auto *provider = new EnrichmentProvider(
            [holderPtr, enrich]() -> QCoro::Task<std::optional<EnrichedContent>> {
                if (!holderPtr)
                    co_return std::nullopt;
                // This local reference keeps the service alive across the wait below, even if the
                // holder replaces it meanwhile.
                const std::shared_ptr<EnrichmentService> service = holderPtr->service();
                auto enriching = enrich(*service);
                co_return co_await std::move(enriching);
            },
            &owner);
        provider->watch(holder, &EnrichmentServiceHolder::changed);
        return provider;
    });
}

} // namespace

EnrichmentProvider *enrichMovieProvider(Scope &scope, const QString &title, const std::optional<QString> &year)
{
    // The "y" mark keeps a given year apart from none: "Heat" with 1995 ends in "|Heat|y1995",
    // without a year in "|Heat|-", and even a year text of "-" would end in "|y-".
    const QString key = QStringLiteral("enrichMovieProvider|") + title + QLatin1Char('|')
        + (year ? QStringLiteral("y") + *year : QStringLiteral("-"));
    return enrichmentFamily(scope, key,
        [title, year](EnrichmentService &service) { return service.enrichMovie(title, year, std::nullopt); });
}

EnrichmentProvider *enrichSeriesProvider(Scope &scope, const QString &title)
{
    return enrichmentFamily(scope, QStringLiteral("enrichSeriesProvider|") + title,
        [title](EnrichmentService &service) { return service.enrichSeries(title, std::nullopt); });
}

// Finds the TMDB id of a series in two steps: first from the enrichment its readers already share,
// then, if that gives no positive id, by a search of its own.
TmdbIdProvider *seriesTmdbTvIdForEpisodesProvider(Scope &scope, const QString &seriesName)
{
    return scopedComputedProvider<TmdbIdProvider>(
        scope, QStringLiteral("seriesTmdbTvIdForEpisodesProvider|") + seriesName, [seriesName](Scope &owner) {
            QPointer<Scope> scopePtr(&owner);
            return new TmdbIdProvider(
                [scopePtr, seriesName]() -> QCoro::Task<std::optional<std::int64_t>> {
                    if (!scopePtr)
                        co_return std::nullopt;
                    // The series' own enrichment, read and awaited: one series is never
                    // enriched twice at once. Its failure counts as no id.
                    QPointer<EnrichmentProvider> series = enrichSeriesProvider(*scopePtr, seriesName);
                    // A change signal does not prove that loading has ended, so the state is read
                    // again after each one. The guarded pointer ends the loop if the provider is
                    // destroyed during the wait.
                    while (series && series->isLoading()) {
                        SignalWait changed = nextSignal(series.data(), &ProviderBase::changed);
                        co_await changed;
                    }
                    // The scope may have closed during the wait, and the fallback below
                    // dereferences it.
                    if (!scopePtr)
                        co_return std::nullopt;
                    if (series && !series->hasError() && series->value()) {
                        const std::optional<EnrichedContent> &content = *series->value();
                        if (content && content->tmdbId && *content->tmdbId > 0)
                            co_return content->tmdbId;
                    }
                    // Cleans the name the same way as the series search in enrich, including the
                    // return to the trimmed name when nothing is left.
                    const QString cleaned = trimUnicode(normalizeVodTitle(seriesName).title);
                    const QString title = cleaned.isEmpty() ? trimUnicode(seriesName) : cleaned;
                    // Taken from the scope before the last wait; nothing after that wait touches
                    // the scope.
                    auto tmdb = tmdbServiceProvider(*scopePtr)->service();
                    auto searching = tmdb->searchShow(title);
                    const std::optional<TmdbShow> show = co_await std::move(searching);
                    co_return show ? std::optional<std::int64_t>(show->id) : std::nullopt;
                },
                &owner);
        });
}

// Takes episode, season, id, while getTvEpisodeDetails takes id, season, episode. All are
// integers, so a swapped order would compile and fetch another episode.
EpisodeMediaProvider *episodeTmdbMediaProvider(Scope &scope, int episode, int season, std::int64_t tvId)
{
    const QString key = QStringLiteral("episodeTmdbMediaProvider|%1|%2|%3").arg(episode).arg(season).arg(tvId);
    return scopedComputedProvider<EpisodeMediaProvider>(scope, key, [episode, season, tvId](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        auto *provider = new EpisodeMediaProvider(
            [scopePtr, episode, season, tvId]() -> QCoro::Task<TmdbEpisodeMedia> {
                // Without a valid series id the result is empty media and no request is made.
                if (!scopePtr || tvId < 1)
                    co_return TmdbEpisodeMedia {};
                auto tmdb = tmdbServiceProvider(*scopePtr)->service();
                auto fetching = tmdb->getTvEpisodeDetails(tvId, season, episode);
                co_return co_await std::move(fetching);
            },
            &owner);
        // The holder signals when its service is replaced, including after a change of TMDB
        // service, and each run reads the current TMDB service anew.
        provider->watch(enrichmentServiceProvider(owner), &EnrichmentServiceHolder::changed);
        return provider;
    });
}

} // namespace orvanel
