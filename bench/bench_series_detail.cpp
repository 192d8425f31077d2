// The series detail on a long show: a get_series_info answer of 30 seasons of 50 episodes parsed,
// the pane's presentation resolved, and the 1,500-entry episode queue the strip rebuilds on each
// of its builds, with the order and each card's place in it.

#include "core/models/series.h"
#include "core/utils/json.h"
#include "core/utils/provider.h"
#include "shared/detail/series_detail_playback.h"
#include "shared/detail/series_detail_presentation.h"
#include "shared/player/series_playback_queue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace orvanel;

namespace {

QByteArray _seriesInfoAnswer(int seasons, int episodes)
{
    QByteArray out = R"({"info":{"name":"The Long Show","cover":"http://panel.test/c.jpg","plot":"A long show.",)"
                     R"("genre":"Drama","releaseDate":"2001-09-10","rating":"7.9","series_id":"77"},"episodes":{)";
    int id = 1;
    for (int s = 1; s <= seasons; ++s) {
        out += (s > 1 ? "," : "") + QByteArray("\"") + QByteArray::number(s) + "\":[";
        for (int e = 1; e <= episodes; ++e, ++id) {
            out += (e > 1 ? "," : "") + QByteArray(R"({"id":")") + QByteArray::number(id) + R"(","episode_num":)"
                + QByteArray::number(e) + R"(,"title":"The Long Show S)" + QByteArray::number(s).rightJustified(2, '0')
                + "E" + QByteArray::number(e).rightJustified(2, '0')
                + R"( - Part","container_extension":"mkv","info":{"plot":"Plot.","duration":"00:42:00",)"
                + R"("movie_image":"http://panel.test/e.jpg"},"season":)" + QByteArray::number(s) + "}";
        }
        out += "]";
    }
    out += "}}";
    return out;
}

double _perRunMs(int runs, const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1e6 / runs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QByteArray answer = _seriesInfoAnswer(30, 50);
    out << "get_series_info answer: " << answer.size() / 1024 << " KiB, 30 seasons x 50 episodes\n";

    SeriesInfo info;
    const double parseMs = _perRunMs(20, [&] {
        const auto document = json::parse(answer);
        info = SeriesInfo::fromJson(*document, 77);
    });
    qsizetype episodes = 0;
    for (const Season &season : info.seasons)
        episodes += season.episodes.size();
    out << "parse: " << parseMs << " ms (" << episodes << " episodes)\n";

    SeriesDetailPaneSources sources;
    sources.seriesInfo.value = info;
    const double presentationMs = _perRunMs(200, [&] { (void)_resolvePresentation(info.series, sources); });
    out << "presentation: " << presentationMs << " ms\n";

    Scope scope;
    const double queueMs = _perRunMs(20, [&] {
        QList<SeriesEpisodeQueueEntry> entries;
        for (const EpisodeInSeason &item : orderedEpisodesWithSeasonFlat(info))
            entries.append(SeriesEpisodeQueueEntry::forCatalogEpisode(
                int(item.seasonNumber), item.episode, scope, nullptr, info.series.name, std::nullopt));
        // Each of a season's 50 cards finds its place in the ordered list.
        const QList<Episode> ordered = orderedEpisodesFlat(info);
        for (const Episode &episode : info.seasons.first().episodes)
            (void)indexOfEpisodeInOrderedFlat(ordered, episode);
    });
    out << "queue of " << episodes << " entries with a season's card places: " << queueMs << " ms per strip build\n";

    const double cardsMs = _perRunMs(50, [&] {
        for (const Episode &episode : info.seasons.first().episodes)
            (void)_resolveEpisodePresentation(episode, 1, info.series.name, {}, {}, {});
    });
    out << "50 episode cards: " << cardsMs << " ms\n";
    return 0;
}
