// The Live TV tab's lists over a large catalog: 100,000 channels in 1,500 categories (one of
// them holding 5,000 channels) with 500 favourites, every channel present in 2 or 3 copies
// (one channel group). Measures how long `liveStreamsForCategoryProvider` takes for All, the
// 5,000-channel category and the favourites (grouped per channel), the longest stretch the
// event loop waited meanwhile, and the search latency once typing paused: inline on 1,999
// channels and on the catalog search worker for 60,000, p50 and p95 over varied queries.

#include "bench_support.h"
#include "support/fake_live_catalog.h"

#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog/search/fuzzy_search.h"
#include "core/live/live_catalog_providers.h"
#include "core/preferences/favorites_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace orvanel;
using namespace orvanel::bench;

namespace {

constexpr int kChannels = 100'000;
// Includes the big category: the others get the ids 1 to 1,499.
constexpr int kCategories = 1'500;
constexpr int kBigCategory = 5'000;
constexpr int kFavorites = 500;

const QStringList &brands()
{
    static const QStringList names = {QStringLiteral("Info"), QStringLiteral("Sport"), QStringLiteral("Cinéma"),
        QStringLiteral("Kids"), QStringLiteral("Music"), QStringLiteral("Voyage"), QStringLiteral("Cuisine"),
        QStringLiteral("Nature"), QStringLiteral("Auto Moto"), QStringLiteral("Comedy")};
    return names;
}

// Builds the catalog from the index alone, without random numbers, so it is the same on every run.
// Stream ids run from 1 to kChannels.
QList<StreamItem> makeChannels()
{
    static const QStringList prefixes
        = {QStringLiteral("FR | "), QStringLiteral("|EN| "), QStringLiteral("DE - "), QStringLiteral("[ES] ")};
    static const QStringList qualities = {QStringLiteral(" HD"), QStringLiteral(" FHD"), QStringLiteral(" 4K")};
    QList<StreamItem> channels;
    channels.reserve(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        const int group = i / 3; // three copies of each channel (the last group may have fewer)
        StreamItem c;
        c.streamId = i + 1;
        // Copies of a channel differ only in the quality at the end. Group 13 takes prefix 13 % 4
        // = 1 and brand 13 % 10 = 3, so its first copy is "|EN| Kids 13 HD".
        c.name = prefixes.at(group % prefixes.size()) + brands().at(group % brands().size())
            + QStringLiteral(" %1").arg(group) + qualities.at(i % 3);
        // The copies share the guide id and the logo address, while their stream ids differ.
        c.epgChannelId = QStringLiteral("ch%1.tv").arg(group);
        // Outside the big category, copies of one channel fall into neighbouring categories:
        // indexes 5001 to 5003 are all group 1667 but get the ids 505, 506 and 507. Group 1666
        // even straddles the border, with two copies in "big" and one in 504.
        c.categoryId = i < kBigCategory ? QStringLiteral("big") : QString::number(1 + i % (kCategories - 1));
        c.streamIcon = QStringLiteral("http://logos.test/%1.png").arg(group);
        channels.append(c);
    }
    return channels;
}

struct Percentiles {
    double p50 = 0;
    double p95 = 0;
};

Percentiles percentiles(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    // The product loses its fraction when it becomes an index: 60 samples give index 30 for p50
    // and 57 for p95. The list must not be empty.
    const auto at = [&](double q) { return samples.at(std::min<qsizetype>(samples.size() - 1, q * samples.size())); };
    return {at(0.50), at(0.95)};
}

QStringList queriesFor(const QList<StreamItem> &channels, int count)
{
    // A fixed seed, so the same list and count give the same queries every time.
    QRandomGenerator random(20261214);
    QStringList queries;
    for (int i = 0; i < count; ++i) {
        const QString name = channels.at(random.bounded(channels.size())).name;
        // Alternate whole words, a prefix and a typo.
        switch (i % 3) {
        case 0:
            // Fields are counted between spaces, so the result depends on the prefix: "FR | Info 0
            // HD" gives "Info 0", but "|EN| Kids 13 HD" has no space inside its prefix and gives
            // "13 HD".
            queries << name.section(u' ', 2, 3);
            break;
        case 1:
            // Half of the name, prefix included, and at least 3 characters: "FR | Info 0 HD" gives
            // "FR | In".
            queries << name.left(std::max<qsizetype>(3, name.size() / 2));
            break;
        default: {
            QString typo = name.section(u' ', 2, 3);
            // Swaps the second and third characters, so "Info 0" becomes "Ifno 0". Texts of 3
            // characters or fewer stay as they are.
            if (typo.size() > 3)
                std::swap(typo[1], typo[2]);
            queries << typo;
        }
        }
    }
    return queries;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    // Declared before scope, so it is destroyed after it and the folder still exists while the
    // providers shut down.
    QTemporaryDir dir;
    LocalStorageInitOptions options;
    options.appSupportDir = dir.path();
    options.secrets = std::make_shared<InMemorySecretService>();
    // Storage has to be open before the LocalStorage object below is made and used; if that fails
    // the bench stops with exit code 1.
    if (!awaitDone(LocalStorage::init(options))) {
        out << "storage did not open\n";
        return 1;
    }
    Scope scope;
    auto *storage = new LocalStorage();
    installLocalStorage(scope, storage);
    activeProfileIdProvider(scope)->activate(QStringLiteral("bench"), *storage);

    const QList<StreamItem> raw = makeChannels();
    QElapsedTimer grouping;
    grouping.start();
    const QList<StreamItem> selected = canonicalLiveStreams(raw, CatalogProfilePreferences {});
    out << QStringLiteral("catalog: %1 channels, %2 after grouping (grouped in %3 ms)\n")
               .arg(raw.size())
               .arg(selected.size())
               .arg(grouping.elapsed());
    testing::FakeLiveCatalog catalog(scope);
    // Passes on both the full list and the grouped one, so the grouping timed above is not part of
    // the list timings below.
    catalog.publish(raw, selected);

    FavoritesNotifier *favorites = favoritesProvider(scope);
    for (int i = 0; i < kFavorites; ++i)
        awaitDone(
            favorites->setFavorite(TitleIdentity {std::nullopt, TitleKind::live, 1 + (i * 197) % kChannels}, true));

    struct Key {
        QString label;
        // No value stands for the All list.
        std::optional<QString> key;
    };
    for (const Key &key : {Key {QStringLiteral("All"), std::nullopt},
             Key {QStringLiteral("5,000-channel category"), QStringLiteral("big")},
             Key {QStringLiteral("favourites"), kLiveFavoritesKey}}) {
        StallProbe probe;
        // Started before the provider is requested, so work done directly inside that call counts
        // as a stall too.
        probe.start();
        QElapsedTimer timer;
        timer.start();
        LiveListProvider *member = liveStreamsForCategoryProvider(scope, key.key);
        QEventLoop loop;
        QObject::connect(member, &ProviderBase::changed, &loop, [&] {
            // A change can be signalled while the list is still loading, so only one that ends the
            // loading stops the wait.
            if (!member->isLoading())
                loop.quit();
        });
        // The list may be ready as soon as the provider is returned. Entering the loop then could
        // wait for a signal that never comes.
        if (member->isLoading())
            loop.exec();
        const qint64 elapsed = timer.elapsed();
        probe.stop();
        // The label is padded to 24 columns on the right. A count of -1 means that loading ended
        // without a value.
        out << QStringLiteral("%1: %2 channels in %3 ms, longest event-loop stall %4 ms\n")
                   .arg(key.label, -24)
                   .arg(member->value() ? member->value()->size() : -1)
                   .arg(elapsed)
                   .arg(probe.stallMs(), 0, 'f', 1);
    }

    // Search once the debounce has passed: inline below 2,000 channels.
    {
        const QList<StreamItem> small = selected.mid(0, 1999);
        // One memoizer serves all 60 queries, and its first call is among the samples, unlike in
        // the worker block below.
        FuzzySearchMemoizer<StreamItem> memoizer([](const StreamItem &c) { return c.name; });
        QList<double> samples;
        for (const QString &query : queriesFor(small, 60)) {
            QElapsedTimer timer;
            timer.start();
            const auto found = memoizer.filter(query, small);
            samples << timer.nsecsElapsed() / 1e6;
        }
        const Percentiles p = percentiles(samples);
        out << QStringLiteral("search, 1,999 channels inline: p50 %1 ms, p95 %2 ms\n")
                   .arg(p.p50, 0, 'f', 2)
                   .arg(p.p95, 0, 'f', 2);
    }
    // And on the worker from 2,000: the first search also sends the list to the worker.
    {
        // Cut from the ungrouped list: 100,000 entries hold only 33,334 distinct channels, so one
        // entry per channel could not fill 60,000.
        const QList<StreamItem> large = raw.mid(0, 60'000);
        const auto nameOf = [](const StreamItem &c) { return c.name; };
        QList<double> samples;
        double first = 0;
        // One query more than above: the first is reported apart, which leaves 60 samples for the
        // percentiles here too.
        const QStringList queries = queriesFor(large, 61);
        for (qsizetype i = 0; i < queries.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            // Waits for each answer before the next query, so a sample covers the whole trip to
            // the worker and back.
            const auto found
                = await(fuzzyFilterAsyncForLargeCatalog(queries.at(i), large, nameOf, kFuzzyMemoizerLimit));
            const double ms = timer.nsecsElapsed() / 1e6;
            // Kept out of the samples so that the cost of sending the list does not count in the
            // percentiles.
            if (i == 0)
                first = ms;
            else
                samples << ms;
        }
        const Percentiles p = percentiles(samples);
        out << QStringLiteral("search, 60,000 channels on the worker: first %1 ms, then p50 %2 ms, p95 %3 ms\n")
                   .arg(first, 0, 'f', 1)
                   .arg(p.p50, 0, 'f', 2)
                   .arg(p.p95, 0, 'f', 2);
    }
    out.flush();
    return 0;
}
