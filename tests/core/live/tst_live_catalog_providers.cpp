// The live catalog providers: which channels each selection key gives (cut from the raw
// catalog, then grouped per channel unless raw sources are shown), the cooperative filter, the
// categories in their custom order, the selection's provider and the retry after a failure.

#include "catalog_test_records.h"
#include "fake_live_catalog.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include "core/live/live_catalog_providers.h"
#include "core/models/credential_notifier.h"
#include "core/models/playlist_identity.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/storage/catalog_cache/catalog_cache.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// An empty guide id is passed on as an absent one, so a channel made without it has no guide id at
// all rather than a blank one.
StreamItem inCategory(std::int64_t id, const QString &name, const QString &categoryId, const QString &epg = {})
{
    StreamItem c = channel(id, name, epg.isEmpty() ? std::nullopt : std::optional<QString>(epg));
    c.categoryId = categoryId;
    return c;
}

// Two copies of one channel (same guide id) in category 1, one more there, and category 2,
// whose last channel carries the id " 2" as the provider wrote it.
QList<StreamItem> rawChannels()
{
    return {inCategory(1, QStringLiteral("FR | TF1 HD"), QStringLiteral("1"), QStringLiteral("tf1.fr")),
        inCategory(2, QStringLiteral("FR | TF1 FHD"), QStringLiteral("1"), QStringLiteral("tf1.fr")),
        inCategory(3, QStringLiteral("FR | France 2"), QStringLiteral("1"), QStringLiteral("france2.fr")),
        inCategory(4, QStringLiteral("US | CNN"), QStringLiteral("2"), QStringLiteral("cnn.us")),
        inCategory(5, QStringLiteral("UK | BBC One"), QStringLiteral(" 2"), QStringLiteral("bbc1.uk"))};
}

// The selected (canonical) view the catalog would publish: one TF1.
QList<StreamItem> selectedChannels()
{
    const QList<StreamItem> raw = rawChannels();
    // The second TF1 copy (id 2) stands for both, and raw[0] is left out. The view therefore has
    // four channels where the raw list has five, and a test can tell from the size or the copies
    // which list was read.
    return {raw[1], raw[2], raw[3], raw[4]};
}

// Channel groups by id: both TF1 copies are "tf1".
QStringList groupsOf(const QList<StreamItem> &channels)
{
    QStringList groups;
    // Ids 1 and 2 both become "tf1", so the expectations do not depend on which copy the grouping
    // keeps. A list that kept both copies still shows "tf1" twice.
    for (const StreamItem &c : channels)
        groups << (c.streamId <= 2 ? QStringLiteral("tf1") : QString::number(c.streamId));
    return groups;
}

// Runs the event loop until the provider stops loading and gives false on a timeout. A provider
// that ended in an error counts as settled too, so a caller that cares has to check hasError()
// itself, and should do so before reading the value.
template<typename T> bool settle(ComputedProvider<T> *provider, int timeoutMs = 5000)
{
    return QTest::qWaitFor([provider] { return !provider->isLoading(); }, timeoutMs);
}

using OptText = std::optional<QString>;

} // namespace

// The test data tables store their cells as QVariant, which needs the optional type registered.
// The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(OptText)

class TestLiveCatalogProviders : public QObject {
    Q_OBJECT

private:
    // Declared before the catalog, which is built on this storage's scope, so that it is also
    // destroyed after it.
    ScopedLocalStorage m_storage;
    std::unique_ptr<FakeLiveCatalog> m_catalog;

    Scope &scope() { return *m_storage.scope; }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so favourites,
    // settings and cached categories set by one row do not reach the next.
    void init()
    {
        QVERIFY(m_storage.open(true, QStringLiteral("p1")));
        m_catalog = std::make_unique<FakeLiveCatalog>(scope());
        m_catalog->publish(rawChannels(), selectedChannels());
    }

    void cleanup()
    {
        // The catalog was built on the scope of the storage, so it goes first.
        m_catalog.reset();
        m_storage.close();
    }

    // The key is an optional text because null and empty text are separate inputs, even though
    // both end up at the same list.
    void channelsOfEachKey_data()
    {
        QTest::addColumn<OptText>("key");
        QTest::addColumn<bool>("rawSources");
        QTest::addColumn<bool>("emptyCatalog");
        QTest::addColumn<QStringList>("groups");
        // The selected view by groups: TF1 once, then channels 3, 4 and 5, in catalog order.
        const QStringList all = {QStringLiteral("tf1"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
        QTest::addRow("null is the selected view") << OptText() << false << false << all;
        QTest::addRow("empty text is All") << OptText(QString()) << false << false << all;
        QTest::addRow("blank text is All") << OptText(QStringLiteral("  ")) << false << false << all;
        // The blanks are taken off the key but not off the channel's category id. " 2 " becomes
        // "2" and finds channel 4, while channel 5, filed under " 2", is not matched.
        QTest::addRow("spaced key matches the trimmed id, never a spaced channel id")
            << OptText(QStringLiteral(" 2 ")) << false << false << QStringList {QStringLiteral("4")};
        // Category 1 holds the ids 1, 2 and 3. Grouping folds 1 and 2 into one entry, which leaves
        // two; the raw row below keeps all three.
        QTest::addRow("category grouped per channel") << OptText(QStringLiteral("1")) << false << false
                                                      << QStringList {QStringLiteral("tf1"), QStringLiteral("3")};
        QTest::addRow("category with raw sources keeps copies")
            << OptText(QStringLiteral("1")) << true << false
            << QStringList {QStringLiteral("tf1"), QStringLiteral("tf1"), QStringLiteral("3")};
        // The test marks 1, 2 and 4 as favourites. Both TF1 copies are among them, so the grouped
        // list has two entries and the raw list three.
        QTest::addRow("favourites grouped per channel")
            << OptText(kLiveFavoritesKey) << false << false << QStringList {QStringLiteral("tf1"), QStringLiteral("4")};
        QTest::addRow("favourites with raw sources")
            << OptText(kLiveFavoritesKey) << true << false
            << QStringList {QStringLiteral("tf1"), QStringLiteral("tf1"), QStringLiteral("4")};
        // A key that matches nothing must give an empty list and not an error, as the test checks
        // hasError() for each row.
        QTest::addRow("unknown category") << OptText(QStringLiteral("99")) << false << false << QStringList();
        QTest::addRow("empty catalog, category") << OptText(QStringLiteral("1")) << false << true << QStringList();
        QTest::addRow("empty catalog, favourites") << OptText(kLiveFavoritesKey) << false << true << QStringList();
        QTest::addRow("empty catalog, All") << OptText() << false << true << QStringList();
    }

    void channelsOfEachKey()
    {
        QFETCH(OptText, key);
        QFETCH(bool, rawSources);
        QFETCH(bool, emptyCatalog);
        QFETCH(QStringList, groups);
        // Set before the member is first asked for, so that its first computation already sees the
        // setting.
        QVERIFY(runTask(catalogProfilePreferencesProvider(scope())->setShowRawIptvSources(rawSources)).ok());
        FavoritesNotifier *favorites = favoritesProvider(scope());
        // Marked for every row, not only for those with the favourites key, so the other rows also
        // show that favourites leave their lists alone.
        for (const std::int64_t id : {1, 2, 4})
            QVERIFY(runTask(favorites->setFavorite(TitleIdentity {std::nullopt, TitleKind::live, id}, true)).ok());
        if (emptyCatalog)
            m_catalog->publish({}, {});

        LiveListProvider *member = liveStreamsForCategoryProvider(scope(), key);
        QVERIFY(settle(member));
        // Comes before the value is dereferenced, and prints the provider's own error text when
        // the row fails.
        QVERIFY2(!member->hasError(), qPrintable(member->errorText()));
        QCOMPARE(groupsOf(*member->value()), groups);
    }

    // The member is asked for while there are no favourites and is not asked for again: the same
    // object has to recompute once the set changes.
    void favouritesFollowTheFavoriteSet()
    {
        LiveListProvider *member = liveStreamsForCategoryProvider(scope(), kLiveFavoritesKey);
        QVERIFY(settle(member));
        QVERIFY(member->value()->isEmpty());
        QVERIFY(runTask(favoritesProvider(scope())->toggle(TitleIdentity {std::nullopt, TitleKind::live, 3})).ok());
        // The value may be absent while the member recomputes; an empty list stands in for it, so
        // the retry goes on instead of dereferencing nothing.
        QTRY_COMPARE(groupsOf(member->value().value_or(QList<StreamItem> {})), QStringList {QStringLiteral("3")});
    }

    // Two playlists reuse channel ids: a favourite made under one is that playlist's channel, so
    // the Favorites key lists the open playlist's favourites (and those naming no playlist) and
    // follows a change of playlist.
    void favouritesAreTheOpenPlaylists()
    {
        const Credential demo = Credential::fromXtreamInput(
            QStringLiteral("http://panel-a.test"), QStringLiteral("alice"), QStringLiteral("pw"));
        const Credential autre = Credential::fromXtreamInput(
            QStringLiteral("http://panel-b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        FavoritesNotifier *favorites = favoritesProvider(scope());
        // Channel 1 names no playlist and shows up under both; 3 belongs to the first playlist and
        // 4 to the second. The expected lists are therefore TF1 and 3, then TF1 and 4 after the
        // change.
        QVERIFY(runTask(favorites->setFavorite({std::nullopt, TitleKind::live, 1}, true)).ok());
        QVERIFY(runTask(favorites->setFavorite({playlistIdentity(demo), TitleKind::live, 3}, true)).ok());
        QVERIFY(runTask(favorites->setFavorite({playlistIdentity(autre), TitleKind::live, 4}, true)).ok());
        credentialProvider(scope())->set(demo);
        LiveListProvider *member = liveStreamsForCategoryProvider(scope(), kLiveFavoritesKey);
        QVERIFY(settle(member));
        QCOMPARE(groupsOf(*member->value()), (QStringList {QStringLiteral("tf1"), QStringLiteral("3")}));
        credentialProvider(scope())->set(autre);
        QTRY_COMPARE(groupsOf(member->value().value_or(QList<StreamItem> {})),
            (QStringList {QStringLiteral("tf1"), QStringLiteral("4")}));
    }

    // 749 and 750 sit on either side of the point where the walk first gives way to the event
    // loop. 2251 is three times 750 plus one, a longer walk that does not end on a multiple.
    void cooperativeFilterKeepsOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("yields");
        QTest::addRow("none") << 0 << false;
        QTest::addRow("749") << 749 << false;
        QTest::addRow("750") << 750 << true;
        QTest::addRow("2251") << 2251 << true;
    }

    void cooperativeFilterKeepsOrder()
    {
        QFETCH(int, count);
        QFETCH(bool, yields);
        QList<StreamItem> channels;
        // Ids count down, from the count to 1, so a result sorted by id would differ from one in
        // catalog order. With 750 channels the kept ids begin 749, 748, 746, and 250 multiples of
        // three are dropped.
        for (int i = 0; i < count; ++i)
            channels.append(channel(count - i, QStringLiteral("C%1").arg(i)));
        // The task is looked at right after the call, before it is moved into runTask: if it is
        // ready by then, it ran to its end without pausing.
        auto task = _filterLiveStreamsCooperatively(channels, [](const StreamItem &c) { return c.streamId % 3 != 0; });
        // Only a walk that reached 750 channels let the event loop run.
        QCOMPARE(!task.isReady(), yields);
        const auto result = runTask(std::move(task));
        QVERIFY(result.ok());
        // Built with a plain loop over the same rule, so the cooperative walk is held to the
        // result of an ordinary one, order included.
        QList<std::int64_t> expected;
        for (const StreamItem &c : channels) {
            if (c.streamId % 3 != 0)
                expected.append(c.streamId);
        }
        QList<std::int64_t> kept;
        for (const StreamItem &c : *result.value)
            kept.append(c.streamId);
        QCOMPARE(kept, expected);
    }

    void categoriesInCustomOrder()
    {
        Category news {QStringLiteral("1"), QStringLiteral("News"), {}};
        Category sport {QStringLiteral("2"), QStringLiteral("Sport"), {}};
        Category kids {QStringLiteral("3"), QStringLiteral("Kids"), {}};
        CatalogCache cache(*m_storage.local);
        // The categories have to be in the cache before the provider is first asked for, since it
        // takes its list from there.
        QVERIFY(runTask(cache.saveCachedLiveCategories({news, sport, kids})).ok());
        QVERIFY(runTask(hiddenLiveCategoryIdsProvider(scope())->setHidden({QStringLiteral("2")})).ok());

        LiveCategoriesProvider *categories = liveCategoriesProvider(scope());
        QVERIFY(settle(categories));
        // Hidden categories stay in the list: the readers leave them out.
        QCOMPARE(categories->value()->size(), 3);
        // Only 3 and 1 are placed. Category 2 is not named in the order and must follow after them
        // instead of vanishing, which gives 3, 1, 2.
        QVERIFY(
            runTask(liveCategoryOrderIdsProvider(scope())->setOrder({QStringLiteral("3"), QStringLiteral("1")})).ok());
        // Not loading is not enough here: the old list, with category 1 first, may still be in
        // place just after the order was saved. The wait therefore also looks for the new first
        // entry.
        QTRY_VERIFY(!categories->isLoading() && categories->value()->first().categoryId == QStringLiteral("3"));
        QStringList ids;
        for (const Category &c : *categories->value())
            ids << c.categoryId;
        QCOMPARE(ids, (QStringList {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
    }

    // Nothing was cached in this test, and that must read as an empty list rather than as a
    // failure.
    void missingCategoriesGiveAnEmptyList()
    {
        LiveCategoriesProvider *categories = liveCategoriesProvider(scope());
        QVERIFY(settle(categories));
        QVERIFY(!categories->hasError());
        QVERIFY(categories->value()->isEmpty());
    }

    void selectionPicksTheMember()
    {
        LiveListProvider *streams = liveStreamsProvider(scope());
        QVERIFY(settle(streams));
        // With no category selected the provider gives the selected view, four channels and not
        // the raw five.
        QCOMPARE(streams->value()->size(), 4);
        selectedLiveCategoryProvider(scope())->set(QStringLiteral("2"));
        QVERIFY(settle(streams));
        QCOMPARE(groupsOf(*streams->value()), QStringList {QStringLiteral("4")});
        // A member once computed is served again without reading the catalog.
        const int reads = m_catalog->state().rawReads;
        selectedLiveCategoryProvider(scope())->set(std::nullopt);
        selectedLiveCategoryProvider(scope())->set(QStringLiteral("2"));
        QVERIFY(settle(streams));
        QCOMPARE(m_catalog->state().rawReads, reads);
    }

    void retryReadsTheFailedCatalogAgain()
    {
        m_catalog->state().rawFails = true;
        // The catalog published in init was readable, so it has to be read again for the failure
        // to take its place before category 1 is cut from it.
        m_catalog->raw()->refresh();
        selectedLiveCategoryProvider(scope())->set(QStringLiteral("1"));
        LiveListProvider *streams = liveStreamsProvider(scope());
        QVERIFY(settle(streams));
        QVERIFY(streams->hasError());

        // The catalog is readable again, but re-reading the selection alone meets the member's
        // stored failure.
        m_catalog->state().rawFails = false;
        streams->refresh();
        QVERIFY(settle(streams));
        QVERIFY(streams->hasError());

        // Has to reach further than refresh() did above: the list can only come back if the
        // member's stored failure is dropped and the raw catalog is read anew.
        retryLiveStreams(scope());
        QVERIFY(settle(streams));
        QVERIFY2(!streams->hasError(), qPrintable(streams->errorText()));
        QCOMPARE(groupsOf(*streams->value()), (QStringList {QStringLiteral("tf1"), QStringLiteral("3")}));
    }
};

// The providers need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestLiveCatalogProviders)
#include "tst_live_catalog_providers.moc"
