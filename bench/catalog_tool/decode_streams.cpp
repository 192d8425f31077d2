// decode-streams FILE --kind live|vod|series [--threads N]: decodes a saved stream-list answer
// of the player API (get_live_streams, get_vod_streams or get_series) into records, as a gated
// job does (on the job's usual number of threads unless given), and prints the record count,
// the decoding time and the peak memory.

#include "catalog_tool.h"

#include "core/api/xtream_client.h"
#include "core/api/xtream_service.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

namespace {

int decodeStreams(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList rest = args;
    QString kind;
    const qsizetype kindAt = rest.indexOf(QStringLiteral("--kind"));
    if (kindAt >= 0 && kindAt + 1 < rest.size()) {
        kind = rest.at(kindAt + 1);
        rest.remove(kindAt, 2);
    }
    int threads = orvanel::xtreamDecodeThreads();
    bool threadsOk = true;
    const qsizetype threadsAt = rest.indexOf(QStringLiteral("--threads"));
    if (threadsAt >= 0 && threadsAt + 1 < rest.size()) {
        threads = rest.at(threadsAt + 1).toInt(&threadsOk);
        rest.remove(threadsAt, 2);
    }
    if (rest.size() != 1 || (kind != u"live" && kind != u"vod" && kind != u"series") || !threadsOk || threads < 1) {
        err << "usage: catalog_tool decode-streams FILE --kind live|vod|series [--threads N]\n";
        return 2;
    }
    QFile file(rest.first());
    if (!file.open(QIODevice::ReadOnly)) {
        err << "cannot read " << rest.first() << ": " << file.errorString() << "\n";
        return 1;
    }
    QByteArray text = orvanel::XtreamRawText(file.readAll()).takeByteArray();
    file.close();
    const qsizetype bytes = text.size();
    const long loadedKiB = orvanel::tool::peakMemoryKiB();

    QElapsedTimer timer;
    timer.start();
    // The records are kept until the time is taken: freeing them is the caller's business.
    QList<orvanel::StreamItem> channels;
    QList<orvanel::Movie> movies;
    QList<orvanel::Series> series;
    try {
        if (kind == u"live")
            channels = orvanel::decodeXtreamStreamItems(std::move(text), threads);
        else if (kind == u"vod")
            movies = orvanel::decodeXtreamMovies(std::move(text), threads);
        else
            series = orvanel::decodeXtreamSeries(std::move(text), threads);
    } catch (const orvanel::XtreamFormatError &e) {
        err << e.message() << "\n";
        return 1;
    }
    const qint64 ms = timer.elapsed();
    const qsizetype count = channels.size() + movies.size() + series.size();
    const long peakKiB = orvanel::tool::peakMemoryKiB();
    out << count << " "
        << (kind == u"live"         ? "channels"
                   : kind == u"vod" ? "movies"
                                    : "series")
        << " from " << bytes / 1048576.0 << " MiB in " << ms << " ms on " << threads << " thread(s); peak memory "
        << peakKiB / 1024 << " MiB (" << (peakKiB - loadedKiB) / 1024 << " MiB above the loaded file)\n";
    return 0;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(decode_streams, "decode-streams FILE --kind live|vod|series [--threads N]", decodeStreams);
