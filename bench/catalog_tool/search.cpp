// catalog_tool search --titles FILE --query Q [--limit N] — the fuzzy filter over one title per
// line of FILE (UTF-8); prints "index<TAB>score<TAB>title" best first, scores with 4 decimals.
// The time of the search goes to stderr.

#include "catalog_tool.h"

#include "core/catalog/search/fuzzy_search.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

namespace {

using namespace orvanel;

int usage()
{
    QTextStream(stderr) << "usage: catalog_tool search --titles FILE --query Q [--limit N]\n";
    return 2;
}

QString option(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

int command(const QStringList &args)
{
    const QString path = option(args, QStringLiteral("--titles"));
    const QString query = option(args, QStringLiteral("--query"));
    bool limitOk = true;
    const QString limitText = option(args, QStringLiteral("--limit"));
    const int limit = limitText.isEmpty() ? kFuzzyMemoizerLimit : limitText.toInt(&limitOk);
    if (path.isEmpty() || !args.contains(QStringLiteral("--query")) || !limitOk || limit < 0)
        return usage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot open " << path << ": " << file.errorString() << "\n";
        return 1;
    }
    QStringList titles = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString &title : titles) {
        if (title.endsWith(u'\r'))
            title.chop(1);
    }
    if (!titles.isEmpty() && titles.last().isEmpty())
        titles.removeLast();
    // The filter over positions (what `fuzzyFilter` runs), so duplicate titles keep their own
    // line numbers.
    QElapsedTimer timer;
    timer.start();
    const QList<IndexedScore> hits = fuzzyFilterIndexes(
        query, titles.size(), [&](qsizetype i) { return titles[i]; }, limit);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QTextStream out(stdout);
    for (const IndexedScore &hit : hits)
        out << hit.index << '\t' << QString::number(hit.score, 'f', 4) << '\t' << titles[hit.index] << '\n';
    QTextStream(stderr) << titles.size() << " titles, " << hits.size() << " results, " << QString::number(ms, 'f', 2)
                        << " ms\n";
    return 0;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(search, "search --titles FILE --query Q [--limit N]", command);
