/*
 * Keeps the watch history in memory for display, fills gaps in its entries from the open catalog,
 * and removes entries from the store. A build reads the store and publishes the list; if entries
 * lack a name, poster or extension that an id can supply, a detached enrichment publishes a
 * completed list later. Builds, refreshes and enrichments share one generation counter, by which
 * an overtaken build or enrichment gives up before publishing. Removals change the store first,
 * then re-read the list and then push it to the sync service. Work that resumes after an await
 * tests a QPointer before touching members, as the notifier may be gone.
 */
#include "core/media/history/watch_history_notifier.h"

#include "core/api/tmdb/enrichment_concurrency.h"
#include "core/api/tmdb/enrichment_service.h"
#include "core/catalog/title_normalizer.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/media/artwork/artwork_urls.h"
#include "core/media/history/history_entry.h"
#include "core/media/history/history_title_identity.h"
#include "core/media/history/history_title_match.h"
#include "core/models/credential_notifier.h"
#include "core/models/playlist_identity.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/remote_sync_push_service.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

#include <cmath>

namespace orvanel {

Q_LOGGING_CATEGORY(lcHistory, "orvanel.history")

namespace {

using history_entry::integerOf;
using history_entry::isPlaceholderName;
namespace keys = history_entry;

// A missing key and a null value both read as an empty string, so callers need only isEmpty().
QString textOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

QString formatIds(const QList<qint64> &ids)
{
    QStringList parts;
    for (const qint64 id : ids)
        parts.append(QString::number(id));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Held by value throughout, so the request can move into the catalog job without referring back to
// the coroutine that made it.
struct ByIdsRead {
    CatalogFile path;
    QSet<std::int64_t> ids;
    QSet<QString> hiddenIds;
};

// The wanted titles of a catalog file, read on a catalog job; hidden categories dropped.
template<typename T>
QCoro::Task<QHash<qint64, T>> readDiskByIds(ByIdsRead request, QString idField, QString label, CatalogIsolateGate *gate)
{
    // The job captures nothing but the field name and gets the request as its argument, so it
    // touches no notifier state while it runs.
    auto read = [idField](ByIdsRead input) {
        QHash<qint64, T> out;
        const auto lines = readCatalogJsonlByIds(input.path, idField, input.ids);
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            // An id that comes back without a JSON object is left out; the enrichment then counts
            // it among the unresolved ids.
            if (!it.value() || !it.value()->IsObject())
                continue;
            T item = T::fromJson(*it.value());
            // A title without a category passes. One in a hidden category ends up absent, just
            // like an id the catalog does not hold, so its entry keeps its gaps.
            if (item.categoryId && input.hiddenIds.contains(*item.categoryId))
                continue;
            out.insert(qint64(it.key()), std::move(item));
        }
        return out;
    };
    // The gate is optional: with a null pointer the call is made without naming one.
    if (gate)
        co_return co_await gatedCatalogCompute(std::move(read), std::move(request), std::move(label), *gate);
    co_return co_await gatedCatalogCompute(std::move(read), std::move(request), std::move(label));
}

// Built outside coroutine bodies: g++ 12 rejects braced lists inside them.
QSet<std::int64_t> oneId(qint64 id)
{
    QSet<std::int64_t> ids;
    ids.insert(id);
    return ids;
}

// When two movies carry the same stream id, the later one in the list replaces the earlier.
QHash<qint64, Movie> byId(const QList<Movie> &movies)
{
    QHash<qint64, Movie> out;
    out.reserve(movies.size());
    for (const Movie &movie : movies)
        out.insert(qint64(movie.streamId), movie);
    return out;
}

QHash<qint64, Series> byId(const QList<Series> &series)
{
    QHash<qint64, Series> out;
    out.reserve(series.size());
    for (const Series &item : series)
        out.insert(qint64(item.seriesId), item);
    return out;
}

} // namespace

// The first build starts with the object itself; its result arrives through changed().
WatchHistoryNotifier::WatchHistoryNotifier(Scope &scope, QObject *parent) : QObject(parent), m_scope(&scope)
{
    invalidate();
}

// Before the first publish there is no value and the list is empty, which QML cannot tell from an
// empty history.
QVariantList WatchHistoryNotifier::entriesForQml() const
{
    QVariantList out;
    if (m_value) {
        out.reserve(m_value->size());
        for (const QVariantMap &entry : *m_value)
            out.append(entry);
    }
    return out;
}

void WatchHistoryNotifier::invalidate()
{
    runDetached(build(), QStringLiteral("watch_history_build"));
}

// Replaces the list as a whole. The value and the profile id are both set before changed() is
// emitted, so a slot that reads them sees the new pair.
void WatchHistoryNotifier::publish(QList<QVariantMap> entries)
{
    m_value = std::move(entries);
    m_valueProfileId = activeProfileIdProvider(*m_scope)->state();
    Q_EMIT changed();
}

// build() calls this in two steps, so that a list depends only on what its build has consulted:
// the cold window flags first, and the hidden categories once those flags have let it go on. Each
// connection is kept in m_buildInputs for the next build to drop.
void WatchHistoryNotifier::connectBuildInputs(bool coldWindow, bool enrichmentInputs)
{
    auto rebuild = [this] { invalidate(); };
    if (coldWindow) {
        for (const QString &kind : {catalog_kind::movies, catalog_kind::series})
            m_buildInputs.append(
                connect(coldWindowHidesEverything(*m_scope, kind), &ColdWindowFlag::changed, this, rebuild));
    }
    if (enrichmentInputs) {
        m_buildInputs.append(
            connect(hiddenVodCategoryIdsProvider(*m_scope), &HiddenCategoriesNotifier::changed, this, rebuild));
        m_buildInputs.append(
            connect(hiddenSeriesCategoryIdsProvider(*m_scope), &HiddenCategoriesNotifier::changed, this, rebuild));
    }
}

QCoro::Task<> WatchHistoryNotifier::build()
{
    // A new number retires the build or enrichment still under way. If build 5 is waiting for the
    // store when another starts, it resumes to find 6 in m_generation and returns without
    // publishing.
    const int generation = ++m_generation;
    // Clearing both gives repairPoster a new chance at every card. A repaired poster that reached
    // the store comes back with the read below; one that did not is forgotten.
    m_posterRepairTried.clear();
    m_repairedPosters.clear();
    // Without dropping the former connections, each rebuild would add another set and a single
    // change would start several builds.
    for (const auto &connection : std::as_const(m_buildInputs))
        disconnect(connection);
    m_buildInputs.clear();

    QPointer<WatchHistoryNotifier> self(this);
    Scope &scope = *m_scope;
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(scope);
    // Connected before the read is awaited, so a profile switch during the read starts a new build
    // and this one is retired by its generation.
    m_buildInputs.append(connect(profile, &ActiveProfileIdNotifier::changed, this, [this] { invalidate(); }));
    const std::optional<QString> profileId = profile->state();

    auto reading = WatchHistoryStore(*localStorageProvider(scope)).getWatchHistoryAsync();
    QList<QVariantMap> entries = co_await std::move(reading);
    // The notifier may have been destroyed, or a newer build or refresh begun, while the store was
    // read. The pointer has to be tested first, because m_generation is a member.
    if (!self || generation != m_generation)
        co_return;

    // Entries written before the playlist was replaced carry the former playlist's ids: the
    // open catalog's title of that id is not theirs.
    const std::optional<qint64> replacedAt
        = PlaylistState(*localStorageProvider(scope)).getPlaylistReplacedAtMs(profileId);
    const std::optional<QString> playlist = openPlaylist();
    QList<QVariantMap> incomplete;
    for (const QVariantMap &entry : std::as_const(entries)) {
        // An entry qualifies only when something is missing and its id still speaks of the open
        // catalog. If none does, the list is published as read and neither the flags nor the
        // hidden categories are watched.
        if (_needsEnrichment(entry) && _completableById(entry, replacedAt, playlist))
            incomplete.append(entry);
    }
    if (incomplete.isEmpty()) {
        publish(std::move(entries));
        co_return;
    }

    QSet<qint64> movieIds;
    QSet<qint64> seriesIds;
    // A movie is looked up by its own id, an episode by the id of its show, since the series
    // catalog holds shows. The sets fold ten episodes of one show into a single lookup, and ids
    // below 1 are never looked up.
    for (const QVariantMap &entry : std::as_const(incomplete)) {
        const QString type = textOf(entry.value(keys::type));
        if (type == keys::movie) {
            if (const qint64 id = integerOf(entry.value(keys::id)); id >= 1)
                movieIds.insert(id);
        } else if (type == keys::series) {
            if (const qint64 id = integerOf(entry.value(keys::seriesId)); id >= 1)
                seriesIds.insert(id);
        }
    }
    // Also reached when the incomplete entries are of another type than movie or series: there is
    // no catalog lookup for them.
    if (movieIds.isEmpty() && seriesIds.isEmpty()) {
        logEnrichment(
            profileId, QStringLiteral("%1 entries need metadata but carry no resolvable id").arg(incomplete.size()));
        publish(std::move(entries));
        co_return;
    }

    // Connected before the flags are read. If either flag hides its catalog, the list is published
    // unfilled and a later change of a flag runs the build again, which can then complete the
    // entries.
    connectBuildInputs(/*coldWindow=*/true, /*enrichmentInputs=*/false);
    if (coldWindowHidesEverything(scope, catalog_kind::movies)->value()
        || coldWindowHidesEverything(scope, catalog_kind::series)->value()) {
        publish(std::move(entries));
        co_return;
    }

    connectBuildInputs(/*coldWindow=*/false, /*enrichmentInputs=*/true);
    // Copies of the hidden sets as they are now; a later change to them triggers a rebuild instead
    // of reaching the running enrichment.
    const QSet<QString> hiddenMovies = hiddenVodCategoryIdsProvider(scope)->stateSet();
    const QSet<QString> hiddenSeries = hiddenSeriesCategoryIdsProvider(scope)->stateSet();
    // The stored list shows at once, without waiting for the catalog read. It is copied here
    // because the entries themselves move into the enrichment next.
    publish(entries);
    runDetached(enrichInBackground(generation, std::move(entries), profileId, replacedAt, playlist, std::move(movieIds),
                    std::move(seriesIds), hiddenMovies, hiddenSeries),
        QStringLiteral("watch_history_enrichment"));
}

// Finds the wanted titles in the catalog file on disk or, where there is none, in the raw list if
// it is already loaded. Both kinds are needed: if a wanted catalog is unavailable, the whole
// enrichment ends without publishing. The parameters are taken by value because the coroutine runs
// on after build() has returned.
QCoro::Task<> WatchHistoryNotifier::enrichInBackground(int generation, QList<QVariantMap> entries,
    std::optional<QString> profileId, std::optional<qint64> replacedAt, std::optional<QString> playlist,
    QSet<qint64> movieIds, QSet<qint64> seriesIds, QSet<QString> hiddenMovies, QSet<QString> hiddenSeries)
{
    QPointer<WatchHistoryNotifier> self(this);
    Scope *scope = m_scope;
    CatalogIsolateGate *gate = m_gate;
    const QPointer<Scope> scopeAlive(scope);
    // Called again after the first await, when the scope may be gone; it then answers as if there
    // were no file.
    const auto catalogFile = [&](const QString &kind) -> std::optional<CatalogFile> {
        if (!scopeAlive)
            return std::nullopt;
        return _catalogDiskPathIfExists(catalogReadPass(*scopeAlive, profileId, kind, false), kind, false);
    };

    std::optional<QHash<qint64, Movie>> movies;
    std::optional<QHash<qint64, Series>> series;
    try {
        // An engaged but empty hash means that no movie was wanted, while an unset optional means
        // that the catalog could not be had. Only the latter aborts below, so a history of shows
        // alone does not need the movie catalog.
        if (movieIds.isEmpty()) {
            movies.emplace();
        } else if (const auto path = catalogFile(catalog_kind::movies)) {
            ByIdsRead request {*path, QSet<std::int64_t>(movieIds.cbegin(), movieIds.cend()), hiddenMovies};
            auto reading = readDiskByIds<Movie>(
                std::move(request), QStringLiteral("stream_id"), QStringLiteral("read_disk_movies_by_ids"), gate);
            movies = co_await std::move(reading);
        } else if (self) {
            // Read once, neither watched nor awaited: a catalog not loaded yet waits for a later build.
            MovieListProvider *raw = vodMoviesCatalogRawProvider(*scope);
            if (raw->hasValue())
                movies = byId(*raw->value());
        }
        if (!self)
            co_return;
        if (!movies) {
            logEnrichment(
                profileId, QStringLiteral("aborted: movie catalog unavailable (wanted=%1)").arg(movieIds.size()));
            co_return;
        }

        if (seriesIds.isEmpty()) {
            series.emplace();
        } else if (const auto path = catalogFile(catalog_kind::series)) {
            ByIdsRead request {*path, QSet<std::int64_t>(seriesIds.cbegin(), seriesIds.cend()), hiddenSeries};
            auto reading = readDiskByIds<Series>(
                std::move(request), QStringLiteral("series_id"), QStringLiteral("read_disk_series_by_ids"), gate);
            series = co_await std::move(reading);
        } else if (self) {
            SeriesListProvider *raw = vodSeriesCatalogRawProvider(*scope);
            if (raw->hasValue())
                series = byId(*raw->value());
        }
        if (!self)
            co_return;
        if (!series) {
            logEnrichment(
                profileId, QStringLiteral("aborted: series catalog unavailable (wanted=%1)").arg(seriesIds.size()));
            co_return;
        }
    } catch (const std::exception &error) {
        // A failed read ends this enrichment; the list stays as the build published it.
        if (self)
            logEnrichment(
                profileId, QStringLiteral("aborted: catalog read failed (%1)").arg(QString::fromUtf8(error.what())));
        co_return;
    }

    // Unresolved ids are only logged and do not stop the others. Titles read from disk but dropped
    // for a hidden category are listed here too.
    QList<qint64> missingMovies;
    for (const qint64 id : std::as_const(movieIds)) {
        if (!movies->contains(id))
            missingMovies.append(id);
    }
    QList<qint64> missingSeries;
    for (const qint64 id : std::as_const(seriesIds)) {
        if (!series->contains(id))
            missingSeries.append(id);
    }
    if (!missingMovies.isEmpty() || !missingSeries.isEmpty())
        logEnrichment(profileId,
            QStringLiteral("unresolved ids: movies=%1 series=%2")
                .arg(formatIds(missingMovies), formatIds(missingSeries)));

    // The observer runs before the generation test, so a refresh or rebuild it starts is noticed
    // right after and this result is dropped.
    if (m_stageObserver)
        m_stageObserver(WatchHistoryEnrichmentStage::resolved);
    if (!self || generation != m_generation)
        co_return;

    LocalStorage *storage = localStorageProvider(*scope);
    // The patch captures the storage and not the notifier, so patches still queued need nothing
    // from the object that started them.
    const MetadataPatch patch = [storage](qint64 id, QString name, std::optional<QString> poster, QString type,
                                    std::optional<QString> ext, QString playlist) {
        // Not awaited: the patches queue on the history lock behind the reads.
        runDetached(WatchHistoryStore(*storage).patchHistoryMetadata(
                        std::move(type), id, std::move(name), std::move(poster), std::move(ext), std::move(playlist)),
            QStringLiteral("watch_history_patch"));
    };
    // Posters repaired while the catalog was being read go in first. An entry that has one no
    // longer counts as lacking a poster, so the catalog's picture does not take its place.
    QList<QVariantMap> enriched
        = _enrichFromCatalog(_withRepairedPosters(entries), *movies, *series, patch, replacedAt, playlist);

    if (m_stageObserver)
        m_stageObserver(WatchHistoryEnrichmentStage::enriched);
    if (!self || generation != m_generation)
        co_return;
    publish(_withRepairedPosters(enriched));
}

// Reduces a stored value to usable text or nothing: " mkv " becomes "mkv", while blanks and the
// word "null" in any case give no value.
std::optional<QString> WatchHistoryNotifier::_cleanHistoryMetadata(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return trimmed;
}

// The three gaps tested here are the ones _enrichFromCatalog can fill, so both have to change
// together. A missing extension counts for movies only, as the series branch there supplies none.
bool WatchHistoryNotifier::_needsEnrichment(const QVariantMap &entry)
{
    if (textOf(entry.value(keys::poster)).isEmpty())
        return true;
    if (isPlaceholderName(textOf(entry.value(keys::name)), integerOf(entry.value(keys::id))))
        return true;
    return textOf(entry.value(keys::type)) == keys::movie && _isBlankMetadata(entry.value(keys::ext));
}

// The entry's playlist is asked first; the lambda is the fallback that decides by time. With a
// replacement recorded at 1000, an entry stamped 1000 is completable and one stamped 999 is not.
// Without a recorded replacement the fallback accepts the entry.
bool WatchHistoryNotifier::_completableById(
    const QVariantMap &entry, std::optional<qint64> playlistReplacedAtMs, const std::optional<QString> &openPlaylist)
{
    return sameTitleElse(historyEntryInPlaylist(entry, openPlaylist), [&] {
        return !playlistReplacedAtMs || integerOf(entry.value(QStringLiteral("timestamp"))) >= *playlistReplacedAtMs;
    });
}

// The type is part of the key because a movie and an episode may have the same id: an entry of
// type "series" with id 42 gives "series_42". repairPoster builds its key by hand in this form,
// and if the two differed, _withRepairedPosters would not find the repaired poster.
QString WatchHistoryNotifier::entryKey(const QVariantMap &entry)
{
    return textOf(entry.value(keys::type)) + QLatin1Char('_') + QString::number(integerOf(entry.value(keys::id)));
}

// Returns a list of the same length and order in which only gaps are filled: a real name, a poster
// or an extension already present is not replaced. Each changed entry is also handed to `patch`,
// if there is one, to be stored. Entries whose id is not the open catalog's pass through
// untouched.
QList<QVariantMap> WatchHistoryNotifier::_enrichFromCatalog(const QList<QVariantMap> &entries,
    const QHash<qint64, Movie> &movies, const QHash<qint64, Series> &series, const MetadataPatch &patch,
    std::optional<qint64> playlistReplacedAtMs, const std::optional<QString> &openPlaylist)
{
    QList<QVariantMap> out;
    out.reserve(entries.size());
    for (const QVariantMap &entry : entries) {
        if (!_completableById(entry, playlistReplacedAtMs, openPlaylist)) {
            out.append(entry);
            continue;
        }
        const QString type = textOf(entry.value(keys::type));
        const qint64 id = integerOf(entry.value(keys::id));
        const QString name = textOf(entry.value(keys::name));
        const bool placeholder = isPlaceholderName(name, id);
        const bool posterMissing = textOf(entry.value(keys::poster)).isEmpty();
        const bool extMissing = type == keys::movie && _isBlankMetadata(entry.value(keys::ext));
        if (!placeholder && !posterMissing && !extMissing) {
            out.append(entry);
            continue;
        }
        std::optional<QString> newName;
        std::optional<QString> newPoster;
        std::optional<QString> newExt;
        if (type == keys::movie) {
            if (const auto it = movies.constFind(id); it != movies.cend()) {
                // An empty catalog name is no better than the placeholder, so the entry keeps its
                // own; the same goes for an empty icon.
                if (placeholder && !it->name.isEmpty())
                    newName = it->name;
                if (posterMissing && it->streamIcon && !it->streamIcon->isEmpty())
                    newPoster = *it->streamIcon;
                if (extMissing) {
                    if (auto ext = _cleanHistoryMetadata(
                            it->containerExtension ? QVariant(*it->containerExtension) : QVariant()))
                        newExt = *ext;
                }
            }
        } else if (type == keys::series) {
            // The map is keyed by show, so the lookup uses the entry's series id, and the entry
            // gets the show's name and cover. The patch below still goes under the entry's own id,
            // the episode's.
            if (const auto it = series.constFind(integerOf(entry.value(keys::seriesId))); it != series.cend()) {
                if (placeholder && !it->name.isEmpty())
                    newName = it->name;
                if (posterMissing && it->cover && !it->cover->isEmpty())
                    newPoster = *it->cover;
            }
        }
        // With nothing new there is no patch, so a gap the catalog cannot fill does not cause a
        // write on every build.
        if (!newName && !newPoster && !newExt) {
            out.append(entry);
            continue;
        }
        QVariantMap copy = entry;
        if (newName)
            copy.insert(keys::name, *newName);
        if (newPoster)
            copy.insert(keys::poster, *newPoster);
        if (newExt)
            copy.insert(keys::ext, *newExt);
        if (patch) {
            const QVariant poster = copy.value(keys::poster);
            const QVariant ext = copy.value(keys::ext);
            // Sends the values as they stand after filling, including those that did not change; a
            // null poster or extension goes as no value. An entry that names no playlist is sent
            // with an empty string for it.
            patch(id, textOf(copy.value(keys::name)),
                poster.isNull() || !poster.isValid() ? std::nullopt : std::optional(poster.toString()), type,
                ext.isNull() || !ext.isValid() ? std::nullopt : std::optional(ext.toString()),
                historyEntryPlaylist(entry).value_or(QString()));
        }
        out.append(std::move(copy));
    }
    return out;
}

// A repaired poster takes precedence over the one in the entry. Entries that already show it are
// not changed, so applying this twice gives the same list as once, which the enrichment and
// repairPoster rely on.
QList<QVariantMap> WatchHistoryNotifier::_withRepairedPosters(const QList<QVariantMap> &entries) const
{
    if (m_repairedPosters.isEmpty())
        return entries;
    QList<QVariantMap> out;
    out.reserve(entries.size());
    for (const QVariantMap &entry : entries) {
        const auto it = m_repairedPosters.constFind(entryKey(entry));
        if (it != m_repairedPosters.cend() && *it != textOf(entry.value(keys::poster))) {
            QVariantMap copy = entry;
            copy.insert(keys::poster, *it);
            out.append(std::move(copy));
        } else {
            out.append(entry);
        }
    }
    return out;
}

void WatchHistoryNotifier::logEnrichment(const std::optional<QString> &profileId, const QString &message) const
{
    // The log line comes first because the diagnostic file needs both a disk store and a profile
    // id, and is skipped without them.
    qCInfo(lcHistory).noquote() << QStringLiteral("[HISTORY] ") + message;
    const std::optional<CatalogDiskStore> store = catalogDiskStoreProvider();
    if (!store || !profileId || profileId->isEmpty())
        return;
    // Only the last message is kept; a failed write is of no consequence.
    store->replaceDerivedFileNow(*profileId, QStringLiteral("history_diag"),
        (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + message + QLatin1Char('\n'))
            .toUtf8());
}

// Re-reads the store and publishes what it finds without looking for gaps; those wait for the next
// build. Unlike build(), it leaves the watched inputs and the record of tried poster repairs as
// they are.
QCoro::Task<> WatchHistoryNotifier::refresh()
{
    // Retires a running enrichment: its list was built from an older read.
    ++m_generation;
    QPointer<WatchHistoryNotifier> self(this);
    auto reading = WatchHistoryStore(*localStorageProvider(*m_scope)).getWatchHistoryAsync();
    QList<QVariantMap> entries = co_await std::move(reading);
    if (self)
        publish(std::move(entries));
}

namespace {

QCoro::Task<> pushHistory(Scope &scope)
{
    QPointer<RemoteSyncPushService> service(orvanelRemoteSyncServiceProvider(scope));
    if (!service)
        co_return;
    co_await service->pushHistoryForActiveProfile();
}

// One store pinned to the profile open at the start, so every key goes from the same profile.
// `playlists`: each entry's playlist (empty: naming none); none: every entry of the type and id.
QCoro::Task<> removeEach(
    WatchHistoryStore store, QList<QPair<QString, qint64>> entries, QList<std::optional<QString>> playlists)
{
    // The two lists run in parallel by index, and each removal is awaited before the next begins.
    // Past the end of `playlists` the fallback is none, which means every entry of that type and
    // id.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto removing = store.removeFromHistory(
            entries.at(i).first, entries.at(i).second, std::nullopt, playlists.value(i, std::nullopt));
        co_await std::move(removing);
    }
}

} // namespace

// The common end of the entry and group removals: wait for the store, re-read the list, then push.
// The push has to come after the removal, and if the removal throws, neither step follows. The
// scope is held separately because the notifier may be gone by the time the push is due.
QCoro::Task<> WatchHistoryNotifier::finishRemoval(QCoro::Task<> removal)
{
    QPointer<WatchHistoryNotifier> self(this);
    QPointer<Scope> scope(m_scope);
    co_await std::move(removal);
    if (!self)
        co_return;
    co_await refresh();
    if (scope)
        co_await pushHistory(*scope);
}

QCoro::Task<> WatchHistoryNotifier::removeEntry(qint64 id, std::optional<qint64> seriesId, QString type)
{
    auto removing = WatchHistoryStore(*localStorageProvider(*m_scope)).removeFromHistory(type, id, seriesId);
    co_await finishRemoval(std::move(removing));
}

QCoro::Task<> WatchHistoryNotifier::removeHistoryEntries(QList<QVariantMap> entries)
{
    if (entries.isEmpty())
        co_return;
    // The same index in both lists means the same entry. The empty string confines a removal to
    // entries that name no playlist; leaving the value unset would take those of every playlist
    // with that type and id.
    QList<QPair<QString, qint64>> named;
    QList<std::optional<QString>> playlists;
    for (const QVariantMap &entry : std::as_const(entries)) {
        named.append(qMakePair(textOf(entry.value(keys::type)), integerOf(entry.value(keys::id))));
        playlists.append(historyEntryPlaylist(entry).value_or(QString()));
    }
    const WatchHistoryStore open(*localStorageProvider(*m_scope));
    auto removing = removeEach(WatchHistoryStore(open.target().pinned()), std::move(named), std::move(playlists));
    co_await finishRemoval(std::move(removing));
}

QCoro::Task<> WatchHistoryNotifier::removeMovieGroup(QSet<qint64> ids)
{
    if (ids.isEmpty())
        co_return;
    co_await finishRemoval(removeOpenPlaylistGroup(keys::movie, std::move(ids)));
}

// What goes depends on whose show it is. A show of the open playlist, or one naming no playlist
// while none is open, loses the entries of all its copies. One that names no playlist while a
// playlist is open is left alone, with no re-read and no push. A show of another playlist loses
// only the entries under its own id there.
QCoro::Task<> WatchHistoryNotifier::removeSeriesGroup(TitleIdentity show, QSet<qint64> copies)
{
    if (show.kind != TitleKind::series || show.id <= 0)
        co_return;
    const std::optional<QString> open = openPlaylist();
    if (show.hasPlaylist() ? show.isOf(open) : !open) {
        // The copies join in only on this path; for another playlist's show they are ignored, as
        // an id may mean another title there.
        copies.insert(show.id);
        co_await finishRemoval(removeOpenPlaylistGroup(keys::series, std::move(copies)));
        co_return;
    }
    if (!show.hasPlaylist())
        co_return;
    // Another playlist's show: its own entries alone, none that names no playlist (those may be
    // the open playlist's show of the id).
    const WatchHistoryStore store(WatchHistoryStore(*localStorageProvider(*m_scope)).target().pinned());
    QSet<qint64> own {show.id};
    auto removing
        = store.removeSeriesGroupFromHistory(std::move(own), show.playlist, [](const QVariantMap &) { return false; });
    co_await finishRemoval(std::move(removing));
}

// First collects the catalog names of the ids whose entries name no playlist, then removes the
// group with a test built on those names. The order matters because the test is called by the
// store and cannot await a catalog read itself.
QCoro::Task<> WatchHistoryNotifier::removeOpenPlaylistGroup(QString type, QSet<qint64> ids)
{
    QPointer<WatchHistoryNotifier> self(this);
    // Pinned: the removal stays with the profile open now.
    const WatchHistoryStore store(WatchHistoryStore(*localStorageProvider(*m_scope)).target().pinned());
    const std::optional<QString> playlist = openPlaylist();
    const bool movie = type == keys::movie;
    // The open catalog's names of the ids that entries naming no playlist carry: the title decides
    // for them, as before entries named their playlist.
    QHash<qint64, QString> names;
    // With no open playlist nothing is looked up: `names` stays empty and the test below accepts
    // every entry it is given.
    if (playlist) {
        auto reading = store.getWatchHistoryAsync();
        const QList<QVariantMap> entries = co_await std::move(reading);
        QSet<qint64> unnamed;
        for (const QVariantMap &entry : entries) {
            // For a series the group's ids are those of shows, whereas the entry's own id is the
            // episode's.
            const qint64 id = integerOf(entry.value(movie ? keys::id : keys::seriesId));
            if (textOf(entry.value(keys::type)) == type && ids.contains(id) && !historyEntryPlaylist(entry))
                unnamed.insert(id);
        }
        // Each name may cost a disk read of its own, so only ids that an unnamed entry really
        // carries are asked for, once each.
        for (const qint64 id : std::as_const(unnamed)) {
            // catalogName is a member, so it cannot be called once the notifier is gone; the
            // coroutine then ends before anything is removed.
            if (!self)
                co_return;
            auto naming = catalogName(type, id);
            if (const std::optional<QString> name = co_await std::move(naming))
                names.insert(id, *name);
        }
    }
    // Refuses an entry only when the catalog's name is known, the entry has a real name and the
    // two disagree. With the catalog name "Show", an entry named "Show - Pilot" or a blank one is
    // accepted and "Other" is refused. Where the catalog gave no name, the id alone decides.
    const HistoryTitleTest isTitle = [names, movie](const QVariantMap &entry) {
        const qint64 id = integerOf(entry.value(movie ? keys::id : keys::seriesId));
        const auto name = names.constFind(id);
        const QString entryName = textOf(entry.value(keys::name)).trimmed();
        return name == names.cend() || entryName.isEmpty()
            || isPlaceholderName(entryName, integerOf(entry.value(keys::id))) || historyEntryNamesTitle(entry, *name);
    };
    if (movie)
        co_await store.removeMovieGroupFromHistory(std::move(ids), playlist, isTitle);
    else
        co_await store.removeSeriesGroupFromHistory(std::move(ids), playlist, isTitle);
}

// The storage work comes before the test of the notifier, so it is not cut short when the notifier
// goes away meanwhile; only the re-read and the two pushes are skipped then.
QCoro::Task<> WatchHistoryNotifier::clearAll()
{
    QPointer<WatchHistoryNotifier> self(this);
    QPointer<Scope> scope(m_scope);
    LocalStorage *storage = localStorageProvider(*scope);
    auto clearing = WatchHistoryStore(*storage).clearHistory();
    co_await std::move(clearing);
    if (const std::optional<QString> profileId = storage->activeProfileScope()) {
        auto forgetting = storage->clearGenreAffinityForProfile(*profileId);
        co_await std::move(forgetting);
    }
    if (!self)
        co_return;
    co_await refresh();
    if (!scope)
        co_return;
    co_await pushHistory(*scope);
    QPointer<RemoteSyncPushService> service(orvanelRemoteSyncServiceProvider(*scope));
    if (service)
        co_await service->pushPreferencesForActiveProfile();
}

// Looks up another poster for a card by its title, at most once per type and id between two
// builds. A poster that is found is shown from memory even if storing it fails. Live entries and
// ids of 0 or below are left alone.
QCoro::Task<> WatchHistoryNotifier::repairPoster(
    std::optional<QString> currentPoster, qint64 id, QString name, QString type)
{
    if (type == keys::live || id <= 0)
        co_return;
    const QString key = type + QLatin1Char('_') + QString::number(id);
    if (m_posterRepairTried.contains(key))
        co_return;
    // Marked before anything is awaited, so a second request for the same card during the lookup
    // returns at once. A lookup that fails stays marked until the next build clears the set.
    m_posterRepairTried.insert(key);
    const NormalizedTitle normalized = normalizeVodTitle(name);
    const QString title = normalized.title.trimmed();
    if (title.isEmpty())
        co_return;

    QPointer<WatchHistoryNotifier> self(this);
    std::shared_ptr<EnrichmentService> service = enrichmentServiceProvider(*m_scope)->service();
    const bool series = type == keys::series;
    const std::optional<QString> year = normalized.year;
    // Captures the shared service and plain values instead of the notifier, so the job can still
    // run after the notifier is gone. A movie is searched by title and year, a show by title
    // alone.
    std::function<QCoro::Task<std::optional<EnrichedContent>>()> job = [service, series, title, year]() {
        return series ? service->enrichSeries(title) : service->enrichMovie(title, year);
    };
    std::optional<EnrichedContent> content;
    try {
        auto enriching = EnrichmentConcurrency::run<std::optional<EnrichedContent>>(std::move(job));
        content = co_await std::move(enriching);
    } catch (...) {
        // A failed lookup is silent: the card keeps the poster it has.
        co_return;
    }
    const std::optional<QString> url = content ? cleanArtworkUrl(content->posterUrl) : std::nullopt;
    // Finding the poster the card already has is no repair, so nothing is stored or published for
    // it.
    if (!self || !url || url == currentPoster)
        co_return;
    // Kept in memory before the write is awaited, so an enrichment that publishes in the meantime
    // already includes the new poster.
    m_repairedPosters.insert(key, *url);
    try {
        auto patching = WatchHistoryStore(*localStorageProvider(*m_scope))
                            .patchHistoryMetadata(type, id, name, url, std::nullopt, playlistOfCard(type, id, name));
        co_await std::move(patching);
    } catch (...) {
        // The repaired poster still shows until the next build.
    }
    // Without a published list there is nothing to redraw. If a new build began during the write,
    // it has cleared the repaired posters and the list goes out unchanged.
    if (self && m_value)
        publish(_withRepairedPosters(*m_value));
}

// For callers that cannot await. An empty string stands for no poster and becomes an unset value,
// which never equals a URL that was found.
void WatchHistoryNotifier::repairPosterLater(
    const QString &currentPoster, qint64 id, const QString &name, const QString &type)
{
    std::optional<QString> poster;
    if (!currentPoster.isEmpty())
        poster = currentPoster;
    runDetached(repairPoster(poster, id, name, type), QStringLiteral("watch_history_repair"));
}

// Gives one of three answers: the matching entry's playlist, an empty string when that entry names
// none, or no value when the list holds no entry of this type, id and name. If several entries
// match, the first in the list decides.
std::optional<QString> WatchHistoryNotifier::playlistOfCard(const QString &type, qint64 id, const QString &name) const
{
    for (const QVariantMap &entry : m_value.value_or(QList<QVariantMap> {})) {
        if (textOf(entry.value(keys::type)) == type && integerOf(entry.value(keys::id)) == id
            && textOf(entry.value(keys::name)) == name)
            return historyEntryPlaylist(entry).value_or(QString());
    }
    return std::nullopt;
}

// The identity is derived from the current credential, so without one no playlist counts as open.
std::optional<QString> WatchHistoryNotifier::openPlaylist() const
{
    const std::optional<Credential> &credential = credentialProvider(*m_scope)->state();
    return credential ? std::optional<QString>(playlistIdentity(*credential)) : std::nullopt;
}

// Finds the catalog's name for an id in the file on disk or, where there is no file, in the raw
// list if it is loaded. It gives no name while the cold window hides that kind, when the id is not
// found, or when the read fails.
QCoro::Task<std::optional<QString>> WatchHistoryNotifier::catalogName(QString type, qint64 id)
{
    if (id <= 0 || (type != keys::movie && type != keys::series))
        co_return std::nullopt;
    const bool movie = type == keys::movie;
    const QString kind = movie ? catalog_kind::movies : catalog_kind::series;
    Scope &scope = *m_scope;
    const QPointer<WatchHistoryNotifier> self(this);
    const std::optional<QString> profileId = activeProfileIdProvider(scope)->state();
    if (coldWindowHidesEverything(scope, kind)->value())
        co_return std::nullopt;
    // Trimming serves only the test for a blank name; an accepted name is returned exactly as the
    // catalog has it.
    const auto named
        = [](const QString &name) { return name.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(name); };
    const std::optional<CatalogFile> path
        = _catalogDiskPathIfExists(catalogReadPass(scope, profileId, kind, false), kind, false);
    if (!path) {
        // Read once, neither watched nor awaited, like the completion of entries.
        if (movie) {
            MovieListProvider *raw = vodMoviesCatalogRawProvider(scope);
            if (raw->hasValue()) {
                for (const Movie &item : *raw->value()) {
                    if (qint64(item.streamId) == id)
                        co_return named(item.name);
                }
            }
        } else {
            SeriesListProvider *raw = vodSeriesCatalogRawProvider(scope);
            if (raw->hasValue()) {
                for (const Series &item : *raw->value()) {
                    if (qint64(item.seriesId) == id)
                        co_return named(item.name);
                }
            }
        }
        // Covers both a list that is not loaded and one without the id. In removeOpenPlaylistGroup
        // the id then decides without a title.
        co_return std::nullopt;
    }
    std::optional<QString> name;
    try {
        // The hidden set is left empty on purpose: a title in a hidden category still has its
        // name, and entries have to be matched against it.
        ByIdsRead request {*path, oneId(id), QSet<QString>()};
        if (movie) {
            auto reading = readDiskByIds<Movie>(
                std::move(request), QStringLiteral("stream_id"), QStringLiteral("read_disk_movie_name"), m_gate);
            const QHash<qint64, Movie> found = co_await std::move(reading);
            if (const auto it = found.constFind(id); it != found.cend())
                name = named(it->name);
        } else {
            auto reading = readDiskByIds<Series>(
                std::move(request), QStringLiteral("series_id"), QStringLiteral("read_disk_series_name"), m_gate);
            const QHash<qint64, Series> found = co_await std::move(reading);
            if (const auto it = found.constFind(id); it != found.cend())
                name = named(it->name);
        }
    } catch (...) {
        // A failed read names nothing: the entry keeps the name it was opened with.
        co_return std::nullopt;
    }
    co_return self ? name : std::nullopt;
}

// The notifier takes its collaborators from the scope and is also its QObject child, so it is
// deleted along with the scope.
WatchHistoryNotifier *watchHistoryProvider(Scope &scope)
{
    return scope.get<WatchHistoryNotifier>(
        provider_keys::watchHistory, [](Scope &owner) { return new WatchHistoryNotifier(owner, &owner); });
}

} // namespace orvanel
