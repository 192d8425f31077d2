// The Series pill lists over a profile of 200,000 series (three copies of each title): one
// category of 20,000 series read from its shard and, with the shard gone, filtered from the raw
// catalog; then favourites of 699 and 700 series (grouped inline and behind the gate). Each row is
// the time to the list and the longest stall of the event loop meanwhile (a 1 ms timer probe).
// The raw catalog is read once before the rows, as the screen has it by then.
//   bench_series_lists [--series N] [--category N]

#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/preferences/favorites_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/series/series_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/gated_catalog.h"

#include "bench_support.h"
#include "support/catalog_fixture_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

using namespace orvanel;
using orvanel::testing::CatalogFixtureFiles;

namespace {

const QString kProfile = QStringLiteral("bench");
const QString kCategory = QStringLiteral("7");

QString titleOf(int n)
{
    static const QString syllables = QStringLiteral("bacedifogulamenirosuta");
    QString word;
    for (int rest = n; word.isEmpty() || rest > 0; rest /= 11)
        word += syllables.mid((rest % 11) * 2, 2);
    word[0] = word[0].toUpper();
    return QStringLiteral("Show ") + word;
}

// Title n in three copies ("FR | ", "|EN| ", plain); the first `inCategory` series sit in kCategory.
QList<Series> makeSeries(int count, int inCategory)
{
    QList<Series> out;
    out.reserve(count);
    static const QString prefixes[] = {QStringLiteral("FR | "), QStringLiteral("|EN| "), QString()};
    for (int i = 0; i < count; ++i) {
        Series s;
        s.seriesId = i + 1;
        s.name = prefixes[i % 3] + titleOf(i / 3);
        s.categoryId = i < inCategory ? kCategory : QString::number(8 + i % 40);
        s.cover = QStringLiteral("http://img.test/%1.jpg").arg(i + 1);
        out.append(s);
    }
    return out;
}

void writeLines(const QString &path, const QList<Series> &series, bool onlyCategory)
{
    auto writer = CatalogDiskWriter::open(path);
    for (const Series &s : series) {
        if (!onlyCategory || s.categoryId == kCategory)
            writer->addJson(s.toJson());
    }
    writer->finishTemporary();
    writer->publish();
}

void row(QTextStream &out, Scope &scope, const QString &name, const std::optional<QString> &selection)
{
    selectedSeriesCategoryProvider(scope)->set(std::nullopt);
    invalidateProvider(scope, series_provider_keys::seriesList);
    bench::StallProbe probe;
    probe.start();
    QElapsedTimer timer;
    timer.start();
    selectedSeriesCategoryProvider(scope)->set(selection);
    const auto list = bench::await(awaitProviderValue(seriesListProvider(scope)));
    const qint64 ms = timer.elapsed();
    probe.stop();
    out << QStringLiteral("  %1 %2 series  %3 ms  longest stall %4 ms\n")
               .arg(name, -34)
               .arg(list ? list->size() : -1, 7)
               .arg(ms, 5)
               .arg(probe.stallMs(), 0, 'f', 1);
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int count = 200000;
    int inCategory = 20000;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--series"))
            count = args[i + 1].toInt();
        if (args[i] == QLatin1String("--category"))
            inCategory = args[i + 1].toInt();
    }
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.gate.info=false\norvanel.catalog.disk.info=false"));
    QTextStream out(stdout);

    QTemporaryDir temp;
    const CatalogDiskStore store(temp.path());
    store.createCatalogFolder();
    const QList<Series> series = makeSeries(count, inCategory);
    writeLines(CatalogFixtureFiles::of(store, kProfile).rawPath(catalog_kind::series), series, false);
    const QString shard = CatalogFixtureFiles::of(store, kProfile).shardPath(catalog_kind::series, kCategory);
    QDir().mkpath(QFileInfo(shard).absolutePath());
    writeLines(shard, series, true);

    LocalStorageInitOptions init;
    init.appSupportDir = temp.path();
    init.secrets = std::make_shared<InMemorySecretService>();
    bench::awaitDone(LocalStorage::init(init));

    {
        Scope scope;
        auto *storage = new LocalStorage();
        installLocalStorage(scope, storage);
        activeProfileIdProvider(scope)->activate(kProfile, *storage);
        QElapsedTimer timer;
        timer.start();
        const auto raw = bench::await(awaitProviderValue(vodSeriesCatalogRawProvider(scope)));
        out << "raw catalog: " << (raw ? raw->size() : -1) << " series read in " << timer.elapsed() << " ms; gate "
            << catalogIsolateGate().maxConcurrency() << " job(s) at once\n";

        row(out, scope, QStringLiteral("category from its shard"), kCategory);
        QFile::remove(shard);
        row(out, scope, QStringLiteral("category by the filter fallback"), kCategory);
        FavoritesNotifier *favorites = favoritesProvider(scope);
        for (int i = 1; i <= 700; ++i) {
            if (i == 700)
                row(out, scope, QStringLiteral("favourites, 699 (inline grouping)"), series_pill::favorites);
            bench::awaitDone(favorites->setFavorite(TitleIdentity {std::nullopt, TitleKind::series, i * 3 - 2}, true));
        }
        row(out, scope, QStringLiteral("favourites, 700 (gated grouping)"), series_pill::favorites);
    }
    out << "peak " << bench::peakRssKiB() / 1024 << " MiB\n";
    LocalStorage::closeSharedStore();
    return 0;
}
