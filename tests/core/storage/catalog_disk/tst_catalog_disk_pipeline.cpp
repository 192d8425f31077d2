/*
 * Checks the pipeline that turns a kind's raw catalog into its canonical file and search index
 * and, for movies and series, a scoring and a variant index. Most tests write a raw file into a
 * temporary store, call a static builder with prepared arguments and compare the output files line
 * by line; for movies the expected groups come from the grouping function itself. The failure
 * tests require an error that leaves the previous outputs untouched. The last test runs the builds
 * as tasks through a gate. Each test starts with a new folder and store.
 */
#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/grouping/canonical_groups.h"
#include "core/storage/catalog_disk/catalog_disk_pipeline.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/gated_catalog.h"

#include "catalog_fixture_files.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using orvanel::testing::CatalogFixtureFiles;
using orvanel::testing::runTask;

namespace {

// Creates the parent folder, replaces an existing file and ends each line, the last one included,
// with a newline. The failure tests also use it to plant old outputs.
void writeLines(const QString &path, const QList<QByteArray> &lines)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (const QByteArray &line : lines)
        f.write(line + "\n");
}

// A missing file and an empty one both give an empty list, so tests that care about the difference
// check for the file itself.
QList<QByteArray> linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The split leaves an empty piece after the final newline: "a\nb\n" gives "a", "b" and "".
    // Dropping it makes the size the number of lines; an empty file gives one empty piece and so
    // no lines.
    QList<QByteArray> lines = f.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Records are made with Movie::toJson, so the raw lines have the form the canonical lines are
// compared in. A category or backdrop that is not asked for stays unset, and the "mkv" extension
// is looked for again as `x` in the variant index.
QByteArray movieLine(int id, const QString &name, const QString &category = QString(), bool backdrop = false)
{
    Movie m;
    m.streamId = id;
    m.name = name;
    m.containerExtension = QStringLiteral("mkv");
    if (!category.isEmpty())
        m.categoryId = category;
    if (backdrop)
        m.backdrop = QStringLiteral("http://img/b%1.jpg").arg(id);
    m.rating = 7.5;
    m.year = QStringLiteral("2021");
    return m.toJson();
}

// Messages of the catalog disk category, captured while alive.
class PhaseLines {
public:
    // Messages are collected whatever their type or category and are not passed on to the previous
    // handler, so callers pick their lines by text. Create the object before the build whose
    // messages are wanted.
    PhaseLines()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { s_lines.append(message); });
    }
    ~PhaseLines() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Static because the message handler is a plain function without captures. Two objects alive
    // at once would share this list, and the second would clear it.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

class CatalogDiskPipelineTest : public QObject {
    Q_OBJECT

private:
    // Declared before the store, so that on destruction the folder outlives the store that points
    // into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CatalogDiskStore> m_store;

    // The pipeline lives for this call alone; the builders are static and work from the returned
    // arguments, which is how the tests run them without a task or gate.
    _CanonicalArgs args(const QString &kind, const QStringList &hidden = {}) const
    {
        CatalogDiskPipeline pipeline(*m_store);
        return CatalogFixtureFiles::pipelineArgs(
            pipeline, "p", kind, QSet<QString>(hidden.cbegin(), hidden.cend()), CatalogProfilePreferences {});
    }

    // Live has two outputs, the other kinds four. Tests loop over this list to check a kind's
    // outputs as one set.
    QStringList outputsOf(const QString &kind) const
    {
        QStringList paths {CatalogFixtureFiles::of(*m_store, "p").canonicalPath(kind),
            CatalogFixtureFiles::of(*m_store, "p").searchIndexPath(kind)};
        if (kind != catalog_kind::live)
            paths << CatalogFixtureFiles::of(*m_store, "p").scoringIndexPath(kind)
                  << CatalogFixtureFiles::of(*m_store, "p").variantIndexPath(kind);
        return paths;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, so no test sees the files of another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<CatalogDiskStore>(m_dir->path());
    }

    void missingRawFileGivesEmptyOutputs()
    {
        QCOMPARE(CatalogDiskPipeline::_buildCanonicalMovies(args("movies")), 0);
        QCOMPARE(CatalogDiskPipeline::_buildCanonicalLive(args("live")), 0);
        // Four movie files and two live ones. Each must exist with no content: an empty catalog is
        // written out, not skipped.
        for (const QString &path : outputsOf("movies") + outputsOf("live")) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QCOMPARE(QFileInfo(path).size(), 0);
        }
        // Empty outputs count as a complete set, so a playlist without movies is not taken for one
        // that was never built. A task without a value counts as a failure here.
        QVERIFY(runTask(m_store->hasDerivedCatalogArtifactsForKind("p", "movies")).value.value_or(false));
    }

    void moviesFilterGroupAndIndex()
    {
        // The Dune titles are there to form a group of several variants and Rocky to stand alone.
        // 105 goes because its category 9 is hidden, 106 because of its title although category 1
        // is visible.
        writeLines(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies"),
            {movieLine(101, "Dune 1080p", "1", true), movieLine(102, "Dune (1984) 720p", "1"),
                movieLine(103, "Dune [MULTI] 720p", "1"), movieLine(104, "Rocky (1976)"),
                movieLine(105, "Hidden Film", "9"), movieLine(106, "XXX Adult Title", "1")});
        PhaseLines phases;
        const int count = CatalogDiskPipeline::_buildCanonicalMovies(args("movies", {"9"}));

        // The same grouping as the grouping itself gives over the kept records.
        QList<Movie> kept;
        // The first four raw lines, 101 to 104, are those the filters keep. Records to be dropped
        // must stay at the end of the fixture for this cut to hold.
        for (const QByteArray &line : linesOf(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies")).mid(0, 4))
            kept.append(Movie::fromJson(*json::parse(line)));
        // Uses the same default preferences as args; with others the order or the primaries could
        // differ from the build's.
        const auto groups = canonicalMovieGroups(kept, CatalogProfilePreferences {});
        QCOMPARE(count, int(groups.size()));

        const auto canonical = linesOf(CatalogFixtureFiles::of(*m_store, "p").canonicalPath("movies"));
        QCOMPARE(canonical.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(canonical[i], groups[i].primary.toJson());
        const QByteArray all = linesOf(CatalogFixtureFiles::of(*m_store, "p").canonicalPath("movies")).join('\n');
        QVERIFY(!all.contains("Hidden Film"));
        QVERIFY(!all.contains("Adult"));

        const auto search = linesOf(CatalogFixtureFiles::of(*m_store, "p").searchIndexPath("movies"));
        QCOMPARE(search.size(), count);
        const auto doc = json::parse(search[0]);
        QStringList keys;
        for (auto it = doc->MemberBegin(); it != doc->MemberEnd(); ++it)
            keys << it->name.GetString();
        // The order of the keys is compared too, not just their presence.
        QCOMPARE(keys,
            (QStringList {"stream_id", "name", "st", "stream_icon", "category_id", "container_extension", "releaseDate",
                "year", "backdrop_path", "rating", "tmdb_id"}));
        // A missing value is written as null and its key kept, so each search record has the same
        // set of keys.
        QVERIFY((*doc)["stream_icon"].IsNull());
        QCOMPARE(json::toQString((*doc)["st"]), normalize(titleForCatalogSearch(groups[0].primary.name)));
        // Only 101 has a backdrop, so this applies when the first group's primary carries one. The
        // single address must come out as an array of one.
        if (groups[0].primary.backdrop) {
            QVERIFY((*doc)["backdrop_path"].IsArray());
            QCOMPARE((*doc)["backdrop_path"].Size(), 1u);
        }

        const auto scoring = linesOf(CatalogFixtureFiles::of(*m_store, "p").scoringIndexPath("movies"));
        QCOMPARE(scoring.size(), count);
        // Unlike the search index, a scoring line leaves out what is not set: this record has no
        // category, and no category_id key appears.
        const auto score = json::parse(scoring.last());
        QStringList scoringKeys;
        for (auto it = score->MemberBegin(); it != score->MemberEnd(); ++it)
            scoringKeys << it->name.GetString();
        QCOMPARE(scoringKeys, (QStringList {"stream_id", "name", "rating", "year"}));

        // One line per group of two or more, listing the group's variants in order.
        const auto variants = linesOf(CatalogFixtureFiles::of(*m_store, "p").variantIndexPath("movies"));
        // Groups of one have no line in the index, so the position in the file is counted apart
        // from the position among the groups.
        int multi = 0;
        for (const auto &group : groups) {
            if (group.variants.size() < 2)
                continue;
            const auto line = json::parse(variants[multi++]);
            QCOMPARE(int((*line)["v"].Size()), int(group.variants.size()));
            for (int i = 0; i < group.variants.size(); ++i) {
                QCOMPARE((*line)["v"][i]["id"].GetInt64(), group.variants[i].streamId);
                QCOMPARE(json::toQString((*line)["v"][i]["x"]), QStringLiteral("mkv"));
            }
        }
        // Without a group of two or more the loop above would have compared nothing.
        QVERIFY(multi > 0);
        QCOMPARE(variants.size(), multi);

        const QString expected = QStringLiteral("count=%1").arg(count);
        QStringList phaseLines;
        for (const QString &line : phases.lines()) {
            if (line.startsWith("[CATALOG] build movies phases: read="))
                phaseLines << line;
        }
        // One line per build. The timings vary from run to run, so the labels and the final count
        // are checked and the figures are not.
        QCOMPARE(phaseLines.size(), 1);
        QVERIFY(phaseLines[0].endsWith(expected));
        QVERIFY(phaseLines[0].contains("ms group=") && phaseLines[0].contains("ms write="));
    }

    void seriesAndLive()
    {
        // One of the three remains: 2 is dropped for its title and 3 because category "h" is
        // hidden.
        writeLines(CatalogFixtureFiles::of(*m_store, "p").rawPath("series"),
            {"{\"series_id\":1,\"name\":\"Prison Break\",\"category_id\":\"2\",\"genre\":\"Drama\"}",
                "{\"series_id\":2,\"name\":\"XXX Show\"}",
                "{\"series_id\":3,\"name\":\"Other\",\"category_id\":\"h\"}"});
        PhaseLines phases;
        QCOMPARE(CatalogDiskPipeline::_buildCanonicalSeries(args("series", {"h"})), 1);
        const auto search = json::parse(linesOf(CatalogFixtureFiles::of(*m_store, "p").searchIndexPath("series"))[0]);
        QStringList keys;
        for (auto it = search->MemberBegin(); it != search->MemberEnd(); ++it)
            keys << it->name.GetString();
        // Series carry `cover` where movies have `stream_icon`, and no container extension.
        QCOMPARE(keys,
            (QStringList {"series_id", "name", "st", "cover", "category_id", "releaseDate", "year", "backdrop_path",
                "rating", "tmdb_id"}));
        // The raw record holds nothing but fields that scoring keeps, genre among them, so it
        // comes back unchanged.
        QCOMPARE(linesOf(CatalogFixtureFiles::of(*m_store, "p").scoringIndexPath("series")),
            QList<QByteArray> {
                "{\"series_id\":1,\"name\":\"Prison Break\",\"category_id\":\"2\",\"genre\":\"Drama\"}"});

        // The title filter that drops a film or a series does not apply to live: the first channel
        // stays, and only the hidden category removes the second, which leaves one.
        writeLines(CatalogFixtureFiles::of(*m_store, "p").rawPath("live"),
            {"{\"stream_id\":1,\"name\":\"XXX Channel\",\"category_id\":null}",
                "{\"stream_id\":2,\"name\":\"News\",\"category_id\":\"h\"}"});
        QCOMPARE(CatalogDiskPipeline::_buildCanonicalLive(args("live", {"h"})), 1);
        QCOMPARE(linesOf(CatalogFixtureFiles::of(*m_store, "p").searchIndexPath("live")),
            QList<QByteArray> {"{\"stream_id\":1,\"name\":\"XXX Channel\",\"st\":\"xxx channel\",\"stream_icon\":null,"
                               "\"epg_channel_id\":null,\"category_id\":null,\"current_program\":null}"});
        QVERIFY(!QFile::exists(CatalogFixtureFiles::of(*m_store, "p").variantIndexPath("live")));
        // The messages of both builds are in the list; the phase line belongs to the movie build
        // alone.
        for (const QString &line : phases.lines())
            QVERIFY(!line.contains("phases"));
    }

    void readFailureTouchesNoOutput()
    {
        for (const QString &path : outputsOf("movies"))
            writeLines(path, {"{\"old\":1}"});
        // The broken line follows a valid one, so the failure comes after a record has already
        // been read.
        writeLines(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies"), {movieLine(1, "Film"), "{not json"});
        bool failed = false;
        // Only the pipeline's own error type is caught; any other exception would escape and fail
        // the test.
        try {
            CatalogDiskPipeline::_buildCanonicalMovies(args("movies"));
        } catch (const CatalogDiskError &) {
            failed = true;
        }
        QVERIFY(failed);
        for (const QString &path : outputsOf("movies"))
            QCOMPARE(linesOf(path), QList<QByteArray> {"{\"old\":1}"});
    }

    void writeFailureKeepsThePreviousSet()
    {
        for (const QString &path : outputsOf("movies"))
            writeLines(path, {"{\"old\":1}"});
        writeLines(
            CatalogFixtureFiles::of(*m_store, "p").rawPath("movies"), {movieLine(1, "Film"), movieLine(2, "Other")});
        // The variant index, written last, cannot get its temporary file.
        QDir().mkpath(CatalogFixtureFiles::of(*m_store, "p").variantIndexPath("movies") + ".tmp");
        // A folder now sits where the variant index's temporary file would go, so that file cannot
        // be opened, while the other three outputs can still be prepared.
        bool failed = false;
        try {
            CatalogDiskPipeline::_buildCanonicalMovies(args("movies"));
        } catch (const CatalogDiskError &) {
            failed = true;
        }
        QVERIFY(failed);
        for (const QString &path : outputsOf("movies")) {
            // The old content must survive in all four files, so no output may be replaced until
            // the whole set has been written.
            QCOMPARE(linesOf(path), QList<QByteArray> {"{\"old\":1}"});
            // For the variant index that path is the folder made above, so it is left out; the
            // other temporary files must have been removed.
            if (!path.endsWith("_variant_index.jsonl"))
                QVERIFY2(!QFile::exists(path + ".tmp"), qPrintable(path));
        }
    }

    void buildsThroughTheGate()
    {
        writeLines(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies"),
            {movieLine(1, "Film"), movieLine(2, "Other film")});
        // A gate of its own, so that the active count checked at the end covers these two builds
        // and nothing else.
        CatalogIsolateGate gate(8);
        CatalogDiskPipeline pipeline(*m_store, gate);
        auto built = runTask(pipeline.buildCanonicalMovies({}, CatalogProfilePreferences {}, "p"), 20000);
        QVERIFY2(built.ok(), qPrintable(built.errorText()));
        QCOMPARE(*built.value, 2);

        writeLines(CatalogFixtureFiles::of(*m_store, "p").rawPath("series"), {"oops"});
        auto failed = runTask(pipeline.buildCanonicalSeries({}, CatalogProfilePreferences {}, "p"), 20000);
        // The read error arrives as the task's error instead of an exception thrown here. Checking
        // `finished` as well tells it from a task that ran out of time.
        QVERIFY(failed.finished && failed.error);
        // The gate's place must be given back after the failed build as well as after the
        // successful one.
        QCOMPARE(gate.active(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_GUILESS_MAIN(CatalogDiskPipelineTest)
#include "tst_catalog_disk_pipeline.moc"
