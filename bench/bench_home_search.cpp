// Home search worker: search-index files of 100,000 movies, 40,000 series and 30,000 channels
// (made from a generated provider catalog through the pipeline's own index rows). Prints the
// load time and the memory the worker holds, then p50 / p95 / max of 1,000 random queries of 2
// to 12 characters (pieces of catalog names, one in four with a typo) at limits 80 and 600,
// measured end to end through the worker (UI side: send, wait, receive the rows), once idle
// and once while a reload of all three files runs. --dir DIR keeps the files.

#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/stream_item.h"
#include "core/search/home_search_service.h"
#include "core/storage/catalog_disk/catalog_disk_pipeline.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"

#include "catalog_generator.h"
#include "support/catalog_fixture_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace orvanel;
using orvanel::testing::CatalogFixtureFiles;
using testing::CatalogRandom;

namespace {

// Finds the status line that begins with field and returns its number: "VmRSS:   123456 kB" gives
// 123456. The match is a plain prefix, so field must include the colon. Returns 0 when the file
// cannot be opened or no line matches.
long residentKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

struct Stats {
    double p50 = 0, p95 = 0, max = 0;
};

// Takes the samples by value, so sorting leaves the caller's order alone. The list must not be
// empty: size() - 1 would wrap around and back() would have nothing to return.
Stats statsOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    // Picks the nearest rank without interpolating. With 1,000 samples p95 is 0.95 * 999 + 0.5 =
    // 949.55, so index 949, and p50 is index 500.
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.95), ms.back()};
}

QString fmt(double ms)
{
    return QString::number(ms, 'f', 2);
}

// Turns each generated entry into a T and lets row make its index line, one row per line.
// Truncating matters with --dir, where a longer file from an earlier run would otherwise leave old
// rows at the end.
template<typename T>
void writeIndex(const QString &path, const QList<testing::CatalogEntry> &entries, QByteArray (*row)(const T &))
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    for (const testing::CatalogEntry &entry : entries) {
        const auto doc = json::parse(entry.json);
        file.write(row(T::fromJson(*doc)));
        file.write("\n");
    }
}

// Pieces of names: a random window of 2 to 12 characters; one query in four gets one letter changed.
QStringList makeQueries(const QStringList &names, int count, CatalogRandom &rng)
{
    QStringList queries;
    // Rejected draws do not count, so the loop runs until count queries exist. At least one name
    // must be long enough after normalize, or it would never end.
    while (queries.size() < count) {
        const QString name = normalize(names[rng.below(int(names.size()))]);
        const int length = rng.between(2, 12);
        if (name.size() < length)
            continue;
        // The + 1 lets the window reach the end of the name: 10 characters and a length of 4 give
        // 7 possible starts, 0 to 6.
        QString q = name.mid(rng.below(int(name.size() - length) + 1), length);
        if (rng.chance(25)) {
            const int at = rng.below(int(q.size()));
            // The new letter can equal the old one, so slightly fewer than a quarter of the
            // queries really differ from the catalog text. It can also replace a space.
            q[at] = QChar(u'a' + rng.below(26));
        }
        if (!q.trimmed().isEmpty())
            queries.append(q);
    }
    return queries;
}

// Runs a coroutine to its end from ordinary code, using a local event loop so that timers and
// answers from the worker are still delivered.
template<typename Fn> void drive(Fn fn)
{
    QEventLoop loop;
    bool done = false;
    // Named: a coroutine lambda's captures live in the lambda object, which must outlive the run.
    auto body = [&]() -> QCoro::Task<> {
        co_await fn();
        done = true;
        loop.quit();
    };
    auto task = body();
    // The body may finish without ever suspending. Its quit() then came before exec() and has no
    // effect, so entering the loop would wait forever.
    if (!done)
        loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir temp;
    const qsizetype dirAt = args.indexOf(QStringLiteral("--dir"));
    // A --dir without a value after it falls back to the temporary folder, which is deleted at
    // exit.
    const QString base = dirAt > 0 && dirAt + 1 < args.size() ? args[dirAt + 1] : temp.path();
    QTextStream out(stdout);

    const testing::XtreamCatalog catalog = testing::generateCatalog({30000, 100000, 40000, 20261214});
    CatalogDiskStore store(base);
    store.createCatalogFolder();
    const QString profile = QStringLiteral("bench");
    writeIndex<Movie>(CatalogFixtureFiles::of(store, profile).searchIndexPath(QStringLiteral("movies")), catalog.movies,
        &CatalogDiskPipeline::_movieSearchIndexMap);
    writeIndex<Series>(CatalogFixtureFiles::of(store, profile).searchIndexPath(QStringLiteral("series")),
        catalog.series, &CatalogDiskPipeline::_seriesSearchIndexMap);
    writeIndex<StreamItem>(CatalogFixtureFiles::of(store, profile).searchIndexPath(QStringLiteral("live")),
        catalog.live, &CatalogDiskPipeline::_liveSearchIndexMap);
    const CatalogWritePass files = CatalogFixtureFiles::of(store, profile);
    const auto config = homeSearchConfigOf(profile,
        CatalogReadPass::existing(CatalogFixtureFiles::file(files.searchIndexPath("movies"))),
        CatalogReadPass::existing(CatalogFixtureFiles::file(files.searchIndexPath("series"))),
        CatalogReadPass::existing(CatalogFixtureFiles::file(files.searchIndexPath("live"))), {}, {}, {});
    // Each size is rounded down to whole KiB before the sum, so the total can be almost 3 KiB
    // short.
    out << "index files: " << catalog.movies.size() << " movies, " << catalog.series.size() << " series, "
        << catalog.live.size() << " channels ("
        << QFileInfo(config->moviesIndexPath->path()).size() / 1024
            + QFileInfo(config->seriesIndexPath->path()).size() / 1024
            + QFileInfo(config->liveIndexPath->path()).size() / 1024
        << " KiB)\n";
    out.flush();

    HomeSearchService service;
    // Taken with the generated catalog already in memory, so the difference after loading leaves
    // the catalog out. The VmHWM peak printed below does include it.
    const long before = residentKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    drive([&]() -> QCoro::Task<> { co_await service.ensureLoaded(*config); });
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    const long after = residentKiB("VmRSS:");
    out << "load: " << fmt(loadMs) << " ms, resident +" << (after - before) / 1024 << " MiB (peak "
        << residentKiB("VmHWM:") / 1024 << " MiB for the whole process)\n";

    QStringList names;
    for (const auto &entry : catalog.movies)
        names.append(entry.name);
    // A fixed seed gives the same queries on each run of the program, and every limit and mode
    // below shares this one list.
    CatalogRandom rng(7);
    const QStringList queries = makeQueries(names, 1000, rng);

    // Lives outside run so that the second reloading pass goes on counting and does not repeat a
    // signature from the first.
    int reloads = 0;
    // Sends the queries one at a time, each after the previous answer has arrived, so no sample
    // includes time spent queued behind another query.
    const auto run = [&](int limit, bool duringReload) {
        std::vector<double> ms;
        int answeredDuringLoad = 0;
        // Set when a reload starts and cleared by the detached coroutine through a reference, so
        // this variable must stay alive until that coroutine ends.
        bool loadingNow = false;
        drive([&]() -> QCoro::Task<> {
            for (qsizetype i = 0; i < queries.size(); ++i) {
                // At most one reload runs at a time; the next starts at the first query after the
                // previous one has ended.
                if (duringReload && !loadingNow) {
                    // A new configuration (hidden ids change the signature) makes the worker read
                    // all three files again while the queries go on.
                    HomeSearchConfig next = *config;
                    next.hiddenLiveCategoryIds = {QStringLiteral("r%1").arg(++reloads)};
                    // The signature is a stored string that does not follow the changed field, so
                    // it is extended by hand.
                    next.signature += QStringLiteral("|reload%1").arg(reloads);
                    loadingNow = true;
                    // Everything the coroutine needs is passed as a parameter, not captured: the
                    // lambda object is gone after this statement and next after this block, while
                    // parameters live in the coroutine's own frame.
                    runDetached(
                        [](HomeSearchService &s, HomeSearchConfig c, bool &flag) -> QCoro::Task<> {
                            co_await s.ensureLoaded(c);
                            flag = false;
                        }(service, next, loadingNow),
                        QStringLiteral("bench.reload"));
                }
                const bool loading = loadingNow;
                QElapsedTimer t;
                t.start();
                auto asking = service.query(QStringLiteral("movies"), queries[i], limit);
                const QList<HomeSearchRow> rows = co_await std::move(asking);
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                // Counts a query only if a load was running both when it was sent and when its
                // rows arrived. No new load can start in between, so both checks see the same one.
                answeredDuringLoad += loading && loadingNow ? 1 : 0;
                Q_UNUSED(rows);
            }
        });
        const Stats s = statsOf(ms);
        out << "limit " << limit << (duringReload ? ", reloading" : ", idle     ") << ": p50 " << fmt(s.p50)
            << " ms, p95 " << fmt(s.p95) << " ms, max " << fmt(s.max) << " ms";
        if (duringReload)
            out << " (" << answeredDuringLoad << " of " << ms.size() << " answered while a load ran)";
        out << "\n";
        out.flush();
        // Let the last reload end before the next run.
        drive([&]() -> QCoro::Task<> {
            // Sleeping hands control back to the event loop, which the reload needs in order to
            // resume and clear the flag. Returning earlier would leave it with a reference to a
            // dead variable. After an idle run this ends at once.
            while (loadingNow)
                co_await sleepFor(Clock::system(), Millis(20));
        });
    };
    // The same queries on this thread over the same prepared texts: the matching alone.
    {
        // This second copy of the movies is released at the end of the block, before the worker
        // runs below start.
        const _ResidentCatalog movies = _loadCatalog(config->moviesIndexPath, {}, true);
        for (const int limit : {80, 600}) {
            std::vector<double> ms;
            for (const QString &q : queries) {
                QElapsedTimer t;
                t.start();
                // normalize is inside the timed part, so the figure covers preparing the query as
                // well as matching it.
                const QList<IndexedScore> hits = movies.texts.search(normalize(q), limit);
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                Q_UNUSED(hits);
            }
            const Stats s = statsOf(ms);
            out << "limit " << limit << ", matching only (this thread): p50 " << fmt(s.p50) << " ms, p95 " << fmt(s.p95)
                << " ms, max " << fmt(s.max) << " ms\n";
        }
    }
    // The idle runs come first, while the worker still has the original configuration; the
    // reloading runs replace it.
    run(80, false);
    run(600, false);
    run(80, true);
    run(600, true);
    // The last reload left the worker with a changed signature, so this asks for the original
    // configuration again. Nothing here is timed or printed.
    drive([&]() -> QCoro::Task<> { co_await service.ensureLoaded(*config); });
    return 0;
}
