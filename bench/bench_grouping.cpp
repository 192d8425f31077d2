// Canonical grouping over synthetic provider catalogs: 25k/50k/100k movies (about 30% of the
// works listed 2 to 6 times, under several prefixes, qualities, languages and year forms) and
// 60k channels, plus series. Prints time and peak memory per run; best of 3 runs.

#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog/grouping/movie_grouping.h"
#include "core/catalog/grouping/title_match_index.h"
#include "core/catalog/title_normalizer.h"

#include "catalog_generator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

#include <malloc.h>
#include <time.h>

namespace {

using orvanel::testing::CatalogRandom;

// Titles from a mix of common words and made-up ones, so that buckets collide as in real
// catalogs (many titles share "the", "night", "love"...) without every title being alike.
class TitleMaker {
public:
    // Keeps a reference to the generator, which must outlive this object. The caller draws from
    // the same one, so adding or moving a draw anywhere changes what follows in the catalog.
    explicit TitleMaker(CatalogRandom &rng) : m_rng(rng) { }

    QString word()
    {
        static const QStringList common {"Night", "Love", "Last", "Dark", "House", "King", "Man", "Girl", "City",
            "Dead", "Lost", "Home", "Blood", "World", "Star", "War", "Day", "Life", "Heart", "Secret", "Red", "Black",
            "Little", "Big", "Killer", "Game", "Road", "Summer", "Winter", "Story", "Time", "Fire", "Amour", "Nuit",
            "Vie", "Coeur", "Maison", "Rouge", "Été", "Héros"};
        static const QStringList syllables {"ka", "lo", "mi", "ra", "ven", "tor", "el", "sa", "dri", "mon", "ta", "bel",
            "cor", "ni", "vas", "que", "li", "ro", "za", "fen", "gal", "ho", "ur", "pe", "dan", "sil", "mar", "tes",
            "vi", "no", "ber", "cla", "du", "fi", "gor", "ja", "kel", "lun", "mor", "nax"};
        // About one word in three comes from the shared list; the others are built from two or
        // three syllables, such as "ka" + "lo" giving "Kalo".
        if (m_rng.chance(35))
            return common[m_rng.below(common.size())];
        QString w;
        const int parts = m_rng.between(2, 3);
        for (int i = 0; i < parts; ++i)
            w += syllables[m_rng.below(syllables.size())];
        w[0] = w[0].toUpper();
        return w;
    }

    // One to four words, with "The" in front about three times in ten. Four outcomes out of twelve
    // then add an ending, so about a third of the titles look like a sequel or carry an alias. The
    // sequel endings give the grouping close titles that differ by a number alone.
    QString title()
    {
        QStringList words;
        const int count = m_rng.between(1, 4);
        if (m_rng.chance(30))
            words << QStringLiteral("The");
        for (int i = 0; i < count; ++i)
            words << word();
        QString t = words.join(u' ');
        switch (m_rng.below(12)) {
        case 0:
            t += QStringLiteral(" 2");
            break;
        case 1:
            t += QStringLiteral(" 3");
            break;
        case 2:
            t += QStringLiteral(" Part 2");
            break;
        case 3:
            t += QStringLiteral(" (") + word() + u' ' + word() + u')'; // an alias
            break;
        default:
            break;
        }
        return t;
    }

private:
    CatalogRandom &m_rng;
};

// Dresses one work's title as a provider would list it: prefix, title, year, quality, language and
// sometimes a backup mark, in that order. "The Night" from 1999 can become "FR | The Night (1999)
// HD VF" in one copy and "4K | The Night 720p" in the next.
QString copyName(CatalogRandom &rng, const QString &title, int year)
{
    static const QStringList prefixes {"", "", "FR | ", "|EN| ", "EN: ", "[FR] ", "DE - ", "4K | ", "VOSTFR | "};
    static const QStringList qualities {"", "", "", " HD", " FHD", " 4K", " 1080p", " 720p", " HEVC", " SD"};
    static const QStringList languages {"", "", "", " MULTI", " VOSTFR", " VF", " TRUEFRENCH", " [EN]"};
    QString name = prefixes[rng.below(prefixes.size())] + title;
    // A quarter of the names carry the year in brackets, a quarter carry it bare, and half have
    // none.
    switch (rng.below(4)) {
    case 0:
        name += QStringLiteral(" (%1)").arg(year);
        break;
    case 1:
        name += QStringLiteral(" %1").arg(year);
        break;
    default:
        break;
    }
    name += qualities[rng.below(qualities.size())] + languages[rng.below(languages.size())];
    if (rng.chance(5))
        name += QStringLiteral(" (Backup)");
    return name;
}

// The list with two counts for the report. `works` counts titles drawn rather than distinct ones,
// so two works that happen to draw the same title count twice, and it need not equal the number of
// groups found.
struct MovieCatalog {
    QList<orvanel::Movie> movies;
    int works = 0;
    int duplicatedWorks = 0;
};

// Draws a work, then its copies, until the list has `count` movies. Title, year and tmdb id belong
// to the work; the decorated name, the year field, the extension and the icon are drawn per copy,
// so copies of one work agree on some clues and lack others.
MovieCatalog makeMovies(int count, std::uint64_t seed)
{
    CatalogRandom rng(seed);
    TitleMaker maker(rng);
    MovieCatalog out;
    out.movies.reserve(count);
    std::int64_t id = 1;
    while (out.movies.size() < count) {
        const QString title = maker.title();
        const int year = rng.between(1960, 2026);
        // Zero stands for a work without an id. About 60% of the works have one and 70% of their
        // copies show it, so roughly 42% of the movies carry a `tmdbId`, and a group can mix
        // copies with and without it.
        const std::int64_t tmdb = rng.chance(60) ? rng.between(1, 2000000) : 0;
        const bool duplicated = rng.chance(30);
        const int copies = duplicated ? rng.between(2, 6) : 1;
        ++out.works;
        out.duplicatedWorks += duplicated ? 1 : 0;
        // The second condition cuts the last work short, so that the list ends at exactly `count`.
        for (int k = 0; k < copies && out.movies.size() < count; ++k) {
            orvanel::Movie m;
            m.streamId = id++;
            m.name = copyName(rng, title, year);
            // Drawn independently of the year in the name, so a copy may have the year in both
            // places, in one or in neither.
            m.year = rng.chance(70) ? std::optional<QString>(QString::number(year)) : std::nullopt;
            m.containerExtension = rng.chance(50) ? QStringLiteral("mkv") : QStringLiteral("mp4");
            if (tmdb > 0 && rng.chance(70))
                m.tmdbId = tmdb;
            if (rng.chance(80))
                m.streamIcon = QStringLiteral("http://img.example/%1.jpg").arg(m.streamId);
            out.movies.append(std::move(m));
        }
    }
    // Copies are filed in several categories: spread them through the list.
    for (qsizetype i = out.movies.size() - 1; i > 0; --i) {
        // Walks back from the end and swaps about half of the entries with an earlier one. A movie
        // keeps its `streamId` when it moves, so ids no longer follow the list order.
        if (rng.chance(50))
            std::swap(out.movies[i], out.movies[rng.below(static_cast<int>(i))]);
    }
    return out;
}

// Channels are made station by station, with one to six copies differing in their quality or
// language tag. The prefix is drawn once per station and shared by its copies. Unlike the movies,
// the copies stay next to each other.
QList<orvanel::StreamItem> makeChannels(int count, std::uint64_t seed)
{
    CatalogRandom rng(seed);
    TitleMaker maker(rng);
    static const QStringList prefixes {"", "FR | ", "FR: ", "UK | ", "US: ", "DE - ", "|AR| ", "ES | "};
    static const QStringList tags {"", " HD", " FHD", " 4K", " SD", " HEVC", " (Backup)", " [FR]", " H.265", " UHD"};
    QList<orvanel::StreamItem> out;
    out.reserve(count);
    std::int64_t id = 1;
    while (out.size() < count) {
        const QString station = maker.word() + (rng.chance(50) ? u' ' + maker.word() : QString())
            + (rng.chance(30) ? QStringLiteral(" %1").arg(rng.between(1, 9)) : QString());
        const QString prefix = prefixes[rng.below(prefixes.size())];
        const bool epg = rng.chance(50);
        const int copies = rng.between(1, 6);
        for (int k = 0; k < copies && out.size() < count; ++k) {
            orvanel::StreamItem c;
            c.streamId = id++;
            c.name = prefix + station + tags[rng.below(tags.size())];
            // Half of the stations have a guide id and four in five of their copies carry it. The
            // id is the station's name without spaces, in lower case: "Kalo Night 3" gives
            // "kalonight3.tv". The name is copied first because `remove` changes the string it is
            // called on.
            if (epg && rng.chance(80))
                c.epgChannelId = QString(station).remove(u' ').toLower() + QStringLiteral(".tv");
            out.append(std::move(c));
        }
    }
    return out;
}

// Reuses the movie generator, so series get the same mix of copies, prefixes, missing years and
// missing ids; the movie's `streamId` serves as the `seriesId`.
QList<orvanel::Series> makeSeries(int count, std::uint64_t seed)
{
    const MovieCatalog source = makeMovies(count, seed);
    QList<orvanel::Series> out;
    out.reserve(count);
    for (const orvanel::Movie &m : source.movies) {
        orvanel::Series s;
        s.seriesId = m.streamId;
        s.name = m.name;
        s.year = m.year;
        s.tmdbId = m.tmdbId;
        s.cover = m.streamIcon;
        out.append(std::move(s));
    }
    return out;
}

// Returns the number on the line that starts with `field`, or -1 if the file cannot be opened or
// has no such line. Pass the name with its colon: for "VmRSS:", a line reading "VmRSS: 5120 kB" is
// cut to "5120 kB" and gives 5120.
long procStatusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Read in one go because files under /proc report a size of zero, which makes end-of-file
    // tests unreliable.
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').front().toLong();
    }
    return -1;
}

// Resets the peak resident size to the current one (Linux), so each run shows its own peak.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// CPU time of this thread: the shared build machine runs other jobs, which stretch wall time.
double threadCpuMs()
{
    // Covers the calling thread alone; work done on other threads would show in the wall time but
    // not here. 2 s and 500,000,000 ns give 2500 ms.
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The times start at a huge value so that the first run replaces them; the peak starts at zero and
// can only grow.
struct Figures {
    double ms = 1e300; // CPU
    double wallMs = 1e300;
    long peakExtraKiB = 0;
    qsizetype groups = 0;
};

// Runs `fn` several times and keeps the lowest CPU time, the lowest wall time and the highest
// extra memory, which may come from different runs. `fn` returns just a count, so what it builds
// is gone before the next run starts.
template<typename Fn> Figures measure(int runs, Fn fn)
{
    Figures best;
    for (int r = 0; r < runs; ++r) {
        // Hand freed memory back first, so that the peak shows what this run allocates.
        malloc_trim(0);
        resetPeak();
        // Read after the trim and the reset, so that the peak and this baseline start from the
        // same resident size.
        const long before = procStatusKiB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        const qsizetype groups = fn();
        const double ms = threadCpuMs() - cpuStart;
        const double wallMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const long peak = procStatusKiB("VmHWM:");
        if (ms < best.ms) {
            // The group count is taken from the run with the lowest CPU time; the input is the
            // same for each run, so it serves as a check on the output.
            best.ms = ms;
            best.groups = groups;
        }
        best.wallMs = std::min(best.wallMs, wallMs);
        best.peakExtraKiB = std::max(best.peakExtraKiB, peak - before);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    const orvanel::CatalogProfilePreferences prefs = [] {
        orvanel::CatalogProfilePreferences p;
        p.preferredLanguages = {QStringLiteral("fr-FR"), QStringLiteral("en-US")};
        return p;
    }();
    constexpr int kRuns = 3;

    // "bench_grouping N [whole]": one grouping of N movies, for a profiler.
    if (argc > 2) {
        const MovieCatalog catalog = makeMovies(QByteArray(argv[1]).toInt(), 7);
        const Figures whole = measure(1, [&] { return orvanel::canonicalMovieGroups(catalog.movies, prefs).size(); });
        out << whole.groups << " groups in " << QString::number(whole.ms, 'f', 0) << " ms\n";
        return 0;
    }
    if (argc > 1) {
        const MovieCatalog catalog = makeMovies(QByteArray(argv[1]).toInt(), 7);
        // Summing the key counts gives each identity a use, so the work cannot be dropped as dead
        // code.
        const Figures identities = measure(1, [&] {
            qsizetype n = 0;
            for (const orvanel::Movie &m : catalog.movies)
                n += orvanel::_movieIdentity(m).matchKeys.size();
            return n;
        });
        const Figures partition = measure(1, [&] { return orvanel::_movieGroupPartition(catalog.movies).size(); });
        const Figures whole = measure(1, [&] { return orvanel::canonicalMovieGroups(catalog.movies, prefs).size(); });
        out << "identities " << QString::number(identities.ms, 'f', 0) << " ms, partition "
            << QString::number(partition.ms, 'f', 0) << " ms\n";
        out << whole.groups << " groups in " << QString::number(whole.ms, 'f', 0) << " ms\n";
        return 0;
    }

    // Prints one line of the table, whose columns must match the header below. The per-record cost
    // comes from the CPU time: 500 ms over 100,000 records is 500 * 1000 / 100000 = 5.0 µs. Memory
    // goes from KiB to MiB.
    const auto row = [&](const QString &input, qsizetype records, const Figures &whole, const QString &partition) {
        out << "| " << input << " | " << records << " | " << whole.groups << " | " << partition << " | "
            << QString::number(whole.ms, 'f', 0) << " ms | " << QString::number(whole.wallMs, 'f', 0) << " ms | "
            << QString::number(whole.ms * 1000.0 / static_cast<double>(records), 'f', 1) << " µs | "
            << QString::number(static_cast<double>(whole.peakExtraKiB) / 1024.0, 'f', 1) << " MiB |\n";
        // Shows a finished row at once, since the larger catalogs take a while.
        out.flush();
    };
    out << "| input | records | groups | partition alone (CPU) | whole grouping (CPU) | (wall) | CPU per record "
           "| peak extra memory |\n";
    out << "|---|---|---|---|---|---|---|---|\n";
    for (const int count : {25000, 50000, 100000}) {
        // The seed is the same for the three sizes, so they draw the same works in the same order
        // and differ in where the list is cut and how it is then spread.
        const MovieCatalog catalog = makeMovies(count, 7);
        const Figures partition = measure(kRuns, [&] { return orvanel::_movieGroupPartition(catalog.movies).size(); });
        const Figures whole
            = measure(kRuns, [&] { return orvanel::canonicalMovieGroups(catalog.movies, prefs).size(); });
        row(QStringLiteral("movies (%1 works, %2 listed 2-6 times)").arg(catalog.works).arg(catalog.duplicatedWorks),
            count, whole, QString::number(partition.ms, 'f', 0) + QStringLiteral(" ms"));
    }
    {
        const QList<orvanel::Series> series = makeSeries(20000, 11);
        // The partition is not timed apart for series and channels, so that column is left blank.
        row(QStringLiteral("series"), series.size(),
            measure(kRuns, [&] { return orvanel::canonicalSeriesGroups(series, prefs).size(); }), QString());
    }
    {
        const QList<orvanel::StreamItem> channels = makeChannels(60000, 13);
        row(QStringLiteral("channels"), channels.size(),
            measure(kRuns, [&] { return orvanel::canonicalLiveGroups(channels, prefs).size(); }), QString());
    }
    {
        // Trending titles against a 100k catalog: half present with their words in another order
        // (found among the word candidates), half absent (they pay the full scan).
        const MovieCatalog catalog = makeMovies(100000, 7);
        QElapsedTimer timer;
        timer.start();
        const auto index = orvanel::CatalogMovieTitleMatchIndex::fromMovies(catalog.movies);
        const double buildMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        int found = 0;
        double presentMs = 0;
        double absentMs = 0;
        for (int i = 0; i < 40; ++i) {
            // Steps of 997 pick movies spread over the list; the last one is 39 * 997 = 38,883,
            // well inside the 100,000.
            const orvanel::Movie &m = catalog.movies[i * 997];
            // The name goes through both normalisers before its words are reversed, so the key
            // differs from the title in word order and not in prefixes or tags. A title of one
            // word stays as it is.
            QStringList words = orvanel::normalizeForComparison(orvanel::normalizeVodTitle(m.name).title).split(u' ');
            std::reverse(words.begin(), words.end());
            const bool present = i % 2 == 0;
            const QString key = present ? words.join(u' ') : QStringLiteral("zzq absent title %1").arg(i);
            // Restarted after the key is built, so that the time covers the lookup alone.
            timer.restart();
            found += index.findMatch(key, m.year).has_value() ? 1 : 0;
            (present ? presentMs : absentMs) += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        }
        // Even values of `i` are present titles and odd ones absent, 20 of each, hence the
        // divisions by 20.
        out << "\nTitle-match index over 100000 movies: built in " << QString::number(buildMs, 'f', 0)
            << " ms; a title present under another word order: " << QString::number(presentMs / 20, 'f', 2)
            << " ms per lookup (" << found
            << " of 20 found); an absent title (full scan): " << QString::number(absentMs / 20, 'f', 1)
            << " ms per lookup\n";
    }
    return 0;
}
