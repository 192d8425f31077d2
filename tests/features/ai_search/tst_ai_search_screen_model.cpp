// The AI search screen's state: what the body shows for each outcome of a search, the hits split
// into the two sections, the prompt's length cap, submits ignored while a search runs, stop, and
// a screen opened again on a search that is still running. The account service and the catalog
// are fakes.

#include "test_gate.h"
#include "test_support.h"

#include "core/ai_search/ai_search_notifier.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/models/credential_notifier.h"
#include "core/offline/offline_downloads.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/utils/errors.h"
#include "features/ai_search/ai_search_screen_model.h"
#include "features/ai_search/ai_search_services.h"
#include "shared/widgets/movie_tile_state.h"
#include "temp_local_storage.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Selects the branch FakeAi takes once its fetch gate has opened.
enum class Outcome { hits, seriesOnly, noHits, unavailable, quotaMinute, quotaDay, other };

// The fake catalog answers rows as JSON bytes, so a model is built and serialized here rather than
// handed over as an object.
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

// The title fills both text fields of the suggestion, so these tests do not tell the two apart.
AiSuggestion suggestion(AiSuggestionKind kind, const QString &title, int year)
{
    return AiSuggestion {kind, title, title, year};
}

// Stands in for the account service and the catalog. The lambdas made by backend() capture this
// object's address, so it must stay in place and outlive the notifier that runs them.
struct FakeAi {
    Outcome outcome = Outcome::hits;
    // Each gate holds one search at one step. The test owns it, and the fake forgets the pointer
    // as soon as a search takes it.
    TestGate *fetchGate = nullptr;
    TestGate *catalogGate = nullptr;
    QStringList prompts;

    AiSearchBackend backend()
    {
        AiSearchBackend b;
        b.promptLocale = []() -> QCoro::Task<QString> { co_return QStringLiteral("en"); };
        b.fetchSuggestions = [this](QString, std::optional<int>, std::optional<int>,
                                 QString prompt) -> QCoro::Task<QList<AiSuggestion>> {
            // Recorded before the wait, so a search still held at the gate already counts as
            // asked.
            prompts.append(prompt);
            // Taking the pointer out leaves null behind, so the next search is not held by a gate
            // meant for this one.
            auto wait = TestGate::wait(std::exchange(fetchGate, nullptr));
            co_await std::move(wait);
            // Read after the wait, so the outcome in force when the gate opens is the one that
            // counts.
            switch (outcome) {
            case Outcome::unavailable:
                throw AiUnavailableException();
            case Outcome::quotaMinute:
                throw AiQuotaExceededException(AiQuotaScope::minute, 30);
            case Outcome::quotaDay:
                throw AiQuotaExceededException(AiQuotaScope::day, std::nullopt);
            case Outcome::other:
                throw AppException(QStringLiteral("connection reset"));
            case Outcome::noHits:
                // The service does suggest a title here, but the fake catalog has no row for it.
                // This reaches the empty state through failed matching, not through an empty
                // answer.
                co_return QList<AiSuggestion> {suggestion(AiSuggestionKind::movie, QStringLiteral("Nowhere"), 2001)};
            case Outcome::seriesOnly:
                co_return QList<AiSuggestion> {suggestion(AiSuggestionKind::series, QStringLiteral("Tidewater"), 2020)};
            case Outcome::hits:
                break;
            }
            // The series comes first on purpose: the model has to split the kinds while keeping
            // Heat before Ronin among the movies.
            co_return QList<AiSuggestion> {suggestion(AiSuggestionKind::series, QStringLiteral("Tidewater"), 2020),
                suggestion(AiSuggestionKind::movie, QStringLiteral("Heat"), 1995),
                suggestion(AiSuggestionKind::movie, QStringLiteral("Ronin"), 1998)};
        };
        b.catalogSearch = [this]() -> QCoro::Task<std::optional<AiCatalogSearch>> {
            auto wait = TestGate::wait(std::exchange(catalogGate, nullptr));
            co_await std::move(wait);
            AiCatalogSearch catalog;
            catalog.preferredLanguages = {QStringLiteral("en")};
            // Looks for a lower-case word inside the key, so the fake does not depend on what else
            // the key holds. A title it does not know gives an empty list, not a missing one.
            catalog.search = [](QString kind, QString key, int) -> QCoro::Task<std::optional<QList<QByteArray>>> {
                QList<QByteArray> rows;
                if (kind == QLatin1String("movies") && key.contains(QLatin1String("heat")))
                    rows.append(movieRow(11, QStringLiteral("Heat (1995)")));
                if (kind == QLatin1String("movies") && key.contains(QLatin1String("ronin")))
                    rows.append(movieRow(12, QStringLiteral("Ronin (1998)")));
                if (kind == QLatin1String("series") && key.contains(QLatin1String("tidewater")))
                    rows.append(seriesRow(21, QStringLiteral("Tidewater")));
                co_return rows;
            };
            co_return catalog;
        };
        // Swallows the reported errors, since the failure rows raise them deliberately.
        b.report = [](std::exception_ptr, QString) {};
        return b;
    }
};

// The members are built in this order and destroyed in reverse: the notifier needs the fake, the
// services need the notifier, and the model goes first when the screen closes. Reordering them
// would leave pointers to destroyed objects.
struct Screen {
    FakeAi fake;
    AiSearchNotifier notifier {fake.backend()};
    AiSearchServices services {&notifier, nullptr, nullptr};
    AiSearchScreenModel model;
    Screen() { model.setServices(&services); }
};

} // namespace

class TestAiSearchScreenModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<qint64>>("movies");
        QTest::addColumn<QList<qint64>>("series");
        // The suggestions arrive as Tidewater, Heat, Ronin; the split gives 21 to the series and
        // 11, 12 to the movies.
        QTest::addRow("hits in both sections, in suggestion order")
            << Outcome::hits << QStringLiteral("results") << QList<qint64> {11, 12} << QList<qint64> {21};
        QTest::addRow("series only") << Outcome::seriesOnly << QStringLiteral("results") << QList<qint64> {}
                                     << QList<qint64> {21};
        QTest::addRow("nothing in the catalog")
            << Outcome::noHits << QStringLiteral("empty") << QList<qint64> {} << QList<qint64> {};
        QTest::addRow("service unavailable")
            << Outcome::unavailable << QStringLiteral("unavailable") << QList<qint64> {} << QList<qint64> {};
        QTest::addRow("quota of the minute")
            << Outcome::quotaMinute << QStringLiteral("quotaMinute") << QList<qint64> {} << QList<qint64> {};
        QTest::addRow("quota of the day")
            << Outcome::quotaDay << QStringLiteral("quotaDay") << QList<qint64> {} << QList<qint64> {};
        // An exception that is neither the unavailable nor the quota type falls back to the
        // general failure state.
        QTest::addRow("other failure") << Outcome::other << QStringLiteral("failed") << QList<qint64> {}
                                       << QList<qint64> {};
    }

    void outcomes()
    {
        QFETCH(Outcome, outcome);
        QFETCH(QString, status);
        QFETCH(QList<qint64>, movies);
        QFETCH(QList<qint64>, series);

        Screen screen;
        screen.fake.outcome = outcome;
        QCOMPARE(screen.model.status(), QStringLiteral("idle"));
        QVERIFY(screen.model.submit(QStringLiteral("  a heist film  ")));
        // Runs the event loop until the status arrives, because the search is a chain of
        // coroutines that may finish after submit returns.
        QTRY_COMPARE(screen.model.status(), status);
        // The spaces around the typed text are gone by the time the service is asked.
        QCOMPARE(screen.fake.prompts, QStringList {QStringLiteral("a heist film")});
        QCOMPARE(screen.model.hasHits(), status == QLatin1String("results"));
        QCOMPARE(screen.model.isLoading(), false);
        // A phase exists only while a search runs, so it is empty again after success and failure
        // alike.
        QCOMPARE(screen.model.phase(), QString());

        QList<qint64> movieIds;
        for (const Movie &m : screen.model.movies()->movies())
            movieIds.append(m.streamId);
        QList<qint64> seriesIds;
        for (const Series &s : screen.model.series()->series())
            seriesIds.append(s.seriesId);
        QCOMPARE(movieIds, movies);
        QCOMPARE(seriesIds, series);
    }

    void phasesAndIgnoredSubmits()
    {
        Screen screen;
        TestGate fetch;
        TestGate catalog;
        // With both gates set, the search stops once while fetching and once while matching, so
        // each phase can be observed without a race.
        screen.fake.fetchGate = &fetch;
        screen.fake.catalogGate = &catalog;
        QSignalSpy changes(&screen.model, &AiSearchScreenModel::stateChanged);

        // A prompt of white space is refused before any state changes, hence no signal either.
        QVERIFY(!screen.model.submit(QStringLiteral(" \n\t ")));
        QCOMPARE(screen.model.status(), QStringLiteral("idle"));
        QCOMPARE(changes.count(), 0);

        QVERIFY(screen.model.submit(QStringLiteral("heat")));
        // Checked without running the event loop: the phase is already set when submit returns.
        QCOMPARE(screen.model.phase(), QStringLiteral("understanding"));
        // Enter again while the search runs: nothing is asked.
        QVERIFY(!screen.model.submit(QStringLiteral("something else")));
        fetch.open();
        QTRY_COMPARE(screen.model.phase(), QStringLiteral("matching"));
        QVERIFY(!screen.model.submit(QStringLiteral("something else")));
        catalog.open();
        QTRY_COMPARE(screen.model.status(), QStringLiteral("results"));
        // One prompt in the list shows that the refused submits were dropped and not queued for
        // later.
        QCOMPARE(screen.fake.prompts, QStringList {QStringLiteral("heat")});
    }

    void stopWhileMatchingShowsTheShowcaseAndKeepsTheLastResults()
    {
        Screen screen;
        QVERIFY(screen.model.submit(QStringLiteral("heat")));
        QTRY_COMPARE(screen.model.status(), QStringLiteral("results"));
        const int moviesBefore = screen.model.movies()->count();

        TestGate catalog;
        // Set only after the first search has finished; that search would otherwise have taken the
        // gate.
        screen.fake.catalogGate = &catalog;
        // If the stopped search still delivered its outcome, the status would turn to "empty",
        // which the checks below would notice.
        screen.fake.outcome = Outcome::noHits;
        QVERIFY(screen.model.submit(QStringLiteral("nothing")));
        QTRY_COMPARE(screen.model.phase(), QStringLiteral("matching"));
        // The grids keep their rows while the next search runs; only its outcome replaces them.
        QCOMPARE(screen.model.movies()->count(), moviesBefore);
        screen.model.cancel();
        QCOMPARE(screen.model.status(), QStringLiteral("idle"));
        QVERIFY(!screen.model.hasHits());
        // Lets the stopped search run on after the cancel, and the short wait gives a late result
        // the chance to arrive. The status must stay idle.
        catalog.open();
        QTest::qWait(20);
        QCOMPARE(screen.model.status(), QStringLiteral("idle"));
        // Stop with nothing running does nothing.
        screen.model.cancel();
        QCOMPARE(screen.model.status(), QStringLiteral("idle"));
    }

    void aScreenOpenedAgainShowsTheRunningSearch()
    {
        Screen screen;
        TestGate fetch;
        screen.fake.fetchGate = &fetch;
        QVERIFY(screen.model.submit(QStringLiteral("heat")));
        // The screen closes and a new one opens over the same application state.
        AiSearchScreenModel reopened;
        // The new model has seen no signal of this search, so it must read the notifier's present
        // state as it is attached.
        reopened.setServices(&screen.services);
        QCOMPARE(reopened.status(), QStringLiteral("loading"));
        QCOMPARE(reopened.phase(), QStringLiteral("understanding"));
        fetch.open();
        QTRY_COMPARE(reopened.status(), QStringLiteral("results"));
        // Heat and Ronin; the outcome reaches a model that did not start the search.
        QCOMPARE(reopened.movies()->count(), 2);
    }

    // The hits are the open profile's titles: once another profile's catalog opens the screen
    // shows none of them, and a tile of theirs opens nothing.
    void hitsLeaveWithTheirCatalogGeneration()
    {
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false, QStringLiteral("p1")));
        Scope &scope = *scoped.scope;
        // Both profiles need a stored credential before the switch, and the user names differ so
        // that the two accounts do too.
        for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p2")}) {
            const Credential credential = Credential::fromXtreamInput(
                QStringLiteral("http://panel.test:8080"), QStringLiteral("user-") + id, QStringLiteral("pw"));
            QVERIFY(runTask(scoped.local->saveCredential(credential, id)).ok());
        }
        credentialProvider(scope)->set(*scoped.local->getCredential(QStringLiteral("p1")));
        scope.override(QStringLiteral("offlineDownloadsProvider"), new OfflineDownloadsNotifier());
        CatalogGenerationNotifier *generation = catalogGenerationProvider(scope);
        // Kept to compare with the key after the switch.
        const QString first = generation->key();

        // The notifier as the application makes it: it follows the scope's generation.
        FakeAi fake;
        AiSearchBackend backend = fake.backend();
        // Has to be set before the backend is moved into the notifier on the next line.
        backend.catalogGeneration = [generation] { return generation->key(); };
        AiSearchNotifier notifier(std::move(backend));
        connect(generation, &CatalogGenerationNotifier::changed, &notifier, &AiSearchNotifier::followCatalogGeneration);
        VodServices movies(scope);
        int opened = 0;
        // Counts the dialogs a tile asks for instead of showing them.
        movies.showVodDetailDialog = [&opened](const Movie &, const QList<Movie> &, int) { ++opened; };
        AiSearchServices services(&notifier, &movies, nullptr);
        AiSearchScreenModel model;
        model.setServices(&services);

        QVERIFY(model.submit(QStringLiteral("heat")));
        QTRY_COMPARE(model.status(), QStringLiteral("results"));
        const CardGeneration stamped = model.movies()->generation();
        // The hits carry the generation that was current when they were found; this stamp later
        // decides whether a card may open.
        QCOMPARE(stamped, CardGeneration::of(first));
        MovieTileState tile;
        tile.setServices(&movies);
        tile.setGrid(model.movies());
        // Row 0 is Heat, the first movie suggested.
        tile.setRow(0);
        tile.open();
        QCOMPARE(opened, 1);

        // The key, the status and the grid are checked right after this call with no event loop in
        // between, so the old hits must leave within the activation itself.
        activeProfileIdProvider(scope)->activate(QStringLiteral("p2"), *scoped.local);
        QVERIFY(generation->key() != first);
        QCOMPARE(model.status(), QStringLiteral("idle"));
        QVERIFY(!model.hasHits());
        QCOMPARE(model.movies()->count(), 0);
        QCoreApplication::processEvents(); // past the turn in which nothing opens
        // The turn of the switch is over, so this refusal comes from the outdated stamp alone.
        QVERIFY(!cardMayOpen(&scope, stamped));
        tile.open();
        QCOMPARE(opened, 1);

        // A search of the new profile lists and opens its own titles.
        QVERIFY(model.submit(QStringLiteral("heat")));
        QTRY_COMPARE(model.status(), QStringLiteral("results"));
        QCOMPARE(model.movies()->generation(), CardGeneration::of(generation->key()));
        // The tile was not bound again. It follows row 0 of the same grid and opens because the
        // new rows carry the current generation.
        tile.open();
        QCOMPARE(opened, 2);
    }

    void promptCap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addRow("600 pasted characters") << QString(600, QLatin1Char('a')) << 500;
        // The cap is inclusive: a text of exactly 500 units loses nothing.
        QTest::addRow("exactly 500") << QString(500, QLatin1Char('a')) << 500;
        QTest::addRow("short") << QStringLiteral("a comedy") << 8;
        // An emoji across the 500th unit is left out whole rather than cut in half.
        QTest::addRow("pair across the cap")
            << QString(499, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x8E\xAC") + QStringLiteral("tail") << 499;
    }

    void promptCap()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        const QString clamped = AiSearchScreenModel::clampedPrompt(text);
        // Lengths are UTF-16 units, as QString counts them, not visible characters.
        QCOMPARE(clamped.size(), length);
        QVERIFY(text.startsWith(clamped));
        // back() needs a non-empty string, so an empty text cannot be added as a data row without
        // guarding this line.
        QVERIFY(!clamped.back().isHighSurrogate());
    }

    // The values follow from a gap of 14 and a widest cell of 200: the layout takes the fewest
    // columns that keep a cell within 200.
    void gridLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cellWidth");
        QTest::addRow("one tile of 200") << 200.0 << 1 << 200.0;
        // One column would be 201 wide, over the limit, so there are two: (201 - 14) / 2 = 93.5.
        QTest::addRow("just over one tile") << 201.0 << 2 << 93.5;
        QTest::addRow("two tiles and the gap") << 414.0 << 2 << 200.0;
        // Eight columns would be about 218 wide; nine, with eight gaps between them, come to about
        // 192.4.
        QTest::addRow("a wide window") << 1844.0 << 9 << (1844.0 - 8 * 14) / 9;
        // At least one column remains at zero width, which keeps the division by the column count
        // valid.
        QTest::addRow("no width") << 0.0 << 1 << 0.0;
    }

    void gridLayout()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, cellWidth);
        QCOMPARE(AiSearchScreenModel::columnsFor(width), columns);
        QCOMPARE(AiSearchScreenModel::cellWidthFor(width), cellWidth);
        QVERIFY(AiSearchScreenModel::cellWidthFor(width) <= 200.0);
        // The height follows the cell's width and not the window's: a cell of 200 is about 384.6
        // high.
        QCOMPARE(AiSearchScreenModel::cellHeightFor(width), cellWidth / 0.52);
    }
};

QTEST_GUILESS_MAIN(TestAiSearchScreenModel)
#include "tst_ai_search_screen_model.moc"
