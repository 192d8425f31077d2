/*
 * Checks how a prompt is read as a wish for recent titles, and how the genre it names maps to
 * TMDB's genre ids. The current year is passed in as 2026, so the results do not depend on the day
 * the tests run. Two tables drive two slots, with 0, -1 and empty strings standing for missing
 * optional values.
 */
#include "core/ai_search/ai_prompt_recency.h"

#include <QtTest>

#include <algorithm>

using namespace orvanel;

class AiPromptRecencyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void intent_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("year"); // 0: no intent
        QTest::addColumn<bool>("movies");
        QTest::addColumn<bool>("series");
        QTest::addColumn<QString>("genre"); // empty: none
        QTest::addColumn<QStringList>("words");

        // 2025 lies within the window around 2026 and is kept as the intent's year. The words are
        // the prompt's folded, distinct words, listed here in sorted order.
        QTest::addRow("a year of the window, movies only")
            << "des films de 2025" << 2025 << true << false << QString() << QStringList {"2025", "de", "des", "films"};
        // No year is written, so the current one is used; no kind is named, so both are wanted.
        QTest::addRow("a recent word, genre from the prompt")
            << QString::fromUtf8("comédies récentes") << 2026 << true << true << "comedy"
            << QStringList {"comedies", "recentes"};
        QTest::addRow("a year outside the window is not recent")
            << "films de 2023" << 0 << false << false << QString() << QStringList {};
        QTest::addRow("genre reached through folding")
            << QString::fromUtf8("séries policières de 2027") << 2027 << false << true << "crime"
            << QStringList {"2027", "de", "policieres", "series"};
        // The apostrophe splits what's into what and s.
        QTest::addRow("a recent phrase") << "what's on right now" << 2026 << true << true << QString()
                                         << QStringList {"now", "on", "right", "s", "what"};
        QTest::addRow("the latest of several years") << "films 2025 ou 2027" << 2027 << true << false << QString()
                                                     << QStringList {"2025", "2027", "films", "ou"};
        // Digits joined to letters are not a year, and nothing else in this prompt asks for recent
        // titles; the next row checks the other side.
        QTest::addRow("a year glued to letters before")
            << "top2026" << 0 << false << false << QString() << QStringList {};
        QTest::addRow("a year glued to letters after")
            << "best of 2026s" << 0 << false << false << QString() << QStringList {};
        QTest::addRow("upper case, a recent word that is no genre")
            << QString::fromUtf8("NOUVEAUTÉS") << 2026 << true << true << QString() << QStringList {"nouveautes"};
        QTest::addRow("both kinds named: both wanted")
            << QString::fromUtf8("un film récent ou une série") << 2026 << true << true << QString()
            << QStringList {"film", "ou", "recent", "serie", "un", "une"};
        QTest::addRow("sci-fi movies, new") << "new sci-fi movies" << 2026 << true << false << "science_fiction"
                                            << QStringList {"fi", "movies", "new", "sci"};
        QTest::addRow("horror shows this year") << "horror shows this year" << 2026 << false << true << "horror"
                                                << QStringList {"horror", "shows", "this", "year"};
        QTest::addRow("nothing recent") << "classic westerns" << 0 << false << false << QString() << QStringList {};
        QTest::addRow("empty prompt") << "" << 0 << false << false << QString() << QStringList {};
    }

    void intent()
    {
        QFETCH(QString, prompt);
        QFETCH(int, year);
        QFETCH(bool, movies);
        QFETCH(bool, series);
        QFETCH(QString, genre);
        QFETCH(QStringList, words);

        const auto recency = readRecencyIntent(prompt, 2026);
        // Rows with year 0 go no further than this check: the remaining columns have no meaning
        // without an intent, and reading the empty optional would be undefined.
        QCOMPARE(recency.has_value(), year != 0);
        if (!recency)
            return;
        QCOMPARE(recency->year, year);
        QCOMPARE(recency->wantsMovies, movies);
        QCOMPARE(recency->wantsSeries, series);
        QCOMPARE(recency->genreFamilyKey.value_or(QString()), genre);
        // The set has no defined order, so the words are sorted before being compared with the
        // sorted column.
        QStringList got = recency->words.values();
        std::sort(got.begin(), got.end());
        QCOMPARE(got, words);
    }

    void genreIds_data()
    {
        QTest::addColumn<QString>("family"); // empty: none
        QTest::addColumn<int>("movie"); // -1: none
        QTest::addColumn<int>("series");
        QTest::addRow("action") << "action" << 28 << 10759;
        QTest::addRow("science fiction") << "science_fiction" << 878 << 10765;
        // A family can have an id for one kind alone; the caller must then cope with an empty
        // optional for the other, as horror series show in the completion tests.
        QTest::addRow("horror: movies only") << "horror" << 27 << -1;
        QTest::addRow("reality: series only") << "reality" << -1 << 10764;
        QTest::addRow("talk: series only") << "talk" << -1 << 10767;
        QTest::addRow("western") << "western" << 37 << 37;
        QTest::addRow("unknown family") << "adventure" << -1 << -1;
        QTest::addRow("no family") << QString() << -1 << -1;
    }

    void genreIds()
    {
        QFETCH(QString, family);
        QFETCH(int, movie);
        QFETCH(int, series);
        // An empty cell stands for no genre at all, which the lookup must accept as well as a
        // family it does not know.
        const std::optional<QString> key = family.isEmpty() ? std::nullopt : std::optional<QString>(family);
        QCOMPARE(tmdbMovieGenreId(key).value_or(-1), movie);
        QCOMPARE(tmdbSeriesGenreId(key).value_or(-1), series);
    }
};

QTEST_GUILESS_MAIN(AiPromptRecencyTest)
#include "tst_ai_prompt_recency.moc"
