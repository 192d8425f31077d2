// The movie detail's catalog matching at scale: the other-sources title road (the gate job over
// 100,000 raw movies with 40 TMDB translations, which widens the match to 42 film keys) and a
// person's 50 credits against 100,000 movies and 20,000 series. Reports ms per call of each job
// body, the same through the catalog gate, and the longest stall of the event loop meanwhile.
//   bench_detail_matching [--movies N] [--series N] [--runs N]

#include "core/media/person/person_catalog.h"
#include "core/utils/gated_catalog.h"
#include "core/vod/vod_alternative_sources.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>

using namespace orvanel;

namespace {

// Times two matching jobs on synthetic catalogs, first as plain calls on this thread, then once
// through the catalog gate while a probe watches the event loop. Titles are computed from an index
// alone, so the catalog rows, the target movie and the known credits can name the same work
// without a lookup. Inputs are complete before a measurement starts, and each job runs once
// untimed beforehand to print how much it matched.
int option(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    // The fallback covers a missing option or one without a value; text that is not a number
    // becomes 0 instead.
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

// title() relies on there being 15 words: its 15, 225 and 3375 are the powers of this length, so
// they must change with the list.
const QStringList kWords {QStringLiteral("night"), QStringLiteral("river"), QStringLiteral("garden"),
    QStringLiteral("stone"), QStringLiteral("winter"), QStringLiteral("harbor"), QStringLiteral("silent"),
    QStringLiteral("golden"), QStringLiteral("forest"), QStringLiteral("station"), QStringLiteral("return"),
    QStringLiteral("shadow"), QStringLiteral("glass"), QStringLiteral("paper"), QStringLiteral("summer")};
const QStringList kPrefixes {QStringLiteral("FR | "), QStringLiteral("EN | "), QStringLiteral("|MULTI| "),
    QStringLiteral("[VOSTFR] "), QString()};

// A provider-looking title: prefix, three words and a number, a year, a quality tag.
QString title(int i)
{
    // Index 6 gives "EN | silent night night 0 (1986) 4K". The three words and the number act as
    // digits of the index, so no two indexes share a title.
    return kPrefixes.at(i % kPrefixes.size()) + kWords.at(i % 15) + u' ' + kWords.at((i / 15) % 15) + u' '
        + kWords.at((i / 225) % 15) + u' ' + QString::number(i / 3375) + QStringLiteral(" (")
        + QString::number(1980 + i % 44) + QStringLiteral(") ")
        + (i % 2 ? QStringLiteral("1080p") : QStringLiteral("4K"));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // An even count takes the upper of the two middle values: index 2 of four.
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

template<typename Fn, typename Message>
void measure(QTextStream &out, const char *label, Fn fn, const Message &message, int runs)
{
    QList<double> bodyMs;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        // Kept in a variable so that the result is destroyed after the time has been read.
        const auto result = fn(message);
        bodyMs.append(timer.nsecsElapsed() / 1e6);
        Q_UNUSED(result);
    }
    // Started only now because the direct calls above hold this thread and would count as stalls.
    bench::StallProbe probe;
    probe.start();
    QElapsedTimer timer;
    timer.start();
    const auto gated = bench::await(gatedCatalogCompute(fn, message, QString::fromLatin1(label)));
    const qint64 gatedMs = timer.elapsed();
    probe.stop();
    out << label << ": job body median " << median(bodyMs) << " ms (" << runs << " runs); through the gate " << gatedMs
        << " ms, longest UI stall " << probe.stallMs() << " ms" << (gated ? "" : " (failed)") << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int movies = option(args, QStringLiteral("--movies"), 100000);
    const int seriesCount = option(args, QStringLiteral("--series"), 20000);
    const int runs = option(args, QStringLiteral("--runs"), 5);
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.gate.info=false"));
    QTextStream out(stdout);

    // Shared, so copying the input copies a pointer and not the rows.
    auto catalog = std::make_shared<QList<AltSourceCatalogRow>>();
    for (int i = 0; i < movies; ++i)
        catalog->append({title(i), i + 1, std::nullopt});
    AltSourcesMatchInput sources;
    sources.catalog = catalog;
    // Stream ids are index plus one, so id 7 is the row whose title is title(6), the target name
    // set next.
    sources.streamId = 7;
    sources.targetName = title(6);
    sources.identityTitle = QStringLiteral("Garden Night River");
    sources.identityOriginalTitle = QStringLiteral("Le Jardin de la Nuit");
    // The number at the end keeps the 40 translations distinct; the word pairs alone repeat after
    // 15.
    for (int t = 0; t < 40; ++t)
        sources.translations.append(
            {t, kWords.at(t % 15) + u' ' + kWords.at((t * 7) % 15) + QStringLiteral(" tr") + QString::number(t)});
    out << "other sources, title road: " << movies << " raw movies, 40 translations; "
        << _matchAlternativeMovieSourcesCompute(sources).size() << " copies\n";
    measure(out, "alt_sources_movies", &_matchAlternativeMovieSourcesCompute, sources, runs);

    auto movieEntries = std::make_shared<QList<PersonCatalogEntry>>();
    for (int i = 0; i < movies; ++i) {
        // Normalised here, outside the timed job, which therefore receives titles ready to
        // compare.
        const NormalizedTitle n = normalizeVodTitle(title(i));
        movieEntries->append({normalizeForComparison(n.title), i + 1, n.year});
    }
    auto seriesEntries = std::make_shared<QList<PersonCatalogEntry>>();
    for (int i = 0; i < seriesCount; ++i) {
        // Takes every fifth title from index 3 on, so all the series carry the "[VOSTFR] " prefix.
        const NormalizedTitle n = normalizeVodTitle(title(i * 5 + 3));
        seriesEntries->append({normalizeForComparison(n.title), i + 1, n.year});
    }
    PersonCatalogMatchInput person;
    person.movies = movieEntries;
    person.series = seriesEntries;
    for (int c = 0; c < 50; ++c) {
        // 30 catalog works, 20 titles the catalog does not hold (their full scans dominate).
        const bool known = c % 5 < 3;
        // The step of 1999 spreads the credits over the catalog: the last, 49, lands on 97,951, so
        // the default size needs no wrap.
        const NormalizedTitle n = normalizeVodTitle(title(c * 1999 % movies));
        const bool tv = c % 4 == 0;
        // Film and TV credits use different keys for title and date. An invented title still gets
        // the year of a real row, so the title alone sets it apart.
        person.credits.append({{QStringLiteral("media_type"), tv ? QStringLiteral("tv") : QStringLiteral("movie")},
            {tv ? QStringLiteral("name") : QStringLiteral("title"),
                known ? n.title : QStringLiteral("Zyqxor Vantablu %1").arg(c)},
            {tv ? QStringLiteral("first_air_date") : QStringLiteral("release_date"),
                n.year.value_or(QString()) + QStringLiteral("-01-01")}});
    }
    const auto ids = personCatalogMatchCompute(person);
    out << "person: 50 credits against " << movies << " movies and " << seriesCount << " series; "
        << ids.movieStreamIds.size() << " films, " << ids.seriesStreamIds.size() << " series\n";
    measure(out, "person_match", &personCatalogMatchCompute, person, runs);
    out << "peak memory: " << bench::peakRssKiB() / 1024 << " MiB\n";
    return 0;
}
