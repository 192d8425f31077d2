// catalog_tool views --dir DIR --profile ID — opens the storage of DIR (the application-support
// folder holding "catalog/"; its boxes are made there on first use) with ID as the open profile,
// reads the raw and canonical view of every kind and prints their counts, the canonical
// signature and where each value came from (file, box cache, raw, inline, gate, cache). A second
// run over the same folder shows the canonical views of large catalogs coming from the cache.

#include "catalog_tool.h"

#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/catalog_signature.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

using namespace orvanel;

// Opens a profile's storage and reports how its raw and canonical catalog views were produced. The
// command installs a storage object in a provider scope, activates the profile, then requests six
// providers and waits for them together. Once they have settled, it prints a line for each kind
// with counts, sources and signature, followed by the errors of its providers. A provider error
// turns the exit status to 1 but doesn't stop the rest of the report. Storage and profile must be
// in place before the providers are requested, because they read through both.
int usage()
{
    QTextStream(stderr) << "usage: catalog_tool views --dir DIR --profile ID\n";
    return 2;
}

using tool::option;
using tool::settle;

// Gives -1 when the provider holds no value, which keeps a view that failed to load distinct from
// one that loaded with 0 items.
template<typename T> qsizetype countOf(CatalogViewProvider<QList<T>> *provider)
{
    return provider->value() ? provider->value()->size() : -1;
}

int command(const QStringList &args)
{
    QString dir = option(args, QStringLiteral("--dir"));
    const QString profile = option(args, QStringLiteral("--profile"));
    if (dir.isEmpty() || !isValidProfileId(profile))
        return usage();
    dir = tool::appSupportFolder(dir);
    // Set before storage is opened, so that info messages of this category stay out of the output
    // from the start.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.gate.info=false"));
    if (!tool::openFolderStorage(dir))
        return 1;

    int status = 0;
    {
        // The inner block makes the scope, and the cache object declared after it, go away before
        // the shared store is closed below it.
        Scope scope;
        auto *storage = new LocalStorage();
        installLocalStorage(scope, storage);
        // Activation comes before the first provider request, so the views load for this profile.
        activeProfileIdProvider(scope)->activate(profile, *storage);

        QElapsedTimer timer;
        timer.start();
        auto *rawMovies = vodMoviesCatalogRawProvider(scope);
        auto *rawSeries = vodSeriesCatalogRawProvider(scope);
        auto *rawLive = liveStreamsCatalogRawProvider(scope);
        auto *movies = vodMoviesCanonicalCatalogProvider(scope);
        auto *series = vodSeriesCanonicalCatalogProvider(scope);
        auto *live = liveStreamsCatalogProvider(scope);
        const QList<ProviderBase *> all {rawMovies, rawSeries, rawLive, movies, series, live};
        if (!settle(all, 600'000)) {
            QTextStream(stderr) << "the views did not settle\n";
            return 1;
        }
        // Taken as soon as the providers have settled; the version lookups, signatures and
        // printing that follow are not counted.
        const qint64 elapsed = timer.elapsed();

        const CatalogProfilePreferences preferences = catalogProfilePreferencesProvider(scope)->state();
        const CatalogCache cache(*storage);
        // May be empty. The version lookups need a pass, so without one the signature is computed
        // with no version.
        const std::optional<CatalogReadPass> pass = catalogReadPassFor(*storage, profile);
        QTextStream out(stdout);
        // Captures by reference and sets the outer status on an error, so one failing kind marks
        // the run as failed while the others are still printed.
        auto print = [&](const QString &kind, ProviderBase *rawProvider, qsizetype rawCount, const QString &rawSource,
                         ProviderBase *canonicalProvider, qsizetype canonicalCount, const QString &canonicalSource,
                         CategoryKind categoryKind, std::optional<qint64> version) {
            const QSet<QString> hidden = hiddenCategoryIdsProvider(scope, categoryKind)->stateSet();
            // The signature takes the raw count, not the canonical one, together with the
            // preferences, hidden ids and version. The same function serves all three kinds, live
            // included. If the raw view has no value, the count passed in is -1.
            out << kind << ": raw " << rawCount << " (" << rawSource << ")  canonical " << canonicalCount << " ("
                << canonicalSource << ")  signature " << vodCanonicalSignature(rawCount, preferences, hidden, version)
                << "\n";
            for (ProviderBase *provider : {rawProvider, canonicalProvider}) {
                if (provider->hasError()) {
                    out << "  error: " << provider->errorText() << "\n";
                    status = 1;
                }
            }
        };
        // The two kind arguments must agree: the first is the printed label, and the category kind
        // picks which hidden ids enter the signature. Movies pair with the vod categories.
        print(catalog_kind::movies, rawMovies, countOf(rawMovies), rawMovies->source(), movies, countOf(movies),
            movies->source(), CategoryKind::vod, (pass ? cache.getCachedVodMoviesVersion(*pass) : std::nullopt));
        print(catalog_kind::series, rawSeries, countOf(rawSeries), rawSeries->source(), series, countOf(series),
            series->source(), CategoryKind::series, (pass ? cache.getCachedSeriesVersion(*pass) : std::nullopt));
        print(catalog_kind::live, rawLive, countOf(rawLive), rawLive->source(), live, countOf(live), live->source(),
            CategoryKind::live, (pass ? cache.getCachedLiveStreamsVersion(*pass) : std::nullopt));
        out << "settled in " << elapsed << " ms, peak " << orvanel::tool::peakMemoryKiB() << " KiB\n";
    }
    LocalStorage::closeSharedStore();
    return status;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(views, "views --dir DIR --profile ID", command);
