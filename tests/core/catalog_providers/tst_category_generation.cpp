// The category pills of Live, Movies and Series follow the catalog generation: a category id
// names a category of one playlist only, so another profile or playlist starts every tab on
// "all" and reads its category list again; the same playlist keeps both.

#include "catalog_view_fixture.h"

#include "core/catalog_providers/catalog_generation.h"
#include "core/live/live_catalog_providers.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/series/series_providers.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/vod/vod_catalog_providers.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Host and password are fixed, so two accounts made here differ in the user name alone. That
// difference has to be enough to count as another playlist.
Credential account(const QString &user)
{
    return Credential::fromXtreamInput(QStringLiteral("http://panel.test:8080"), user, QStringLiteral("pw"));
}

Category category(const QString &id)
{
    Category c;
    c.categoryId = id;
    c.categoryName = QStringLiteral("Category ") + id;
    return c;
}

} // namespace

class TestCategoryGeneration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The event column picks the branch taken in the test, and any text other than "profile" or
    // "playlist" falls through to setting the same account again.
    void pillsFollowTheCatalogGeneration_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("moves");

        QTest::addRow("another profile opens") << "profile" << true;
        QTest::addRow("another playlist on the same profile") << "playlist" << true;
        QTest::addRow("the same playlist set again") << "same" << false;
    }

    void pillsFollowTheCatalogGeneration()
    {
        QFETCH(QString, event);
        QFETCH(bool, moves);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        // Both profiles get the same account. In the "profile" row the generation key must
        // therefore change because of the profile, not because of a different login.
        for (const QString &id : {kViewProfile, QStringLiteral("p2")})
            QVERIFY(runTask(fx.storage().saveCredential(account(QStringLiteral("alice")), id)).ok());
        credentialProvider(fx.scope())->set(account(QStringLiteral("alice")));
        QVERIFY(runTask(fx.cache().saveCachedVodCategories({category("2")}, kViewProfile)).ok());
        QVERIFY(runTask(fx.cache().saveCachedSeriesCategories({category("2")}, kViewProfile)).ok());
        QVERIFY(runTask(fx.cache().saveCachedLiveCategories({category("2")}, kViewProfile)).ok());

        CategoryListProvider *vodCategories = vodCategoriesProvider(fx.scope());
        SeriesCategoryListProvider *seriesCategories = seriesCategoriesProvider(fx.scope());
        LiveCategoriesProvider *liveCategories = liveCategoriesProvider(fx.scope());
        // The lists are read to the end before their run numbers are noted, otherwise a first run
        // still under way could pass for a re-read.
        QCOMPARE(fx.valueOf(vodCategories).size(), 1);
        QCOMPARE(fx.valueOf(seriesCategories).size(), 1);
        QVERIFY(runTask(awaitProviderValue(liveCategories)).ok());
        // A re-read may well return equal categories, so the test compares run numbers and not
        // contents. The order is movies, series, live, and the index in a failure message follows
        // it.
        const QList<int> runs {
            vodCategories->generation(), seriesCategories->generation(), liveCategories->generation()};

        const std::optional<QString> chosen = QStringLiteral("2");
        selectedVodCategoryProvider(fx.scope())->set(chosen);
        selectedSeriesCategoryProvider(fx.scope())->set(chosen);
        selectedLiveCategoryProvider(fx.scope())->set(chosen);

        // Taken just before the event, so that nothing in the setup above can account for a
        // changed key.
        const QString before = catalogGenerationProvider(fx.scope())->key();
        if (event == u"profile") {
            activeProfileIdProvider(fx.scope())->activate(QStringLiteral("p2"), fx.storage());
        } else if (event == u"playlist") {
            // Storage is written before the provider is set, so whatever reacts to the provider
            // already finds bob's account stored.
            QVERIFY(runTask(fx.storage().saveCredential(account(QStringLiteral("bob")), kViewProfile)).ok());
            credentialProvider(fx.scope())->set(account(QStringLiteral("bob")));
        } else {
            credentialProvider(fx.scope())->set(account(QStringLiteral("alice")));
        }
        QCOMPARE(catalogGenerationProvider(fx.scope())->key() != before, moves);

        // A cleared selection is nullopt, which is the "all" pill. With the same playlist the
        // chosen "2" has to survive in the three tabs.
        const std::optional<QString> expected = moves ? std::nullopt : chosen;
        QCOMPARE(selectedVodCategoryProvider(fx.scope())->state(), expected);
        QCOMPARE(selectedSeriesCategoryProvider(fx.scope())->state(), expected);
        QCOMPARE(selectedLiveCategoryProvider(fx.scope())->state(), expected);

        // The lists are read again under the new generation (what they read is the cache's
        // answer for it).
        CatalogViewFixture::settle();
        const QList<int> after {
            vodCategories->generation(), seriesCategories->generation(), liveCategories->generation()};
        // The comparison works both ways: a list that did not run again fails the first two rows,
        // and a list that ran without need fails the "same" row.
        for (int i = 0; i < runs.size(); ++i)
            QVERIFY2((after[i] != runs[i]) == moves, qPrintable(QStringLiteral("list %1").arg(i)));
    }

    // Another playlist's categories read as none until its catalog is adopted; then its own
    // categories show (before, the lists read before the adoption stayed empty).
    void aNewPlaylistsCategoriesShowOnceItsCatalogIsAdopted()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        QVERIFY(runTask(fx.storage().saveCredential(account(QStringLiteral("alice")), kViewProfile)).ok());
        credentialProvider(fx.scope())->set(account(QStringLiteral("alice")));
        PlaylistState playlists(fx.storage());
        // Recording a successful refresh ties the catalog on disk to the playlist set at that
        // moment, here alice's. Without it, bob's arrival would not be a change from a known
        // owner.
        QVERIFY(runTask(playlists.setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), kViewProfile)).ok());

        QVERIFY(runTask(fx.storage().saveCredential(account(QStringLiteral("bob")), kViewProfile)).ok());
        credentialProvider(fx.scope())->set(account(QStringLiteral("bob")));
        CategoryListProvider *vodCategories = vodCategoriesProvider(fx.scope());
        SeriesCategoryListProvider *seriesCategories = seriesCategoriesProvider(fx.scope());
        LiveCategoriesProvider *liveCategories = liveCategoriesProvider(fx.scope());
        // The movie list is read while it still has to be empty, so the later check shows that an
        // answer already given is replaced.
        QVERIFY(fx.valueOf(vodCategories).isEmpty());

        // The new playlist's refresh writes its lists, then records its catalog.
        QVERIFY(runTask(fx.cache().saveCachedVodCategories({category("7")}, kViewProfile)).ok());
        QVERIFY(runTask(fx.cache().saveCachedSeriesCategories({category("7")}, kViewProfile)).ok());
        QVERIFY(runTask(fx.cache().saveCachedLiveCategories({category("7")}, kViewProfile)).ok());
        // This record makes the catalog bob's. It comes after the three saves, so the lists that
        // are read again because of it find category "7" in place.
        QVERIFY(runTask(playlists.setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), kViewProfile)).ok());
        // The re-read runs through the event loop, so the check polls until the new list arrives
        // and does not expect it at once.
        QTRY_COMPARE(fx.valueOf(vodCategories).size(), 1);
        QTRY_COMPARE(fx.valueOf(seriesCategories).size(), 1);
        // The state is tested before value() is dereferenced. While the list is loading or has no
        // value, the condition is simply false and the poll goes on.
        QTRY_VERIFY(liveCategories->hasValue() && !liveCategories->isLoading() && liveCategories->value()->size() == 1);
    }
};

QTEST_MAIN(TestCategoryGeneration)
#include "tst_category_generation.moc"
