// catalog_tool trending --dir DIR --profile ID [--tmdb ORIGIN] [--key KEY] — opens the storage of
// DIR (the application-support folder holding "catalog/") with ID as the open profile, asks TMDB
// for the weekly trending movies and shows (by default the loopback stand-in of
// `orvanel-standins`, port 18485) and prints the matched pairs in trending order with the road
// that served them: "disk" (the canonical file, matched on a catalog job), "signature hit" (the
// pairs stored by an earlier run with the same canonical file and trending list) or "memory"
// (no canonical file: the canonical catalog in memory). A second run over the same folder shows
// the signature hit. The key is the one stored in DIR, else --key, else the stand-in's.

#include "catalog_tool.h"

#include "../bench_support.h"

#include "core/api/tmdb/tmdb_config.h"
#include "core/media/trending/trending_providers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"

#include "tmdb_stand_in.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTextStream>

namespace {

using namespace orvanel;

int usage()
{
    QTextStream(stderr) << "usage: catalog_tool trending --dir DIR --profile ID [--tmdb ORIGIN] [--key KEY]\n";
    return 2;
}

using tool::option;
using tool::settle;

QString yearOf(const std::optional<QString> &date)
{
    return date && date->size() >= 4 ? date->left(4) : QStringLiteral("----");
}

int command(const QStringList &args)
{
    QString dir = option(args, QStringLiteral("--dir"));
    const QString profile = option(args, QStringLiteral("--profile"));
    if (dir.isEmpty() || !isValidProfileId(profile))
        return usage();
    dir = tool::appSupportFolder(dir);
    QString origin = option(args, QStringLiteral("--tmdb"));
    if (origin.isEmpty())
        origin = QStringLiteral("http://127.0.0.1:18485");
    setTmdbOrigins(origin, origin);
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.gate.info=false"));
    if (!tool::openFolderStorage(dir))
        return 1;

    int status = 0;
    {
        Scope scope;
        auto *storage = new LocalStorage();
        installLocalStorage(scope, storage);
        if (!storage->getTmdbApiKey()) {
            QString key = option(args, QStringLiteral("--key"));
            if (key.isEmpty())
                key = QString::fromLatin1(testing::TmdbStandIn::kDefaultKey);
            bench::awaitDone(storage->setTmdbApiKey(key));
        }
        activeProfileIdProvider(scope)->activate(profile, *storage);

        QElapsedTimer timer;
        timer.start();
        MatchedTrendingMoviesProvider *movies = matchedTrendingMoviesProvider(scope);
        MatchedTrendingShowsProvider *shows = matchedTrendingShowsProvider(scope);
        if (!settle({movies, shows}, 300'000, true)) {
            QTextStream(stderr) << "the trending providers did not settle\n";
            return 1;
        }
        QTextStream out(stdout);
        out << "movies (" << movies->source() << "):";
        if (movies->hasError()) {
            out << " error: " << movies->errorText();
            status = 1;
        }
        out << "\n";
        for (const MatchedTrendingMovie &pair : movies->value().value_or(QList<MatchedTrendingMovie> {}))
            out << "  " << pair.tmdb.title << " (" << yearOf(pair.tmdb.releaseDate) << ", tmdb " << pair.tmdb.id
                << ") -> " << pair.iptv.name << " [" << pair.iptv.streamId << "]\n";
        out << "shows (" << shows->source() << "):";
        if (shows->hasError()) {
            out << " error: " << shows->errorText();
            status = 1;
        }
        out << "\n";
        for (const MatchedTrendingShow &pair : shows->value().value_or(QList<MatchedTrendingShow> {}))
            out << "  " << pair.tmdb.name << " (" << yearOf(pair.tmdb.firstAirDate) << ", tmdb " << pair.tmdb.id
                << ") -> " << pair.iptv.name << " [" << pair.iptv.seriesId << "]\n";
        out << "settled in " << timer.elapsed() << " ms, peak " << orvanel::tool::peakMemoryKiB() << " KiB\n";
    }
    LocalStorage::closeSharedStore();
    return status;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(trending, "trending --dir DIR --profile ID [--tmdb ORIGIN] [--key KEY]", command);
