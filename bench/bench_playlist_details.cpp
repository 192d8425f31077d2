// The per-id detail providers across playlist changes: two Xtream stand-ins reuse the same ids
// for other titles; fifty rounds alternate a playlist change (the open profile's credential) and
// a profile switch (the other profile with the other playlist). Between two changes the covers of
// 40 series cards and the posters of 40 movie cards are asked, and 4 films' and 4 shows' details
// are opened. Prints, at changes 1, 10, 25 and 50, how many providers the application scope holds
// and the resident memory.
//   bench_playlist_details [--rounds N] [--cards N]

#include "bench_support.h"
#include "xtream_stand_in.h"

#include "core/api/xtream_service.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/artwork/artwork_lookups.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/series/series_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/vod/vod_catalog_providers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>

#include <vector>

using namespace orvanel;

namespace {

// A show of 8 seasons of 20 episodes and a film with its plot and cast, for any id: each panel
// names its own titles by the same numbers.
QByteArray seriesInfoAnswer(const QString &panel, qint64 id)
{
    const QByteArray name = panel.toUtf8() + " show " + QByteArray::number(id);
    QByteArray out = R"({"info":{"name":")" + name + R"(","cover":"http://panel.test/s)" + QByteArray::number(id)
        + R"(.jpg","plot":"A show of the bench, long enough to weigh something in memory.","series_id":")"
        + QByteArray::number(id) + R"("},"episodes":{)";
    int episodeId = int(id) * 1000;
    for (int s = 1; s <= 8; ++s) {
        out += (s > 1 ? "," : "") + QByteArray("\"") + QByteArray::number(s) + "\":[";
        for (int e = 1; e <= 20; ++e, ++episodeId) {
            out += (e > 1 ? "," : "") + QByteArray(R"({"id":")") + QByteArray::number(episodeId) + R"(","episode_num":)"
                + QByteArray::number(e) + R"(,"title":")" + name + " S" + QByteArray::number(s) + "E"
                + QByteArray::number(e)
                + R"(","container_extension":"mkv","info":{"plot":"An episode.","duration":"00:42:00",)"
                + R"("movie_image":"http://panel.test/e.jpg"},"season":)" + QByteArray::number(s) + "}";
        }
        out += "]";
    }
    return out + "}}";
}

QByteArray vodInfoAnswer(const QString &panel, qint64 id)
{
    return R"({"info":{"name":")" + panel.toUtf8() + " film " + QByteArray::number(id)
        + R"(","movie_image":"http://panel.test/m)" + QByteArray::number(id)
        + R"(.jpg","plot":"A film of the bench.","cast":"A, B, C","genre":"Drama"},"movie_data":{"stream_id":)"
        + QByteArray::number(id) + R"(,"name":"Film","container_extension":"mkv"}})";
}

testing::XtreamCatalog panelCatalog(const QString &panel, int cards)
{
    testing::XtreamCatalog catalog = testing::XtreamCatalog::small();
    catalog.seriesInfo.clear();
    catalog.vodInfo.clear();
    for (qint64 id = 1; id <= cards; ++id) {
        catalog.seriesInfo.insert(id, seriesInfoAnswer(panel, id));
        catalog.vodInfo.insert(id, vodInfoAnswer(panel, id));
    }
    return catalog;
}

// Direct children of the scope that are providers: the per-id families among them.
int providerCount(Scope &scope)
{
    return int(scope.findChildren<ProviderBase *>(Qt::FindDirectChildrenOnly).size());
}

// Covers and posters of `cards` cards and the details of a few titles, all asked at once and
// awaited.
void askBetweenChanges(Scope &scope, int cards)
{
    std::vector<QCoro::Task<std::optional<QString>>> asked;
    for (int id = 1; id <= cards; ++id) {
        Series series;
        series.seriesId = id;
        series.name = QStringLiteral("Show %1").arg(id);
        asked.push_back(providerSeriesCoverOf(QPointer<Scope>(&scope), series));
        Movie movie;
        movie.streamId = id;
        movie.name = QStringLiteral("Film %1").arg(id);
        asked.push_back(providerMoviePosterOf(QPointer<Scope>(&scope), movie));
    }
    for (int id = 1; id <= 4; ++id) {
        bench::await(awaitProviderValue(vodInfoProvider(scope, id)));
        bench::await(awaitProviderValue(seriesInfoProvider(scope, id)));
    }
    for (QCoro::Task<std::optional<QString>> &task : asked)
        bench::await(std::move(task));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const QStringList args = app.arguments();
    const auto option = [&args](const char *name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };
    const int rounds = option("--rounds", 50);
    const int cards = option("--cards", 40);

    testing::XtreamStandIn first(panelCatalog(QStringLiteral("First"), cards));
    testing::XtreamStandIn second(panelCatalog(QStringLiteral("Second"), cards));
    if (!first.listen() || !second.listen())
        return 1;
    QTemporaryDir support;
    LocalStorageInitOptions options;
    options.appSupportDir = support.path();
    options.secrets = std::make_shared<InMemorySecretService>();
    if (!bench::awaitDone(LocalStorage::init(options)))
        return 1;
    Scope scope;
    auto *storage = new LocalStorage(&scope);
    installLocalStorage(scope, storage);
    installVodInfoDetailSources(scope);
    installSeriesInfoDetailSources(scope);

    const auto credentialOf = [](const testing::XtreamStandIn &panel) {
        return Credential::fromXtreamInput(panel.serverUrl(), panel.username(), panel.password());
    };
    QString profile = QStringLiteral("one");
    bool onFirst = true;
    activeProfileIdProvider(scope)->activate(profile, *storage);
    credentialProvider(scope)->set(credentialOf(first));
    askBetweenChanges(scope, cards);

    QTextStream out(stdout);
    out << "rounds " << rounds << ", " << cards << " series and " << cards << " movie cards between changes\n";
    out << "change | providers in the scope | RSS (MiB)\n";
    out << "0 | " << providerCount(scope) << " | " << bench::currentRssKiB() / 1024 << "\n";
    qsizetype requests = first.requests().size() + second.requests().size();
    first.clearLog();
    second.clearLog();
    QElapsedTimer timer;
    timer.start();
    for (int change = 1; change <= rounds; ++change) {
        onFirst = !onFirst;
        if (change % 2 == 0) {
            // A profile switch: the other profile's playlist opens with it.
            profile = profile == u"one" ? QStringLiteral("two") : QStringLiteral("one");
            activeProfileIdProvider(scope)->activate(profile, *storage);
        }
        credentialProvider(scope)->set(credentialOf(onFirst ? first : second));
        askBetweenChanges(scope, cards);
        // The stand-ins run in this process: their request logs are not the application's memory.
        requests += first.requests().size() + second.requests().size();
        first.clearLog();
        second.clearLog();
        // Whatever was let go is freed on the next turns of the loop.
        QEventLoop settle;
        QTimer::singleShot(50, &settle, &QEventLoop::quit);
        settle.exec();
        malloc_trim(0);
        if (change == 1 || change == 10 || change == 25 || change == rounds)
            out << change << " | " << providerCount(scope) << " | " << bench::currentRssKiB() / 1024 << "\n";
        out.flush();
    }
    out << "time: " << timer.elapsed() / 1000.0 << " s, " << requests << " requests\n";
    return 0;
}
