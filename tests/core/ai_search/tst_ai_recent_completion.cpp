// Recent releases for prompts asking for new titles: the genre from the table or by name, the
// suggestions built from TMDB's movies and shows, the genre lists fetched once, and a failing
// part emptying the whole answer.

#include "test_support.h"

#include "core/ai_search/ai_recent_completion.h"
#include "core/utils/errors.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Stands in for TMDB: hands back the lists set by a test and records which genres were asked for.
// The functions from search() capture this, so the fake must stay in place and outlive the
// completion using them; the fail flags are read at call time and can be switched between two
// runs.
struct FakeDiscover {
    QList<TmdbMovie> movies;
    QList<TmdbShow> shows;
    QMap<std::int64_t, QString> showGenreList {{10759, QStringLiteral("Action & Adventure")},
        {9648, QStringLiteral("Mystery")}, {10765, QStringLiteral("Sci-Fi & Fantasy")}};
    bool showsFail = false;
    bool genresFail = false;
    // One entry per request; an empty optional means the request named no genre, an empty list
    // that no request was made.
    QList<std::optional<std::int64_t>> movieGenres;
    QList<std::optional<std::int64_t>> showGenres;
    // Counts calls for either genre list, failed ones included, since it goes up before the throw.
    int genreFetches = 0;

    AiRecentReleaseSearch search()
    {
        AiRecentReleaseSearch s;
        s.discoverMovies = [this](std::optional<std::int64_t> genre, int) -> QCoro::Task<QList<TmdbMovie>> {
            movieGenres.append(genre);
            co_return QList<TmdbMovie>(movies); // QCoro moves from lvalues
        };
        s.discoverShows = [this](std::optional<std::int64_t> genre, int) -> QCoro::Task<QList<TmdbShow>> {
            showGenres.append(genre);
            if (showsFail)
                throw AppException(QStringLiteral("TMDB 503"));
            co_return QList<TmdbShow>(shows);
        };
        s.movieGenres = [this]() -> QCoro::Task<QMap<std::int64_t, QString>> {
            ++genreFetches;
            co_return QMap<std::int64_t, QString> {{28, QStringLiteral("Action")}};
        };
        s.showGenres = [this]() -> QCoro::Task<QMap<std::int64_t, QString>> {
            ++genreFetches;
            if (genresFail)
                throw AppException(QStringLiteral("TMDB 500"));
            co_return QMap<std::int64_t, QString>(showGenreList);
        };
        return s;
    }
};

TmdbMovie movie(const QString &title, const std::optional<QString> &original, const std::optional<QString> &date)
{
    TmdbMovie m;
    m.title = title;
    m.originalTitle = original;
    m.releaseDate = date;
    return m;
}

TmdbShow show(const QString &name, const std::optional<QString> &date)
{
    TmdbShow s;
    s.name = name;
    s.firstAirDate = date;
    return s;
}

// One line per suggestion as kind|title|original title|year, so a whole answer compares as a
// string list and a mismatch is readable.
QStringList describe(const QList<AiSuggestion> &suggestions)
{
    QStringList out;
    for (const AiSuggestion &s : suggestions)
        out.append(QStringLiteral("%1|%2|%3|%4")
                       .arg(s.kind == AiSuggestionKind::movie ? QStringLiteral("movie") : QStringLiteral("series"),
                           s.title, s.originalTitle)
                       .arg(s.year));
    return out;
}

} // namespace

class TestAiRecentCompletion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void releases_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QList<std::optional<std::int64_t>>>("movieGenres");
        QTest::addColumn<QList<std::optional<std::int64_t>>>("showGenres");
        QTest::addColumn<QStringList>("expected");
        using Genres = QList<std::optional<std::int64_t>>;
        // What the fake's data must become: blanks around a title are trimmed, a missing title
        // takes the original one, and a movie without a date gets the intent's year 2026. The show
        // keeps 2025 from its own date and repeats its name as original title. Entries with blank
        // names vanish.
        const QStringList both {QStringLiteral("movie|Bright Days|Jours Clairs|2026"),
            QStringLiteral("movie|Solo Original|Solo Original|2026"),
            QStringLiteral("series|Night Desk|Night Desk|2025")};
        QTest::addRow("comedies of this year: the table's genre for both kinds")
            << QStringLiteral("new comedies 2026") << Genres {35} << Genres {35} << both;
        // Movies are not wanted, so their request list stays empty; the show request goes out
        // without a genre.
        QTest::addRow("series only") << QStringLiteral("series from 2026") << Genres {} << Genres {std::nullopt}
                                     << QStringList {both.last()};
        // Horror has no series id in the table, so TMDB's list is searched by the prompt's words
        // and Mystery gives 9648.
        QTest::addRow("horror series: no table id, matched by name in TMDB's list") << QStringLiteral(
            "recent mystery horror series 2026") << Genres {} << Genres {9648} << QStringList {both.last()};
    }

    void releases()
    {
        QFETCH(QString, prompt);
        QFETCH(QList<std::optional<std::int64_t>>, movieGenres);
        QFETCH(QList<std::optional<std::int64_t>>, showGenres);
        QFETCH(QStringList, expected);
        const std::optional<AiPromptRecency> intent = readRecencyIntent(prompt, 2026);
        QVERIFY(intent);
        FakeDiscover tmdb;
        tmdb.movies
            = {movie(QStringLiteral(" Bright Days "), QStringLiteral("Jours Clairs"), QStringLiteral("2026-02-01")),
                movie(QString(), QStringLiteral("Solo Original"), std::nullopt),
                movie(QStringLiteral(" "), std::nullopt, {})};
        tmdb.shows = {show(QStringLiteral("Night Desk"), QStringLiteral("2025-12-30")), show(QStringLiteral("  "), {})};
        AiRecentCompletion completion(tmdb.search());
        const auto answer = runTask(completion.releases(*intent));
        QVERIFY(answer.ok());
        QCOMPARE(describe(*answer.value), expected);
        QCOMPARE(tmdb.movieGenres, movieGenres);
        QCOMPARE(tmdb.showGenres, showGenres);
    }

    // A failing series part loses the movies too; a failed genre list is asked again next time,
    // a fetched one is kept.
    void failuresAndTheGenreMemo()
    {
        // Horror has no series genre id: the series part needs TMDB's list.
        const std::optional<AiPromptRecency> intent = readRecencyIntent(QStringLiteral("new horror 2026"), 2026);
        QVERIFY(intent);
        FakeDiscover tmdb;
        tmdb.movies = {movie(QStringLiteral("Bright Days"), std::nullopt, QStringLiteral("2026"))};
        AiRecentCompletion completion(tmdb.search());
        tmdb.genresFail = true;
        // The task itself succeeds: a failing part shows as an empty list, not as an error the
        // caller must catch.
        QCOMPARE(runTask(completion.releases(*intent)).value->size(), 0);
        tmdb.genresFail = false;
        QCOMPARE(runTask(completion.releases(*intent)).value->size(), 1);
        QCOMPARE(runTask(completion.releases(*intent)).value->size(), 1);
        // One failed fetch and one successful one; the third run used the kept list. The movie
        // list was never asked for, as horror has movie id 27 in the table.
        QCOMPARE(tmdb.genreFetches, 2);
        QCOMPARE(tmdb.movieGenres.last(), std::optional<std::int64_t>(27));

        // The kept genre list has no horror entry, yet the result drops to 0, so shows are still
        // requested when no genre matched.
        tmdb.showsFail = true;
        QCOMPARE(runTask(completion.releases(*intent)).value->size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAiRecentCompletion)
#include "tst_ai_recent_completion.moc"
