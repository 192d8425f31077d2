// The Series grid's search after the debounce: the memoised inline filter over 1,999 series (each
// keystroke a new text, then the same text again as a rebuild asks it), and the catalog search
// worker over 200,000 series, with the longest stall of the event loop meanwhile. Both sorted
// by the preferred languages as the screen does. p50 and p95 over varied queries (whole words, a
// prefix, swapped letters). The pill lists themselves are measured by bench_series_lists.
//   bench_series_search [--series N]

#include "bench_support.h"

#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog/search/fuzzy_search.h"
#include "core/catalog/title_normalizer.h"
#include "core/models/series.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>

using namespace orvanel;
using namespace orvanel::bench;

namespace {

constexpr int kLimit = 600;

QString titleOf(int n)
{
    static const QString syllables = QStringLiteral("bacedifogulamenirosuta");
    QString word;
    for (int rest = n; word.isEmpty() || rest > 0; rest /= 11)
        word += syllables.mid((rest % 11) * 2, 2);
    word[0] = word[0].toUpper();
    static const QString genres[] = {QStringLiteral("Harbour"), QStringLiteral("Nights"), QStringLiteral("Files"),
        QStringLiteral("Chronicles"), QStringLiteral("Road")};
    return word + u' ' + genres[n % 5];
}

QList<Series> makeSeries(int count)
{
    static const QString prefixes[] = {QStringLiteral("FR | "), QStringLiteral("|EN| "), QString()};
    QList<Series> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        Series s;
        s.seriesId = i + 1;
        s.name = prefixes[i % 3] + titleOf(i / 3) + (i % 7 == 0 ? QStringLiteral(" (2019)") : QString());
        out.append(s);
    }
    return out;
}

QString searchText(const Series &series)
{
    return titleForCatalogSearch(series.name);
}

struct Percentiles {
    double p50 = 0;
    double p95 = 0;
};

Percentiles percentiles(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples.at(std::min<qsizetype>(samples.size() - 1, q * samples.size())); };
    return {at(0.50), at(0.95)};
}

QStringList queriesFor(const QList<Series> &series, int count)
{
    QRandomGenerator random(20261214);
    QStringList queries;
    for (int i = 0; i < count; ++i) {
        const QString name = normalizeVodTitle(series.at(random.bounded(series.size())).name).title;
        switch (i % 3) {
        case 0:
            queries << name;
            break;
        case 1:
            queries << name.left(std::max<qsizetype>(3, name.size() / 2));
            break;
        default: {
            QString typo = name;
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
    const QStringList args = app.arguments();
    int count = 200000;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--series"))
            count = args[i + 1].toInt();
    }
    QTextStream out(stdout);
    const QStringList languages {QStringLiteral("fr")};
    const QList<Series> all = makeSeries(count);

    {
        const QList<Series> small = all.mid(0, 1999);
        FuzzySearchMemoizer<Series> memoizer(&searchText);
        QList<double> fresh;
        QList<double> repeated;
        for (const QString &query : queriesFor(small, 60)) {
            for (QList<double> *samples : {&fresh, &repeated}) {
                QElapsedTimer timer;
                timer.start();
                const auto found = prioritizeSeriesSearchByPreferredLanguages(memoizer.filter(query, small), languages);
                *samples << timer.nsecsElapsed() / 1e6;
            }
        }
        const Percentiles p = percentiles(fresh);
        const Percentiles again = percentiles(repeated);
        out << QStringLiteral("inline, 1,999 series: p50 %1 ms, p95 %2 ms; the same text again p50 %3 ms\n")
                   .arg(p.p50, 0, 'f', 2)
                   .arg(p.p95, 0, 'f', 2)
                   .arg(again.p50, 0, 'f', 3);
    }
    {
        QList<double> samples;
        double first = 0;
        double stall = 0;
        const QStringList queries = queriesFor(all, 61);
        for (qsizetype i = 0; i < queries.size(); ++i) {
            StallProbe probe;
            probe.start();
            QElapsedTimer timer;
            timer.start();
            const auto found = await(fuzzyFilterAsyncForLargeCatalog(queries.at(i), all, &searchText, kLimit));
            if (found)
                prioritizeSeriesSearchByPreferredLanguages(*found, languages);
            const double ms = timer.nsecsElapsed() / 1e6;
            probe.stop();
            stall = std::max(stall, i == 0 ? 0.0 : probe.stallMs());
            if (i == 0)
                first = ms;
            else
                samples << ms;
        }
        const Percentiles p = percentiles(samples);
        out << QStringLiteral("worker, %1 series: first %2 ms (the list is sent), then p50 %3 ms, p95 %4 ms; "
                              "longest stall after the first %5 ms\n")
                   .arg(count)
                   .arg(first, 0, 'f', 1)
                   .arg(p.p50, 0, 'f', 2)
                   .arg(p.p95, 0, 'f', 2)
                   .arg(stall, 0, 'f', 1);
    }
    out.flush();
    return 0;
}
