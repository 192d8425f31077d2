// Fuzzy search latency over 100,000 generated movie titles for 200 mixed queries: 50 prefixes,
// 50 with their words out of order, 50 with a typo, 50 with accents added or dropped.
//   prepared: the texts normalised once (what the search worker holds), one query each
//   cold:     `fuzzyFilter` on the calling thread, normalising through the 20,000-entry cache
//   memoised: `FuzzySearchMemoizer` asked again for the same list and query
//   worker:   end to end through the search worker (first search loads the catalog)
// Prints p50/p95/max per kind. --titles FILE and --queries FILE keep the inputs (one per line)
// for side-by-side runs of other searchers.

#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog/search/fuzzy_search.h"

#include "catalog_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace orvanel;
using testing::CatalogRandom;

namespace {

// Figures of one timed series, in milliseconds as `statsOf` is given them; `fmt` prints them in
// that unit.
struct Stats {
    double p50 = 0, p95 = 0, max = 0, mean = 0;
};

// Takes the samples by value, so sorting them leaves the caller's list in run order. The list must
// hold at least one sample, because the percentile index and the mean both depend on its size.
Stats statsOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Stats s;
    // Nearest-rank percentile: the position is rounded to a whole index, with no interpolation
    // between neighbours. With 200 samples, p95 gives 0.95 * 199 + 0.5 = 189.55, so the value at
    // index 189; with 50 samples it is index 47.
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
    s.p50 = at(0.5);
    s.p95 = at(0.95);
    s.max = ms.back();
    for (double v : ms)
        s.mean += v;
    s.mean /= double(ms.size());
    return s;
}

QString fmt(double ms)
{
    // Three decimals below one millisecond, so that a fast repeat does not print as zero; two from
    // there up.
    return QString::number(ms, 'f', ms < 1 ? 3 : 2);
}

// Splits the normalised title and keeps words of three characters or more that do not start with a
// digit, so years, sequel numbers and short articles do not become queries. The result can be
// empty, which `makeQueries` handles by drawing another title.
QStringList wordsOf(const QString &title)
{
    QStringList words;
    for (const QString &w : normalize(title).split(u' ', Qt::SkipEmptyParts)) {
        if (w.size() >= 3 && !w.front().isDigit())
            words << w;
    }
    return words;
}

// Puts an accent on the first plain letter found in the table and takes accents off wherever they
// occur. The two tables are paired by position, so they must keep the same length and order:
// "night" becomes "nîght", through index 2 in both.
QString accentsToggled(const QString &text)
{
    static const QString plain = QStringLiteral("aeiouc");
    static const QString accented = QString::fromUtf8("àéîöùç");
    QString out = text;
    bool changed = false;
    for (QChar &c : out) {
        const qsizetype p = plain.indexOf(c.toLower());
        const qsizetype a = accented.indexOf(c.toLower());
        // A later plain letter fails both tests once `changed` is set, since it is not in the
        // accented table, and stays as it was.
        if (p >= 0 && !changed) {
            c = accented[p];
            changed = true;
        } else if (a >= 0) {
            c = plain[a];
        }
    }
    return out;
}

// Builds the 200 queries in four blocks of 50, in the order prefix, reversed words, typo, accents.
// `main` relies on this layout when it files a time under `i / 50`. The loop ends only at 200, so
// the titles must include some with two usable words and some with a word of five letters.
QStringList makeQueries(const QStringList &titles, CatalogRandom &rng)
{
    QStringList queries;
    while (queries.size() < 200) {
        const QString title = titles[rng.below(int(titles.size()))];
        const QStringList words = wordsOf(title);
        if (words.isEmpty())
            continue;
        // The kind follows from how many queries exist already, so a title skipped by `continue`
        // is replaced by another draw for the same kind. With 120 queries made, 120 / 50 = 2 asks
        // for a typo.
        const int kind = int(queries.size()) / 50;
        if (kind == 0) {
            const QString joined = words.join(u' ');
            // A kept word has at least three characters, so the upper bound cannot fall below 3.
            // The cut may land inside a word, as it does while someone is typing.
            queries << joined.left(rng.between(3, std::min(12, int(joined.size()))));
        } else if (kind == 1) {
            if (words.size() < 2)
                continue;
            QStringList reversed = words.mid(0, 3);
            std::reverse(reversed.begin(), reversed.end());
            queries << reversed.join(u' ');
        } else if (kind == 2) {
            // The longest word gets the typo; on a tie `max_element` returns the first one.
            QString w = *std::max_element(
                words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() < b.size(); });
            if (w.size() < 5)
                continue;
            // Stays clear of the first letter and stops one short of the last, so that `at + 1` is
            // a valid index for the swap. A word of five letters gives positions 1 to 3.
            const int at = rng.between(1, int(w.size()) - 2);
            if (rng.chance(50))
                w.remove(at, 1);
            else
                std::swap(w[at], w[at + 1]);
            queries << w;
        } else {
            queries << accentsToggled(words.mid(0, 2).join(u' '));
        }
    }
    return queries;
}

// Writes one entry per line with a final newline, in UTF-8. An empty path means the option was not
// given, and nothing is written.
void save(const QString &path, const QStringList &lines)
{
    if (path.isEmpty())
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write((lines.join(u'\n') + u'\n').toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString titlesOut, queriesOut;
    // Stops before the last argument, because an option needs a value after it; a trailing
    // `--titles` is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--titles"))
            titlesOut = args[i + 1];
        if (args[i] == QLatin1String("--queries"))
            queriesOut = args[i + 1];
    }
    QTextStream out(stdout);

    testing::CatalogGeneratorOptions options;
    options.movies = 100000;
    options.series = 0;
    options.channels = 0;
    const testing::XtreamCatalog catalog = testing::generateCatalog(options);
    QStringList titles;
    titles.reserve(catalog.movies.size());
    for (const auto &movie : catalog.movies)
        titles << movie.name;
    // The seed is fixed, so a change in the figures does not come from a new choice of queries.
    CatalogRandom rng(7);
    const QStringList queries = makeQueries(titles, rng);
    save(titlesOut, titles);
    save(queriesOut, queries);
    // Same order as the blocks made by `makeQueries`.
    const QStringList kinds {"prefix", "out of order", "typo", "accents"};

    QElapsedTimer timer;
    timer.start();
    const FuzzyIndex index = FuzzyIndex::fromRaw(titles);
    const double indexMs = double(timer.nsecsElapsed()) / 1e6;
    out << titles.size() << " titles, " << queries.size() << " queries; preparing the texts took " << fmt(indexMs)
        << " ms\n";

    // Prepared: what the worker does per keystroke.
    std::vector<double> prepared;
    std::vector<std::vector<double>> perKind(4);
    qsizetype hits = 0;
    // The first two rounds warm things up and are not recorded. The third gives 200 samples, 50 to
    // each kind.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < queries.size(); ++i) {
            timer.restart();
            // Normalising the query is inside the timed part, since it has to be paid on each
            // search; the titles were normalised once, above.
            const QList<IndexedScore> results = index.search(normalize(queries[i]), kFuzzyMemoizerLimit);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (round == 2) {
                prepared.push_back(ms);
                perKind[size_t(i / 50)].push_back(ms);
                hits += results.size();
            }
        }
    }
    const Stats p = statsOf(prepared);
    out << "prepared (worker): p50 " << fmt(p.p50) << " ms, p95 " << fmt(p.p95) << " ms, max " << fmt(p.max)
        << " ms, mean " << fmt(p.mean) << " ms, " << hits / queries.size() << " results per query on average\n";
    for (int k = 0; k < 4; ++k) {
        const Stats s = statsOf(perKind[size_t(k)]);
        out << "  " << kinds[k] << ": p50 " << fmt(s.p50) << " ms, p95 " << fmt(s.p95) << " ms\n";
    }

    // The list holds plain strings, so the text to search in is the item itself.
    const auto same = [](const QString &t) { return t; };
    // Through the worker, as a catalog screen searches: the first search sends the texts.
    {
        CatalogSearchWorker worker;
        // Turns the asynchronous search into a blocking one, so that the caller's timer covers the
        // full round trip.
        const auto searchOnce = [&](const QString &q) {
            QEventLoop loop;
            // Needed next to `loop.quit()`: a quit sent before `exec` is lost, and the loop would
            // then wait for an answer that has already come.
            bool finished = false;
            auto task = fuzzyFilterAsyncForLargeCatalog(q, titles, same, kFuzzyMemoizerLimit, &worker);
            // `done` is kept in a variable until the function returns, as are `finished` and
            // `loop`, which the callback uses by reference.
            auto done = task.then([&](const QList<SearchResult<QString>> &) {
                finished = true;
                loop.quit();
            });
            if (!finished) // an answer can be ready before the loop starts
                loop.exec();
        };
        timer.restart();
        // Timed apart, so that the cost of loading the texts does not distort the percentiles of
        // the searches that follow.
        searchOnce(queries[0]);
        const double firstMs = double(timer.nsecsElapsed()) / 1e6;
        std::vector<double> viaWorker;
        for (const QString &q : queries) {
            timer.restart();
            searchOnce(q);
            viaWorker.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const Stats w = statsOf(viaWorker);
        out << "worker end to end: first search (loads 100,000 texts) " << fmt(firstMs) << " ms; then p50 "
            << fmt(w.p50) << " ms, p95 " << fmt(w.p95) << " ms\n";
    }

    // Cold: the synchronous filter over the raw list (the cache cannot hold 100,000 texts).
    std::vector<double> cold;
    // One query in four gives 50 samples, and since the blocks are 50 long the four kinds stay
    // about evenly present: 13, 12, 13 and 12.
    for (int i = 0; i < queries.size(); i += 4) {
        timer.restart();
        fuzzyFilter(queries[i], titles, same, kFuzzyMemoizerLimit);
        cold.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const Stats c = statsOf(cold);
    out << "cold fuzzyFilter (50 queries): p50 " << fmt(c.p50) << " ms, p95 " << fmt(c.p95) << " ms\n";

    // Memoised: the same list and query again.
    FuzzySearchMemoizer<QString> memo(same);
    std::vector<double> memoised;
    for (int i = 0; i < queries.size(); i += 4) {
        // This untimed call fills the memo; the second call, with the same arguments, is the one
        // measured.
        memo.filter(queries[i], titles);
        timer.restart();
        memo.filter(queries[i], titles);
        memoised.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const Stats m = statsOf(memoised);
    out << "memoised repeat: p50 " << fmt(m.p50) << " ms, p95 " << fmt(m.p95) << " ms\n";
    return 0;
}
