// parse-m3u FILE: one JSON line per parsed item in playlist order,
// {"kind":"live|movie|series","record":<record JSON>} (series lines add their "episodes"),
// then the counts, parse time and peak memory on standard error.

#include "catalog_tool.h"

#include "core/catalog/m3u_parser.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Turns one playlist file into JSON lines by parsing it completely first and printing afterwards.
// The parser fills a catalog with separate live, movie and series lists, plus a list of references
// that each hold a kind and an index into the matching list. Walking those references restores
// playlist order, which the separate lists alone don't hold. Records go to standard output, while
// the usage text, errors and closing counts go to standard error, so the output can be piped. The
// status is 2 for a wrong argument count, 1 when the file can't be opened or parsed, and 0
// otherwise.
int parseM3u(const QStringList &args)
{
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: catalog_tool parse-m3u FILE\n";
        return 2;
    }
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly)) {
        err << "cannot read " << args.first() << ": " << file.errorString() << "\n";
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    QList<orvanel::M3uItemRef> order;
    // Read piece by piece: the whole file is never held at once.
    const std::optional<orvanel::M3uCatalog> parsed = orvanel::parseM3uPlaylist(file, &order);
    // Time and peak memory are both sampled before any record is serialised, so the printed
    // figures describe the parse and not the cost of writing JSON.
    const qint64 parseMs = timer.elapsed();
    const long peakKiB = orvanel::tool::peakMemoryKiB();
    if (!parsed) {
        err << "cannot read " << args.first() << ": " << file.errorString() << "\n";
        return 1;
    }
    const orvanel::M3uCatalog &catalog = *parsed;
    const qint64 fileBytes = file.size();

    qsizetype episodes = 0;
    for (const orvanel::M3uItemRef &ref : order) {
        orvanel::json::Writer line;
        line.startObject().key("kind");
        switch (ref.kind) {
        case orvanel::M3uItemRef::Kind::live:
            line.value("live").key("record");
            catalog.live.at(ref.index).writeJson(line);
            break;
        case orvanel::M3uItemRef::Kind::movie:
            line.value("movie").key("record");
            catalog.movies.at(ref.index).writeJson(line);
            break;
        case orvanel::M3uItemRef::Kind::series: {
            const orvanel::SeriesInfo &info = catalog.series.at(ref.index);
            line.value("series").key("record");
            info.series.writeJson(line);
            line.key("episodes").startArray();
            // Episodes of all seasons go into one flat array in season order; a series without
            // episodes still gets an empty array.
            for (const orvanel::Season &season : info.seasons) {
                for (const orvanel::Episode &episode : season.episodes) {
                    episode.writeJson(line);
                    ++episodes;
                }
            }
            line.endArray();
            break;
        }
        }
        line.endObject();
        QByteArray text = line.data();
        text.append('\n');
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    }
    std::fflush(stdout);

    // The division by 1024 drops the remainder: a peak of 2047 KiB is printed as 1 MiB.
    err << "live " << catalog.live.size() << ", movies " << catalog.movies.size() << ", series "
        << catalog.series.size() << " (" << episodes << " episodes), categories " << catalog.liveCategories.size()
        << "/" << catalog.vodCategories.size() << "/" << catalog.seriesCategories.size() << "; parsed " << fileBytes
        << " bytes in " << parseMs << " ms; peak memory " << peakKiB / 1024 << " MiB\n";
    return 0;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(parse_m3u, "parse-m3u FILE", parseM3u);
