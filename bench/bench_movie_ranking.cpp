// Movie source options over a large catalog: 100,000 movies, about 5 % of them copies of another
// title. Without a variant index the whole catalog is ranked on a catalog job behind the gate;
// with one only the title's group is scored. Prints the time per request and the longest stall
// of the UI event loop (a 1 ms timer probe) while it runs.
//   bench_movie_ranking [--movies N] [--runs N]
// Target: no stall over 50 ms.

#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/json.h"
#include "features/player/player_source_options.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace orvanel;

namespace {

// Times the player's source options for movies over a generated catalog, first without a variant
// index and then with one. The generated catalog comes with the ids of the titles that have
// copies; those ids become the requests, and the same catalog is grouped into the index for the
// second pass. Both passes share one PlayerSourceOptions, and the index is swapped by overriding
// its provider in the scope. Storage has to be initialised before the scope is filled, and the
// scope has to be gone before the shared store closes.
template<typename T> QCoro::Task<T> give(T value)
{
    // The parameter is taken by value and lives in the coroutine frame, so the result does not
    // depend on the caller's object lasting.
    co_return value;
}

const QStringList kTitles {QStringLiteral("Dune"), QStringLiteral("Arrival"), QStringLiteral("Heat"),
    QStringLiteral("Alien"), QStringLiteral("Solaris"), QStringLiteral("Memento"), QStringLiteral("Gravity")};
const QStringList kTags {QStringLiteral("4K"), QStringLiteral("FR"), QStringLiteral("VOSTFR"), QStringLiteral("1080p")};

// Every twentieth title gets two more copies under other tags.
QList<Movie> generate(int count, QList<std::int64_t> &duplicated)
{
    QList<Movie> movies;
    movies.reserve(count);
    std::int64_t id = 1;
    // Twenty numbers yield 22 movies. For 100,000 movies that is 4,545 full rounds (99,990 movies)
    // and one more group at i = 90,900, so 4,546 ids are recorded.
    for (int i = 0; movies.size() < count; ++i) {
        // The running number keeps titles distinct while words repeat every 7 and years every 70:
        // i = 71 gives "Arrival 71 (1951)".
        const QString title = kTitles[i % kTitles.size()] + QLatin1Char(' ') + QString::number(i) + QStringLiteral(" (")
            + QString::number(1950 + i % 70) + QLatin1Char(')');
        const int copies = i % 20 == 0 ? 3 : 1;
        if (copies > 1)
            duplicated.append(id);
        // The size is checked again here so that a group cannot push the list past count; the last
        // group may be cut short by it.
        for (int c = 0; c < copies && movies.size() < count; ++c) {
            Movie movie;
            movie.streamId = id++;
            // The first copy keeps the bare title, c = 1 and c = 2 append FR and VOSTFR. indexOf
            // depends on this prefix and on copies being neighbours.
            movie.name = c == 0 ? title : title + QLatin1Char(' ') + kTags[c % kTags.size()];
            movie.containerExtension = QStringLiteral("mkv");
            movies.append(movie);
        }
    }
    return movies;
}

SourceVariantIndex indexOf(const QList<Movie> &movies)
{
    SourceVariantIndex index;
    // Engaged even if no group is found, unlike the default-constructed index that main uses for
    // the first pass.
    index.emplace();
    for (qsizetype i = 0; i + 2 < movies.size(); ++i) {
        // Comparing the next name is enough because copies are written in threes: "Dune 0 (1950)
        // FR" begins with "Dune 0 (1950) ", the title after the group does not.
        const QString base = movies[i].name;
        if (!movies[i + 1].name.startsWith(base + QLatin1Char(' ')))
            continue;
        auto group = std::make_shared<json::Document>();
        group->SetArray();
        for (qsizetype c = i; c < i + 3; ++c) {
            json::Value variant(rapidjson::kObjectType);
            variant.AddMember("id", json::Value(static_cast<int64_t>(movies[c].streamId)), group->GetAllocator());
            const QByteArray name = movies[c].name.toUtf8();
            // Passing the allocator copies the text into the group's document; without it the
            // value would point into name, which dies with this iteration.
            variant.AddMember("n", json::Value(name.constData(), group->GetAllocator()), group->GetAllocator());
            variant.AddMember("x", "mkv", group->GetAllocator());
            group->PushBack(variant, group->GetAllocator());
        }
        // The three ids share one document, so a lookup by any copy finds the whole group.
        for (qsizetype c = i; c < i + 3; ++c)
            index->insert(movies[c].streamId, group);
        // Together with the loop's own step this moves on by three, past the copies just grouped.
        i += 2;
    }
    return index;
}

// One entry of ms and stalls per run; options keeps the last run's count, or -1 if that run gave
// no result.
struct Figures {
    QList<double> ms;
    QList<double> stalls;
    double worstStallMs = 0;
    qsizetype options = 0;
};

// Cycles through ids when there are more runs than ids. The list must not be empty, as its size is
// the divisor, and report needs at least one run.
Figures measure(PlayerSourceOptions &sources, const QList<std::int64_t> &ids, int runs)
{
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        bench::StallProbe probe;
        probe.start();
        QElapsedTimer timer;
        timer.start();
        const auto options = bench::await(sources._movieSourceOptions(QStringLiteral("mkv"), ids[run % ids.size()]));
        // Read before the probe is stopped, so stopping it is not part of the request's time.
        figures.ms.append(timer.nsecsElapsed() / 1e6);
        probe.stop();
        figures.worstStallMs = std::max(figures.worstStallMs, probe.stallMs());
        figures.stalls.append(probe.stallMs());
        figures.options = options ? options->size() : -1;
    }
    return figures;
}

// Works on its own copy, so sorting ms leaves the caller's order alone; stalls stay in run order.
// The median is the element at size / 2, the sixth smallest of ten.
void report(QTextStream &out, const QString &title, Figures figures)
{
    std::sort(figures.ms.begin(), figures.ms.end());
    out << title << ": median " << QString::number(figures.ms[figures.ms.size() / 2], 'f', 1) << " ms, worst "
        << QString::number(figures.ms.last(), 'f', 1) << " ms, longest UI stall "
        << QString::number(figures.worstStallMs, 'f', 1) << " ms, " << figures.options << " options\n  stalls per run:";
    for (const double stall : figures.stalls)
        out << ' ' << QString::number(stall, 'f', 1);
    out << " ms\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    int count = 100000;
    int runs = 10;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--movies"))
            count = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
    }

    QTemporaryDir dir;
    LocalStorageInitOptions init;
    init.appSupportDir = dir.path();
    init.secrets = std::make_shared<InMemorySecretService>();
    if (!bench::awaitDone(LocalStorage::init(init)))
        return 1;

    QList<std::int64_t> duplicated;
    const QList<Movie> movies = generate(count, duplicated);
    out << movies.size() << " movies, " << duplicated.size() << " titles with 3 copies; catalog gate "
        << catalogIsolateGate().maxConcurrency() << " job(s)\n";

    {
        // The inner block destroys the scope and its providers before the shared store is closed
        // below.
        Scope scope;
        installLocalStorage(scope, new LocalStorage());
        credentialProvider(scope)->set(Credential::fromXtreamInput(
            QStringLiteral("http://127.0.0.1:9"), QStringLiteral("bench"), QStringLiteral("bench")));
        scope.override(catalog_view_keys::vodMoviesCatalogRaw,
            new MovieListProvider([movies](ViewRun) { return give(movies); }, &scope));
        scope.override(catalog_view_keys::movieSourceVariantIndex,
            new SourceVariantIndexProvider([](ViewRun) { return give(SourceVariantIndex()); }, &scope));
        PlayerSourceOptions sources(scope);
        report(out, QStringLiteral("no variant index (ranked in the gate)"), measure(sources, duplicated, runs));

        const SourceVariantIndex index = indexOf(movies);
        // Replaces the empty index under the same key, so this has to come after the first
        // measurement. The ids stay the same, which keeps both rows comparable.
        scope.override(catalog_view_keys::movieSourceVariantIndex,
            new SourceVariantIndexProvider([index](ViewRun) { return give(index); }, &scope));
        report(out, QStringLiteral("variant index"), measure(sources, duplicated, runs));
    }
    LocalStorage::closeSharedStore();
    return 0;
}
