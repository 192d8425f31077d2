// Other titles from TMDB for missed suggestions: year agreement, which titles are new, and the
// memo that also keeps failures and empties itself at 500 answers.

#include "test_support.h"

#include "core/ai_search/ai_tmdb_title_resolver.h"
#include "core/utils/errors.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Stands in for the TMDB searches. Both lambdas read the fields when called, not when built, so a
// test can change the answer or switch failures on and off after the resolver has been made. Only
// movie searches record their language.
struct FakeTmdb {
    std::optional<TmdbMovie> movie;
    std::optional<TmdbShow> show;
    bool fails = false;
    int calls = 0;
    QStringList languages;

    // The lambdas keep a pointer to this object, so it must stay in place and outlive the
    // resolver. The tests declare it before the resolver, which is therefore destroyed first.
    AiTmdbTitleSearch search()
    {
        AiTmdbTitleSearch s;
        s.movie = [this](QString, QString, QString language) -> QCoro::Task<std::optional<TmdbMovie>> {
            ++calls;
            languages.append(language);
            // Thrown inside a coroutine, the exception is kept in the task and comes out where the
            // task is awaited. The call has already been counted by then, which the memo test
            // relies on.
            if (fails)
                throw AppException(QStringLiteral("TMDB 500"));
            // The copy leaves the field filled for the next call; the memo test draws many answers
            // from one movie.
            co_return std::optional<TmdbMovie>(movie); // QCoro moves from lvalues
        };
        s.show = [this](QString) -> QCoro::Task<std::optional<TmdbShow>> {
            ++calls;
            if (fails)
                throw AppException(QStringLiteral("TMDB 500"));
            co_return std::optional<TmdbShow>(show);
        };
        return s;
    }
};

TmdbMovie tmdbMovie(const QString &title, const std::optional<QString> &original, const std::optional<QString> &date)
{
    TmdbMovie m;
    m.title = title;
    m.originalTitle = original;
    m.releaseDate = date;
    return m;
}

} // namespace

class TestAiTmdbTitleResolver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every row runs against one suggestion, Hate from 1995, so the date column decides agreement
    // and the title columns decide what is new.
    void movieTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("original");
        QTest::addColumn<std::optional<QString>>("date");
        QTest::addColumn<QStringList>("expected");
        const auto text = [](const char *s) { return std::optional<QString>(QString::fromUtf8(s)); };
        // The spaces around the first title are trimmed, and TMDB's title comes before the
        // original one.
        QTest::addRow("both titles new") << QStringLiteral(" La Haine ") << text("La Haine: Jusqu'ici")
                                         << text("1995-05-31")
                                         << QStringList {
                                                QStringLiteral("La Haine"), QStringLiteral("La Haine: Jusqu'ici")};
        // 1996 is one year from 1995, which is still accepted, and a bare year serves as well as a
        // full date.
        QTest::addRow("a year off by one agrees") << QStringLiteral("La Haine") << std::optional<QString>()
                                                  << text("1996") << QStringList {QStringLiteral("La Haine")};
        // The distance is 1997 - 1995 = 2, so the title is dropped although it would be new.
        QTest::addRow("two years off") << QStringLiteral("La Haine") << std::optional<QString>() << text("1997-01-01")
                                       << QStringList {};
        // The suggestion has a year, so a film that cannot show one does not count as agreeing.
        QTest::addRow("no date") << QStringLiteral("La Haine") << std::optional<QString>() << std::optional<QString>()
                                 << QStringList {};
        QTest::addRow("a date without a year")
            << QStringLiteral("La Haine") << std::optional<QString>() << text("soon") << QStringList {};
        // "Hate (1995)" comes down to the same key as "Hate" and is left out. The other title is
        // new and keeps its small letters and double space: keys serve for comparing, not for the
        // answer.
        QTest::addRow("the suggestion's own key left out") << QStringLiteral("Hate (1995)") << text("la  haine")
                                                           << text("1995") << QStringList {QStringLiteral("la  haine")};
    }

    void movieTitles()
    {
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, original);
        QFETCH(std::optional<QString>, date);
        QFETCH(QStringList, expected);
        FakeTmdb tmdb;
        tmdb.movie = tmdbMovie(title, original, date);
        AiTmdbTitleResolver resolver(tmdb.search());
        const AiSuggestion suggestion {AiSuggestionKind::movie, QStringLiteral("Hate"), QStringLiteral("Hate"), 1995};
        const auto titles = runTask(resolver.extraTitles(suggestion, QStringLiteral("fr")));
        QVERIFY(titles.ok());
        QCOMPARE(*titles.value, expected);
        // Comparing the whole list checks two things: the locale reached the search unchanged, and
        // there was exactly one movie search.
        QCOMPARE(tmdb.languages, QStringList {QStringLiteral("fr")});
    }

    // The fake holds no movie here, so the name can only come from the show search. The first air
    // date, 2015-04-27, gives the same year as the suggestion.
    void seriesTakeTheShowName()
    {
        FakeTmdb tmdb;
        TmdbShow show;
        show.name = QStringLiteral("Le Bureau");
        show.firstAirDate = QStringLiteral("2015-04-27");
        tmdb.show = show;
        AiTmdbTitleResolver resolver(tmdb.search());
        const AiSuggestion suggestion {
            AiSuggestionKind::series, QStringLiteral("The Bureau"), QStringLiteral("The Bureau"), 2015};
        const auto titles = runTask(resolver.extraTitles(suggestion, QStringLiteral("en-US")));
        QCOMPARE(*titles.value, QStringList {QStringLiteral("Le Bureau")});
    }

    // A failure is an empty answer and is remembered like any other; the memo keys on kind,
    // original title (any case), year and locale.
    void memoKeepsFailuresAndEmptiesAtCapacity()
    {
        FakeTmdb tmdb;
        tmdb.fails = true;
        AiTmdbTitleResolver resolver(tmdb.search());
        const AiSuggestion heat {AiSuggestionKind::movie, QStringLiteral("Heat"), QStringLiteral("Heat"), 1995};
        QCOMPARE(*runTask(resolver.extraTitles(heat, QStringLiteral("fr"))).value, QStringList {});
        tmdb.fails = false;
        tmdb.movie = tmdbMovie(QStringLiteral("Chaleur"), std::nullopt, QStringLiteral("1995"));
        // Differs from the first suggestion only in letter case, so it meets the remembered
        // failure: the answer stays empty although TMDB would now return Chaleur, and the call
        // count stays at 1.
        const AiSuggestion upper {AiSuggestionKind::movie, QStringLiteral("HEAT"), QStringLiteral("HEAT"), 1995};
        QCOMPARE(*runTask(resolver.extraTitles(upper, QStringLiteral("fr"))).value, QStringList {});
        QCOMPARE(tmdb.calls, 1);
        // Another locale is another key, so this searches again and the memo then holds two
        // answers.
        QCOMPARE(
            *runTask(resolver.extraTitles(heat, QStringLiteral("es"))).value, QStringList {QStringLiteral("Chaleur")});
        QCOMPARE(tmdb.calls, 2);

        // Starts from the 2 answers already held, so i runs from 2 to 499 and adds 498 different
        // keys, bringing the memo to 500. The title is T throughout; the original title alone sets
        // these keys apart.
        for (qsizetype i = resolver.memoSize(); i < AiTmdbTitleResolver::kMemoCapacity; ++i) {
            const AiSuggestion other {AiSuggestionKind::movie, QStringLiteral("T"), QStringLiteral("T%1").arg(i), 1995};
            QVERIFY(runTask(resolver.extraTitles(other, QStringLiteral("fr"))).ok());
        }
        QCOMPARE(resolver.memoSize(), AiTmdbTitleResolver::kMemoCapacity);
        // Reaching 500 does not empty the memo; the next new answer does. The 500 entries go, then
        // this one is added, leaving 1.
        const AiSuggestion fresh {AiSuggestionKind::movie, QStringLiteral("New"), QStringLiteral("New"), 2020};
        QVERIFY(runTask(resolver.extraTitles(fresh, QStringLiteral("fr"))).ok());
        QCOMPARE(resolver.memoSize(), 1);
        const int before = tmdb.calls;
        // This was the first answer stored. That it costs another search shows the old entries are
        // really gone, not just uncounted.
        QVERIFY(runTask(resolver.extraTitles(heat, QStringLiteral("fr"))).ok());
        QCOMPARE(tmdb.calls, before + 1);
    }
};

QTEST_GUILESS_MAIN(TestAiTmdbTitleResolver)
#include "tst_ai_tmdb_title_resolver.moc"
