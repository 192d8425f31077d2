/*
 * Builds the derived catalog files of one profile and kind from its raw JSON Lines file. A public
 * build method names the files through argsFor and hands the arguments to gatedCatalogCompute,
 * which runs the matching static body. The body loads the records that pass its filters, groups
 * duplicates and describes each output as a path plus a fill function. writeOutputsTogether then
 * fills the outputs one after another and publishes them as a set. The row functions fix the JSON
 * keys, which the readers of these files depend on.
 */
#include "core/storage/catalog_disk/catalog_disk_pipeline.h"

#include "core/storage/catalog_disk/catalog_pass.h"

#include "core/catalog/adult_title_filter.h"
#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog/search/fuzzy_search.h"
#include "core/models/catalog_json.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/utils/gated_catalog.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <vector>

namespace orvanel {

Q_LOGGING_CATEGORY(lcCatalogDisk, "orvanel.catalog.disk", QtInfoMsg)

namespace {

// One copy per thread, so movie builds on different threads do not mix their times. Only the
// thread that ran _buildCanonicalMovies sees its numbers through lastMoviePhases.
thread_local CatalogBuildPhases t_lastMoviePhases;

// Streams the raw file's records, keeping those `keep` accepts, in file order.
template<typename T> QList<T> _readMaps(const CatalogFile &file, const std::function<bool(const T &)> &keep)
{
    // The accepted records are all held in memory, because grouping needs to see the whole kind at
    // once. A missing raw file gives an empty list, not an error.
    QList<T> kept;
    readCatalogJsonl(file, [&](const json::Value &map) {
        T record = T::fromJson(map);
        if (keep(record))
            kept.append(std::move(record));
        // True asks the reader for the next record; a rejected record does not end the pass.
        return true;
    });
    return kept;
}

// An item without a category is never hidden.
bool isHidden(const std::optional<QString> &categoryId, const QSet<QString> &hidden)
{
    return categoryId && hidden.contains(*categoryId);
}

// One output file of a build, filled into its temporary file.
struct Output {
    QString path;
    // Runs once, while the set is being written, so whatever it captured by reference must still
    // be alive then.
    std::function<void(CatalogDiskWriter &)> fill;
};

// Writes every output to its temporary file, then replaces the finals as one set. Until all
// temporaries are complete no final file changes; a failure removes the temporaries. A set a
// killed build left half published is finished first, before its temporaries are reused.
void writeOutputsTogether(const std::vector<Output> &outputs)
{
    // front() on an empty list would be undefined behaviour, hence the test.
    if (!outputs.empty())
        completeInterruptedPublish(outputs.front().path);
    // Declared outside the try block so that the handler can still reach every writer opened
    // before the failure.
    std::vector<std::unique_ptr<CatalogDiskWriter>> writers;
    try {
        for (const Output &output : outputs) {
            CatalogDiskStore::createFolder(QFileInfo(output.path).path());
            writers.push_back(CatalogDiskWriter::open(output.path));
            output.fill(*writers.back());
            // Each temporary is finished before the next output is opened, so the publish below
            // meets only completed files.
            writers.back()->finishTemporary();
        }
        publishTogether(writers);
    } catch (...) {
        // Covers the writer that was being filled as well as those already finished. The exception
        // then goes on to the caller, so a failed build is never mistaken for one that wrote
        // nothing.
        for (auto &writer : writers) {
            if (writer)
                writer->discard();
        }
        throw;
    }
}

// Makes a fill function that writes one JSON line per item, in list order. The list is captured by
// reference: it has to be a named variable that outlives writeOutputsTogether, as `primaries` is
// in the builds, and not a temporary.
template<typename T>
std::function<void(CatalogDiskWriter &)> rowsOf(const QList<T> &items, QByteArray (*row)(const T &))
{
    return [&items, row](CatalogDiskWriter &w) {
        for (const T &item : items)
            w.addJson(row(item));
    };
}

// rowsOf takes a pointer to a plain function, which a member function such as toJson does not
// convert to; this wrapper and the two below bridge that.
QByteArray movieJson(const Movie &m)
{
    return m.toJson();
}

QByteArray seriesJson(const Series &s)
{
    return s.toJson();
}

QByteArray liveJson(const StreamItem &s)
{
    return s.toJson();
}

} // namespace

QByteArray CatalogDiskPipeline::_movieSearchIndexMap(const Movie &m)
{
    json::Writer w;
    w.startObject().key("stream_id").value(m.streamId).key("name").value(m.name);
    // "st" is the search form of the name: titleForCatalogSearch first, normalize second. It is
    // worked out once here and stored beside the untouched name.
    w.key("st").value(normalize(titleForCatalogSearch(m.name)));
    w.nullable("stream_icon", m.streamIcon)
        .nullable("category_id", m.categoryId)
        .nullable("container_extension", m.containerExtension)
        .nullable("releaseDate", m.releaseDate)
        .nullable("year", m.year);
    writeBackdropPath(w, m.backdrop);
    w.nullable("rating", m.rating).nullable("tmdb_id", m.tmdbId).endObject();
    return w.data();
}

QByteArray CatalogDiskPipeline::_seriesSearchIndexMap(const Series &s)
{
    json::Writer w;
    w.startObject().key("series_id").value(s.seriesId).key("name").value(s.name);
    w.key("st").value(normalize(titleForCatalogSearch(s.name)));
    w.nullable("cover", s.cover)
        .nullable("category_id", s.categoryId)
        .nullable("releaseDate", s.releaseDate)
        .nullable("year", s.year);
    writeBackdropPath(w, s.backdrop);
    w.nullable("rating", s.rating).nullable("tmdb_id", s.tmdbId).endObject();
    return w.data();
}

QByteArray CatalogDiskPipeline::_liveSearchIndexMap(const StreamItem &s)
{
    json::Writer w;
    w.startObject().key("stream_id").value(s.streamId).key("name").value(s.name);
    // Unlike movies and series, a channel name goes straight to normalize, without
    // titleForCatalogSearch.
    w.key("st").value(normalize(s.name));
    w.nullable("stream_icon", s.streamIcon)
        .nullable("epg_channel_id", s.epgChannelId)
        .nullable("category_id", s.categoryId)
        .nullable("current_program", s.currentProgram)
        .endObject();
    return w.data();
}

QByteArray CatalogDiskPipeline::_movieScoringMap(const Movie &m)
{
    json::Writer w;
    w.startObject().key("stream_id").value(m.streamId).key("name").value(m.name);
    w.field("rating", m.rating)
        .field("rating_5based", m.rating5based)
        .field("added", m.added)
        .field("category_id", m.categoryId)
        .field("genre", m.genre)
        .field("releaseDate", m.releaseDate)
        .field("year", m.year)
        .field("tmdb_id", m.tmdbId)
        .endObject();
    return w.data();
}

QByteArray CatalogDiskPipeline::_seriesScoringMap(const Series &s)
{
    json::Writer w;
    w.startObject().key("series_id").value(s.seriesId).key("name").value(s.name);
    w.field("rating", s.rating)
        .field("category_id", s.categoryId)
        .field("genre", s.genre)
        .field("releaseDate", s.releaseDate)
        .field("year", s.year)
        .field("tmdb_id", s.tmdbId)
        .endObject();
    return w.data();
}

// One line per group, shaped {"v":[{"id":11,"n":"..."},{"id":12,"n":"..."}]}, with the container
// extension under "x" for movies. readCatalogVariantIndex looks up "v" and "id" by these names, so
// a renamed key must change on both sides.
QByteArray CatalogDiskPipeline::_movieVariantIndexMap(const CanonicalCatalogGroup<Movie> &group)
{
    json::Writer w;
    w.startObject().key("v").startArray();
    for (const Movie &m : group.variants) {
        w.startObject().key("id").value(m.streamId).key("n").value(m.name);
        w.nullable("x", m.containerExtension).endObject();
    }
    w.endArray().endObject();
    return w.data();
}

QByteArray CatalogDiskPipeline::_seriesVariantIndexMap(const CanonicalCatalogGroup<Series> &group)
{
    json::Writer w;
    w.startObject().key("v").startArray();
    for (const Series &s : group.variants)
        w.startObject().key("id").value(s.seriesId).key("n").value(s.name).endObject();
    w.endArray().endObject();
    return w.data();
}

// Collects everything a build needs into one self-contained value, so the static bodies need no
// access to the pipeline object. The hidden set travels as a list and the preferences as JSON
// text; each body turns both back into their original types.
_CanonicalArgs CatalogDiskPipeline::argsFor(const QString &profileId, const QString &kind,
    const QSet<QString> &hiddenCategoryIds, const CatalogProfilePreferences &preferences) const
{
    const CatalogWritePass files(CatalogWritePassKey(), m_store, profileId);
    _CanonicalArgs args;
    args.rawPath = files.rawFile(kind);
    args.canonicalPath = files.canonicalPath(kind);
    args.searchIndexPath = files.searchIndexPath(kind);
    // For live the two optional paths stay unset, and _buildCanonicalLive does not look at them.
    if (kind != catalog_kind::live) {
        args.variantIndexPath = files.variantIndexPath(kind);
        args.scoringPath = files.scoringIndexPath(kind);
    }
    args.hiddenCategoryIds = QStringList(hiddenCategoryIds.cbegin(), hiddenCategoryIds.cend());
    args.preferencesJson = preferences.toJson();
    return args;
}

CatalogBuildPhases CatalogDiskPipeline::lastMoviePhases()
{
    return t_lastMoviePhases;
}

// Reads and filters the raw file, groups the kept movies, writes the outputs and returns the
// number of groups, not of raw records: five raw movies falling into three groups give 3.
int CatalogDiskPipeline::_buildCanonicalMovies(const _CanonicalArgs &args)
{
    const QSet<QString> hidden(args.hiddenCategoryIds.cbegin(), args.hiddenCategoryIds.cend());
    const CatalogProfilePreferences preferences = CatalogProfilePreferences::fromJsonText(args.preferencesJson);
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QList<Movie> kept = _readMaps<Movie>(args.rawPath,
        [&](const Movie &m) { return !isHidden(m.categoryId, hidden) && !isLikelyAdultVodTitle(m.name); });
    // restart() returns the elapsed time and sets the clock back to zero, so the read, group and
    // write times do not overlap.
    const qint64 readMs = stopwatch.restart();

    const QList<CanonicalCatalogGroup<Movie>> groups = canonicalMovieGroups(kept, preferences);
    QList<Movie> primaries;
    primaries.reserve(groups.size());
    // Points into `groups` instead of copying the variants. `groups` is const and lives until the
    // function returns, so the pointers hold during the write.
    QList<const CanonicalCatalogGroup<Movie> *> shared;
    for (const auto &group : groups) {
        primaries.append(group.primary);
        // A title without copies gets no line in the variant index; readCatalogVariantIndex would
        // skip a group of one anyway.
        if (group.variants.size() > 1)
            shared.append(&group);
    }
    const qint64 groupMs = stopwatch.restart();

    std::vector<Output> outputs {
        {args.canonicalPath, rowsOf<Movie>(primaries, &movieJson)},
        {args.searchIndexPath, rowsOf<Movie>(primaries, &CatalogDiskPipeline::_movieSearchIndexMap)},
    };
    // The canonical file, the search index and the scoring file are all filled from `primaries`,
    // so they hold the same titles in the same order.
    if (args.scoringPath)
        outputs.push_back({*args.scoringPath, rowsOf<Movie>(primaries, &CatalogDiskPipeline::_movieScoringMap)});
    if (args.variantIndexPath)
        outputs.push_back({*args.variantIndexPath, [&](CatalogDiskWriter &w) {
                               for (const auto *group : shared)
                                   w.addJson(_movieVariantIndexMap(*group));
                           }});
    writeOutputsTogether(outputs);
    const qint64 writeMs = stopwatch.elapsed();

    // Reached only when the whole set was written. A build that throws leaves the previous numbers
    // in place.
    t_lastMoviePhases = {readMs, groupMs, writeMs, int(primaries.size())};
    qCInfo(lcCatalogDisk).noquote() << QStringLiteral(
        "[CATALOG] build movies phases: read=%1ms group=%2ms write=%3ms count=%4")
                                           .arg(readMs)
                                           .arg(groupMs)
                                           .arg(writeMs)
                                           .arg(primaries.size());
    return int(primaries.size());
}

// Takes the same steps as the movie build, without phase times.
int CatalogDiskPipeline::_buildCanonicalSeries(const _CanonicalArgs &args)
{
    const QSet<QString> hidden(args.hiddenCategoryIds.cbegin(), args.hiddenCategoryIds.cend());
    const CatalogProfilePreferences preferences = CatalogProfilePreferences::fromJsonText(args.preferencesJson);
    const QList<Series> kept = _readMaps<Series>(args.rawPath,
        [&](const Series &s) { return !isHidden(s.categoryId, hidden) && !isLikelyAdultVodTitle(s.name); });
    const QList<CanonicalCatalogGroup<Series>> groups = canonicalSeriesGroups(kept, preferences);
    QList<Series> primaries;
    primaries.reserve(groups.size());
    for (const auto &group : groups)
        primaries.append(group.primary);

    std::vector<Output> outputs {
        {args.canonicalPath, rowsOf<Series>(primaries, &seriesJson)},
        {args.searchIndexPath, rowsOf<Series>(primaries, &CatalogDiskPipeline::_seriesSearchIndexMap)},
    };
    if (args.scoringPath)
        outputs.push_back({*args.scoringPath, rowsOf<Series>(primaries, &CatalogDiskPipeline::_seriesScoringMap)});
    if (args.variantIndexPath)
        outputs.push_back({*args.variantIndexPath, [&](CatalogDiskWriter &w) {
                               for (const auto &group : groups) {
                                   // The test for copies is made while writing, so no separate
                                   // list of shared groups is needed.
                                   if (group.variants.size() > 1)
                                       w.addJson(_seriesVariantIndexMap(group));
                               }
                           }});
    writeOutputsTogether(outputs);
    return int(primaries.size());
}

// Filters by hidden category only; the adult title test is not applied to channels.
// canonicalLiveStreams returns a flat list instead of groups, which is why there is nothing to put
// into a variant index.
int CatalogDiskPipeline::_buildCanonicalLive(const _CanonicalArgs &args)
{
    const QSet<QString> hidden(args.hiddenCategoryIds.cbegin(), args.hiddenCategoryIds.cend());
    const CatalogProfilePreferences preferences = CatalogProfilePreferences::fromJsonText(args.preferencesJson);
    const QList<StreamItem> kept
        = _readMaps<StreamItem>(args.rawPath, [&](const StreamItem &s) { return !isHidden(s.categoryId, hidden); });
    const QList<StreamItem> canonical = canonicalLiveStreams(kept, preferences);
    writeOutputsTogether({
        {args.canonicalPath, rowsOf<StreamItem>(canonical, &liveJson)},
        {args.searchIndexPath, rowsOf<StreamItem>(canonical, &CatalogDiskPipeline::_liveSearchIndexMap)},
    });
    return int(canonical.size());
}

// The parameters are taken by value because a coroutine can outlast its caller's arguments. The
// paths and the gate are settled before the co_await, and no member of the pipeline is used after
// it. The series and live versions below follow the same order.
QCoro::Task<int> CatalogDiskPipeline::buildCanonicalMovies(
    QSet<QString> hiddenCategoryIds, CatalogProfilePreferences preferences, QString profileId) const
{
    _CanonicalArgs args = argsFor(profileId, catalog_kind::movies, hiddenCategoryIds, preferences);
    // Without a gate from the constructor, the build shares the process-wide one.
    CatalogIsolateGate &gate = m_gate ? *m_gate : catalogIsolateGate();
    const auto build = [](_CanonicalArgs a) { return _buildCanonicalMovies(a); };
    co_return co_await gatedCatalogCompute(build, std::move(args), QStringLiteral("build_movies"), gate);
}

QCoro::Task<int> CatalogDiskPipeline::buildCanonicalSeries(
    QSet<QString> hiddenCategoryIds, CatalogProfilePreferences preferences, QString profileId) const
{
    _CanonicalArgs args = argsFor(profileId, catalog_kind::series, hiddenCategoryIds, preferences);
    CatalogIsolateGate &gate = m_gate ? *m_gate : catalogIsolateGate();
    const auto build = [](_CanonicalArgs a) { return _buildCanonicalSeries(a); };
    co_return co_await gatedCatalogCompute(build, std::move(args), QStringLiteral("build_series"), gate);
}

QCoro::Task<int> CatalogDiskPipeline::buildCanonicalLive(
    QSet<QString> hiddenCategoryIds, CatalogProfilePreferences preferences, QString profileId) const
{
    _CanonicalArgs args = argsFor(profileId, catalog_kind::live, hiddenCategoryIds, preferences);
    CatalogIsolateGate &gate = m_gate ? *m_gate : catalogIsolateGate();
    const auto build = [](_CanonicalArgs a) { return _buildCanonicalLive(a); };
    co_return co_await gatedCatalogCompute(build, std::move(args), QStringLiteral("build_live"), gate);
}

} // namespace orvanel
