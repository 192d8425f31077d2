// Title normaliser and variant signals over a synthetic catalog of provider-style titles.
// Every movie and series title of a catalog goes through these during the canonical build.

#include "core/catalog/grouping/variant_scoring.h"
#include "core/catalog/title_normalizer.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace {

// Times the title normaliser, the comparison key, the variant signals and the variant sort over
// one list of 100,000 generated titles. The list is built once, before the clocks start, so all
// four figures cover the same input. Each operation is repeated three times, its quickest pass is
// kept, and the table prints total milliseconds and microseconds per title. The timed lambdas
// share one running sum, printed at the end.
QStringList makeTitles(int count)
{
    const QStringList prefixes {"", "FR | ", "|EN| ", "NF | ", "4K | ", "VOSTFR | ", "DE | "};
    const QStringList names {"The Lord of the Rings", "Le Fabuleux Destin d'Amélie Poulain", "Spider-Man: No Way Home",
        "Blade Runner", "La Casa de Papel", "Harry Potter 2", "Mission Impossible Fallout", "Titanic"};
    const QStringList years {"", " (2019)", " | 2021 |", " 2049", " (1999)"};
    const QStringList suffixes {"", " 1080p", " [MULTI] FHD HEVC", " VF 4K HDR10", " Server 2", " x264 BluRay",
        " [VOSTENG]", " Français", " | Le Titre Original"};
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The differing divisors make the parts change at different rates, so neighbouring titles
        // differ in more than the prefix. For i = 100 the indexes are 2, 6, 3 and 2, giving "|EN|
        // Mission Impossible Fallout 9 2049 [MULTI] FHD HEVC".
        out.append(prefixes[i % prefixes.size()] + names[(i / 7) % names.size()] + QStringLiteral(" %1").arg(i % 13)
            + years[(i / 3) % years.size()] + suffixes[(i / 5) % suffixes.size()]);
    }
    return out;
}

template<typename Fn> double bestOfMs(int runs, Fn fn)
{
    // Starts above any real timing, so the first run always replaces it.
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        fn();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main()
{
    constexpr int kTitles = 100000;
    const QStringList titles = makeTitles(kTitles);
    QTextStream out(stdout);
    // Every result feeds this sum and the sum is printed, which keeps the compiler from dropping
    // the timed calls as unused.
    std::size_t sink = 0;

    const double normalizeMs = bestOfMs(3, [&] {
        for (const QString &t : titles)
            sink += orvanel::normalizeVodTitle(t).title.size();
    });
    const double keyMs = bestOfMs(3, [&] {
        for (const QString &t : titles)
            sink += orvanel::normalizeForComparison(t).size();
    });
    const double signalsMs = bestOfMs(3, [&] {
        for (const QString &t : titles)
            sink
                += static_cast<std::size_t>(orvanel::detectCatalogVariantSignals(t, QStringLiteral("mkv")).qualityRank);
    });
    orvanel::CatalogProfilePreferences prefs;
    prefs.preferredLanguages = {QStringLiteral("fr-FR"), QStringLiteral("en-US")};
    QList<int> ids;
    // Each id is also its title's index, so the signals callback can look the title up directly.
    for (int i = 0; i < kTitles; ++i)
        ids.append(i);
    const double sortMs = bestOfMs(3, [&] {
        // Groups of 8 copies, as a provider with several servers and languages would list them.
        for (int start = 0; start < kTitles; start += 8) {
            // Signals are detected inside the sort's callback, so this figure includes that
            // detection as well as the ordering.
            const auto sorted = orvanel::_sortedVariants(
                ids.mid(start, 8), [](int id) { return id; }, prefs,
                [&](int id) { return orvanel::detectCatalogVariantSignals(titles[id]); });
            sink += static_cast<std::size_t>(sorted.first());
        }
    });

    const auto line = [&](const char *what, double ms) {
        // A stream's field width stays in force until changed, so it goes back to 0 before the
        // numbers. A total of 250 ms prints as 2.50 us/title.
        out << qSetFieldWidth(34) << Qt::left << what << qSetFieldWidth(0) << QString::number(ms, 'f', 1) << " ms  "
            << QString::number(ms * 1000.0 / kTitles, 'f', 2) << " us/title\n";
    };
    out << kTitles << " titles, best of 3\n";
    line("normalizeVodTitle", normalizeMs);
    line("normalizeForComparison", keyMs);
    line("detectCatalogVariantSignals", signalsMs);
    line("_sortedVariants (groups of 8)", sortMs);
    out << "(checksum " << sink << ")\n";
    return 0;
}
