// The AI search state: phases, superseded and cancelled searches, the refinement counters, the
// failure kinds and their reports, the crossing with a small catalog and the second pass through
// other titles. The account service, the catalog and TMDB are fakes; the year comes from the
// fake clock.

#include "started_task.h"
#include "test_gate.h"
#include "test_support.h"

#include "core/ai_search/ai_search_notifier.h"
#include "core/utils/errors.h"

#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Without an original title the title stands in for it, which matters to the second pass: the fake
// looks other titles up by the original title.
AiSuggestion suggestion(AiSuggestionKind kind, const QString &title, int year, const QString &original = {})
{
    return AiSuggestion {kind, title, original.isEmpty() ? title : original, year};
}

AiSuggestion movieSuggestion(const QString &title, int year)
{
    return suggestion(AiSuggestionKind::movie, title, year);
}

// Rows are JSON, as the catalog search hands them over, so the decoding on the notifier's side is
// exercised too.
QByteArray movieRow(std::int64_t id, const QString &name)
{
    Movie m;
    m.streamId = id;
    m.name = name;
    return m.toJson();
}

QByteArray seriesRow(std::int64_t id, const QString &name)
{
    Series s;
    s.seriesId = id;
    s.name = name;
    return s.toJson();
}

// What one request to the suggestion service carried. The two optionals are the counters of the
// previous search and are empty when there are none to send.
struct FetchCall {
    QString locale;
    std::optional<int> kept;
    std::optional<int> returned;
    QString prompt;
};

// Fakes of everything the notifier asks for; each answer can be held behind a gate.
struct FakeAi {
    QString locale = QStringLiteral("fr");
    // Called after the gate opens, so a test may replace it between searches; a throw from it
    // becomes the failure of the request.
    std::function<QList<AiSuggestion>(const QString &prompt)> answer
        = [](const QString &) { return QList<AiSuggestion> {}; };
    QList<FetchCall> fetches;
    TestGate *fetchGate = nullptr;

    bool hasIndex = true;
    // Unlike fetchGate this one is not cleared, so later searches pass through the same gate.
    TestGate *catalogGate = nullptr;
    QList<QByteArray> movies;
    QList<QByteArray> series;
    int queries = 0;

    // Keyed by a suggestion's original title; an unknown key gives an empty list.
    QHash<QString, QStringList> otherTitles;
    TestGate *otherTitlesGate = nullptr;
    int titlesInFlight = 0;
    QList<int> titleGroupSizes; // in-flight count when each request began
    // Read when backend() is called, so it has to be set before the notifier is built.
    bool withOtherTitles = true;

    QList<AiSuggestion> recent;
    QList<AiPromptRecency> intents;

    QStringList reports;

    // Builds the functions the notifier calls. They capture this, so a FakeAi must outlive the
    // notifier and its running tasks, and later changes to fields such as answer or movies still
    // reach them.
    AiSearchBackend backend()
    {
        AiSearchBackend b;
        b.promptLocale = [this]() -> QCoro::Task<QString> { co_return QString(locale); };
        b.fetchSuggestions = [this](QString loc, std::optional<int> kept, std::optional<int> returned,
                                 QString prompt) -> QCoro::Task<QList<AiSuggestion>> {
            // Recorded before the wait, so a held request can already be seen.
            fetches.append({loc, kept, returned, prompt});
            // Taking the gate and clearing the field lets a second search run to its end while the
            // first is still held.
            TestGate *gate = std::exchange(fetchGate, nullptr);
            auto wait = TestGate::wait(gate);
            co_await std::move(wait);
            co_return answer(prompt);
        };
        b.recentReleases = [this](AiPromptRecency intent) -> QCoro::Task<QList<AiSuggestion>> {
            intents.append(intent);
            co_return QList<AiSuggestion>(recent); // QCoro moves from lvalues
        };
        b.catalogSearch = [this]() -> QCoro::Task<std::optional<AiCatalogSearch>> {
            auto wait = TestGate::wait(catalogGate);
            co_await std::move(wait);
            if (!hasIndex)
                co_return std::nullopt;
            AiCatalogSearch catalog;
            catalog.preferredLanguages = {QStringLiteral("fr-FR"), QStringLiteral("en-US")};
            // Ignoring the query text means the fake does no matching: which row belongs to a
            // suggestion is left to the comparison of titles under test.
            catalog.search = [this](QString kind, QString, int limit) -> QCoro::Task<std::optional<QList<QByteArray>>> {
                ++queries;
                co_return (kind == QLatin1String("movies") ? movies : series).mid(0, limit);
            };
            co_return catalog;
        };
        // An unset function means there is no second pass, so a test can keep misses as misses.
        if (withOtherTitles) {
            b.extraTitles = [this](AiSuggestion s, QString) -> QCoro::Task<QStringList> {
                // Raised before the wait and lowered after it, so the sizes noted here show how
                // many requests overlap.
                ++titlesInFlight;
                titleGroupSizes.append(titlesInFlight);
                auto wait = TestGate::wait(otherTitlesGate);
                co_await std::move(wait);
                --titlesInFlight;
                co_return otherTitles.value(s.originalTitle);
            };
        }
        b.report = [this](std::exception_ptr, QString context) { reports.append(context); };
        return b;
    }
};

// Null when the notifier is in another state. The pointer reaches into the notifier's own state,
// so it must not be used after the state changes.
template<typename T> const T *stateAs(const AiSearchNotifier &notifier)
{
    return std::get_if<T>(&notifier.state());
}

// Series ids come back negated, so movie 3 and series 3 stay apart: {-3, 1} is series 3 followed
// by movie 1. A state other than data gives an empty list, the same as a search without hits.
QList<std::int64_t> hitIds(const AiSearchNotifier &notifier)
{
    QList<std::int64_t> ids;
    if (const auto *data = stateAs<AiSearchData>(notifier)) {
        for (const AiSearchHit &hit : data->hits) {
            if (const auto *movie = std::get_if<AiMovieHit>(&hit))
                ids.append(movie->movie.streamId);
            else
                ids.append(-std::get<AiSeriesHit>(hit).series.seriesId);
        }
    }
    return ids;
}

} // namespace

// The test slots build their own fake, clock and notifier, in that order, so the notifier is
// destroyed before the fake its functions capture. Tests that stop a search halfway start it with
// StartedTask and hold it at a gate; the others run it to its end with runTask.
class TestAiSearchNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blankPromptChangesNothing()
    {
        FakeAi fake;
        FakeClock clock;
        AiSearchNotifier notifier(fake.backend(), clock);
        // A prompt of blanks is a success without effect: no request, no new generation, still
        // idle.
        QVERIFY(runTask(notifier.search(QStringLiteral(" \t "))).ok());
        QVERIFY(stateAs<AiSearchIdle>(notifier));
        QCOMPARE(notifier.generation(), 0);
        QVERIFY(fake.fetches.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<int>("cause"); // 0 unavailable, 1 quota minute, 2 quota day, 3 other, 4 locale
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<AiQuotaScope>>("scope");
        QTest::addColumn<std::optional<int>>("retryAfter");
        QTest::addColumn<QStringList>("reports");
        QTest::addRow("unavailable") << 0 << int(AiSearchFailureKind::unavailable) << std::optional<AiQuotaScope>()
                                     << std::optional<int>()
                                     << QStringList {QStringLiteral("ai_suggestions_unavailable")};
        // Quota failures expect no report; the state carries the scope and, when the service gave
        // one, the seconds to wait.
        QTest::addRow("quota of the minute")
            << 1 << int(AiSearchFailureKind::quota) << std::optional<AiQuotaScope>(AiQuotaScope::minute)
            << std::optional<int>(30) << QStringList {};
        QTest::addRow("quota of the day, no hint")
            << 2 << int(AiSearchFailureKind::quota) << std::optional<AiQuotaScope>(AiQuotaScope::day)
            << std::optional<int>() << QStringList {};
        QTest::addRow("other failure") << 3 << int(AiSearchFailureKind::generic) << std::optional<AiQuotaScope>()
                                       << std::optional<int>() << QStringList {QStringLiteral("ai_suggestions_failed")};
        QTest::addRow("locale failure") << 4 << int(AiSearchFailureKind::generic) << std::optional<AiQuotaScope>()
                                        << std::optional<int>()
                                        << QStringList {QStringLiteral("ai_suggestions_failed")};
    }

    void failures()
    {
        QFETCH(int, cause);
        QFETCH(int, kind);
        QFETCH(std::optional<AiQuotaScope>, scope);
        QFETCH(std::optional<int>, retryAfter);
        QFETCH(QStringList, reports);

        FakeAi fake;
        fake.movies = {movieRow(1, QStringLiteral("Heat (1995)"))};
        FakeClock clock;
        AiSearchBackend backend = fake.backend();
        // The lambda has no co_ keyword and is therefore an ordinary function: it throws when
        // called, before a task exists. The notifier must catch that as well as a failure on
        // awaiting.
        if (cause == 4)
            backend.promptLocale = []() -> QCoro::Task<QString> { throw AppException(QStringLiteral("no locale")); };
        AiSearchNotifier notifier(std::move(backend), clock);

        // A completed search first, so the counters have values a failure must keep.
        fake.answer
            = [](const QString &) { return QList<AiSuggestion> {movieSuggestion(QStringLiteral("Heat"), 1995)}; };
        // With no locale a first search cannot succeed, so for cause 4 the counters stay empty and
        // the comparison below is between empty values.
        if (cause != 4) {
            QVERIFY(runTask(notifier.search(QStringLiteral("heist films"))).ok());
            QCOMPARE(hitIds(notifier), QList<std::int64_t> {1});
        }
        const std::optional<int> keptBefore = notifier.previousKept();
        const std::optional<int> returnedBefore = notifier.previousReturned();

        // Replaced after the first search; the captured cause selects which exception the next
        // request ends with.
        fake.answer = [cause](const QString &) -> QList<AiSuggestion> {
            switch (cause) {
            case 0:
                throw AiUnavailableException();
            case 1:
                throw AiQuotaExceededException(AiQuotaScope::minute, 30);
            case 2:
                throw AiQuotaExceededException(AiQuotaScope::day, std::nullopt);
            default:
                throw AppException(QStringLiteral("connection reset"));
            }
        };
        // The task ends normally; a failure is told through the state, not thrown at the caller.
        QVERIFY(runTask(notifier.search(QStringLiteral("more like that"))).ok());
        const auto *failure = stateAs<AiSearchFailure>(notifier);
        QVERIFY(failure);
        QCOMPARE(int(failure->kind), kind);
        QCOMPARE(failure->scope, scope);
        QCOMPARE(failure->retryAfterSeconds, retryAfter);
        QCOMPARE(fake.reports, reports);
        QCOMPARE(notifier.previousKept(), keptBefore);
        QCOMPARE(notifier.previousReturned(), returnedBefore);
    }

    // The first request carries no counters; a completed search sets them for the next one.
    void countersTravelWithTheNextRequest()
    {
        FakeAi fake;
        fake.movies = {movieRow(1, QStringLiteral("Heat (1995)")), movieRow(2, QStringLiteral("Ronin (1998)"))};
        // Two of these three are in the catalog, which gives kept 2 and returned 3 for the next
        // request.
        fake.answer = [](const QString &) {
            return QList<AiSuggestion> {movieSuggestion(QStringLiteral("Heat"), 1995),
                movieSuggestion(QStringLiteral("Not In Catalog"), 2001),
                movieSuggestion(QStringLiteral("Ronin"), 1998)};
        };
        fake.withOtherTitles = false;
        FakeClock clock;
        AiSearchNotifier notifier(fake.backend(), clock);
        QVERIFY(runTask(notifier.search(QStringLiteral("  heist films  "))).ok());
        QVERIFY(runTask(notifier.search(QStringLiteral("more"))).ok());
        QCOMPARE(fake.fetches.size(), 2);
        QCOMPARE(fake.fetches[0].prompt, QStringLiteral("heist films"));
        QCOMPARE(fake.fetches[0].locale, QStringLiteral("fr"));
        QCOMPARE(fake.fetches[0].kept, std::optional<int>());
        QCOMPARE(fake.fetches[0].returned, std::optional<int>());
        QCOMPARE(fake.fetches[1].kept, std::optional<int>(2));
        QCOMPARE(fake.fetches[1].returned, std::optional<int>(3));
        QCOMPARE(hitIds(notifier), (QList<std::int64_t> {1, 2}));
    }

    // The first search's reply arrives after a second search began: it changes nothing.
    void supersededSearchIsDropped()
    {
        FakeAi fake;
        fake.movies = {movieRow(1, QStringLiteral("Heat (1995)")), movieRow(2, QStringLiteral("Ronin (1998)"))};
        fake.answer = [](const QString &prompt) {
            return QList<AiSuggestion> {prompt == QLatin1String("first")
                    ? movieSuggestion(QStringLiteral("Heat"), 1995)
                    : movieSuggestion(QStringLiteral("Ronin"), 1998)};
        };
        FakeClock clock;
        AiSearchNotifier notifier(fake.backend(), clock);
        TestGate firstReply;
        fake.fetchGate = &firstReply;
        StartedTask<void> first(notifier.search(QStringLiteral("first")));
        // Checked without QTRY: the loading state must be there as soon as the call suspends.
        QCOMPARE(stateAs<AiSearchLoading>(notifier)->phase, AiSearchPhase::understanding);
        QVERIFY(runTask(notifier.search(QStringLiteral("second"))).ok());
        QCOMPARE(hitIds(notifier), QList<std::int64_t> {2});

        // Created after the second search ended, so it counts only what the late first reply
        // causes.
        QSignalSpy changes(&notifier, &AiSearchNotifier::stateChanged);
        firstReply.open();
        QTRY_VERIFY(first.finished());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(hitIds(notifier), QList<std::int64_t> {2});
        // Its reply still clears the counters: the next request carries neither.
        QCOMPARE(notifier.previousKept(), std::optional<int>());
        QCOMPARE(notifier.previousReturned(), std::optional<int>());
    }

    // Cancelled while matching: idle, and since the reply had arrived the next request
    // carries no counters.
    void cancelWhileMatching()
    {
        FakeAi fake;
        fake.movies = {movieRow(1, QStringLiteral("Heat (1995)"))};
        fake.answer
            = [](const QString &) { return QList<AiSuggestion> {movieSuggestion(QStringLiteral("Heat"), 1995)}; };
        FakeClock clock;
        AiSearchNotifier notifier(fake.backend(), clock);
        // Gives the counters values, so that finding them empty at the end proves the cancelled
        // search cleared them.
        QVERIFY(runTask(notifier.search(QStringLiteral("warm up"))).ok());
        QVERIFY(notifier.previousKept());

        TestGate catalog;
        // Set after the warm-up, which would otherwise wait here for good.
        fake.catalogGate = &catalog;
        StartedTask<void> running(notifier.search(QStringLiteral("heist")));
        QTRY_VERIFY(
            stateAs<AiSearchLoading>(notifier) && stateAs<AiSearchLoading>(notifier)->phase == AiSearchPhase::matching);
        notifier.cancel();
        QVERIFY(stateAs<AiSearchIdle>(notifier));
        // The suspended search still has to run out after the cancel; its hit on Heat must not
        // bring back a data state.
        catalog.open();
        QTRY_VERIFY(running.finished());
        QVERIFY(stateAs<AiSearchIdle>(notifier));
        QCOMPARE(notifier.previousKept(), std::optional<int>());
        QCOMPARE(notifier.previousReturned(), std::optional<int>());

        // Outside a search, cancel does nothing.
        QSignalSpy changes(&notifier, &AiSearchNotifier::stateChanged);
        notifier.cancel();
        QCOMPARE(changes.count(), 0);
    }

    void noHits_data()
    {
        QTest::addColumn<bool>("hasIndex");
        QTest::addColumn<bool>("suggestionsInCatalog");
        QTest::addRow("no search index") << false << true;
        QTest::addRow("nothing of the suggestions in the catalog") << true << false;
    }

    void noHits()
    {
        QFETCH(bool, hasIndex);
        QFETCH(bool, suggestionsInCatalog);
        FakeAi fake;
        fake.hasIndex = hasIndex;
        fake.withOtherTitles = false;
        fake.movies = {movieRow(1, QStringLiteral("Heat (1995)"))};
        // Collateral matches no row; Heat would match, which shows that in the first case the
        // missing index alone empties the result.
        fake.answer = [suggestionsInCatalog](const QString &) {
            return QList<AiSuggestion> {
                movieSuggestion(suggestionsInCatalog ? QStringLiteral("Heat") : QStringLiteral("Collateral"), 1995)};
        };
        FakeClock clock;
        AiSearchNotifier notifier(fake.backend(), clock);
        QVERIFY(runTask(notifier.search(QStringLiteral("heist"))).ok());
        const auto *data = stateAs<AiSearchData>(notifier);
        QVERIFY(data);
        QVERIFY(data->hits.isEmpty());
        // Zero, not empty: a search without hits is complete and its counters go with the next
        // request. A missing index is treated the same way and is not reported.
        QCOMPARE(notifier.previousKept(), std::optional<int>(0));
        QVERIFY(fake.reports.isEmpty());
    }

    // Two suggestions on one movie give one hit at the first one's place; a series is found
    // among series; a foreign original title finds the catalog's name through its second key.
    void crossingOrdersAndKeepsOneHitPerTitle()
    {
        FakeAi fake;
        fake.withOtherTitles = false;
        fake.movies = {movieRow(1, QStringLiteral("Heat (1995)")), movieRow(7, QStringLiteral("Le Samouraï (1967)"))};
        fake.series = {seriesRow(3, QStringLiteral("Night Harbour (2021)"))};
        fake.answer = [](const QString &) {
            return QList<AiSuggestion> {suggestion(AiSuggestionKind::series, QStringLiteral("Night Harbour"), 2021),
                movieSuggestion(QStringLiteral("Heat"), 1995), movieSuggestion(QStringLiteral("heat"), 1995),
                suggestion(
                    AiSuggestionKind::movie, QStringLiteral("The Samurai"), 1967, QStringLiteral("Le Samouraï"))};
        };
        FakeClock clock;
        AiSearchNotifier notifier(fake.backend(), clock);
        QVERIFY(runTask(notifier.search(QStringLiteral("moody crime"))).ok());
        // Series 3, then movies 1 and 7, in the order of the suggestions. One of the four repeated
        // a hit, so kept is 3 although none missed.
        QCOMPARE(hitIds(notifier), (QList<std::int64_t> {-3, 1, 7}));
        QCOMPARE(notifier.previousKept(), std::optional<int>(3));
        QCOMPARE(notifier.previousReturned(), std::optional<int>(4));
    }

    // Seven misses: a refining phase, other titles asked six at once then one, and a hit
    // found through another title keeps the missed suggestion's place.
    void refiningThroughOtherTitles()
    {
        FakeAi fake;
        fake.movies = {movieRow(1, QStringLiteral("Heat (1995)")), movieRow(9, QStringLiteral("La Haine (1995)"))};
        // movieSuggestion uses the title as original title, so Hate is the key under which the
        // suggestion asks. La Haine is the name that leads to movie 9.
        fake.otherTitles.insert(QStringLiteral("Hate"), {QStringLiteral("Hate"), QStringLiteral("La Haine")});
        fake.answer = [](const QString &) {
            // Eight suggestions: Hate first, six that exist nowhere, and Heat last, which is found
            // in the first pass.
            QList<AiSuggestion> out {movieSuggestion(QStringLiteral("Hate"), 1995)};
            for (int i = 0; i < 6; ++i)
                out.append(movieSuggestion(QStringLiteral("Missing Title %1").arg(i), 1990 + i));
            out.append(movieSuggestion(QStringLiteral("Heat"), 1995));
            return out;
        };
        FakeClock clock;
        AiSearchNotifier notifier(fake.backend(), clock);
        TestGate titles;
        fake.otherTitlesGate = &titles;
        StartedTask<void> running(notifier.search(QStringLiteral("paris 1995")));
        QTRY_VERIFY(
            stateAs<AiSearchLoading>(notifier) && stateAs<AiSearchLoading>(notifier)->phase == AiSearchPhase::refining);
        // While the gate is closed the count stops at six; the seventh miss waits its turn.
        QTRY_COMPARE(fake.titlesInFlight, 6);
        titles.open();
        QTRY_VERIFY(running.finished());
        // The final 1 shows that the seventh request began only when the whole group of six had
        // ended; starting it as soon as one ended could have noted a larger number.
        QCOMPARE(fake.titleGroupSizes, (QList<int> {1, 2, 3, 4, 5, 6, 1}));
        // Movie 9 belongs to the first suggestion and comes before movie 1 of the eighth, though
        // it was found later.
        QCOMPARE(hitIds(notifier), (QList<std::int64_t> {9, 1}));
        QCOMPARE(notifier.previousKept(), std::optional<int>(2));
    }

    // A prompt asking for new titles adds the recent releases after the reply; their hits are
    // not counted as kept from the model.
    void recentCompletionJoinsTheReply_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("completes");
        QTest::addRow("this year's comedies") << QStringLiteral("comedies of 2026") << true;
        // The clock stands in 2026, so 2025 is still inside the window, while 2019 below is not.
        QTest::addRow("last year counts") << QStringLiteral("comedies of 2025") << true;
        QTest::addRow("an old year does not") << QStringLiteral("comedies of 2019") << false;
        QTest::addRow("no year, no recent word") << QStringLiteral("quiet comedies") << false;
    }

    void recentCompletionJoinsTheReply()
    {
        QFETCH(QString, prompt);
        QFETCH(bool, completes);
        FakeAi fake;
        fake.withOtherTitles = false;
        // Bright Days is in the catalog in all rows, so whether it becomes a hit depends only on
        // the completion being asked.
        fake.movies = {movieRow(1, QStringLiteral("Heat (1995)")), movieRow(5, QStringLiteral("Bright Days (2026)"))};
        fake.recent = {movieSuggestion(QStringLiteral("Bright Days"), 2026)};
        fake.answer
            = [](const QString &) { return QList<AiSuggestion> {movieSuggestion(QStringLiteral("Heat"), 1995)}; };
        FakeClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        AiSearchNotifier notifier(fake.backend(), clock);
        QVERIFY(runTask(notifier.search(prompt)).ok());
        // The completion is not even asked when the prompt has no recent intent.
        QCOMPARE(fake.intents.size(), completes ? 1 : 0);
        QCOMPARE(hitIds(notifier), completes ? (QList<std::int64_t> {1, 5}) : QList<std::int64_t> {1});
        // Stays 1 even with two hits in the result: the counters describe the model's single
        // suggestion, so the completion must not raise either.
        QCOMPARE(notifier.previousKept(), std::optional<int>(1));
        QCOMPARE(notifier.previousReturned(), std::optional<int>(1));
    }

    // A crossing that fails (here the catalog read) ends in the generic failure, reported.
    void failingCrossingEndsTheSearch()
    {
        FakeAi fake;
        fake.answer
            = [](const QString &) { return QList<AiSuggestion> {movieSuggestion(QStringLiteral("Heat"), 1995)}; };
        FakeClock clock;
        AiSearchBackend backend = fake.backend();
        backend.catalogSearch = []() -> QCoro::Task<std::optional<AiCatalogSearch>> {
            throw AppException(QStringLiteral("index worker gone"));
            // Never reached, but its co_return makes the lambda a coroutine, so the exception is
            // stored in the task and surfaces when awaited.
            co_return std::nullopt;
        };
        AiSearchNotifier notifier(std::move(backend), clock);
        QVERIFY(runTask(notifier.search(QStringLiteral("heist"))).ok());
        const auto *failure = stateAs<AiSearchFailure>(notifier);
        QVERIFY(failure);
        QCOMPARE(failure->kind, AiSearchFailureKind::generic);
        QCOMPARE(fake.reports, QStringList {QStringLiteral("ai_suggestions_failed")});
    }

    // Hits are titles of the catalog generation the search ran under: when another profile or
    // playlist opens, what the search found or is finding is dropped and the state goes back to
    // idle; the next search runs under the new generation.
    void outcomesBelongToTheirCatalogGeneration_data()
    {
        // Where the first search stands when the generation changes: held at the request, held at
        // the catalog, or finished with hits or a failure.
        QTest::addColumn<QString>("moment");
        // Whether followCatalogGeneration() is called after the change, or the search has to find
        // out by itself. Finished searches have told rows only, as they have no next step left.
        QTest::addColumn<bool>("told");

        QTest::addRow("while the reply is awaited") << "reply" << true;
        QTest::addRow("while matching") << "matching" << true;
        QTest::addRow("after the hits") << "hits" << true;
        QTest::addRow("after a failure") << "failure" << true;
        // The search notices the move itself at its next step.
        QTest::addRow("while the reply is awaited, not told") << "reply" << false;
        QTest::addRow("while matching, not told") << "matching" << false;
    }

    void outcomesBelongToTheirCatalogGeneration()
    {
        QFETCH(QString, moment);
        QFETCH(bool, told);

        FakeAi fake;
        fake.movies = {movieRow(1, QStringLiteral("Heat (1995)"))};
        fake.answer = [moment](const QString &prompt) -> QList<AiSuggestion> {
            // Only the first prompt fails, so the second search can prove the notifier still
            // works.
            if (moment == u"failure" && prompt == u"first")
                throw AiUnavailableException();
            return {movieSuggestion(QStringLiteral("Heat"), 1995)};
        };
        QString open = QStringLiteral("p1|alpha|0");
        AiSearchBackend backend = fake.backend();
        // Captures the string by reference: assigning to open is how the test changes the
        // generation, and open is declared before the notifier so it outlives it.
        backend.catalogGeneration = [&open] { return open; };
        FakeClock clock;
        AiSearchNotifier notifier(std::move(backend), clock);

        // Both gates exist in all rows, but at most the one named by the row is handed to the
        // fake.
        TestGate reply;
        TestGate catalog;
        if (moment == u"reply")
            fake.fetchGate = &reply;
        if (moment == u"matching")
            fake.catalogGate = &catalog;
        StartedTask<void> first(notifier.search(QStringLiteral("first")));
        if (moment == u"matching")
            QTRY_VERIFY(stateAs<AiSearchLoading>(notifier)
                && stateAs<AiSearchLoading>(notifier)->phase == AiSearchPhase::matching);
        if (moment == u"hits" || moment == u"failure")
            QTRY_VERIFY(first.finished());
        if (moment == u"hits")
            QCOMPARE(hitIds(notifier), QList<std::int64_t> {1});
        if (moment == u"failure")
            QVERIFY(stateAs<AiSearchFailure>(notifier));
        // The outcome, or the search under way, belongs to the generation open when the search
        // began.
        QCOMPARE(notifier.catalogKey(), QStringLiteral("p1|alpha|0"));

        open = QStringLiteral("p2|beta|0");
        // When told, the notifier goes idle at once, before a held search resumes; the untold rows
        // skip this and rely on the checks after it.
        if (told) {
            notifier.followCatalogGeneration();
            QVERIFY(stateAs<AiSearchIdle>(notifier));
            QCOMPARE(notifier.catalogKey(), open);
        }
        // Releases a held search after the generation has moved. Its reply or catalog rows still
        // name Heat, but a hit from p1 must not show up under p2.
        reply.open();
        catalog.open();
        QTRY_VERIFY(first.finished());
        QVERIFY2(stateAs<AiSearchIdle>(notifier), "the closed generation's search wrote its outcome");
        // Also true in the untold rows: a search that notices the change adopts the new key
        // instead of only discarding its result.
        QCOMPARE(notifier.catalogKey(), open);

        // The catalog gate is still set in the matching rows but already open, so this search runs
        // through and finds Heat under the new key.
        QVERIFY(runTask(notifier.search(QStringLiteral("second"))).ok());
        QCOMPARE(hitIds(notifier), QList<std::int64_t> {1});
        QCOMPARE(notifier.catalogKey(), open);
    }
};

QTEST_GUILESS_MAIN(TestAiSearchNotifier)
#include "tst_ai_search_notifier.moc"
