// The catalog views over a generated profile: 60,000 movies, 20,000 series and 15,000 channels
// as raw JSON lines without canonical files (written as bench_catalog_pipeline writes them).
// Measures the time to each raw, canonical and selected value and to the home picks, the
// longest stall of the event loop (a 1 ms timer probe) and the same again on a warm restart,
// when the canonical views come from the signature cache; then the peak memory.
//   bench_catalog_views [--movies N] [--series N] [--channels N] [--keep DIR [--generate-only]]
// --keep writes into DIR (kept) instead of a temporary folder; with --generate-only it stops after
// writing the raw files, for `catalog_tool views --dir DIR --profile bench`.

#include "core/catalog_providers/home_catalog_providers.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/stream_item.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/gated_catalog.h"

#include "bench_catalog_files.h"
#include "catalog_generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace orvanel;

namespace {

const QString kProfile = QStringLiteral("bench");

// The longest gap between two ticks of a 1 ms timer, beyond the 1 ms itself.
class StallProbe : public QObject {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestNs = std::max(m_longestNs, now - m_lastNs - 1'000'000);
            m_lastNs = now;
        });
    }
    void start()
    {
        m_longestNs = 0;
        m_clock.start();
        m_lastNs = 0;
        m_timer.start(1);
    }
    double stop()
    {
        m_timer.stop();
        return double(m_longestNs) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};

struct Watched {
    QString name;
    ProviderBase *provider;
    std::function<qsizetype()> count;
    std::function<QString()> source;
    qint64 readyMs = -1;
};

template<typename T> Watched watched(const QString &name, CatalogViewProvider<T> *provider)
{
    return Watched {name, provider,
        [provider] {
            if constexpr (std::is_same_v<T, bool>)
                return qsizetype(provider->value().value_or(false));
            else
                return qsizetype(provider->value() ? provider->value()->size() : 0);
        },
        [provider] { return provider->source(); }};
}

// Opens the profile in a fresh scope (a new LocalStorage: its decoded-catalog memo starts cold, as
// after a restart), reads every view and waits until all of them have a value.
void runPass(const QString &title, QTextStream &out)
{
    Scope scope;
    auto *storage = new LocalStorage();
    installLocalStorage(scope, storage);
    StallProbe probe;
    probe.start();
    QElapsedTimer timer;
    timer.start();
    activeProfileIdProvider(scope)->activate(kProfile, *storage);
    QList<Watched> views {
        watched(QStringLiteral("raw movies"), vodMoviesCatalogRawProvider(scope)),
        watched(QStringLiteral("raw series"), vodSeriesCatalogRawProvider(scope)),
        watched(QStringLiteral("raw live"), liveStreamsCatalogRawProvider(scope)),
        watched(QStringLiteral("canonical movies"), vodMoviesCanonicalCatalogProvider(scope)),
        watched(QStringLiteral("canonical series"), vodSeriesCanonicalCatalogProvider(scope)),
        watched(QStringLiteral("live (canonical)"), liveStreamsCatalogProvider(scope)),
        watched(QStringLiteral("selected movies"), vodMoviesCatalogProvider(scope)),
        watched(QStringLiteral("selected series"), vodSeriesCatalogProvider(scope)),
        watched(QStringLiteral("home movies"), homeMoviesProvider(scope)),
        watched(QStringLiteral("home series"), homeSeriesProvider(scope)),
        watched(QStringLiteral("live preview"), liveCatalogPreviewProvider(scope)),
        watched(QStringLiteral("has movies"), homeHasMoviesProvider(scope)),
    };
    QEventLoop loop;
    auto check = [&] {
        bool all = true;
        for (Watched &view : views) {
            if (view.readyMs < 0 && !view.provider->isLoading())
                view.readyMs = timer.elapsed();
            all = all && view.readyMs >= 0;
        }
        if (all)
            loop.quit();
    };
    for (Watched &view : views)
        QObject::connect(view.provider, &ProviderBase::changed, &loop, check);
    QTimer::singleShot(0, &loop, check);
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    loop.exec();
    // Let the last cache writes finish inside the probe.
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double stall = probe.stop();

    out << "== " << title << " ==\n";
    for (const Watched &view : views) {
        out << QStringLiteral("  %1 %2 ms  count=%3  from %4%5\n")
                   .arg(view.name, -17)
                   .arg(view.readyMs, 6)
                   .arg(view.count())
                   .arg(view.source())
                   .arg(
                       view.provider->hasError() ? QStringLiteral("  ERROR ") + view.provider->errorText() : QString());
    }
    out << QStringLiteral("  longest event-loop stall: %1 ms\n").arg(stall, 0, 'f', 1);
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString keep;
    const bool generateOnly = args.contains(QStringLiteral("--generate-only"));
    testing::CatalogGeneratorOptions options;
    options.movies = 60000;
    options.series = 20000;
    options.channels = 15000;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--movies"))
            options.movies = args[i + 1].toInt();
        if (args[i] == QLatin1String("--series"))
            options.series = args[i + 1].toInt();
        if (args[i] == QLatin1String("--channels"))
            options.channels = args[i + 1].toInt();
        if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.gate.info=false\norvanel.catalog.disk.info=false"));
    QTextStream out(stdout);

    QTemporaryDir temp;
    const QString base = keep.isEmpty() ? temp.path() : QDir(keep).absolutePath();
    QDir().mkpath(base);
    const CatalogDiskStore store(base);
    QElapsedTimer timer;
    timer.start();
    const testing::XtreamCatalog catalog = testing::generateCatalog(options);
    bench::writeRawCatalog<Movie>(store, kProfile, catalog_kind::movies, catalog.movies);
    bench::writeRawCatalog<Series>(store, kProfile, catalog_kind::series, catalog.series);
    bench::writeRawCatalog<StreamItem>(store, kProfile, catalog_kind::live, catalog.live);
    out << "generated " << catalog.movies.size() << " movies, " << catalog.series.size() << " series, "
        << catalog.live.size() << " channels in " << timer.elapsed() << " ms into "
        << testing::CatalogFixtureFiles::catalogDir(store) << "\n";
    if (generateOnly)
        return 0;

    LocalStorageInitOptions init;
    init.appSupportDir = base;
    init.secrets = std::make_shared<InMemorySecretService>();
    bool ready = false;
    auto opened = [&]() -> QCoro::Task<> {
        co_await LocalStorage::init(init);
        ready = true;
    };
    opened();
    while (!ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    out << "catalog gate: " << catalogIsolateGate().maxConcurrency() << " job(s) at once\n";

    runPass(QStringLiteral("cold start (no canonical files, empty signature cache)"), out);
    runPass(QStringLiteral("warm restart (signature cache)"), out);
    out << "peak " << bench::peakKiB() / 1024 << " MiB\n";
    LocalStorage::closeSharedStore();
    return 0;
}
