// The player's trays offscreen: the channel tray's grid and guide numbers, the first jump to the
// playing channel or episode (and none again for a rebuild with the same signature), panel
// heights, the labels that follow the locale's language, the category chips and their counts,
// what the channel area shows for each selection, the guide requests given up when the tray
// closes, the EPG setting off, and the episode tray's seasons, numbering and playing card.

#include "catalog_test_records.h"
#include "fake_live_catalog.h"
#include "fake_player_screen_services.h"
#include "temp_local_storage.h"
#include "test_gate.h"
#include "test_support.h"

#include "core/live/live_catalog_providers.h"
#include "core/live/live_epg_provider.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "features/player/player_screen_services.h"
#include "features/player/trays/live_channel_tray_model.h"
#include "features/player/trays/live_tray_program_info.h"
#include "features/player/trays/player_tray_layout.h"
#include "features/player/trays/series_episode_tray_model.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Wraps the shared channel() record and names it after its id, so id 3 becomes "Channel 3". An
// empty program leaves currentProgram as channel() set it instead of overwriting it with an empty
// text.
StreamItem inCategory(std::int64_t id, const QString &categoryId, const QString &program = {})
{
    StreamItem c = channel(id, QStringLiteral("Channel %1").arg(id));
    c.categoryId = categoryId;
    if (!program.isEmpty())
        c.currentProgram = program;
    return c;
}

// Category 1 holds 1, 2 and 3; category 2 holds 4; channel 5 has none.
QList<StreamItem> allChannels()
{
    // The order matters to the tests below: the default route "3" is row 2 both in this list and
    // among category 1's channels. Channel 5 adds to the total without adding to a category, so 3
    // + 1 category channels stand against a total of 5.
    return {inCategory(1, QStringLiteral("1")), inCategory(2, QStringLiteral("1")), inCategory(3, QStringLiteral("1")),
        inCategory(4, QStringLiteral("2")), channel(5, QStringLiteral("Channel 5"))};
}

// Builds one queue entry whose display season equals its season. Without a title it gets one from
// its id, such as "Episode 21".
SeriesEpisodeQueueEntry entry(const QString &id, int season, const QString &title = {})
{
    SeriesEpisodeQueueEntry e;
    e.episodeId = id;
    e.seasonNumber = season;
    e.title = title.isEmpty() ? QStringLiteral("Episode ") + id : title;
    e.displaySeason = season;
    return e;
}

// Stands in for a guide fetch that takes as long as the test wants: it suspends on the gate and
// gives its one listing after the gate opens. The gate is a plain pointer, so it must outlive this
// coroutine.
QCoro::Task<QList<ShortEpgListing>> heldGuide(TestGate *gate)
{
    co_await TestGate::wait(gate);
    co_return QList<ShortEpgListing> {ShortEpgListing {QStringLiteral("Late"), std::nullopt, std::nullopt}};
}

// Shared between a test and the detached coroutine that fills it in. Both hold a shared_ptr, so
// the flags stay valid whichever of the two ends first.
struct GuideOutcome {
    bool finished = false;
    bool cancelled = false;
};

// Runs one held guide request and records how it ended. The parameters are copied into the
// coroutine's frame, but requests and gate are still pointers to objects the caller must keep
// alive until finished is set.
QCoro::Task<> runGuide(LiveEpgRequests *requests, TestGate *gate, std::shared_ptr<GuideOutcome> outcome)
{
    try {
        // The lambda is not a coroutine itself: it passes the gate on as a parameter, so heldGuide
        // keeps its own copy of the pointer and does not depend on the lambda's captures after its
        // first suspension.
        auto running = requests->run(7, [gate] { return heldGuide(gate); });
        co_await std::move(running);
    } catch (const OperationCancelled &) {
        outcome->cancelled = true;
    }
    // Set after the try block, so a normal end and a cancelled one both reach it. A test can wait
    // for finished and then read cancelled, which by then has its last value.
    outcome->finished = true;
}

// Shortens each chip to the first letter of its kind, its id, and its count when there is one:
// "c1=3" is a category chip with id 1 and three channels, "c1" the same chip before its count is
// known.
QStringList chipKeys(const QVariantList &chips)
{
    QStringList keys;
    for (const QVariant &chip : chips) {
        const QVariantMap map = chip.toMap();
        // A negative count means "not known yet" and is left out of the key. A missing count entry
        // would read as 0 and give "=0", so the model has to say unknown with a negative number.
        const int count = map.value(QStringLiteral("count")).toInt();
        keys << map.value(QStringLiteral("kind")).toString().left(1) + map.value(QStringLiteral("id")).toString()
                + (count >= 0 ? QStringLiteral("=") + QString::number(count) : QString());
    }
    return keys;
}

// Shortens each episode card to number, id and a star for the playing one: "2:22*" is the second
// card, episode 22, playing. One list comparison then checks order, numbering and marking
// together.
QStringList cardKeys(const QVariantList &cards)
{
    QStringList keys;
    for (const QVariant &card : cards) {
        const QVariantMap map = card.toMap();
        // The number is filled in first, and then the id and the star in a single arg() call. Text
        // inside an id that looked like a place marker would therefore not be replaced by the
        // star.
        keys << QStringLiteral("%1:%2%3")
                    .arg(map.value(QStringLiteral("number")).toInt())
                    .arg(map.value(QStringLiteral("episodeId")).toString(),
                        map.value(QStringLiteral("playing")).toBool() ? QStringLiteral("*") : QString());
    }
    return keys;
}

using OptText = std::optional<QString>;

} // namespace

// Qt Test looks up the types of data columns as metatypes, and the macro has to stand at global
// scope, so these lines come after the unnamed namespace is closed.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(QList<Category>)
Q_DECLARE_METATYPE(QList<StreamItem>)
Q_DECLARE_METATYPE(QList<SeriesEpisodeQueueEntry>)

class TestPlayerTrays : public QObject {
    Q_OBJECT

private:
    // Declared first and so destroyed last: the catalog and the services below are built on this
    // storage's scope.
    ScopedLocalStorage m_storage;
    std::unique_ptr<FakeLiveCatalog> m_catalog;
    // The cast and health fakes are not rebuilt by init(), so the same two objects serve the whole
    // run. They stand before m_services, which takes them in its constructor, and so outlive it.
    FakeCast m_cast;
    CountingHealth m_health;
    std::unique_ptr<PlayerScreenServices> m_services;

    // Dereferences the open storage's scope, so call it between init() and cleanup().
    Scope &scope() { return *m_storage.scope; }

    // Writes the categories through a cache on the test's own storage and runs the task to its end
    // before returning, so a tray opened afterwards finds them saved. A failed QVERIFY marks the
    // test as failed but returns from this helper alone.
    void saveCategories(const QList<Category> &categories)
    {
        CatalogCache cache(*m_storage.local);
        QVERIFY(runTask(cache.saveCachedLiveCategories(categories)).ok());
    }

    // Opens the tray as the player does for a given route. The route id is set before the
    // services, so the playing channel is already known when the model gets its data sources. The
    // model receives a plain pointer to the services, so it must be gone before cleanup() resets
    // them; a local variable in the test takes care of that.
    std::unique_ptr<LiveChannelTrayModel> openChannelTray(const QString &routeId = QStringLiteral("3"))
    {
        auto tray = std::make_unique<LiveChannelTrayModel>();
        tray->setRouteId(routeId);
        tray->setServices(m_services.get());
        return tray;
    }

    // Starts the queue in the scope's provider before the model exists, then gives the model its
    // episode id and, last, the services. Each call starts the queue again with the given entries,
    // so a reopened tray does not see what an earlier step left there.
    std::unique_ptr<SeriesEpisodeTrayModel> openEpisodeTray(
        const QList<SeriesEpisodeQueueEntry> &entries, const QString &playing)
    {
        seriesPlaybackQueueProvider(scope())->startQueue(entries, std::nullopt, 9, QStringLiteral("Demo Show"), 0);
        auto tray = std::make_unique<SeriesEpisodeTrayModel>();
        tray->setCurrentEpisodeId(playing);
        tray->setServices(m_services.get());
        return tray;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so the rows of one
    // table do not share storage, catalog or services. The storage must be open first, because the
    // other two are built on its scope.
    void init()
    {
        QVERIFY(m_storage.open(true, QStringLiteral("p1")));
        m_catalog = std::make_unique<FakeLiveCatalog>(scope());
        m_services = std::make_unique<PlayerScreenServices>(scope(), m_cast, m_health);
    }

    void cleanup()
    {
        // Tears down in the reverse order of init(): the services and the catalog use the scope,
        // so they go before the storage closes.
        m_services.reset();
        m_catalog.reset();
        m_storage.close();
    }

    // --- numbers ---

    void gridGeometry_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("tileHeight");
        // The expected heights fit 24 of padding and 10 between rows: (500 - 24 - 4 * 10) / 5 =
        // 87.2, which is under the lower limit and becomes 92.
        QTest::addRow("1000 x 500: 87.2 raised to 92") << 1000.0 << 500.0 << 8 << 5 << 92.0;
        // Both upper limits at once: six rows would share 1200 as (1200 - 24 - 50) / 6, about
        // 187.7, and are held at 126, while the width would fit far more than 10 columns.
        QTest::addRow("very wide, tall: 10 columns, 126 high") << 5000.0 << 1200.0 << 10 << 6 << 126.0;
        QTest::addRow("very narrow: 3 columns") << 120.0 << 300.0 << 3 << 4 << 92.0;
        // A view that has no size yet still gets a usable grid of 3 columns and 4 rows, so later
        // divisions by the column count do not meet a zero.
        QTest::addRow("nothing at all") << 0.0 << 0.0 << 3 << 4 << 92.0;
        // (429 - 24 - 3 * 10) / 4 = 93.75, inside the limits and so not rounded. One pixel more
        // brings a fifth row, whose share of 73.2 is then raised to 92.
        QTest::addRow("last height with 4 rows") << 800.0 << 429.0 << 6 << 4 << 93.75;
        QTest::addRow("5 rows from 430") << 800.0 << 430.0 << 6 << 5 << 92.0;
        // (722 - 24 - 5 * 10) / 6 = 108, a height that neither limit touches.
        QTest::addRow("6 rows from 520, between the limits") << 800.0 << 722.0 << 6 << 6 << 108.0;
        // The expected columns fit tiles of at least 106 with gaps of 10 and 24 of padding: 4 *
        // 106 + 3 * 10 + 24 = 478. At 477 the fourth tile no longer fits.
        QTest::addRow("four columns need 478") << 478.0 << 500.0 << 4 << 5 << 92.0;
        QTest::addRow("one pixel short of four") << 477.0 << 500.0 << 3 << 5 << 92.0;
    }

    void gridGeometry()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(double, tileHeight);
        const LiveTrayGridGeometry geometry = liveTrayGridGeometry(width, height);
        QCOMPARE(geometry.columns, columns);
        QCOMPARE(geometry.rows, rows);
        QCOMPARE(geometry.tileHeight, tileHeight);
    }

    void guideRowLayout_data()
    {
        QTest::addColumn<double>("innerWidth");
        QTest::addColumn<int>("logo");
        QTest::addColumn<int>("nameWidth");
        QTest::addColumn<int>("nameLines");
        // 680 is the first width with the wide layout, and the next row stands one pixel below it.
        // The narrower name column makes up for its width with more lines.
        QTest::addRow("680: large logo, two lines") << 680.0 << 52 << 210 << 2;
        QTest::addRow("679: small logo, four lines") << 679.0 << 42 << 126 << 4;
        // The sizes come in two fixed sets: a row of 2000 gets the same numbers as one of 680, so
        // a wide window does not stretch the logo or the name.
        QTest::addRow("very wide") << 2000.0 << 52 << 210 << 2;
    }

    void guideRowLayout()
    {
        QFETCH(double, innerWidth);
        QFETCH(int, logo);
        QFETCH(int, nameWidth);
        QFETCH(int, nameLines);
        const LiveTrayGuideRowLayout row = liveTrayGuideRowLayout(innerWidth);
        QCOMPARE(row.logoSize, logo);
        QCOMPARE(row.nameWidth, nameWidth);
        QCOMPARE(row.nameLines, nameLines);
    }

    void jumpOffsets_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("offset");
        // Index 25 in 8 columns is in row 25 / 8 = 3, and a row takes its tile height plus a gap
        // of 10: 3 * 110 = 330.
        QTest::addRow("grid index 25, 8 columns, tiles 100") << QStringLiteral("grid") << 25 << 330.0;
        // Index 7 is the last tile of the first row, so the list stays at its top; index 8 would
        // be the first to move it.
        QTest::addRow("grid first row") << QStringLiteral("grid") << 7 << 0.0;
        QTest::addRow("grid without current") << QStringLiteral("grid") << -1 << 0.0;
        // Guide rows are 106 apart: 12 * 106 = 1272. Episode cards are 418 apart, which gives 3 *
        // 418 = 1254 in the last row of this table.
        QTest::addRow("guide index 12") << QStringLiteral("guide") << 12 << 1272.0;
        QTest::addRow("guide without current") << QStringLiteral("guide") << -1 << 0.0;
        QTest::addRow("episode index 3") << QStringLiteral("episodes") << 3 << 1254.0;
    }

    void jumpOffsets()
    {
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(double, offset);
        // A list name other than "grid" or "guide" goes to the episode function, and the grid is
        // measured with 8 columns and tiles of 100. The column and tile sizes play no part in the
        // other two.
        const double actual = list == QLatin1String("grid") ? liveTrayGridJumpOffset(index, 8, 100)
            : list == QLatin1String("guide")                ? liveTrayGuideJumpOffset(index)
                                                            : seriesTrayJumpOffset(index);
        // QCOMPARE allows doubles a small relative difference, but an expected 0.0 is met by
        // exactly zero alone.
        QCOMPARE(actual, offset);
    }

    void jumpDestinations_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("current");
        // A variant, because "do not move" and "move to 0" are different answers: an invalid
        // QVariant is the first and QVariant(0.0) the second.
        QTest::addColumn<QVariant>("landing");
        QTest::addRow("inside the list") << 330.0 << 900.0 << 0.0 << QVariant(330.0);
        QTest::addRow("clamped to the end") << 1272.0 << 500.0 << 0.0 << QVariant(500.0);
        // When the content is shorter than the view the maximum is negative. The landing is then
        // the minimum, 0, and not -20.
        QTest::addRow("a list shorter than its view") << 330.0 << -20.0 << 10.0 << QVariant(0.0);
        // 330 - 329.6 = 0.4 of a pixel, too small a distance to be worth a scroll.
        QTest::addRow("under half a pixel away: no move") << 330.0 << 900.0 << 329.6 << QVariant();
    }

    void jumpDestinations()
    {
        QFETCH(double, target);
        QFETCH(double, maximum);
        QFETCH(double, current);
        QFETCH(QVariant, landing);
        QCOMPARE(PlayerTrayScroll::destination(target, 0, maximum, current), landing);
    }

    // A rebuild (a hover) keeps the signature: no second jump. A resize that changes the grid's
    // columns, or another list, jumps again; the guide ignores sizes.
    void jumpsOnlyWhenTheSignatureChanges()
    {
        PlayerTrayScroll grid;
        // A new object has no earlier signature, so its first call jumps: row 3 of 110 each. The
        // same call again gives an invalid variant.
        QCOMPARE(grid.gridJump(25, 8, 100, 40, 1, 40), QVariant(330.0));
        QCOMPARE(grid.gridJump(25, 8, 100, 40, 1, 40), QVariant());
        // Layout sums can differ by a fraction between rebuilds. A tile height off by 0.04 counts
        // as the same signature, so such noise does not pull the list back while the user scrolls.
        QCOMPARE(grid.gridJump(25, 8, 100.04, 40, 1, 40), QVariant());
        // With 6 columns index 25 moves to row 4, so the new offset is 4 * 110 = 440.
        QCOMPARE(grid.gridJump(25, 6, 100, 40, 1, 40), QVariant(440.0));
        // The offset is 440 again, yet it is returned: the decision rests on the signature and not
        // on whether the offset changed.
        QCOMPARE(grid.gridJump(25, 6, 100, 41, 1, 41), QVariant(440.0));

        PlayerTrayScroll guide;
        QCOMPARE(guide.guideJump(12, 30, 1, 30), QVariant(1272.0));
        QCOMPARE(guide.guideJump(12, 30, 1, 30), QVariant());
        // Losing the playing channel also changes the signature, and the answer is a jump to the
        // top, not an invalid variant.
        QCOMPARE(guide.guideJump(-1, 30, 1, 30), QVariant(0.0));

        PlayerTrayScroll episodes;
        // 2 * 418 = 836. In the two calls after it the last argument moves by 0.01, which is
        // ignored, and then by 20, which brings the same offset back as a new jump.
        QCOMPARE(episodes.episodeJump(2, 5, QStringLiteral("a"), QStringLiteral("e"), 300), QVariant(836.0));
        QCOMPARE(episodes.episodeJump(2, 5, QStringLiteral("a"), QStringLiteral("e"), 300.01), QVariant());
        QCOMPARE(episodes.episodeJump(2, 5, QStringLiteral("a"), QStringLiteral("e"), 320), QVariant(836.0));
    }

    void panelHeights_data()
    {
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<double>("channelPanel");
        QTest::addColumn<double>("episodePanel");
        // The numbers fit shares of the window height with limits: 62% of 1080 is 669.6, held at
        // 560, and 44% is 475.2, kept as it is.
        QTest::addRow("1080") << 1080.0 << 560.0 << 475.2;
        // Here 62% of 600 gives 372 unchanged, while 44% would be 264 and is raised to 300.
        QTest::addRow("600") << 600.0 << 372.0 << 300.0;
    }

    void panelHeights()
    {
        QFETCH(double, windowHeight);
        QFETCH(double, channelPanel);
        QFETCH(double, episodePanel);
        QCOMPARE(liveChannelTrayPanelHeight(windowHeight), channelPanel);
        QCOMPARE(seriesEpisodeTrayPanelHeight(windowHeight), episodePanel);
    }

    void blocksLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::addRow("359: stacked") << 359.0 << false;
        QTest::addRow("360: side by side") << 360.0 << true;
    }

    void blocksLayout()
    {
        QFETCH(double, width);
        QFETCH(bool, sideBySide);
        QCOMPARE(liveTrayBlocksSideBySide(width), sideBySide);
    }

    void labelsByLanguageCode_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("guide");
        QTest::addColumn<QString>("season");
        QTest::addRow("French") << QStringLiteral("fr") << QStringLiteral("Grille") << QStringLiteral("Guide TV")
                                << QStringLiteral("Saison 2");
        // The language is read from the part before the separator, whatever its case and whether
        // an underscore or, as in "en-GB", a hyphen follows.
        QTest::addRow("French of Canada, upper case") << QStringLiteral("FR_CA") << QStringLiteral("Grille")
                                                      << QStringLiteral("Guide TV") << QStringLiteral("Saison 2");
        QTest::addRow("Spanish keeps English")
            << QStringLiteral("es") << QStringLiteral("Grid") << QStringLiteral("Guide") << QStringLiteral("Season 2");
        QTest::addRow("English") << QStringLiteral("en-GB") << QStringLiteral("Grid") << QStringLiteral("Guide")
                                 << QStringLiteral("Season 2");
    }

    void labelsByLanguageCode()
    {
        QFETCH(QString, locale);
        QFETCH(QString, grid);
        QFETCH(QString, guide);
        QFETCH(QString, season);
        QCOMPARE(PlayerTrayLayout::zapModeLabel(QStringLiteral("grid"), locale), grid);
        QCOMPARE(PlayerTrayLayout::zapModeLabel(QStringLiteral("guide"), locale), guide);
        QCOMPARE(seriesEpisodeTraySeasonLabel(2, locale), season);
    }

    // --- the channel tray ---

    void chipsKeepVisibleCategories_data()
    {
        QTest::addColumn<QList<Category>>("categories");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("chips");
        // The "a" chip and the favourites chip do not depend on the categories, so the row of
        // chips is not empty even with nothing saved.
        QTest::addRow("no categories") << QList<Category> {} << QStringList {}
                                       << QStringList {QStringLiteral("a"), QStringLiteral("f__favorites__")};
        // An id of spaces counts as blank just like an empty one, and category 2 goes because it
        // is in the hidden set. The remaining chips keep the order of the input: 1, then 3.
        QTest::addRow("blank and hidden ids get none")
            << QList<Category> {{QStringLiteral("1"), QStringLiteral("News"), {}},
                   {QString(), QStringLiteral("Misc"), {}}, {QStringLiteral("  "), QStringLiteral("Spaces"), {}},
                   {QStringLiteral("2"), QStringLiteral("Sport"), {}},
                   {QStringLiteral("3"), QStringLiteral("Kids"), {}}}
            << QStringList {QStringLiteral("2")}
            << QStringList {
                   QStringLiteral("a"), QStringLiteral("f__favorites__"), QStringLiteral("c1"), QStringLiteral("c3")};
    }

    void chipsKeepVisibleCategories()
    {
        QFETCH(QList<Category>, categories);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, chips);
        QStringList keys;
        for (const LiveTrayChip &chip : liveTrayChips(categories, QSet<QString>(hidden.cbegin(), hidden.cend())))
            keys << chip.kind.left(1) + chip.id.value_or(QString());
        QCOMPARE(keys, chips);
    }

    // Counts show only once the whole list is known; favourites of other kinds never count.
    void chipCountsWaitForTheWholeList()
    {
        // Category 9 has no channel in allChannels(). It is there to show that a known count of
        // zero reads "=0", unlike a count that is still unknown.
        saveCategories({{QStringLiteral("1"), QStringLiteral("News"), {}},
            {QStringLiteral("2"), QStringLiteral("Sport"), {}}, {QStringLiteral("9"), QStringLiteral("Empty"), {}}});
        // The hang is set before both refreshes and before the tray opens; otherwise the lists
        // could already be known and the state without counts would not be seen.
        m_catalog->state().hangs = true;
        m_catalog->raw()->refresh();
        m_catalog->selected()->refresh();
        auto tray = openChannelTray();
        QTRY_COMPARE(tray->categoriesState(), QStringLiteral("data"));
        QCOMPARE(chipKeys(tray->chips()),
            (QStringList {QStringLiteral("a"), QStringLiteral("f__favorites__"), QStringLiteral("c1"),
                QStringLiteral("c2"), QStringLiteral("c9")}));
        QCOMPARE(tray->bodyState(), QStringLiteral("loading"));

        // This film has id 1, the same as a live channel. The favourites count must still be 0
        // below, so a match on the id alone, without the kind, would show up here.
        QVERIFY(runTask(favoritesProvider(scope())->toggle(TitleIdentity {std::nullopt, TitleKind::movie, 1})).ok());
        m_catalog->state().hangs = false;
        m_catalog->publish(allChannels(), allChannels());
        // "a" counts the whole list, including channel 5 without a category, so it is 5 while the
        // category chips add up to 4.
        QTRY_COMPARE(chipKeys(tray->chips()),
            (QStringList {QStringLiteral("a=5"), QStringLiteral("f__favorites__=0"), QStringLiteral("c1=3"),
                QStringLiteral("c2=1"), QStringLiteral("c9=0")}));

        QVERIFY(runTask(favoritesProvider(scope())->toggle(TitleIdentity {std::nullopt, TitleKind::live, 4})).ok());
        QVERIFY(runTask(favoritesProvider(scope())->toggle(TitleIdentity {std::nullopt, TitleKind::live, 2})).ok());
        // The favourites chip is second, at index 1. Channels 4 and 2 are now live favourites, and
        // the film from before still does not count.
        QTRY_COMPARE(chipKeys(tray->chips()).at(1), QStringLiteral("f__favorites__=2"));
    }

    void channelAreaBySelection_data()
    {
        QTest::addColumn<QList<StreamItem>>("channels");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("bodyState");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("currentIndex");
        QTest::addRow("All, playing channel third")
            << allChannels() << false << QString() << QStringLiteral("channels") << 5 << 2;
        // The index belongs to the shown list, not to the catalog. Channel 3 is at 2 in both here;
        // in category 2 the list holds channel 4 alone and the index is -1.
        QTest::addRow("a category holding the channel")
            << allChannels() << false << QStringLiteral("1") << QStringLiteral("channels") << 3 << 2;
        QTest::addRow("a category without it")
            << allChannels() << false << QStringLiteral("2") << QStringLiteral("channels") << 1 << -1;
        QTest::addRow("an empty category")
            << allChannels() << false << QStringLiteral("9") << QStringLiteral("empty") << 0 << -1;
        // The favourites are chosen through select() like a category, by their own key. This test
        // adds none, so the area is empty even though the catalog has channels.
        QTest::addRow("no favourites") << allChannels() << false << kLiveFavoritesKey << QStringLiteral("empty") << 0
                                       << -1;
        QTest::addRow("an empty catalog")
            << QList<StreamItem> {} << false << QString() << QStringLiteral("empty") << 0 << -1;
        QTest::addRow("the catalog fails") << allChannels() << true << QString() << QStringLiteral("error") << 0 << -1;
    }

    void channelAreaBySelection()
    {
        QFETCH(QList<StreamItem>, channels);
        QFETCH(bool, fails);
        QFETCH(QString, selection);
        QFETCH(QString, bodyState);
        QFETCH(int, count);
        QFETCH(int, currentIndex);
        m_catalog->publish(channels, channels);
        // The lists were published first and fail on this refresh. The expected count of 0 means
        // that the error replaces the channels instead of standing beside old ones.
        if (fails) {
            m_catalog->state().rawFails = true;
            m_catalog->state().selectedFails = true;
            m_catalog->raw()->refresh();
            m_catalog->selected()->refresh();
        }
        auto tray = openChannelTray();
        tray->select(selection);
        QCOMPARE(tray->selectedId(), selection);
        // The selection is there at once, but the state may come after asynchronous work, so it is
        // waited for. The count and the index are read after it, when they belong to the same
        // list.
        QTRY_COMPARE(tray->bodyState(), bodyState);
        QCOMPARE(tray->channels()->count(), count);
        QCOMPARE(tray->currentIndex(), currentIndex);
        if (fails)
            QCOMPARE(tray->errorText(), QStringLiteral("The live catalog could not be read."));
    }

    // A route id that is not an integer marks no channel.
    void currentStreamIdFromTheRoute_data()
    {
        QTest::addColumn<QString>("routeId");
        QTest::addColumn<qint64>("current");
        QTest::addRow("integer") << QStringLiteral("3") << qint64(3);
        QTest::addRow("spaced integer") << QStringLiteral(" 3 ") << qint64(3);
        QTest::addRow("not an integer") << QStringLiteral("3a") << qint64(-1);
        QTest::addRow("empty") << QString() << qint64(-1);
    }

    void currentStreamIdFromTheRoute()
    {
        QFETCH(QString, routeId);
        QFETCH(qint64, current);
        m_catalog->publish(allChannels(), allChannels());
        auto tray = openChannelTray(routeId);
        // Checked before waiting for the channels: the id comes from the route text alone, so it
        // is known while the list is still loading.
        QCOMPARE(tray->currentStreamIdOrNone(), current);
        QTRY_COMPARE(tray->bodyState(), QStringLiteral("channels"));
        QCOMPARE(tray->currentIndex(), current < 0 ? -1 : 2);
    }

    // The arrow keys walk the channels from the playing one (route 3, row 2 of 5):
    // each step is the key, whether the tray took it (">") or left it to the player ("|"),
    // and the row the keys then stand on. Up out of the top row is the player's (it closes).
    void arrowKeysWalkTheRows_data()
    {
        QTest::addColumn<QString>("routeId");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("steps");
        // From row 2 to 3 and 4. Down on the last row is still taken by the tray and stays at 4,
        // unlike Up on the first row, which is left to the player.
        QTest::addRow("guide down to the last") << QStringLiteral("3") << 1 << QStringList {"D>3", "D>4", "D>4"};
        QTest::addRow("guide up and out") << QStringLiteral("3") << 1 << QStringList {"U>1", "U>0", "U|0"};
        // A step is a whole row: 2 + 2 = 4, then no further, and back by two to 2 and 0. From 0
        // there is no row above, so the key goes to the player and the keys stay on 0.
        QTest::addRow("grid of two") << QStringLiteral("3") << 2 << QStringList {"D>4", "D>4", "U>2", "U>0", "U|0"};
        // Down from 2 would be 5, past the last of five channels, so it lands on 4, the end of the
        // shorter row. Up from there is 4 - 3 = 1, not the 2 where the walk began.
        QTest::addRow("grid of three into the shorter row")
            << QStringLiteral("3") << 3 << QStringList {"D>4", "U>1", "U|1"};
        // The playing channel, row 2, is already in the top row of three. A refused first key does
        // not place the keys, so the index stays -1.
        QTest::addRow("grid of three, up from the top row") << QStringLiteral("3") << 3 << QStringList {"U|-1"};
        // Channel 99 is not in the list, so there is no row to start from. The first Down lands on
        // 0 itself, and the next one moves by a row to 2.
        QTest::addRow("no playing channel starts at the first")
            << QStringLiteral("99") << 2 << QStringList {"U|-1", "D>0", "D>2", "U>0"};
        // Left and Right go along the grid's tiles, on across the rows, and stop at either end.
        QTest::addRow("grid of three, right to the end")
            << QStringLiteral("3") << 3 << QStringList {"R>3", "R>4", "R|4", "U>1"};
        // From row 2 to 1 and 0; Left is then left to the player. Right behaves the same on the
        // last tile, which differs from Down, where the tray keeps the key.
        QTest::addRow("grid of three, left to the start")
            << QStringLiteral("3") << 3 << QStringList {"L>1", "L>0", "L|0", "D>3"};
        QTest::addRow("grid, no playing channel: right starts at the first")
            << QStringLiteral("99") << 2 << QStringList {"L|-1", "R>0", "R>1", "D>3"};
        // One column means the guide: Left and Right are refused and do not place the keys, so the
        // later Down still starts from the playing row 2 and reaches 3.
        QTest::addRow("the guide leaves left and right to the player")
            << QStringLiteral("3") << 1 << QStringList {"R|-1", "L|-1", "D>3", "L|3"};
    }
    void arrowKeysWalkTheRows()
    {
        QFETCH(QString, routeId);
        QFETCH(int, columns);
        QFETCH(QStringList, steps);
        m_catalog->publish(allChannels(), allChannels());
        auto tray = openChannelTray(routeId);
        QTRY_COMPARE(tray->bodyState(), QStringLiteral("channels"));
        // The playing channel is known, but the keys stand nowhere until the tray takes a key.
        // Enter and the first step then use the playing row in their place.
        QCOMPARE(tray->keyIndex(), -1);
        for (const QString &step : std::as_const(steps)) {
            const QChar key = step.at(0);
            // L and R walk single tiles through moveKeyAcross, U and D whole rows through moveKey.
            // Both take -1 for back and 1 for forward along with the column count.
            const bool taken = key == QLatin1Char('L') || key == QLatin1Char('R')
                ? tray->moveKeyAcross(key == QLatin1Char('L') ? -1 : 1, columns)
                : tray->moveKey(key == QLatin1Char('U') ? -1 : 1, columns);
            QCOMPARE(taken, step.at(1) == QLatin1Char('>'));
            // The text after the second character is the expected row, so "U|-1" is read as -1. It
            // is checked after refused keys too, since those must leave the row alone.
            QCOMPARE(tray->keyIndex(), step.mid(2).toInt());
        }
        // Enter plays the channel under the keys, or the playing one before any key.
        const int row = tray->keyIndex() >= 0 ? tray->keyIndex() : tray->currentIndex();
        // In the table row whose one step is "U|-1" the keys stand nowhere, so the expected row is
        // the playing one, 2, and the chosen stream id is 3.
        const QVariantMap chosen = tray->keyChannel();
        QCOMPARE(chosen.isEmpty(), row < 0);
        if (row >= 0)
            QCOMPARE(chosen.value(QStringLiteral("streamId")).toLongLong(), tray->channels()->streamIdAt(row));
        // Another category is another list: the keys start again from the playing channel.
        tray->select(QStringLiteral("1"));
        QCOMPARE(tray->keyIndex(), -1);
    }

    // Each opening is a new model: grid and All again.
    void reopeningStartsOnGridAndAll()
    {
        m_catalog->publish(allChannels(), allChannels());
        auto tray = openChannelTray();
        tray->setZapMode(QStringLiteral("guide"));
        tray->select(QStringLiteral("1"));
        QCOMPARE(tray->zapMode(), QStringLiteral("guide"));
        // The old model is destroyed before the new one is made. Assigning directly would build
        // the second tray while the first was still alive.
        tray.reset();
        tray = openChannelTray();
        QCOMPARE(tray->zapMode(), QStringLiteral("grid"));
        QCOMPARE(tray->selectedId(), QString());
    }

    // Closing the tray gives up the guide request still held; a new opening runs requests again.
    void closingTheTrayCancelsGuideRequests()
    {
        LiveEpgRequests *requests = liveEpgRequestsProvider(scope());
        // Turned off first, so that the check after opening shows that the tray itself switched
        // the requests on.
        requests->setActive(false);
        auto tray = openChannelTray();
        QVERIFY(requests->isActive());
        // The coroutine holds a pointer to this local gate, so the test has to see it finish
        // before the function returns; the wait for finished below does that.
        TestGate gate;
        auto outcome = std::make_shared<GuideOutcome>();
        runDetached(runGuide(requests, &gate, outcome), QStringLiteral("guide"));
        // The request must be under way before the tray closes, or there would be nothing to give
        // up and the cancelled flag would prove nothing.
        QTRY_COMPARE(requests->inFlight(), 1);
        tray.reset();
        QVERIFY(!requests->isActive());
        // The held fetch may now deliver its listing, but the tray has already closed. The outcome
        // must still be a cancellation and not the late guide.
        gate.open();
        QTRY_VERIFY(outcome->finished);
        QVERIFY(outcome->cancelled);
        tray = openChannelTray();
        QVERIFY(requests->isActive());
    }

    // With the EPG setting off, no guide is asked for: the catalog's text or "No guide data".
    void epgSettingOffAsksForNoGuide_data()
    {
        QTest::addColumn<QString>("catalogText");
        QTest::addColumn<bool>("noGuideData");
        QTest::addRow("catalog text") << QStringLiteral("  Evening News ") << false;
        QTest::addRow("no text") << QString() << true;
    }

    void epgSettingOffAsksForNoGuide()
    {
        QFETCH(QString, catalogText);
        QFETCH(bool, noGuideData);
        // Switched off and saved before the program info gets its services, so that the info finds
        // the setting off from the start.
        QVERIFY(runTask(epgVisibleForLiveProvider(scope())->setEnabled(false)).ok());
        LiveTrayProgramInfo info;
        info.setCurrentProgram(catalogText);
        info.setStreamId(41);
        info.setServices(m_services.get());
        // No guide entry may exist for stream 41 after the info is set up. This checks that
        // nothing was asked for, not merely that nothing is shown.
        QVERIFY(!existingShortEpgForStream(scope(), 41));
        QVERIFY(!info.guideLoading());
        // True when the catalog gives no text either. With "  Evening News " the trimmed text
        // fills both the title and the line, so the notice is not needed.
        QCOMPARE(info.noGuideData(), noGuideData);
        QCOMPARE(info.nowTitle(), catalogText.trimmed());
        QCOMPARE(info.lineText(), catalogText.trimmed());
        QVERIFY(!info.lineFromGuide());
        QVERIFY(!info.hasNext());
        // -1 stands for "no progress to show"; 0 would be a programme that has just begun.
        QCOMPARE(info.nowProgress(), -1.0);
    }

    // --- the episode tray ---

    void seasonsNumberingAndThePlayingCard_data()
    {
        QTest::addColumn<QList<SeriesEpisodeQueueEntry>>("entries");
        QTest::addColumn<QString>("playing");
        QTest::addColumn<QVariantList>("seasons");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("currentIndex");
        // The seasons are mixed on purpose: the season list comes out sorted, while the cards
        // inside a season keep queue order and are numbered from 1.
        const QList<SeriesEpisodeQueueEntry> outOfOrder {entry(QStringLiteral("21"), 2), entry(QStringLiteral("22"), 2),
            entry(QStringLiteral("11"), 1), entry(QStringLiteral("31"), 3), entry(QStringLiteral("12"), 1)};
        QTest::addRow("seasons 2, 1, 3 in queue order: the playing one's season")
            << outOfOrder << QStringLiteral("22") << QVariantList {1, 2, 3} << 2
            << QStringList {QStringLiteral("1:21"), QStringLiteral("2:22*")} << 1;
        // Episode 12 is at index 4 in the queue but is the second card of season 1, so its index
        // is 1: the index counts the shown cards.
        QTest::addRow("ids matching after trimming")
            << outOfOrder << QStringLiteral(" 12 ") << QVariantList {1, 2, 3} << 1
            << QStringList {QStringLiteral("1:11"), QStringLiteral("2:12*")} << 1;
        // "31.0" and "31" differ as text and match as the integer 31, so the card is still marked
        // as playing.
        QTest::addRow("ids matching as the same integer")
            << outOfOrder << QStringLiteral("31.0") << QVariantList {1, 2, 3} << 3
            << QStringList {QStringLiteral("1:31*")} << 0;
        // The queue begins with season 2, yet season 1 is shown: without a playing episode the
        // choice is the lowest number, not the first entry.
        QTest::addRow("playing episode missing: lowest season, none marked")
            << outOfOrder << QStringLiteral("99") << QVariantList {1, 2, 3} << 1
            << QStringList {QStringLiteral("1:11"), QStringLiteral("2:12")} << -1;
        // With a single season there is nothing to pick, so the season list is empty and the shown
        // season is -1, not 4. The cards are then the whole queue.
        QTest::addRow("one season: no pills, numbered 1..n")
            << QList<SeriesEpisodeQueueEntry> {entry(QStringLiteral("5"), 4), entry(QStringLiteral("6"), 4),
                   entry(QStringLiteral("7"), 4)}
            << QStringLiteral("7") << QVariantList {} << -1
            << QStringList {QStringLiteral("1:5"), QStringLiteral("2:6"), QStringLiteral("3:7*")} << 2;
    }

    void seasonsNumberingAndThePlayingCard()
    {
        QFETCH(QList<SeriesEpisodeQueueEntry>, entries);
        QFETCH(QString, playing);
        QFETCH(QVariantList, seasons);
        QFETCH(int, shown);
        QFETCH(QStringList, cards);
        QFETCH(int, currentIndex);
        auto tray = openEpisodeTray(entries, playing);
        QVERIFY(tray->hasQueue());
        QCOMPARE(tray->seriesName(), QStringLiteral("Demo Show"));
        QCOMPARE(tray->seasons(), seasons);
        QCOMPARE(tray->shownSeason(), shown);
        QCOMPARE(cardKeys(tray->episodes()), cards);
        QCOMPARE(tray->currentIndex(), currentIndex);
    }

    // A pick lasts while the tray is open; a new opening shows the playing episode's season, and
    // a queue without the picked season falls back to it.
    void pickedSeasonLastsUntilTheTrayCloses()
    {
        const QList<SeriesEpisodeQueueEntry> entries {
            entry(QStringLiteral("11"), 1), entry(QStringLiteral("21"), 2), entry(QStringLiteral("31"), 3)};
        auto tray = openEpisodeTray(entries, QStringLiteral("21"));
        tray->selectSeason(3);
        QCOMPARE(tray->shownSeason(), 3);
        // The position is the place in the whole queue, where episode 31 is at index 2, although
        // it is the first card of its season.
        QCOMPARE(tray->episodes().first().toMap().value(QStringLiteral("position")).toInt(), 2);
        // The open tray follows the new queue without being opened again. Season 3 is gone from
        // it, so the pick no longer applies and playing episode 21 brings back season 2.
        seriesPlaybackQueueProvider(scope())->startQueue(
            entries.mid(0, 2), std::nullopt, 9, QStringLiteral("Demo Show"), 1);
        QCOMPARE(tray->shownSeason(), 2);
        tray.reset();
        // The helper starts the full queue again, so season 3 could be shown. Season 2 is expected
        // because the pick went away with the old model.
        tray = openEpisodeTray(entries, QStringLiteral("21"));
        QCOMPARE(tray->shownSeason(), 2);
    }

    void noQueueShowsNothing()
    {
        // The queue lives in the scope's provider and not in the tray, so it is emptied there
        // before the model gets its services.
        seriesPlaybackQueueProvider(scope())->clear();
        SeriesEpisodeTrayModel tray;
        tray.setServices(m_services.get());
        QVERIFY(!tray.hasQueue());
        QVERIFY(tray.episodes().isEmpty());
    }

    void thumbnailAddress_data()
    {
        QTest::addColumn<OptText>("tmdbStill");
        QTest::addColumn<OptText>("entryStill");
        QTest::addColumn<OptText>("poster");
        QTest::addColumn<QString>("thumbnail");
        // The first usable address wins, and it comes back trimmed.
        QTest::addRow("TMDB still first")
            << OptText(QStringLiteral(" https://img/t.jpg ")) << OptText(QStringLiteral("http://e.jpg")) << OptText()
            << QStringLiteral("https://img/t.jpg");
        // The scheme is compared without regard to case, but the address keeps its own spelling.
        // The poster is not reached although it is usable.
        QTest::addRow("entry still over http")
            << OptText() << OptText(QStringLiteral(" HTTP://host/e.jpg")) << OptText(QStringLiteral("https://p.jpg"))
            << QStringLiteral("HTTP://host/e.jpg");
        // A still of blanks counts as none, and a file address is passed over, so the search goes
        // on to the poster.
        QTest::addRow("entry still not a web address: the poster")
            << OptText(QStringLiteral("  ")) << OptText(QStringLiteral("file:///e.jpg"))
            << OptText(QStringLiteral("https://p.jpg")) << QStringLiteral("https://p.jpg");
        // The poster has to be a web address as well: ftp is refused, and the empty result tells
        // the caller that there is no picture to load.
        QTest::addRow("nothing usable: the fallback")
            << OptText() << OptText() << OptText(QStringLiteral("ftp://p.jpg")) << QString();
    }

    void thumbnailAddress()
    {
        QFETCH(OptText, tmdbStill);
        QFETCH(OptText, entryStill);
        QFETCH(OptText, poster);
        QFETCH(QString, thumbnail);
        QCOMPARE(seriesEpisodeTrayThumbnail(tmdbStill, entryStill, poster), thumbnail);
    }
};

// Runs with a core application and no GUI: the models are tested without a window, and the waiting
// checks need just its event loop.
QTEST_GUILESS_MAIN(TestPlayerTrays)
#include "tst_player_trays.moc"
