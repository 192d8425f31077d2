// The Movies screen on a 60,000-movie generated catalogue (12 categories of 5,000, each work
// present 2 to 5 times): the time from choosing a 5,000-movie category pill to the grid's
// first drawn frame, and the event loop's longest stall meanwhile. Three roads: the category
// shard with grouping behind the gate, the raw catalogue filtered when no shard exists, and
// the raw sources switch (no grouping). The window renders offscreen.
//
//   build/bench/bench_vod_grid [--runs N]

#include "bench_catalog_files.h"
#include "bench_support.h"

#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/models/category.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/gated_catalog.h"
#include "core/vod/vod_catalog_providers.h"
#include "features/vod/vod_screen_model.h"
#include "shared/widgets/movie_grid_model.h"
#include "shared/widgets/vod_services.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace orvanel;

namespace {

// Fills a temporary folder with a generated catalogue, opens the real Movies screen on it in a QML
// window, and times how long a category choice takes to reach a drawn frame. The files and the
// saved categories have to be in place before the window is created, since the screen loads from
// them. Each timed choice is preceded by a return to the whole catalogue and a wait for background
// work to end, so that earlier work does not count in it. The results are printed as a table with
// one row per road.
const QString kProfile = QStringLiteral("bench");

// Processes events until the condition holds, and returns false once the time is up. The condition
// is tested first, so one that already holds returns true without processing anything. The clock
// is read only between rounds, so a long handler can push the wait past its limit.
template<typename Pred> bool waitFor(Pred done, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The outcome of one pill choice: the time to the first frame, the longest stall on the way there,
// and the number of grid entries.
struct Pass {
    double firstFrameMs = 0;
    double stallMs = 0;
    int count = 0;
};

// Chooses the pill and waits for the first frame swapped after the grid holds its movies.
Pass choose(QQuickWindow *window, VodScreenModel *model, const QString &pill)
{
    bench::StallProbe probe;
    bool framed = false;
    // Frames swapped before the grid holds its movies, such as those of a loading state, must not
    // end the measurement. Only a swap after this turns true counts.
    bool armed = false;
    QElapsedTimer timer;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (armed)
            framed = true;
    });
    // The probe and the clock both start before the pill is selected, so work done inside
    // selectPill itself is included.
    probe.start();
    timer.start();
    model->selectPill(pill);
    waitFor([&] {
        if (!armed && model->bodyState() == QLatin1String("grid") && model->grid()->count() > 0) {
            armed = true;
            // Asks for one more frame. If the window had already drawn the filled grid and had
            // nothing left to change, no further swap would come and the wait would run to its
            // timeout.
            window->requestUpdate();
        }
        return framed;
    });
    Pass pass;
    pass.firstFrameMs = timer.nsecsElapsed() / 1e6;
    probe.stop();
    pass.stallMs = probe.stallMs();
    pass.count = model->grid()->count();
    // The handler refers to local variables of this function, so it must be cut off before they go
    // out of scope; the window lives on and keeps swapping frames.
    QObject::disconnect(connection);
    return pass;
}

// Back on the whole catalogue, once every catalog view has finished its work (a preference
// change regroups the canonical view in the background and stores it).
void backToDiscovery(Scope &scope, VodScreenModel *model)
{
    model->selectDiscovery();
    waitFor([&] {
        return model->bodyState() == QLatin1String("grid") && !vodMoviesCanonicalCatalogProvider(scope)->isLoading()
            && !vodMoviesCatalogProvider(scope)->isLoading() && !vodStreamsProvider(scope)->isLoading();
    });
    // Nothing signals the end of the follow-up work, so events are processed for a further 1.5
    // seconds, whatever the providers report. This keeps late work out of the next timed choice.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before the QGuiApplication is constructed, which is when Qt picks its platform
    // plugin. A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
    }
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString base = dir.path();
    const CatalogDiskStore store(base);
    testing::CatalogGeneratorOptions options;
    // 60,000 movies over 12 categories gives the 5,000 per category that the timed choices show.
    options.movies = 60000;
    options.channels = 10;
    options.series = 10;
    options.categories = 12;
    testing::XtreamCatalog catalog = testing::generateCatalog(options);
    // Poster addresses on a closed loopback port: the tiles ask, nothing answers, nothing leaves.
    for (auto &entry : catalog.movies)
        entry.json.replace(testing::kBaseUrlToken, "http://127.0.0.1:9");
    bench::writeRawCatalog<Movie>(store, kProfile, catalog_kind::movies, catalog.movies);
    // Each movie is read and written again through Movie, so the shard lines have the form the
    // model itself produces. They are grouped by category here, and only two of the groups reach
    // the disk.
    QHash<QString, QList<QByteArray>> shards;
    for (const auto &entry : catalog.movies) {
        const auto doc = json::parse(entry.json);
        shards[entry.categoryId].append(Movie::fromJson(*doc).toJson());
    }
    QList<Category> categories;
    for (const auto &entry : catalog.vodCategories) {
        Category c;
        c.categoryId = entry.categoryId;
        c.categoryName = entry.name;
        categories.append(c);
    }
    // The three roads each use a category of their own, so no pass finds another's cached list.
    const QString shardCategory = categories.value(0).categoryId;
    const QString rawCategory = categories.value(1).categoryId;
    const QString rawSourcesCategory = categories.value(2).categoryId;
    // Shards are written for the first and third categories only. The second is left without one
    // on purpose, which sends its choice down the raw catalogue road.
    store.writeCategoryShardNow(kProfile, catalog_kind::movies, shardCategory, shards.value(shardCategory));
    store.writeCategoryShardNow(kProfile, catalog_kind::movies, rawSourcesCategory, shards.value(rawSourcesCategory));
    out << "catalogue: " << catalog.movies.size() << " movies in " << categories.size() << " categories ("
        << shards.value(shardCategory).size() << " in the chosen one)\n";

    LocalStorageInitOptions init;
    // The same folder the store has just written to, so the opened storage finds the catalogue
    // files.
    init.appSupportDir = base;
    init.secrets = std::make_shared<InMemorySecretService>();
    if (!bench::awaitDone(LocalStorage::init(init))) {
        out << "storage did not open\n";
        return 1;
    }
    Scope scope;
    auto *storage = new LocalStorage();
    installLocalStorage(scope, storage);
    activeProfileIdProvider(scope)->activate(kProfile, *storage);
    bench::awaitDone(CatalogCache(*storage).saveCachedVodCategories(categories, kProfile));
    out << "catalog gate: " << catalogIsolateGate().maxConcurrency() << " job(s) at once\n";

    // Declared before the engine and the window, so it is destroyed after them; the QML holds a
    // plain pointer to it.
    VodServices services(scope);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Orvanel.Shared
import Orvanel.Features.Vod
Window {
    id: win
    required property VodServices services
    width: 1280
    height: 720
    visible: true
    VodScreen { objectName: "screen"; anchors.fill: parent; services: win.services }
}
)",
        QUrl(QStringLiteral("qrc:/bench_vod_grid.qml")));
    // The services property is required, so it must be passed at creation; setting it afterwards
    // would be too late and the window would not be created.
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{QStringLiteral("services"), QVariant::fromValue(&services)}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    // Covers a failed creation too: the cast of a null root gives null.
    if (!window) {
        out << "window: " << component.errorString() << "\n";
        return 1;
    }
    auto *model = root->findChild<VodScreenModel *>(QStringLiteral("vodScreenModel"));
    QElapsedTimer opened;
    opened.start();
    // A missing model ends the test before the wait, and the message below checks for it again.
    // The first fill gets five minutes instead of the default two, as it covers the whole
    // catalogue.
    if (!model
        || !waitFor(
            [&] { return model->bodyState() == QLatin1String("grid") && model->grid()->count() > 0; }, 300000)) {
        out << "the discovery grid did not fill: " << (model ? model->bodyState() : QStringLiteral("no model"));
        if (auto *all = allVodStreamsProvider(scope); all->hasError())
            out << " (" << all->errorText() << ")";
        out << "\n";
        return 1;
    }
    out << "discovery grid of " << model->grid()->count() << " movies after " << opened.elapsed() << " ms\n\n";

    out << "| road | movies shown | first frame | longest stall |\n|---|---|---|---|\n";
    const auto report = [&](const QString &road, const QList<Pass> &passes) {
        // The time and the movie count come from the quickest pass, but the stall is the worst of
        // all passes. Passes of 40 ms with a 20 ms stall and 35 ms with a 12 ms stall print as
        // 35.0 ms and 20.0 ms.
        Pass best = passes.first();
        double worstStall = 0;
        for (const Pass &p : passes) {
            if (p.firstFrameMs < best.firstFrameMs)
                best = p;
            worstStall = std::max(worstStall, p.stallMs);
        }
        out << "| " << road << " | " << best.count << " | " << QString::number(best.firstFrameMs, 'f', 1) << " ms | "
            << QString::number(worstStall, 'f', 1) << " ms |\n";
        out.flush();
    };

    // Each run starts cold for its category: the list providers compute again.
    const auto measure = [&](const QString &category, bool raw) {
        QList<Pass> passes;
        for (int i = 0; i < runs; ++i) {
            // The preference is set before the return to discovery, so the regrouping it can cause
            // falls into the settling time and not into the measurement.
            bench::awaitDone(catalogProfilePreferencesProvider(scope)->setShowRawIptvSources(raw));
            backToDiscovery(scope, model);
            // Comes after the settling and directly before the timed choice, so the list computed
            // in the previous run is not reused.
            invalidateProvider(scope, vod_provider_keys::vodStreams);
            passes.append(choose(window, model, category));
        }
        return passes;
    };
    report(QStringLiteral("category shard, grouped behind the gate"), measure(shardCategory, false));
    report(QStringLiteral("no shard: raw catalogue filtered, grouped"), measure(rawCategory, false));
    report(QStringLiteral("category shard, raw sources"), measure(rawSourcesCategory, true));
    out << "\npeak " << bench::peakKiB() / 1024 << " MiB\n";
    // The window goes first, while the services, the engine and the scope it works with still
    // exist.
    root.reset();
    return 0;
}
