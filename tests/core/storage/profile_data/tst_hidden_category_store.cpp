/*
 * Checks how hidden category ids and category orders travel between the notifiers, the store and
 * the preferences box. Tests set values through a notifier or plant raw values in the box, then
 * compare the stored JSON text, the notifier's state and the recorded pushes. Hidden ids are kept
 * under a key that names the profile, orders under one that does not, so a profile switch changes
 * the first and leaves the second.
 */
#include "core/preferences/hidden_category_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/profile_data/hidden_category_store.h"
#include "core/utils/provider.h"

#include "temp_local_storage.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;
using orvanel::testing::ScopedLocalStorage;

class HiddenCategoriesTest : public QObject {
    Q_OBJECT

private:
    ScopedLocalStorage m_env;

    Box &prefs() { return *testing::CatalogFixtureFiles::box(*m_env.local, box_names::appPreferences); }
    // A missing key gives empty text, so a check on it fails with a plain comparison instead of
    // reading an empty optional.
    QString stored(const QString &key) { return prefs().get(key).value_or(QVariant()).toString(); }

private Q_SLOTS:
    void init() { QVERIFY(m_env.open(true, QStringLiteral("p1"))); }
    void cleanup() { m_env.close(); }

    // Stored sorted by code unit, published in the given order, then pushed.
    void hiddenIdsAreStoredSortedThenPushed()
    {
        HiddenCategoriesNotifier *hidden = hiddenVodCategoryIdsProvider(*m_env.scope);
        // Takes the stored text and the state at the moment of the push, so one recorded string
        // proves that both were in place before it began.
        m_env.push->probe
            = [this, hidden] { return stored("profile:p1:vod_hidden_category_ids") + " " + hidden->ids().join(','); };
        const QList<QString> given {"b", "a", "c", "7", "12"};
        QVERIFY(runTask(hidden->setHidden(given)).ok());
        // Ids are compared as text, not as numbers: "12" comes before "7" because "1" is lower
        // than "7", and digits come before letters.
        QCOMPARE(stored("profile:p1:vod_hidden_category_ids"), QStringLiteral("[\"12\",\"7\",\"a\",\"b\",\"c\"]"));
        QCOMPARE(hidden->ids(), (QStringList {"b", "a", "c", "7", "12"}));
        QCOMPARE(m_env.push->pushes, QStringList {"preferences: [\"12\",\"7\",\"a\",\"b\",\"c\"] b,a,c,7,12"});
    }

    // The ids go from 1, 2 to 1, then 1 and " 3", then 1, then 1, 2 again. The stored text must
    // end exactly as it began.
    void toggleShowsAndHides()
    {
        HiddenCategoriesNotifier *hidden = hiddenLiveCategoryIdsProvider(*m_env.scope);
        const QList<QString> start {"1", "2"};
        QVERIFY(runTask(hidden->setHidden(start)).ok());
        const QString before = stored("profile:p1:live_hidden_category_ids");
        QVERIFY(runTask(hidden->toggle("2")).ok());
        QCOMPARE(hidden->ids(), QStringList {"1"});
        QVERIFY(runTask(hidden->toggle(" 3")).ok());
        QCOMPARE(hidden->ids(), (QStringList {"1", " 3"})); // not trimmed
        QVERIFY(runTask(hidden->toggle(" 3")).ok());
        QVERIFY(runTask(hidden->toggle("2")).ok());
        QCOMPARE(stored("profile:p1:live_hidden_category_ids"), before);
    }

    // " 12 " is trimmed to "12", so the later "12" is a duplicate and is dropped, as is the empty
    // id. The first occurrence keeps its place, which leaves 12, 7.
    void orderIsNormalised()
    {
        CategoryOrderNotifier *order = seriesCategoryOrderIdsProvider(*m_env.scope);
        const QStringList given {" 12 ", "7", "12", ""};
        QVERIFY(runTask(order->setOrder(given)).ok());
        QCOMPARE(order->state(), (QStringList {"12", "7"}));
        QCOMPARE(stored("series_category_order_ids"), QStringLiteral("[\"12\",\"7\"]"));
        QCOMPARE(m_env.push->pushes.size(), 1);
    }

    // The first row is valid JSON but not an array, the second is cut short, the third has no
    // content and the last is a number instead of text. Reading must give an empty result for
    // each.
    void unreadableValuesReadEmpty_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addRow("object") << QVariant("{\"a\":1}");
        QTest::addRow("not json") << QVariant("[1,");
        QTest::addRow("empty text") << QVariant("");
        QTest::addRow("not text") << QVariant(qlonglong(3));
    }
    void unreadableValuesReadEmpty()
    {
        QFETCH(QVariant, value);
        QVERIFY(runTask(prefs().put("vod_category_order_ids", value)).ok());
        QVERIFY(runTask(prefs().put("profile:p1:vod_hidden_category_ids", value)).ok());
        const HiddenCategoryStore store(*m_env.local);
        QVERIFY(store.getVodCategoryOrderIds().isEmpty());
        QVERIFY(store.getHiddenVodCategoryIds().isEmpty());
    }

    // The number 3 becomes "3", while " 4" keeps its space: hidden ids are not trimmed, unlike the
    // ids of an order.
    void numbersInStoredArraysReadAsText()
    {
        QVERIFY(runTask(prefs().put("profile:p1:series_hidden_category_ids", QStringLiteral("[3, \" 4\"]"))).ok());
        QCOMPARE(HiddenCategoryStore(*m_env.local).getHiddenSeriesCategoryIds(), (QSet<QString> {"3", " 4"}));
    }

    // Unlike favourites, the state follows the choice and a push is made even though no profile is
    // there to save it under.
    void withoutProfileNothingIsStoredButStateMoves()
    {
        activeProfileIdProvider(*m_env.scope)->deactivate(*m_env.local);
        const HiddenCategoryStore store(*m_env.local);
        QVERIFY(store.getHiddenVodCategoryIds().isEmpty());
        HiddenCategoriesNotifier *hidden = hiddenVodCategoryIdsProvider(*m_env.scope);
        const QList<QString> ids {"5"};
        QVERIFY(runTask(hidden->setHidden(ids)).ok());
        QCOMPARE(hidden->ids(), QStringList {"5"});
        QCOMPARE(m_env.push->pushes.size(), 1);
        // Other preferences may be in the box, so the keys are searched instead of expecting an
        // empty box.
        for (const QString &key : prefs().keys())
            QVERIFY2(!key.contains("hidden_category_ids"), qPrintable(key));
    }

    void hiddenIdsArePerProfileOrdersPerDevice()
    {
        // This one store is used before and after the switch, which shows that it looks up the
        // active profile on each call and not when it is made.
        const HiddenCategoryStore store(*m_env.local);
        const QSet<QString> hidden {"9"};
        QVERIFY(runTask(store.setHiddenVodCategoryIds(hidden)).ok());
        const QStringList order {"3", "1"};
        QVERIFY(runTask(store.setLiveCategoryOrderIds(order)).ok());
        activeProfileIdProvider(*m_env.scope)->activate("p2", *m_env.local);
        QVERIFY(store.getHiddenVodCategoryIds().isEmpty());
        QCOMPARE(store.getLiveCategoryOrderIds(), order);
        // A store made for a given profile reads that profile's ids even while p2 is active.
        const HiddenCategoryStore p1(ProfileTarget(*m_env.local, m_env.local->forProfile("p1")));
        QCOMPARE(p1.getHiddenVodCategoryIds(), hidden);
    }
};

QTEST_GUILESS_MAIN(HiddenCategoriesTest)
#include "tst_hidden_category_store.moc"
