/*
 * Finds the other catalog copies of one movie and labels each with a translation or a language
 * flag. computeSources waits for the raw movie list and the variant index, then gets a map from
 * stream id to movie that is remembered per raw list. When an index exists, its group gives the
 * answer. Otherwise TMDB titles and translations are gathered, the catalog is reduced to small
 * rows, and a gated computation matches titles. Its results carry stream ids and translation
 * positions, which are turned back into movies and translations at the end.
 */
#include "core/vod/vod_alternative_sources.h"

#include "core/api/playlist_scoped_details.h"
#include "core/api/tmdb/tmdb_providers.h"
#include "core/api/tmdb/tmdb_service.h"
#include "core/catalog/grouping/variant_signals.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/catalog_providers/variant_group_members.h"
#include "core/models/credential_notifier.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/provider_memo.h"
#include "core/utils/text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace orvanel {

namespace {

// Long loops give way to the event loop after this many movies: a list of 1600 pauses after 750
// and after 1500.
constexpr int kYieldEvery = 750;

// Titles must go through both normalisations to be comparable; the catalog entries in the matcher
// take the same two steps separately because they also need the year and tags.
QString _titleComparisonKey(const QString &text)
{
    return normalizeForComparison(normalizeVodTitle(text).title);
}

QSet<QString> wordsOf(const QString &key)
{
    QSet<QString> out;
    for (const auto &word : key.split(u' ')) {
        // One-character words are left out so that they do not count towards the overlap between
        // two titles; a set counts a repeated word once.
        if (word.size() >= 2)
            out.insert(word);
    }
    return out;
}

// The stream-id map of one raw list. It holds the list (shared with the provider's value, so no
// copy) because its positions point into it.
struct StreamIdMap {
    QList<Movie> list;
    QHash<std::int64_t, qsizetype> positions;
};

// Built once per raw list and shared by every detail until the provider lets go of the list.
QCoro::Task<std::shared_ptr<const StreamIdMap>> _memoizedMovieByStreamId(
    QPointer<MovieListProvider> provider, QList<Movie> raw)
{
    const QString memoName = QStringLiteral("movieByStreamId");
    if (provider) {
        // The memo value is untyped and the cast is unchecked, so nothing but a StreamIdMap may be
        // stored under this name.
        auto cached = std::static_pointer_cast<const StreamIdMap>(ProviderMemo::of(provider, memoName)->value);
        // Equal address and size identify the same list. The map's own share keeps that storage
        // alive, so its address cannot be reused by another list while the map exists.
        if (cached && cached->list.constData() == raw.constData() && cached->list.size() == raw.size())
            co_return cached;
    }
    auto map = std::make_shared<StreamIdMap>();
    map->list = raw;
    map->positions.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A later movie with the same stream id replaces the earlier position, so lookups find the
        // last one.
        map->positions.insert(raw.at(i).streamId, i);
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    // Kept only while the provider still holds this very list (it may have moved on meanwhile).
    if (provider && provider->value() && provider->value()->constData() == raw.constData())
        ProviderMemo::of(provider, memoName)->value = map;
    co_return map;
}

// The pointer leads into the map's list, so it must not outlive the map. An unknown id gives null.
const Movie *movieById(const StreamIdMap &map, std::int64_t id)
{
    const auto it = map.positions.constFind(id);
    return it == map.positions.constEnd() ? nullptr : &map.list.at(*it);
}

// The group's other members in its stored order; none for a group under two (no title
// matching then).
QList<AlternativeSource> _alternativeMovieSourcesFromIndex(
    const QList<std::int64_t> &groupIds, std::int64_t streamId, const StreamIdMap &byId)
{
    QList<AlternativeSource> out;
    if (groupIds.size() < 2)
        return out;
    for (const std::int64_t id : groupIds) {
        if (id == streamId)
            continue;
        // A group may name an id the raw list does not have; it is skipped. These sources carry no
        // translation, so the flag comes from the stream name.
        if (const Movie *movie = movieById(byId, id))
            out.append({*movie, normalizeVodTitle(movie->name), std::nullopt,
                _sourceFlagFromStreamName(movie->name, movie->containerExtension)});
    }
    return out;
}

} // namespace

std::optional<SourceFlag> _sourceFlagFromStreamName(const QString &name, const std::optional<QString> &extension)
{
    QStringList codes;
    for (const QString &code : detectCatalogVariantSignals(name, extension).audioLanguages) {
        // Longer or upper-case signals are not usable as a language code here: of "multi", "fr"
        // and "de", the last two stay.
        if (code.size() == 2 && code.at(0).isLower() && code.at(1).isLower())
            codes.append(code);
    }
    if (codes.isEmpty())
        return std::nullopt;
    // Sorting makes the choice independent of detection order: "fr" and "de" give "de" either way.
    std::sort(codes.begin(), codes.end());
    return SourceFlag {codes.first(), std::nullopt};
}

// Chooses the translation that best explains a candidate's title. An equal key wins at once;
// otherwise, among translations judged to be the same film, the one sharing the most words wins.
// None means no translation matched, although the candidate itself may have matched by another
// title.
std::optional<int> _pickTranslationIndexForStream(const QString &candidateKey,
    const std::optional<QString> &candidateYear, const QList<AltSourceTranslation> &translations,
    const std::optional<QString> &filmYear)
{
    std::optional<int> best;
    // Starting below zero lets a matching translation win even when it shares no counted word.
    int bestCount = -1;
    const QSet<QString> candidateWords = wordsOf(candidateKey);
    for (const auto &translation : translations) {
        const QString key = _titleComparisonKey(translation.title);
        if (key.isEmpty())
            continue;
        if (key == candidateKey)
            return translation.index;
        if (!titlesRepresentSameFilm(key, candidateKey, filmYear, candidateYear))
            continue;
        const int shared = int((wordsOf(key) & candidateWords).size());
        // The strict comparison keeps the earlier translation on a tie: overlaps of 1, 2 and 2
        // select the second.
        if (shared > bestCount) {
            bestCount = shared;
            best = translation.index;
        }
    }
    return best;
}

// Compares each catalog row with the known titles of the film and returns the matches in catalog
// order. It reads nothing but its input, which lets it run away from the provider objects.
QList<AltSourceMatch> _matchAlternativeMovieSourcesCompute(const AltSourcesMatchInput &input)
{
    QList<AltSourceMatch> out;
    const NormalizedTitle target = normalizeVodTitle(input.targetName);
    const QString filmKey = normalizeForComparison(target.title);
    if (filmKey.isEmpty() || !input.catalog)
        return out;
    // A year written in the title goes before the catalog's own field; the same order applies to
    // the candidates below.
    const std::optional<QString> filmYear = target.year ? target.year : input.targetYear;

    // The film's own title stays first; the TMDB titles and translations add a key when it is not
    // empty and not already there.
    QStringList keys {filmKey};
    const auto addKey = [&keys](const std::optional<QString> &title) {
        if (!title || trimUnicode(*title).isEmpty())
            return;
        const QString key = _titleComparisonKey(*title);
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    };
    addKey(input.identityTitle);
    addKey(input.identityOriginalTitle);
    for (const auto &translation : input.translations)
        addKey(translation.title);
    const bool loose = !input.translations.isEmpty() || keys.size() > 1;

    for (const auto &entry : *input.catalog) {
        if (entry.streamId == input.streamId)
            continue;
        const NormalizedTitle normalized = normalizeVodTitle(entry.name);
        const QString key = normalizeForComparison(normalized.title);
        if (key.isEmpty())
            continue;
        const std::optional<QString> year = normalized.year ? normalized.year : entry.year;
        bool matches = false;
        if (loose) {
            // One matching title is enough, so a copy listed under a translated name is found too.
            matches = std::any_of(keys.cbegin(), keys.cend(),
                [&](const QString &filmKeyN) { return titlesRepresentSameFilm(filmKeyN, key, filmYear, year); });
        } else {
            matches = titlesRepresentSameFilm(filmKey, key, filmYear, year);
        }
        if (!matches)
            continue;
        // The translation is chosen separately from the match, so it may be none for a row that
        // matched by the original title.
        out.append({normalized.title, normalized.year, entry.streamId, normalized.tags,
            _pickTranslationIndexForStream(key, year, input.translations, filmYear)});
    }
    return out;
}

namespace {

QCoro::Task<QList<AlternativeSource>> computeSources(
    QPointer<Scope> scope, ViewRun run, TitleIdentity title, std::optional<std::int64_t> tmdbId)
{
    if (!scope)
        throw OperationCancelled();
    // The credentials are watched before the first wait, so a change during the loading is not
    // missed.
    run.watch(credentialProvider(*scope), &CredentialNotifier::changed);
    const std::int64_t streamId = title.id;
    auto rawWait = watchProviderValue<QList<Movie>>(run, vodMoviesCatalogRawProvider(*scope));
    const QList<Movie> raw = co_await std::move(rawWait);
    // The open catalog's copies of the id are another playlist's title's copies.
    if (raw.isEmpty() || !scope || !isAskedUnderOpenPlaylist(*scope, title))
        co_return QList<AlternativeSource> {};
    auto indexWait = watchProviderValue<SourceVariantIndex>(run, movieSourceVariantIndexProvider(*scope));
    const SourceVariantIndex index = co_await std::move(indexWait);

    auto mapping = _memoizedMovieByStreamId(vodMoviesCatalogRawProvider(*scope), raw);
    const std::shared_ptr<const StreamIdMap> byId = co_await std::move(mapping);

    // An existing index settles the answer, even with an empty list: neither TMDB nor title
    // matching is tried afterwards.
    if (index)
        co_return _alternativeMovieSourcesFromIndex(variantGroupMemberIds(index->value(streamId)), streamId, *byId);

    const Movie *target = movieById(*byId, streamId);
    if (!target || !scope)
        co_return QList<AlternativeSource> {};
    const Movie targetMovie = *target;
    const NormalizedTitle normalized = normalizeVodTitle(targetMovie.name);
    const std::optional<QString> filmYear = normalized.year ? normalized.year : targetMovie.year;

    // TMDB only helps: any failure leaves the provider title alone.
    const auto tmdb = tmdbServiceProvider(*scope)->service();
    std::optional<TmdbMovie> found;
    QList<MovieTranslationInfo> translations;
    try {
        if (tmdbId && *tmdbId >= 1) {
            auto byTmdbId = tmdb->getMovieById(*tmdbId);
            found = co_await std::move(byTmdbId);
        }
        // The search by title runs when no usable id was given or the id found nothing. An
        // exception from the id lookup skips it.
        if (!found) {
            auto searching = tmdb->searchMovie(normalized.title, filmYear);
            found = co_await std::move(searching);
        }
    } catch (...) {
        found.reset();
    }
    // A given id still serves for the translations when the lookup found no film; 0 stands for no
    // id and leaves the translations empty.
    const std::int64_t filmId = found ? found->id : tmdbId.value_or(0);
    if (filmId >= 1) {
        auto asking = tmdb->getMovieTranslations(filmId);
        translations = co_await std::move(asking);
    }

    auto rows = std::make_shared<QList<AltSourceCatalogRow>>();
    rows->reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Rows hold just the three fields the matcher reads, so whole movies need not be handed to
        // the computation.
        rows->append({raw.at(i).name, raw.at(i).streamId, raw.at(i).year});
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    AltSourcesMatchInput input;
    input.catalog = std::move(rows);
    if (found) {
        input.identityOriginalTitle = found->originalTitle;
        input.identityTitle = found->title;
    }
    input.streamId = streamId;
    input.targetName = targetMovie.name;
    input.targetYear = targetMovie.year;
    // The index is the position in translations, which is how a match finds its translation again;
    // the list must stay unchanged until then.
    for (qsizetype i = 0; i < translations.size(); ++i)
        input.translations.append({int(i), translations.at(i).title});

    auto matching = gatedCatalogCompute(
        &_matchAlternativeMovieSourcesCompute, std::move(input), QStringLiteral("alt_sources_movies"));
    const QList<AltSourceMatch> matches = co_await std::move(matching);
    QList<AlternativeSource> out;
    for (const auto &match : matches) {
        // The id is looked up in the same map the rows' list produced, not in whatever the
        // provider holds by now.
        const Movie *movie = movieById(*byId, match.streamId);
        if (!movie)
            continue;
        AlternativeSource source;
        source.movie = *movie;
        source.title = NormalizedTitle {match.cleanTitle, match.extractedYear, match.tags};
        if (match.translationIndex && *match.translationIndex >= 0 && *match.translationIndex < translations.size())
            source.translation = translations.at(*match.translationIndex);
        // A matched translation gives both language and country; the stream name gives a language
        // at most.
        if (source.translation)
            source.flag = SourceFlag {source.translation->iso6391, source.translation->iso31661};
        else
            source.flag = _sourceFlagFromStreamName(movie->name, movie->containerExtension);
        out.append(std::move(source));
    }
    co_return out;
}

} // namespace

AlternativeSourcesProvider *alternativeMovieSourcesProvider(
    Scope &scope, const TitleIdentity &title, std::optional<std::int64_t> tmdbId)
{
    // The TMDB id is part of the key, so the same title asked with id 42 and without one ("-")
    // gets two separate views.
    const QString key = QStringLiteral("alternativeMovieSourcesProvider|") + title.key() + u'|'
        + (tmdbId ? QString::number(*tmdbId) : QStringLiteral("-"));
    // The computation may start after the scope is gone; the guarded pointer then reads as null
    // and computeSources reports a cancellation.
    QPointer<Scope> scopePtr(&scope);
    return scopedView<QList<AlternativeSource>>(
        scope, key, [scopePtr, title, tmdbId](ViewRun run) { return computeSources(scopePtr, run, title, tmdbId); });
}

} // namespace orvanel
