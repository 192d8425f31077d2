/*
 * Table-driven checks pin down how raw provider titles become a clean title, a year and tags, and
 * how comparison keys, same-film decisions, search text and episode parts are derived from text. A
 * slot ending in _data fills a table, and Qt Test then runs the slot of the same name once per
 * row, where QFETCH reads the columns by name. Expected years are held as plain strings and pass
 * through yearFrom before they are compared or handed to the code under test. The last test has no
 * table: it compares results computed serially with results from a thread pool.
 */
#include "core/catalog/title_normalizer.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtTest>

using namespace orvanel;

namespace {
// "-" stands for "no year" in the tables below.
std::optional<QString> yearFrom(const QString &text)
{
    // Just the exact text "-" gives an empty optional. A blank string such as " " still yields a
    // year that is present, and the "blank year ignored" row relies on that to reach the code
    // under test with a blank value.
    return text == QLatin1String("-") ? std::nullopt : std::optional<QString>(text);
}
} // namespace

// Qt Test finds the private slots through the meta-object, so a table and its test are linked by
// name alone: renaming one without the other leaves the test without its data.
class TitleNormalizerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalizeVodTitle_data()
    {
        // Values streamed into a row must follow the order and types of these columns, and the
        // names must match the QFETCH calls in normalizeVodTitle().
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("tags");

        // Documented behaviour.
        QTest::addRow("prefix, year, bracket, quality")
            << QStringLiteral("FR | The Movie (2019) [MULTI] 1080p") << QStringLiteral("The Movie")
            << QStringLiteral("2019") << QStringList {"FR", "MULTI", "1080P"};
        QTest::addRow("leading pipe prefix")
            << QStringLiteral("|EN| Title") << QStringLiteral("Title") << QStringLiteral("-") << QStringList {"EN"};
        QTest::addRow("short code") << QStringLiteral("NF | Some Film") << QStringLiteral("Some Film")
                                    << QStringLiteral("-") << QStringList {"NF"};
        // A season code is not taken as a tag: "S01" stays in the title and the pipe after it
        // turns into a space.
        QTest::addRow("season code kept")
            << QStringLiteral("S01 | Film") << QStringLiteral("S01 Film") << QStringLiteral("-") << QStringList {};
        // Three characters follow the code here, so it is not stripped and the tag list stays
        // empty. The four letters of "Film" are enough in rows such as "VOSTFR | Film".
        QTest::addRow("rest too short") << QStringLiteral("XY | Abc") << QStringLiteral("XY Abc") << QStringLiteral("-")
                                        << QStringList {};
        QTest::addRow("country code before a colon")
            << QStringLiteral("CA: Lac Nordique 2024") << QStringLiteral("Lac Nordique") << QStringLiteral("2024")
            << QStringList {"CA"};
        QTest::addRow("language code before a colon, year in parens")
            << QStringLiteral("FR:Lac Nordique (2024)") << QStringLiteral("Lac Nordique") << QStringLiteral("2024")
            << QStringList {"FR"};
        // Upper-case letters before a colon are not enough to make a prefix: "CA:" and "FR:" are
        // stripped above, while "CSI:" belongs to the title.
        QTest::addRow("a title's own colon stays")
            << QStringLiteral("CSI: Miami") << QStringLiteral("CSI: Miami") << QStringLiteral("-") << QStringList {};
        // The colon form depends on case, because "It" is also an ordinary word. The pipe form
        // does not: "fr | Film" further down still gives the tag FR.
        QTest::addRow("lower-case code stays") << QStringLiteral("It: Chapter Two") << QStringLiteral("It: Chapter Two")
                                               << QStringLiteral("-") << QStringList {};
        // A refused colon prefix leaves the text untouched, colon included, whereas a refused pipe
        // prefix such as "XY | Abc" loses its pipe.
        QTest::addRow("colon code, rest too short")
            << QStringLiteral("UK: Abc") << QStringLiteral("UK: Abc") << QStringLiteral("-") << QStringList {};
        // Four leading digits before a pipe fill the year and add no tag.
        QTest::addRow("digits code becomes year")
            << QStringLiteral("2019 | Film") << QStringLiteral("Film") << QStringLiteral("2019") << QStringList {};
        QTest::addRow("year in parens") << QStringLiteral("Movie (2019)") << QStringLiteral("Movie")
                                        << QStringLiteral("2019") << QStringList {};
        // Parentheses mark the digits as a year whatever their value, so 1850 is accepted here.
        // Bare digits must also look plausible: the next row keeps 1850 in the title, while "Blade
        // Runner 2049" gives up its 2049.
        QTest::addRow("any four digits in parens") << QStringLiteral("The Movie (1850)") << QStringLiteral("The Movie")
                                                   << QStringLiteral("1850") << QStringList {};
        QTest::addRow("bare 1850 is no year") << QStringLiteral("The Movie 1850") << QStringLiteral("The Movie 1850")
                                              << QStringLiteral("-") << QStringList {};
        // Repeats survive among bracket tags, but the quality step skips a tag that is already
        // listed. That is why "[4K] Title 4K" in the next row yields a single 4K.
        QTest::addRow("bracket tags not deduplicated") << QStringLiteral("Title [FR] [FR]") << QStringLiteral("Title")
                                                       << QStringLiteral("-") << QStringList {"FR", "FR"};
        QTest::addRow("quality step deduplicates")
            << QStringLiteral("[4K] Title 4K") << QStringLiteral("Title") << QStringLiteral("-") << QStringList {"4K"};
        // The longer word has to win: matching HD first would leave "R10" behind in the title.
        QTest::addRow("HDR10 not HD") << QStringLiteral("Movie HDR10") << QStringLiteral("Movie") << QStringLiteral("-")
                                      << QStringList {"HDR10"};
        // The number goes with the word "Server" into one upper-case tag. A bare trailing number,
        // as in "Harry Potter 2", stays in the title.
        QTest::addRow("server number") << QStringLiteral("Movie Server 2") << QStringLiteral("Movie")
                                       << QStringLiteral("-") << QStringList {"SERVER 2"};
        // A language name is mapped to its code, here FR, while "vostfr" in the next row is merely
        // upper-cased.
        QTest::addRow("Français") << QStringLiteral("Film Français") << QStringLiteral("Film") << QStringLiteral("-")
                                  << QStringList {"FR"};
        QTest::addRow("vostfr") << QStringLiteral("Film vostfr") << QStringLiteral("Film") << QStringLiteral("-")
                                << QStringList {"VOSTFR"};
        // The title may come out empty when the input is nothing but a tag. QString equality
        // treats null and empty alike, so QString() matches either. titleForTmdbSearch has its own
        // row for this case.
        QTest::addRow("only a quality word")
            << QStringLiteral("HD") << QString() << QStringLiteral("-") << QStringList {"HD"};
        // A number that makes up the whole input is the title, not the year; otherwise nothing
        // would be left to show.
        QTest::addRow("1917 alone") << QStringLiteral("1917") << QStringLiteral("1917") << QStringLiteral("-")
                                    << QStringList {};
        QTest::addRow("bare year") << QStringLiteral("Blade Runner 2049") << QStringLiteral("Blade Runner")
                                   << QStringLiteral("2049") << QStringList {};
        // With no known prefix, the pipe separates two candidate titles and one is chosen: here 15
        // characters win over the 7 of "Le Film".
        QTest::addRow("longer pipe segment")
            << QStringLiteral("Le Film | The Movie Title") << QStringLiteral("The Movie Title") << QStringLiteral("-")
            << QStringList {};
        // "Titanic" is as long as "Le Film", 7 characters each, so length alone cannot decide, yet
        // the later segment is still picked. The 5 letters of "Movie" in "Le Film | Movie" are not
        // enough, and there both segments are joined with a space.
        QTest::addRow("second fallback rule") << QStringLiteral("Le Film | Titanic") << QStringLiteral("Titanic")
                                              << QStringLiteral("-") << QStringList {};
        QTest::addRow("latin before non-latin")
            << QStringLiteral("Amélie | アメリ") << QStringLiteral("Amélie") << QStringLiteral("-") << QStringList {};
        QTest::addRow("no segment qualifies") << QStringLiteral("Le Film | Movie") << QStringLiteral("Le Film Movie")
                                              << QStringLiteral("-") << QStringList {};

        // Provider shapes met in real catalogs.
        QTest::addRow("pipe year then quality") << QStringLiteral("Title | 2019 | HD") << QStringLiteral("Title")
                                                << QStringLiteral("2019") << QStringList {"HD"};
        QTest::addRow("trailing pipe year")
            << QStringLiteral("Title | 2019") << QStringLiteral("Title") << QStringLiteral("2019") << QStringList {};
        // Prefixes are peeled off one after another, and their order is kept in the tags. A
        // repeated prefix, as in the next row, is recorded once, unlike repeated bracket tags.
        QTest::addRow("two prefixes") << QStringLiteral("FR | UHD | Movie Name") << QStringLiteral("Movie Name")
                                      << QStringLiteral("-") << QStringList {"FR", "UHD"};
        QTest::addRow("repeated prefix") << QStringLiteral("FR | FR | Film") << QStringLiteral("Film")
                                         << QStringLiteral("-") << QStringList {"FR"};
        // The prefix has to match as a whole word. Stopping at its first two letters, VO, would
        // give the wrong tag or none.
        QTest::addRow("VOSTFR prefix after VO fails") << QStringLiteral("VOSTFR | Film") << QStringLiteral("Film")
                                                      << QStringLiteral("-") << QStringList {"VOSTFR"};
        QTest::addRow("prefix without spaces")
            << QStringLiteral("|EN|Title") << QStringLiteral("Title") << QStringLiteral("-") << QStringList {"EN"};
        QTest::addRow("lower-case prefix")
            << QStringLiteral("fr | Film") << QStringLiteral("Film") << QStringLiteral("-") << QStringList {"FR"};
        // Dots act as word separators in the title, so "Movie.Name" becomes "Movie Name".
        // Punctuation inside a recognised tag is kept, as H.264 and WEB-DL show below.
        QTest::addRow("scene name") << QStringLiteral("Movie.Name.2010.1080p.BluRay.x264")
                                    << QStringLiteral("Movie Name") << QStringLiteral("2010")
                                    << QStringList {"1080P", "BLURAY", "X264"};
        QTest::addRow("FHD HEVC") << QStringLiteral("Film (2020) FHD HEVC") << QStringLiteral("Film")
                                  << QStringLiteral("2020") << QStringList {"FHD", "HEVC"};
        QTest::addRow("full hd with space") << QStringLiteral("Movie Full HD") << QStringLiteral("Movie")
                                            << QStringLiteral("-") << QStringList {"FULL HD"};
        QTest::addRow("web-dl h.264") << QStringLiteral("Movie web-dl h.264") << QStringLiteral("Movie")
                                      << QStringLiteral("-") << QStringList {"WEB-DL", "H.264"};
        // Case folding has to cover accented letters such as Ñ and Ç, but not the KELVIN SIGN row
        // near the end of the table: full Unicode folding equates U+212A with "k" and would turn
        // that title into a 4K tag.
        QTest::addRow("upper-case ESPAÑOL")
            << QStringLiteral("Film ESPAÑOL") << QStringLiteral("Film") << QStringLiteral("-") << QStringList {"ES"};
        QTest::addRow("upper-case FRANÇAIS")
            << QStringLiteral("Film FRANÇAIS") << QStringLiteral("Film") << QStringLiteral("-") << QStringList {"FR"};
        QTest::addRow("accents kept") << QStringLiteral("Le Fabuleux Destin d'Amélie Poulain (2001) MULTI")
                                      << QStringLiteral("Le Fabuleux Destin d'Amélie Poulain") << QStringLiteral("2001")
                                      << QStringList {"MULTI"};
        QTest::addRow("saga number kept") << QStringLiteral("Harry Potter 2") << QStringLiteral("Harry Potter 2")
                                          << QStringLiteral("-") << QStringList {};
        QTest::addRow("roman numeral kept") << QStringLiteral("Rocky II (1979)") << QStringLiteral("Rocky II")
                                            << QStringLiteral("1979") << QStringList {};
        // A hyphen inside the title becomes a space, while the colon stays.
        QTest::addRow("hyphen and colon")
            << QStringLiteral("Spider-Man: No Way Home (2021)") << QStringLiteral("Spider Man: No Way Home")
            << QStringLiteral("2021") << QStringList {};
        QTest::addRow("empty brackets") << QStringLiteral("[] Title") << QStringLiteral("Title") << QStringLiteral("-")
                                        << QStringList {};
        // The tag is extracted, yet the brackets stay in the title around a single space, so this
        // result is not empty, unlike that of "HD".
        QTest::addRow("bracket-only title kept")
            << QStringLiteral("[MULTI]") << QStringLiteral("[ ]") << QStringLiteral("-") << QStringList {"MULTI"};
        // The year is removed where its text first occurs, which may be inside a longer number.
        QTest::addRow("year replaced as plain text")
            << QStringLiteral("X20190 2019") << QStringLiteral("X 0 2019") << QStringLiteral("2019") << QStringList {};
        // The byte order mark, the no-break spaces and the ideographic space must count as blanks;
        // otherwise the FR prefix and the trailing HD would not be recognised.
        QTest::addRow("non-breaking spaces and BOM")
            << QStringLiteral("\uFEFFFR\u00A0|\u00A0Film\u3000HD ") << QStringLiteral("Film") << QStringLiteral("-")
            << QStringList {"FR", "HD"};
        QTest::addRow("backup marker") << QStringLiteral("Movie (2019) BACKUP") << QStringLiteral("Movie")
                                       << QStringLiteral("2019") << QStringList {"BACKUP"};
        // A non-ASCII character never matches an ASCII letter: KELVIN SIGN is not "k".
        QTest::addRow("kelvin sign is not k") << QStringLiteral("Movie 4\u212A") << QStringLiteral("Movie 4\u212A")
                                              << QStringLiteral("-") << QStringList {};
        QTest::addRow("empty") << QString() << QString() << QStringLiteral("-") << QStringList {};
    }
    void normalizeVodTitle()
    {
        QFETCH(QString, raw);
        QFETCH(QString, title);
        QFETCH(QString, year);
        QFETCH(QStringList, tags);
        // The orvanel:: qualifier is required. Inside this class the bare name finds the test slot
        // itself, which takes no arguments and hides the function brought in by the using
        // directive. The other tests qualify their calls for the same reason.
        const NormalizedTitle result = orvanel::normalizeVodTitle(raw);
        QCOMPARE(result.title, title);
        QCOMPARE(result.year, yearFrom(year));
        // List equality checks order and repeats as well, so {"FR", "FR"} differs from {"FR"}.
        QCOMPARE(result.tags, tags);
    }

    // The key is lower case, with characters outside the kept set turned into separators, runs of
    // blanks collapsed and the ends trimmed. In "L'Été, 2e partie!" the apostrophe splits "l" from
    // "été", the comma and space merge into one blank, and the final mark leaves nothing behind.
    void normalizeForComparison_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addRow("french accents kept")
            << QStringLiteral("L'Été, 2e partie!") << QStringLiteral("l été 2e partie");
        QTest::addRow("spaces collapsed") << QStringLiteral("  The   MOVIE\t") << QStringLiteral("the movie");
        // The kept set covers some accented letters but not ñ, so the word splits in two, whereas
        // é survives in the first row.
        QTest::addRow("ñ is a separator") << QStringLiteral("Mañana") << QStringLiteral("ma ana");
        QTest::addRow("ß is a separator") << QStringLiteral("Straße") << QStringLiteral("stra e");
        QTest::addRow("cyrillic dropped") << QStringLiteral("Фильм 2") << QStringLiteral("2");
        QTest::addRow("ligatures kept") << QStringLiteral("Œuvre Æon") << QStringLiteral("œuvre æon");
        QTest::addRow("empty") << QString() << QString();
    }
    void normalizeForComparison()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(orvanel::normalizeForComparison(text), key);
    }

    // The inputs are written as ready-made comparison keys. The rows show the order of the
    // decisions: equal keys match at once, then two present but different years reject the pair,
    // and after that containment or word overlap decides.
    void titlesRepresentSameFilm_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("yearA");
        QTest::addColumn<QString>("yearB");
        QTest::addColumn<bool>("same");
        // One extra "the" in the middle means neither key contains the other, but both use the
        // same distinct words, so word overlap accepts them. The year rows below reuse this pair,
        // so that the years alone change the outcome.
        QTest::addRow("word overlap") << QStringLiteral("the lord of the rings the return of the king")
                                      << QStringLiteral("the lord of the rings return of the king")
                                      << QStringLiteral("-") << QStringLiteral("-") << true;
        // Identical keys match even though 1995 and 1986 disagree.
        QTest::addRow("equal keys, different years") << QStringLiteral("heat") << QStringLiteral("heat")
                                                     << QStringLiteral("1995") << QStringLiteral("1986") << true;
        QTest::addRow("different keys, different years")
            << QStringLiteral("the lord of the rings the return of the king")
            << QStringLiteral("the lord of the rings return of the king") << QStringLiteral("2003")
            << QStringLiteral("2004") << false;
        QTest::addRow("years compared trimmed") << QStringLiteral("the lord of the rings the return of the king")
                                                << QStringLiteral("the lord of the rings return of the king")
                                                << QStringLiteral(" 2003 ") << QStringLiteral("2003") << true;
        QTest::addRow("one year missing") << QStringLiteral("the lord of the rings the return of the king")
                                          << QStringLiteral("the lord of the rings return of the king")
                                          << QStringLiteral("2003") << QStringLiteral("-") << true;
        // The blank arrives as a year that is present and has to be treated as missing; compared
        // literally, it would conflict with 2003.
        QTest::addRow("blank year ignored") << QStringLiteral("the lord of the rings the return of the king")
                                            << QStringLiteral("the lord of the rings return of the king")
                                            << QStringLiteral("2003") << QStringLiteral(" ") << true;
        // An empty string is contained in any text, so an empty key needs its own refusal.
        QTest::addRow("one key empty") << QString() << QStringLiteral("heat") << QStringLiteral("-")
                                       << QStringLiteral("-") << false;
        // The shorter key covers 18 / 20 = 0.9 of the longer one, so the limit itself is accepted;
        // 17 / 20 = 0.85 in the next row is not. Both keys are single, different words, which
        // keeps word overlap out of the result.
        QTest::addRow("containment at 0.9")
            << QStringLiteral("abcdefghijklmnopqr") // 18 of 20
            << QStringLiteral("abcdefghijklmnopqrst") << QStringLiteral("-") << QStringLiteral("-") << true;
        QTest::addRow("containment below 0.9")
            << QStringLiteral("abcdefghijklmnopq") // 17 of 20
            << QStringLiteral("abcdefghijklmnopqrst") << QStringLiteral("-") << QStringLiteral("-") << false;
        // Five shared words out of six distinct ones give about 0.83, which passes, while 4 / 5 =
        // 0.8 in the next row fails. Containment does not interfere: the lengths are 30 of 35 and
        // 22 of 28, both below 0.9.
        QTest::addRow("jaccard 5 of 6") << QStringLiteral("alpha beta gamma delta epsilon zeta")
                                        << QStringLiteral("alpha beta gamma delta epsilon") << QStringLiteral("-")
                                        << QStringLiteral("-") << true;
        QTest::addRow("jaccard 4 of 5") << QStringLiteral("alpha beta gamma delta")
                                        << QStringLiteral("alpha beta gamma delta omega") << QStringLiteral("-")
                                        << QStringLiteral("-") << false;
        // Once short words are dropped, nothing is left to compare on either side, and two empty
        // word sets must not count as a full match.
        QTest::addRow("short words ignored")
            << QStringLiteral("a b") << QStringLiteral("c d") << QStringLiteral("-") << QStringLiteral("-") << false;
        QTest::addRow("different films") << QStringLiteral("star wars") << QStringLiteral("star trek")
                                         << QStringLiteral("-") << QStringLiteral("-") << false;
    }
    void titlesRepresentSameFilm()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, yearA);
        QFETCH(QString, yearB);
        QFETCH(bool, same);
        QCOMPARE(orvanel::titlesRepresentSameFilm(a, b, yearFrom(yearA), yearFrom(yearB)), same);
        // The second call swaps keys and years together, so the answer must not depend on which
        // title comes first.
        QCOMPARE(orvanel::titlesRepresentSameFilm(b, a, yearFrom(yearB), yearFrom(yearA)), same);
    }

    void titleForTmdbSearch_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("search");
        QTest::addRow("cleaned") << QStringLiteral("FR | The Movie (2019) 1080p") << QStringLiteral("The Movie");
        // Cleaning this input leaves an empty title, so the search text falls back to the trimmed
        // raw text instead of an empty query.
        QTest::addRow("nothing left") << QStringLiteral("  HD ") << QStringLiteral("HD");
        QTest::addRow("trimmed") << QStringLiteral(" 1917 ") << QStringLiteral("1917");
    }
    void titleForTmdbSearch()
    {
        QFETCH(QString, raw);
        QFETCH(QString, search);
        QCOMPARE(orvanel::titleForTmdbSearch(raw), search);
    }

    void parseIptvEpisodeTitleParts_data()
    {
        QTest::addColumn<QString>("episodeTitle");
        QTest::addColumn<QString>("seriesName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("episode"); // -1: none
        QTest::addColumn<int>("season");
        // Expected numbers are listed episode first, then season, the reverse of the code in the
        // text: S02E05 is written as 5, 2.
        QTest::addRow("SxxEyy") << QStringLiteral("Show S02E05 - The Trip") << QStringLiteral("Show")
                                << QStringLiteral("The Trip") << 5 << 2;
        // In this form the season comes first, so 3x07 means season 3, episode 7, and the leading
        // zero is dropped.
        QTest::addRow("NxM") << QStringLiteral("3x07 The Return") << QStringLiteral("Show")
                             << QStringLiteral("The Return") << 7 << 3;
        QTest::addRow("no code") << QStringLiteral("The Pilot") << QStringLiteral("Show") << QStringLiteral("The Pilot")
                                 << -1 << -1;
        // A lone episode marker is removed from the title but not reported as an episode number.
        QTest::addRow("leading marker") << QStringLiteral("E12 - Finale") << QString() << QStringLiteral("Finale") << -1
                                        << -1;
        QTest::addRow("series name then colon")
            << QStringLiteral("Breaking Bad: Pilot") << QStringLiteral("Breaking Bad") << QStringLiteral("Pilot") << -1
            << -1;
        // The series name is passed with its provider prefix and is matched in that raw form at
        // the start of the episode title.
        QTest::addRow("prefixed series name") << QStringLiteral("FR | Show S01E02 Title") << QStringLiteral("FR | Show")
                                              << QStringLiteral("Title") << 2 << 1;
        // Removing the series name and the code would leave nothing, so the title falls back to
        // the tidied full text, without the hyphen, while both numbers are still reported.
        QTest::addRow("nothing but the series name")
            << QStringLiteral("Show - S01E01") << QStringLiteral("Show") << QStringLiteral("Show S01E01") << 1 << 1;
        QTest::addRow("spaced code") << QStringLiteral("s1 e3") << QString() << QStringLiteral("s1 e3") << 3 << 1;
        QTest::addRow("lower-case series match")
            << QStringLiteral("SHOW S01E03 The End") << QStringLiteral("show") << QStringLiteral("The End") << 3 << 1;
    }
    void parseIptvEpisodeTitleParts()
    {
        QFETCH(QString, episodeTitle);
        QFETCH(QString, seriesName);
        QFETCH(QString, title);
        QFETCH(int, episode);
        QFETCH(int, season);
        const EpisodeTitleParts parts = orvanel::parseIptvEpisodeTitleParts(episodeTitle, seriesName);
        QCOMPARE(parts.title, title);
        // Any negative value in the table means that no number is expected; zero would be compared
        // as a real episode.
        QCOMPARE(parts.episode, episode < 0 ? std::nullopt : std::optional<int>(episode));
        QCOMPARE(parts.season, season < 0 ? std::nullopt : std::optional<int>(season));
    }

    void sameResultsOnWorkerThreads()
    {
        // Catalog workers share the compiled patterns; results must not depend on the thread.
        QStringList titles;
        // The running index makes each title distinct, so a result that ends up in the wrong place
        // is noticed. The year cycles through 2000 to 2029: i = 31 gives "Film 31 (2001)".
        for (int i = 0; i < 4000; ++i)
            titles.append(QStringLiteral("FR | Film %1 (20%2) [MULTI] 1080p | Titre Alternatif")
                              .arg(i)
                              .arg(i % 30, 2, 10, QLatin1Char('0')));
        QList<NormalizedTitle> expected;
        for (const QString &t : titles)
            expected.append(orvanel::normalizeVodTitle(t));
        // A private pool fixes the limit at four threads, independent of the machine's core count
        // and of other users of the global pool.
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        // The call blocks until the mapping is finished and keeps the input order, so result i
        // belongs to title i whichever thread computed it.
        const QList<NormalizedTitle> parallel = QtConcurrent::blockingMapped(
            &pool, titles, [](const QString &t) { return orvanel::normalizeVodTitle(t); });
        QVERIFY(parallel == expected);
    }
};

// The generated main sets up a core application without a GUI. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TitleNormalizerTest)
#include "tst_title_normalizer.moc"
