/*
 * Each trailer key names one provider in a scope, and that provider's computation asks the holder
 * for the current resolver, which does the lookup. The resolver itself is immutable: when the TMDB
 * service changes, the holder swaps in a new one and signals, and the providers watch that signal.
 * A lookup that finds nothing or throws ends as an empty answer, so callers can't tell the two
 * apart.
 */
#include "core/trailers/trailer_resolution_service.h"

#include "core/api/tmdb/tmdb_providers.h"
#include "core/api/tmdb/tmdb_service.h"
#include "core/preferences/preference_notifiers.h"
#include "core/trailers/video_site_config.h"
#include "core/utils/text.h"

#include <QHashFunctions>

namespace orvanel {

QString TrailerResolutionKey::_titleKey() const
{
    return normalizedTrailerText(title);
}

// No year text and a text without a year both give the empty string, so such keys compare equal.
QString TrailerResolutionKey::_yearKey() const
{
    return extractYearFromText(yearText).value_or(QString());
}

QString TrailerResolutionKey::_languageKey() const
{
    return trimUnicode(language).toLower();
}

// With two known ids the title and year are ignored. An id of 0 counts as unknown, so it compares
// like a missing one.
bool TrailerResolutionKey::operator==(const TrailerResolutionKey &other) const
{
    if (mediaType != other.mediaType || _languageKey() != other._languageKey())
        return false;
    if (!hasKnownTmdbId() && !other.hasKnownTmdbId())
        return _titleKey() == other._titleKey() && _yearKey() == other._yearKey();
    // A key with a known id never equals one without, even under the same title.
    return hasKnownTmdbId() && other.hasKnownTmdbId() && *tmdbId == *other.tmdbId;
}

// Must split the cases exactly as operator== does, since the hash and the provider names rest on
// it. Series 42 in "EN" gives "series|id|42|en"; the "id" or "title" part keeps the two forms
// apart.
QString TrailerResolutionKey::identity() const
{
    const QString type = mediaType == TrailerMediaType::series ? QStringLiteral("series") : QStringLiteral("movie");
    if (hasKnownTmdbId())
        return type + QStringLiteral("|id|") + QString::number(*tmdbId) + u'|' + _languageKey();
    return type + QStringLiteral("|title|") + _titleKey() + u'|' + _yearKey() + u'|' + _languageKey();
}

size_t qHash(const TrailerResolutionKey &key, size_t seed)
{
    return qHash(key.identity(), seed);
}

QUrl ResolvedYoutubeTrailer::youtubeUri() const
{
    return videoSiteWatchUrl(key);
}

// Swallows its own failures, so resolve can still go on with the caller's title.
QCoro::Task<std::optional<TrailerResolverService::_TrailerMetadata>> TrailerResolverService::_loadMetadata(
    TrailerMediaType mediaType, std::int64_t tmdbId) const
{
    // The copy keeps the TMDB service alive across the wait.
    const auto tmdb = m_tmdb;
    try {
        if (mediaType == TrailerMediaType::series) {
            auto lookup = tmdb->getShowById(tmdbId);
            const std::optional<TmdbShow> show = co_await std::move(lookup);
            if (show && !trimUnicode(show->name).isEmpty())
                co_return _TrailerMetadata {show->name, extractYearFromText(show->firstAirDate)};
        } else {
            auto lookup = tmdb->getMovieById(tmdbId);
            const std::optional<TmdbMovie> movie = co_await std::move(lookup);
            if (movie && !trimUnicode(movie->title).isEmpty())
                co_return _TrailerMetadata {movie->title, extractYearFromText(movie->releaseDate)};
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

std::optional<TrailerResolverService::_TrailerMetadata> TrailerResolverService::_metadataFromFallback(
    const QString &title, const std::optional<QString> &yearText)
{
    const QString trimmed = trimUnicode(title);
    if (trimmed.isEmpty())
        return std::nullopt;
    // The given year text wins over a year inside the title. A year taken from the title also
    // stays in it.
    auto year = extractYearFromText(yearText);
    if (!year)
        year = extractYearFromText(trimmed);
    return _TrailerMetadata {trimmed, year};
}

QCoro::Task<std::optional<ResolvedYoutubeTrailer>> TrailerResolverService::resolve(QString title,
    std::optional<QString> yearText, std::optional<std::int64_t> tmdbId, TrailerMediaType mediaType) const
{
    const auto tmdb = m_tmdb;
    const YoutubeSearchService *youtube = m_youtube;
    if (tmdbId && *tmdbId < 1)
        tmdbId.reset();
    std::optional<_TrailerMetadata> metadata;
    try {
        if (tmdbId) {
            auto asking = mediaType == TrailerMediaType::series ? tmdb->getTvYoutubeTrailerKey(*tmdbId)
                                                                : tmdb->getMovieYoutubeTrailerKey(*tmdbId);
            const std::optional<QString> key = co_await std::move(asking);
            // An unusable key is treated like a missing one and leads on to the search.
            if (isValidYoutubeVideoId(key))
                co_return ResolvedYoutubeTrailer {trimUnicode(*key)};
            // A title found here replaces the caller's, and so does its year, even when TMDB has
            // none: yearText is then not consulted.
            auto loading = _loadMetadata(mediaType, *tmdbId);
            metadata = co_await std::move(loading);
        }
        if (!metadata)
            metadata = _metadataFromFallback(title, yearText);
        // Without a search service, only the TMDB key above can give an answer.
        if (!metadata || trimUnicode(metadata->title).isEmpty() || !youtube)
            co_return std::nullopt;
        const QString language = tmdb->language();
        const QString query = buildYoutubeTrailerSearchQuery(language, metadata->title, metadata->year);
        if (query.isEmpty())
            co_return std::nullopt;
        auto searching = youtube->search(query, language);
        const QList<YoutubeSearchResult> results = co_await std::move(searching);
        const auto picked = pickYoutubeSearchTrailer(results, language, metadata->title, metadata->year);
        if (picked && isValidYoutubeVideoId(picked->videoId))
            co_return ResolvedYoutubeTrailer {trimUnicode(picked->videoId)};
    } catch (...) {
    }
    // An exception from the key lookup also lands here, without trying the search.
    co_return std::nullopt;
}

TrailerResolverServiceHolder::TrailerResolverServiceHolder(Scope &scope, QObject *parent)
    : QObject(parent), m_scope(&scope)
{
    connect(tmdbServiceProvider(scope), &TmdbServiceHolder::changed, this, &TrailerResolverServiceHolder::rebuild);
    rebuild();
}

void TrailerResolverServiceHolder::rebuild()
{
    // False only for the constructor's own call, which therefore emits nothing.
    const bool had = static_cast<bool>(m_service);
    m_service = std::make_shared<const TrailerResolverService>(
        tmdbServiceProvider(*m_scope)->service(), youtubeSearchServiceProvider(*m_scope));
    if (had)
        Q_EMIT changed();
}

TrailerResolverServiceHolder *trailerResolverServiceProvider(Scope &scope)
{
    return scope.get<TrailerResolverServiceHolder>(QStringLiteral("trailerResolverServiceProvider"),
        [](Scope &owner) { return new TrailerResolverServiceHolder(owner, &owner); });
}

TrailerResolutionProvider *youtubeTrailerResolutionProvider(Scope &scope, const TrailerResolutionKey &key)
{
    // Keys with the same known id and language share a name even if their titles differ; the
    // computation keeps the key of the call that created the provider.
    const QString name = QStringLiteral("youtubeTrailerResolutionProvider|") + key.identity();
    return scopedComputedProvider<TrailerResolutionProvider>(scope, name, [key](Scope &owner) {
        // The computation may run after the scope is gone; the guarded pointer then reads null and
        // the answer is none.
        QPointer<Scope> scopePtr(&owner);
        const bool asks = key.hasKnownTmdbId() || !trimUnicode(key.title).isEmpty();
        auto *provider = new TrailerResolutionProvider(
            [scopePtr, key, asks]() -> QCoro::Task<std::optional<ResolvedYoutubeTrailer>> {
                if (!asks || !scopePtr)
                    co_return std::nullopt;
                // This local reference must last through the wait: a rebuild meanwhile drops the
                // holder's, and resolve still calls _loadMetadata on the object after its first
                // wait.
                const auto service = trailerResolverServiceProvider(*scopePtr)->service();
                auto resolving = service->resolve(key.title, key.yearText, key.tmdbId, key.mediaType);
                co_return co_await std::move(resolving);
            },
            &owner, Clock::system(), false);
        // A key with neither a known id nor a title always answers none, so no change could alter
        // it.
        if (asks) {
            provider->watch(tmdbContentLanguageProvider(owner), &StateNotifier::changed);
            provider->watch(trailerResolverServiceProvider(owner), &TrailerResolverServiceHolder::changed);
        }
        provider->refresh();
        return provider;
    });
}

} // namespace orvanel
