// catalog_tool group --kind movies|series|live FILE.jsonl — reads raw records (one JSON object
// per line, as the records write them) and prints one JSON line per canonical group, in group
// order: {"primary":<id>,"variants":[<ids best first>]}. Figures go to stderr.

#include "catalog_tool.h"

#include "core/catalog/grouping/canonical_groups.h"
#include "core/utils/json.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <functional>

namespace {

using namespace orvanel;

int usage()
{
    QTextStream(stderr) << "usage: catalog_tool group --kind movies|series|live FILE.jsonl\n";
    return 2;
}

// Calls `onRecord` for every non-blank line; false (with a message) at the first line that is
// not a JSON object.
bool readLines(const QString &path, const std::function<void(const json::Value &)> &onRecord)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot open " << path << ": " << file.errorString() << "\n";
        return false;
    }
    qsizetype lineNumber = 0;
    while (!file.atEnd()) {
        // Trimming drops the line ending along with other outer whitespace, so a line of spaces
        // counts as blank too.
        const QByteArray line = file.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty())
            continue;
        const auto document = json::parse(line);
        if (!document || !document->IsObject()) {
            QTextStream(stderr) << path << ":" << lineNumber << ": not a JSON object\n";
            return false;
        }
        // Records ahead of a bad line have already been handed over when the function answers
        // false, so the caller must drop what it collected. run() does so by returning before it
        // groups or prints.
        onRecord(*document);
    }
    return true;
}

// `idOf` supplies the id because the record types name it differently: streamId for movies and
// live, seriesId for series. A new writer for each group makes each output line a complete JSON
// document.
template<typename T, typename IdFn> void printGroups(const QList<CanonicalCatalogGroup<T>> &groups, IdFn idOf)
{
    QTextStream out(stdout);
    for (const auto &group : groups) {
        json::Writer w;
        w.startObject();
        w.key("primary").value(static_cast<std::int64_t>(idOf(group.primary)));
        w.key("variants").startArray();
        for (const T &variant : group.variants)
            w.value(static_cast<std::int64_t>(idOf(variant)));
        w.endArray();
        w.endObject();
        out << w.text() << "\n";
    }
}

template<typename T, typename IdFn>
int run(const QString &path,
    QList<CanonicalCatalogGroup<T>> (*groupFn)(const QList<T> &, const CatalogProfilePreferences &), IdFn idOf)
{
    QList<T> records;
    if (!readLines(path, [&](const json::Value &obj) { records.append(T::fromJson(obj)); }))
        return 1;
    QElapsedTimer timer;
    timer.start();
    // Default preferences keep the grouping independent of any stored profile, so the result
    // follows from the input file alone.
    const CatalogProfilePreferences preferences;
    const QList<CanonicalCatalogGroup<T>> groups = groupFn(records, preferences);
    // Taken before printing and started after reading, so the figure covers the grouping alone.
    // For example, 2,500,000 ns is shown as 2.5 ms.
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    printGroups(groups, idOf);
    QTextStream(stderr) << records.size() << " records, " << groups.size() << " groups, " << QString::number(ms, 'f', 1)
                        << " ms, peak " << orvanel::tool::peakMemoryKiB() << " KiB\n";
    return 0;
}

int command(const QStringList &args)
{
    const qsizetype kindAt = args.indexOf(QStringLiteral("--kind"));
    if (kindAt < 0 || kindAt + 1 >= args.size())
        return usage();
    const QString kind = args[kindAt + 1];
    QStringList rest = args;
    // Taking out the option with its value lets FILE stand before or after it: "--kind live
    // a.jsonl" and "a.jsonl --kind live" both leave just a.jsonl. Anything else left over makes
    // the size differ from 1 and ends in the usage text.
    rest.remove(kindAt, 2);
    if (rest.size() != 1)
        return usage();
    const QString path = rest.front();
    // T is named explicitly because it decides which fromJson reads the lines; the grouping
    // function and the id getter must be for the same type.
    if (kind == QLatin1String("movies"))
        return run<Movie>(path, canonicalMovieGroups, [](const Movie &m) { return m.streamId; });
    if (kind == QLatin1String("series"))
        return run<Series>(path, canonicalSeriesGroups, [](const Series &s) { return s.seriesId; });
    if (kind == QLatin1String("live"))
        return run<StreamItem>(path, canonicalLiveGroups, [](const StreamItem &c) { return c.streamId; });
    return usage();
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(group, "group --kind movies|series|live FILE.jsonl", command);
