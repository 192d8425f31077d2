// catalog_tool home-search --dir DIR --profile ID --kind movies|series|live --query Q [--limit N]
// Loads the profile's search-index files from the catalog store in DIR (the folder that holds
// "catalog/") into the home search worker and prints the best rows, "score order<TAB>name<TAB>
// the row", then the load time and the query time on stderr.

#include "catalog_tool.h"

#include "core/search/home_search_service.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "support/catalog_fixture_files.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

namespace {

using namespace orvanel;
using orvanel::testing::CatalogFixtureFiles;

int usage()
{
    QTextStream(stderr) << "usage: catalog_tool home-search --dir DIR --profile ID --kind movies|series|live --query Q "
                           "[--limit N]\n";
    return 2;
}

QString option(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

// Lets ordinary code block on a coroutine: a small inner coroutine awaits the task, stores its
// value or its exception, and stops a local event loop. The loop keeps events running meanwhile,
// which the task may need in order to finish.
template<typename T> T wait(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    auto body = [&]() -> QCoro::Task<> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    };
    auto running = body();
    // The inner coroutine starts as soon as it is called and may already be done here. Its quit()
    // then came before the loop ran and has no effect, so an unconditional exec() would never
    // return.
    if (!value && !error)
        loop.exec();
    // The exception is carried out of the coroutine and thrown again here, so the caller can catch
    // it as if from a normal call.
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

// Gives a bool because wait() keeps the result in a std::optional, which cannot hold void. The
// service is taken by reference and must outlive the task; wait() ensures this by blocking until
// it ends.
QCoro::Task<bool> load(HomeSearchService &service, HomeSearchConfig config)
{
    co_await service.ensureLoaded(std::move(config));
    co_return true;
}

int command(const QStringList &args)
{
    const QString dir = option(args, QStringLiteral("--dir"));
    const QString profile = option(args, QStringLiteral("--profile"));
    const QString kind = option(args, QStringLiteral("--kind"));
    const QString query = option(args, QStringLiteral("--query"));
    bool limitOk = true;
    const QString limitText = option(args, QStringLiteral("--limit"));
    // Without --limit, toInt is not called and `limitOk` keeps its initial true, giving 80 rows.
    // Text such as "abc" clears it and leads to the usage text, while 0 is accepted.
    const int limit = limitText.isEmpty() ? 80 : limitText.toInt(&limitOk);
    // --query is checked for presence, not content, so an explicitly empty query is passed on to
    // the service.
    if (dir.isEmpty() || profile.isEmpty() || !args.contains(QStringLiteral("--query")) || !limitOk || limit < 0
        || !QStringList {QStringLiteral("movies"), QStringLiteral("series"), QStringLiteral("live")}.contains(kind))
        return usage();
    // The tool reads a folder it is pointed at, outside any storage: it names the files as the
    // writer that made them.
    const CatalogDiskStore store(dir);
    const CatalogWritePass files = CatalogFixtureFiles::of(store, profile);
    // The index files of all three kinds are offered whatever --kind says; the kind only matters
    // later, in the query. The load time therefore does not stand for one kind alone.
    const std::optional<HomeSearchConfig> config = homeSearchConfigOf(profile,
        CatalogReadPass::existing(CatalogFixtureFiles::file(files.searchIndexPath(QStringLiteral("movies")))),
        CatalogReadPass::existing(CatalogFixtureFiles::file(files.searchIndexPath(QStringLiteral("series")))),
        CatalogReadPass::existing(CatalogFixtureFiles::file(files.searchIndexPath(QStringLiteral("live")))), {}, {},
        {});
    if (!config) {
        QTextStream(stderr) << "no search index for profile " << profile << " in "
                            << CatalogFixtureFiles::catalogDir(store) << "\n";
        return 1;
    }
    HomeSearchService service;
    QElapsedTimer timer;
    timer.start();
    try {
        wait(load(service, *config));
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << "\n";
        return 1;
    }
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    // Restarting here keeps the load out of the query time.
    timer.restart();
    const QList<HomeSearchRow> rows = wait(service.query(kind, query, limit));
    const double queryMs = double(timer.nsecsElapsed()) / 1e6;
    QTextStream out(stdout);
    int rank = 0;
    for (const HomeSearchRow &row : rows) {
        // The row is parsed only to show its name. If parsing fails, the name column stays empty
        // and the row's text is still printed in full.
        const auto doc = json::parse(row);
        out << ++rank << '\t' << (doc ? json::string(json::member(*doc, "name")) : QString()) << '\t'
            << QString::fromUtf8(row) << '\n';
    }
    QTextStream(stderr) << rows.size() << " rows; load " << QString::number(loadMs, 'f', 1) << " ms, query "
                        << QString::number(queryMs, 'f', 2) << " ms\n";
    return 0;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(
    home_search, "home-search --dir DIR --profile ID --kind movies|series|live --query Q [--limit N]", command);
