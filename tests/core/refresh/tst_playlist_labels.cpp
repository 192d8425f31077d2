// Refresh labels in the three languages, and the order in which a refresh invalidates the
// catalog providers.

#include "test_support.h"

#include "core/preferences/state_notifier.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/refresh/playlist_refresh_labels.h"
#include "core/utils/clock.h"
#include "core/utils/provider.h"
#include "l10n/app_translations.h"

#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

using Kinds = QSet<QString>;

// Spelled out as literals, so the expected step lists also pin the strings that stand for the
// kinds.
const QString kLive = QStringLiteral("live");
const QString kMovies = QStringLiteral("movies");
const QString kSeries = QStringLiteral("series");

// A provider that counts its invalidations, installed under a step's key.
class CountingNotifier final : public QObject {
    Q_OBJECT
public:
    int count = 0;
    // Invokable, so it can be reached by name through Qt's meta-object system; the class derives
    // from plain QObject and has no provider interface to override.
    Q_INVOKABLE void invalidate() { ++count; }
};

} // namespace

// The installed language and the invalidation slots outlive a single test, so cleanup() puts both
// back after each test function and data row. The label tests depend on the first, the step tests
// on the second.
class TestPlaylistLabels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The slots set by the tests capture a local list by reference. One left in place would write
    // to a destroyed list when a later test runs the same step.
    void cleanup()
    {
        AppTranslations::instance().install(AppLocale(QStringLiteral("en")));
        for (const QString &step : _playlistWidgetInvalidationSteps())
            setPlaylistInvalidationSlot(step, {});
        // This list reaches function steps such as invalidateVodDiscoveryDiskResult, which the
        // view's list names with a ForWidget ending. A key found in both lists is simply emptied
        // twice.
        for (const QString &step : _playlistInvalidationSteps(playlist_kinds::all()))
            setPlaylistInvalidationSlot(step, {});
    }

    // The rows fall into three groups: fixed labels looked up whole, counted labels whose numbers
    // are carried into the translation, and near misses that come back untranslated but trimmed.
    void labelsReadInTheCurrentLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");

        QTest::addRow("en fixed") << "en"
                                  << "Refreshing playlist"
                                  << "Refreshing playlist";
        // English goes through the table as well: the shown text differs from the label the
        // refresh reports.
        QTest::addRow("en preparing home is longer") << "en"
                                                     << "Preparing home..."
                                                     << "Preparing the home screen...";
        QTest::addRow("fr updated") << "fr"
                                    << "Playlist updated"
                                    << "Playlist mise à jour";
        QTest::addRow("fr failed") << "fr"
                                   << "Playlist refresh failed"
                                   << "Échec de l'actualisation";
        QTest::addRow("fr loading live") << "fr"
                                         << "Loading live TV..."
                                         << "Chargement du direct...";
        QTest::addRow("fr preparing home") << "fr"
                                           << "Preparing home..."
                                           << "Préparation de l'accueil...";
        QTest::addRow("es building") << "es"
                                     << "Building catalog..."
                                     << "Construyendo el catálogo...";
        QTest::addRow("es saving") << "es"
                                   << "Saving playlist..."
                                   << "Guardando la lista...";
        QTest::addRow("es loading series") << "es"
                                           << "Loading series..."
                                           << "Cargando series...";
        QTest::addRow("es preparing home") << "es"
                                           << "Preparing home..."
                                           << "Preparando la pantalla de inicio...";
        QTest::addRow("trimmed before the table") << "fr"
                                                  << "  Loading movies...\n"
                                                  << "Chargement des films...";

        // The kind word picks the translation, and both numbers are placed into it.
        QTest::addRow("fr movies count") << "fr"
                                         << "Loading movies 3/120..."
                                         << "Chargement des films 3/120...";
        QTest::addRow("es live count") << "es"
                                       << "Loading live TV 1/9..."
                                       << "Cargando el directo 1/9...";
        QTest::addRow("en series count") << "en"
                                         << "Loading series 0/0..."
                                         << "Loading series 0/0...";
        // The numbers are parsed and written out again rather than copied as text, so 007/010
        // becomes 7/10.
        QTest::addRow("leading zeros dropped") << "es"
                                               << "Loading movies 007/010..."
                                               << "Cargando películas 7/10...";
        // Twenty nines exceed even an unsigned 64-bit integer, whose largest value is
        // 18446744073709551615. Only the number that does not fit turns into 0; the total of 2 is
        // kept.
        QTest::addRow("count too large reads as zero") << "fr"
                                                       << "Loading series 99999999999999999999/2..."
                                                       << "Chargement des séries 0/2...";

        // The three dots are part of the pattern; without them the label is passed through in
        // English.
        QTest::addRow("count without its dots") << "fr"
                                                << "Loading movies 3/120"
                                                << "Loading movies 3/120";
        QTest::addRow("count with a final line break is trimmed first") << "fr"
                                                                        << "Loading movies 3/120...\n"
                                                                        << "Chargement des films 3/120...";
        // The pattern must cover the label to its end, so a single extra character leaves the
        // whole text untranslated.
        QTest::addRow("count followed by more text") << "es"
                                                     << "Loading movies 3/120...!"
                                                     << "Loading movies 3/120...!";
        QTest::addRow("other kind word") << "fr"
                                         << "Loading radio 1/2..."
                                         << "Loading radio 1/2...";
        // The lookup is case-sensitive: "Playlist updated" is translated in the French row above,
        // this spelling is not.
        QTest::addRow("lower-case label is not fixed") << "fr"
                                                       << "playlist updated"
                                                       << "playlist updated";
        // An unknown label is still trimmed before it is returned, so callers do not get their
        // exact input back.
        QTest::addRow("unknown label trimmed") << "es"
                                               << "  Something else  "
                                               << "Something else";
        QTest::addRow("blank") << "fr"
                               << " \t "
                               << "";
        QTest::addRow("empty") << "en"
                               << ""
                               << "";
    }

    // The language is installed before the lookup because the label function takes only the text
    // and reads the current language itself.
    void labelsReadInTheCurrentLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        AppTranslations::instance().install(AppLocale(language));
        QCOMPARE(localizedPlaylistRefreshLabel(label), shown);
    }

    // An invalid QRegularExpression does not throw, it just never matches. Counted labels would
    // then quietly stay English, so validity is checked on its own and the pattern's name is
    // printed on failure.
    void theLabelPatternCompiles()
    {
        for (const NamedPattern &p : playlistRefreshLabelPatterns())
            QVERIFY2(p.regex->isValid(), p.name);
    }

    // "kinds" are those that changed, "cold" those a cold load has already delivered. A step list
    // is expected exactly, order included, so a new step in the table has to be added to the rows
    // it affects.
    void invalidationFollowsTheChangedKinds_data()
    {
        QTest::addColumn<Kinds>("kinds");
        QTest::addColumn<Kinds>("cold");
        QTest::addColumn<QStringList>("steps");

        QTest::addRow("nothing changed") << Kinds {} << Kinds {} << QStringList {};
        // Cold kinds only take steps away; with no changed kind there is nothing to take from.
        QTest::addRow("nothing changed, all cold") << Kinds {} << playlist_kinds::all() << QStringList {};
        // Three shared steps come first, then the eleven of the movies group, then the three home
        // rails, 17 in all.
        QTest::addRow("movies alone") << Kinds {kMovies} << Kinds {}
                                      << QStringList {"invalidateMovieSourceVariantIndex", "invalidateHomeSearchIndex",
                                             "watchHistoryProvider", "vodCategoriesProvider",
                                             "vodMoviesCatalogRawProvider", "vodMoviesCanonicalCatalogProvider",
                                             "vodStreamsProvider", "allVodStreamsProvider", "vodMoviesCatalogProvider",
                                             "allMoviesProvider", "homeMoviesProvider", "homeHasMoviesProvider",
                                             "featuredMovieProvider", "invalidateVodDiscoveryDiskResult",
                                             "invalidateHomeGenreDiskResult", "invalidateHomeTrendingDiskResults",
                                             "invalidateHomeBecauseYouWatched"};
        QTest::addRow("live alone has no history or home rails")
            << Kinds {kLive} << Kinds {}
            << QStringList {"invalidateHomeSearchIndex", "liveCategoriesProvider", "liveStreamsCatalogRawProvider",
                   "liveStreamsProvider", "liveStreamsCatalogProvider", "liveCatalogPreviewProvider",
                   "homeLiveStreamsProvider"};
        // Cold delivery drops the provider groups and the home rails, yet the source indexes, the
        // search index and the watch history are still invalidated.
        QTest::addRow("cold load delivered every kind")
            << playlist_kinds::all() << playlist_kinds::all()
            << QStringList {"invalidateMovieSourceVariantIndex", "invalidateSeriesSourceVariantIndex",
                   "invalidateHomeSearchIndex", "watchHistoryProvider"};
        // Movies keep their source index step but lose their group. Series keep their nine steps,
        // and the home rails stay because one changed kind was not delivered cold.
        QTest::addRow("cold delivered movies only; series still read again")
            << Kinds {kMovies, kSeries} << Kinds {kMovies}
            << QStringList {"invalidateMovieSourceVariantIndex", "invalidateSeriesSourceVariantIndex",
                   "invalidateHomeSearchIndex", "watchHistoryProvider", "seriesCategoriesProvider",
                   "vodSeriesCatalogRawProvider", "vodSeriesCanonicalCatalogProvider", "seriesListProvider",
                   "allSeriesListProvider", "vodSeriesCatalogProvider", "allSeriesProvider", "homeSeriesProvider",
                   "invalidateSeriesDiscoveryDiskResult", "invalidateHomeGenreDiskResult",
                   "invalidateHomeTrendingDiskResults", "invalidateHomeBecauseYouWatched"};
        QTest::addRow("a cold kind that did not change is no exclusion")
            << Kinds {kLive} << Kinds {kMovies}
            << QStringList {"invalidateHomeSearchIndex", "liveCategoriesProvider", "liveStreamsCatalogRawProvider",
                   "liveStreamsProvider", "liveStreamsCatalogProvider", "liveCatalogPreviewProvider",
                   "homeLiveStreamsProvider"};
    }

    // Only the names of the steps are computed here; running them is covered by the tests further
    // down.
    void invalidationFollowsTheChangedKinds()
    {
        QFETCH(Kinds, kinds);
        QFETCH(Kinds, cold);
        QFETCH(QStringList, steps);
        QCOMPARE(_playlistInvalidationSteps(kinds, cold), steps);
    }

    void allKindsRunInTheOrderLiveMoviesSeries()
    {
        const QStringList steps = _playlistInvalidationSteps(playlist_kinds::all());
        // Four shared steps at the head, six for live, eleven for movies, nine for series and
        // three home rails: 33 steps.
        QCOMPARE(steps.size(), 4 + 6 + 11 + 9 + 3);
        QVERIFY(steps.indexOf("homeLiveStreamsProvider") < steps.indexOf("vodCategoriesProvider"));
        QVERIFY(steps.indexOf("invalidateVodDiscoveryDiskResult") < steps.indexOf("seriesCategoriesProvider"));
        QCOMPARE(steps.last(), QStringLiteral("invalidateHomeBecauseYouWatched"));
    }

    void aViewInvalidatesEveryKind()
    {
        const QStringList steps = _playlistWidgetInvalidationSteps();
        // Six live, twelve movie and ten series steps, then three home rails with the watch
        // history, and the search index last. The total is 33 as well, but the grouping and order
        // differ from the list above.
        QCOMPARE(steps.size(), 6 + 12 + 10 + 4 + 1);
        QCOMPARE(steps.first(), QStringLiteral("liveCategoriesProvider"));
        // Positions 0 to 5 are live and 6 to 17 movies, so 16 and 17 close the movie group. Here
        // the source index follows the providers instead of leading the list.
        QCOMPARE(steps.mid(16, 2),
            (QStringList {"invalidateVodDiscoveryDiskResultForWidget", "invalidateMovieSourceVariantIndexForWidget"}));
        // Series fill positions 18 to 27, which leaves 28 to 32 for the steps shared by the kinds.
        QCOMPARE(steps.mid(28, 5),
            (QStringList {"invalidateHomeGenreDiskResultForWidget", "invalidateHomeTrendingDiskResultsForWidget",
                "invalidateHomeBecauseYouWatchedForWidget", "watchHistoryProvider",
                "invalidateHomeSearchIndexForWidget"}));
    }

    // Slots run in the table's order; a provider key without a slot invalidates the scope's
    // provider; a function step without a slot does nothing.
    void stepsReachSlotsAndProviders()
    {
        Scope scope;
        auto *history = new CountingNotifier;
        scope.override(QStringLiteral("watchHistoryProvider"), history);
        QStringList ran;
        // Registered in the reverse of the expected order, so the check below fails if slots run
        // in the order they were set. Each lambda copies its step because the loop variable is
        // gone when it runs.
        for (const QString &step : {QStringLiteral("invalidateHomeTrendingDiskResults"),
                 QStringLiteral("invalidateVodDiscoveryDiskResult"), QStringLiteral("vodStreamsProvider")})
            setPlaylistInvalidationSlot(step, [&ran, step](Scope &) { ran << step; });

        _invalidateXtreamPlaylistProviders(scope, {kMovies});
        QCOMPARE(history->count, 1);
        QCOMPARE(ran,
            (QStringList {
                "vodStreamsProvider", "invalidateVodDiscoveryDiskResult", "invalidateHomeTrendingDiskResults"}));

        ran.clear();
        // Live has no watch history step and shares none of the three slots, so the counter stays
        // at 1 and the list stays empty.
        _invalidateXtreamPlaylistProviders(scope, {kLive});
        QCOMPARE(history->count, 1);
        QVERIFY(ran.isEmpty());
    }

    // "ran" holds only the steps that have a slot in the test; the watch history is counted apart,
    // since a row with an empty list may still invalidate it.
    void afterTheFrame_data()
    {
        QTest::addColumn<Kinds>("kinds");
        QTest::addColumn<Kinds>("cold");
        QTest::addColumn<bool>("disposeBeforeFrame");
        QTest::addColumn<QStringList>("ran");

        QTest::addRow("movies after the frame")
            << Kinds {kMovies} << Kinds {} << false
            << QStringList {
                   "vodStreamsProvider", "invalidateVodDiscoveryDiskResult", "invalidateHomeTrendingDiskResults"};
        QTest::addRow("cold movies: providers were served already")
            << Kinds {kMovies} << Kinds {kMovies} << false << QStringList {};
        // The owner is destroyed between the request and the frame, which must cancel the work
        // although the scope is still alive.
        QTest::addRow("engine gone before the frame") << Kinds {kMovies} << Kinds {} << true << QStringList {};
        QTest::addRow("nothing changed waits for no frame") << Kinds {} << Kinds {} << false << QStringList {};
    }

    void afterTheFrame()
    {
        QFETCH(Kinds, kinds);
        QFETCH(Kinds, cold);
        QFETCH(bool, disposeBeforeFrame);
        QFETCH(QStringList, ran);

        Scope scope;
        auto *history = new CountingNotifier;
        scope.override(QStringLiteral("watchHistoryProvider"), history);
        QStringList seen;
        for (const QString &step : {QStringLiteral("invalidateHomeTrendingDiskResults"),
                 QStringLiteral("invalidateVodDiscoveryDiskResult"), QStringLiteral("vodStreamsProvider")})
            setPlaylistInvalidationSlot(step, [&seen, step](Scope &) { seen << step; });

        // Frames come only when the test calls frame(), so the state before and after one can be
        // checked without timing.
        FakeFrameClock frames;
        auto owner = std::make_unique<QObject>();
        _invalidateXtreamPlaylistProvidersAfterFrame(scope, frames, owner.get(), kinds, cold);
        // Whether a frame is requested depends on the changed kinds alone: the cold movies row
        // still queues one. The history check that follows proves nothing ran during the call
        // itself.
        QCOMPARE(frames.pending(), kinds.isEmpty() ? 0 : 1);
        QCOMPARE(history->count, 0);
        if (disposeBeforeFrame)
            owner.reset();
        frames.frame();
        QCOMPARE(seen, ran);
        // In the cold movies row no slot runs, yet this is 1, because the watch history step is
        // kept for kinds delivered cold. It is 0 when the owner is gone or nothing changed.
        QCOMPARE(history->count, !disposeBeforeFrame && !kinds.isEmpty() ? 1 : 0);
    }
};

// Needs no GUI application. The include below brings in the moc output for both Q_OBJECT classes,
// which are declared in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestPlaylistLabels)
#include "tst_playlist_labels.moc"
