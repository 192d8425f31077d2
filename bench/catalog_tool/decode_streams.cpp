// decode-streams FILE --kind live|vod|series: decodes a saved stream-list answer of the player
// API (get_live_streams, get_vod_streams or get_series) into records, as a gated job does, and
// prints the record count, the decoding time and the peak memory.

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
    const qsizetype kindAt = args.indexOf(QStringLiteral("--kind"));
    QStringList rest = args;
    QString kind;
    if (kindAt >= 0 && kindAt + 1 < args.size()) {
        kind = args.at(kindAt + 1);
        rest.remove(kindAt, 2);
    }
    if (rest.size() != 1 || (kind != u"live" && kind != u"vod" && kind != u"series")) {
        err << "usage: catalog_tool decode-streams FILE --kind live|vod|series\n";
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
    qsizetype count = 0;
    try {
        if (kind == u"live")
            count = orvanel::decodeXtreamStreamItems(std::move(text)).size();
        else if (kind == u"vod")
            count = orvanel::decodeXtreamMovies(std::move(text)).size();
        else
            count = orvanel::decodeXtreamSeries(std::move(text)).size();
    } catch (const orvanel::XtreamFormatError &e) {
        err << e.message() << "\n";
        return 1;
    }
    const qint64 ms = timer.elapsed();
    const long peakKiB = orvanel::tool::peakMemoryKiB();
    out << count << " "
        << (kind == u"live"         ? "channels"
                   : kind == u"vod" ? "movies"
                                    : "series")
        << " from " << bytes / 1048576.0 << " MiB in " << ms << " ms; peak memory " << peakKiB / 1024 << " MiB ("
        << (peakKiB - loadedKiB) / 1024 << " MiB above the loaded file)\n";
    return 0;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(decode_streams, "decode-streams FILE --kind live|vod|series", decodeStreams);
