// The hidden categories screen's model on a profile's cached categories: the search, the
// switches and row taps, the stored order after a drag, the sorted hidden ids, the kind's
// selection reset, overlapping toggles, the per-tab messages and the way back.

#include "catalog_view_fixture.h"

#include "core/backend/backend_client.h"
#include "core/live/live_catalog_providers.h"
#include "core/profiles/profile_providers.h"
#include "core/series/series_providers.h"
#include "core/storage/local_storage.h"
#include "core/vod/vod_catalog_providers.h"
#include "features/settings/hidden_categories_model.h"
#include "features/settings/settings_services.h"
#include "l10n/app_translations.h"
#include "shared/router/app_router.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Only the id and the name are filled in; the remaining fields keep the defaults of Category.
Category category(const QString &id, const QString &name)
{
    Category c;
    c.categoryId = id;
    c.categoryName = name;
    return c;
}

// Reads the names back in row order, so a comparison covers both the filter and the order. A row
// without a name would yield an empty string instead of being skipped, which keeps the count of
// names equal to the count of rows.
QStringList namesOf(const QVariantList &rows)
{
    QStringList names;
    for (const QVariant &row : rows)
        names << row.toMap().value(QStringLiteral("name")).toString();
    return names;
}

// The member order matters. The model holds a pointer to the services, and the services are built
// on the fixture's scope, so reverse destruction takes the model down first and the fixture last.
struct Screen {
    CatalogViewFixture fx;
    std::unique_ptr<SettingsServices> services;
    std::unique_ptr<HiddenCategoriesModel> model;

    // Each step needs the one before it, and the first failure returns false. The services are
    // then still null, which is how the destructor knows that no model was started. Callers wrap
    // the call in QVERIFY so a half-open screen ends the test.
    bool open(const QList<Category> &movies)
    {
        if (!fx.open())
            return false;
        if (!runTask(fx.cache().saveCachedVodCategories(movies, kViewProfile)).ok())
            return false;
        // The categories are already in the cache here, so a read started by the activation or by
        // the model below finds them.
        activeProfileIdProvider(fx.scope())->activate(kViewProfile, fx.storage());
        services = std::make_unique<SettingsServices>(fx.scope());
        model = std::make_unique<HiddenCategoriesModel>();
        model->setServices(services.get());
        return true;
    }
    // Lets the three kinds' category reads finish before the storage goes.
    ~Screen()
    {
        if (!services)
            return;
        Scope &scope = fx.scope();
        // qWaitFor keeps the event loop turning, which the pending reads need to finish. If the
        // 3000 ms run out, QVERIFY records a failure and leaves this body early; the members are
        // still destroyed in reverse order.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !vodCategoriesProvider(scope)->isLoading() && !seriesCategoriesProvider(scope)->isLoading()
                    && !liveCategoriesProvider(scope)->isLoading();
            },
            3000));
        model.reset();
    }
    // What the store holds for the open profile, in character-code order.
    QStringList storedHidden()
    {
        // Reads through a new store object on the same storage instead of the provider's state, so
        // a match proves that the toggle was written. Only the vod kind is read. A QSet has no
        // fixed order, hence the sort, which compares text: 10 comes before 3, and 3 before 9.
        const QSet<QString> ids = HiddenCategoryStore(fx.storage()).getHiddenCategoryIds(CategoryKind::vod);
        QStringList list(ids.cbegin(), ids.cend());
        list.sort();
        return list;
    }
};

// The ids are picked so that orders can be told apart: as listed they run 10, 9, 3, while sorted
// as text they run 10, 3, 9. Two of the three names contain "News", which gives the search a
// partial match.
const QList<Category> kMovies {category(QStringLiteral("10"), QStringLiteral("News")),
    category(QStringLiteral("9"), QStringLiteral("Sky News HD")),
    category(QStringLiteral("3"), QStringLiteral("Kids"))};

} // namespace

class TestSettingsHiddenCategories : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row. The translations are one
    // instance for the whole process, so a French row would otherwise leak into later tests that
    // compare English texts.
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    // The rows pin three rules: blanks around the text are dropped, case is ignored, and a text of
    // blanks alone counts as no search. That last case therefore keeps the full list and leaves
    // reordering on.
    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("reorder");
        QTest::addColumn<QString>("status");
        QTest::addRow("none") << "" << QStringList {"News", "Sky News HD", "Kids"} << true << "list";
        QTest::addRow("NEWS in capitals, blanks around")
            << "  NEWS " << QStringList {"News", "Sky News HD"} << false << "list";
        QTest::addRow("no match") << "sport" << QStringList {} << false << "noMatch";
        QTest::addRow("only blanks") << "   " << QStringList {"News", "Sky News HD", "Kids"} << true << "list";
    }

    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        QFETCH(bool, reorder);
        QFETCH(QString, status);
        Screen screen;
        QVERIFY(screen.open(kMovies));
        HiddenCategoriesModel &model = *screen.model;
        // The categories load asynchronously, so the test waits for the list first. The search
        // afterwards works on rows already loaded, which is why its results are compared without
        // waiting.
        QTRY_COMPARE(model.status(), QStringLiteral("list"));
        model.setSearch(search);
        QCOMPARE(namesOf(model.rows()), names);
        QCOMPARE(model.reorderEnabled(), reorder);
        QCOMPARE(model.status(), status);
        if (status == u"noMatch")
            QCOMPARE(model.statusTitle(), QStringLiteral("No categories match your search."));
    }

    // Covers the two ways to change a row: toggle sets the value it is given, while tapRow flips
    // the present one. The second tap on 9 therefore shows it again and leaves only 10 stored.
    void togglesAndTapsHide()
    {
        Screen screen;
        QVERIFY(screen.open(kMovies));
        HiddenCategoriesModel &model = *screen.model;
        QTRY_COMPARE(model.status(), QStringLiteral("list"));
        // Toggled as 9 then 10: stored in character-code order.
        model.tapRow(QStringLiteral("9"));
        model.toggle(QStringLiteral("10"), true);
        QTRY_COMPARE(screen.storedHidden(), QStringList({"10", "9"}));
        // A hidden category stays listed, switch on, in its place.
        const QVariantList rows = model.rows();
        // Hiding must only change the flag on a row. Row 0 is category 10, now hidden; row 2 is
        // category 3, which was not touched.
        QCOMPARE(namesOf(rows), QStringList({"News", "Sky News HD", "Kids"}));
        QCOMPARE(rows.at(0).toMap().value(QStringLiteral("hidden")).toBool(), true);
        QCOMPARE(rows.at(2).toMap().value(QStringLiteral("hidden")).toBool(), false);
        // The tap of a hidden row shows it again.
        model.tapRow(QStringLiteral("9"));
        QTRY_COMPARE(screen.storedHidden(), QStringList({"10"}));
    }

    // The three toggles start without the event loop running in between. Each has to build on the
    // result of the one before; if each started from the set as first read, the last write would
    // win and only 10 would remain.
    void overlappingTogglesAreNotLost()
    {
        Screen screen;
        QVERIFY(screen.open(kMovies));
        HiddenCategoriesModel &model = *screen.model;
        QTRY_COMPARE(model.status(), QStringLiteral("list"));
        for (const char *id : {"3", "9", "10"})
            model.toggle(QString::fromLatin1(id), true);
        QTRY_COMPARE(screen.storedHidden(), QStringList({"10", "3", "9"}));
        QCOMPARE(hiddenVodCategoryIdsProvider(screen.fx.scope())->stateSet(), (QSet<QString> {"10", "3", "9"}));
    }

    void dragFirstToLast()
    {
        Screen screen;
        QVERIFY(screen.open(kMovies));
        HiddenCategoriesModel &model = *screen.model;
        QTRY_COMPARE(model.status(), QStringLiteral("list"));
        // The target 3 equals the length of the list, one past its last index, and must be
        // accepted: 10 leaves place 0 and lands behind 9 and 3.
        model.reorder(0, 3);
        QTRY_COMPARE(vodCategoryOrderIdsProvider(screen.fx.scope())->state(), QStringList({"9", "3", "10"}));
        QTRY_COMPARE(namesOf(model.rows()), QStringList({"Sky News HD", "Kids", "News"}));
        // No reorder while a search is active.
        model.setSearch(QStringLiteral("news"));
        // The search "news" leaves two rows, so a move from 0 to 2 would fit the filtered list.
        // The refusal thus has to come from the active search and not from the range of the
        // indexes.
        model.reorder(0, 2);
        // An unwanted write would arrive late, so the test gives it 20 ms to show up before
        // comparing the order.
        QTest::qWait(20);
        QCOMPARE(vodCategoryOrderIdsProvider(screen.fx.scope())->state(), QStringList({"9", "3", "10"}));
    }

    void reorderedIds_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("ids");
        QTest::addRow("first onto the last place") << 0 << 3 << QStringList {"9", "3", "10"};
        QTest::addRow("last to the top") << 2 << 0 << QStringList {"3", "10", "9"};
        QTest::addRow("onto itself") << 1 << 1 << QStringList {"10", "9", "3"};
    }

    void reorderedIds()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, ids);
        // Tests the index arithmetic alone, without a model or storage. For 2 to 0, category 3 is
        // taken from the end and put in front, giving 3, 10, 9.
        QCOMPARE(_reorderedIds(kMovies, from, to), ids);
    }

    // The category being switched is 10 in every row; what varies is the selected one, the
    // direction and the tab. Only hiding the very category that is selected clears the selection.
    void hidingTheShownCategoryResetsTheSelection_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("reset");
        QTest::addRow("movies, hiding the shown one") << 0 << "10" << true << true;
        QTest::addRow("movies, hiding another") << 0 << "3" << true << false;
        QTest::addRow("movies, showing it again") << 0 << "10" << false << false;
        QTest::addRow("series, hiding the shown one") << 1 << "10" << true << true;
        QTest::addRow("live, hiding the shown one") << 2 << "10" << true << true;
    }

    void hidingTheShownCategoryResetsTheSelection()
    {
        QFETCH(int, tab);
        QFETCH(QString, selected);
        QFETCH(bool, hidden);
        QFETCH(bool, reset);
        Screen screen;
        QVERIFY(screen.open(kMovies));
        Scope &scope = screen.fx.scope();
        const CategoryKind kind = HiddenCategoriesModel::kindOfTab(tab);
        // Reads the selection of the kind under test when called, so the same comparison serves
        // all three tabs. An empty optional means that no category is selected.
        const auto selection = [&]() -> std::optional<QString> {
            switch (kind) {
            case CategoryKind::vod:
                return selectedVodCategoryProvider(scope)->state();
            case CategoryKind::series:
                return selectedSeriesCategoryProvider(scope)->state();
            case CategoryKind::live:
                return selectedLiveCategoryProvider(scope)->state();
            }
            return std::nullopt;
        };
        selectedVodCategoryProvider(scope)->set(selected);
        selectedSeriesCategoryProvider(scope)->set(selected);
        selectedLiveCategoryProvider(scope)->set(selected);
        // For the row that shows the category again, 10 must be hidden beforehand. This goes
        // through the provider, so the model's own call is the one that lifts it, and the
        // selection is expected to survive both steps.
        if (!hidden)
            QVERIFY(runTask(hiddenCategoryIdsProvider(scope, kind)->toggle(QStringLiteral("10"))).ok());
        QVERIFY(runTask(screen.model->_toggle(kind, QStringLiteral("10"), hidden)).ok());
        QCOMPARE(selection(), reset ? std::nullopt : std::optional<QString>(selected));
    }

    // The fixture caches movies only, so the series and live tabs end up empty once their reads
    // finish.
    void perTabMessages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("title");
        QTest::addRow("series empty") << "en" << 1 << "No series found";
        QTest::addRow("live empty in French") << "fr" << 2 << "Aucune chaîne trouvée";
    }

    void perTabMessages()
    {
        QFETCH(QString, language);
        QFETCH(int, tab);
        QFETCH(QString, title);
        AppTranslations::instance().install(AppLocale(language));
        Screen screen;
        QVERIFY(screen.open(kMovies));
        screen.model->setTab(tab);
        QTRY_COMPARE(screen.model->status(), QStringLiteral("empty"));
        QCOMPARE(screen.model->statusTitle(), title);
    }

    // Only French has its own wording here; Spanish is expected to show the same text as English.
    void reorderTooltipByLanguageCode_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tooltip");
        QTest::addRow("fr") << "fr"
                            << "Réorganiser";
        QTest::addRow("es") << "es"
                            << "Reorder";
        QTest::addRow("en") << "en"
                            << "Reorder";
    }

    void reorderTooltipByLanguageCode()
    {
        QFETCH(QString, language);
        QFETCH(QString, tooltip);
        AppTranslations::instance().install(AppLocale(language));
        // No services are set, so the tooltip has to come from the installed translations alone.
        HiddenCategoriesModel model;
        QCOMPARE(model.reorderTooltip(), tooltip);
    }

    // The row over live is the one that tells a real step back from a fixed jump to the settings,
    // since the other two both end at the settings.
    void backGoesBelowElseSettings_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QString>("after");
        QTest::addRow("pushed from the settings") << true << "/settings";
        QTest::addRow("opened at its route") << false << "/settings";
        QTest::addRow("pushed over live") << true << "/live";
    }

    void backGoesBelowElseSettings()
    {
        QFETCH(bool, pushed);
        QFETCH(QString, after);
        // The router takes both notifiers by reference, so they are declared first and outlive it.
        ProfileSessionNotifier gate;
        gate.confirmSession();
        BackendSessionRevocationNotifier revoked;
        AppRouter router([] { return true; }, [] { return QStringLiteral("ts"); }, gate, revoked);
        // A push leaves the earlier page below the screen, and going back uncovers it. With go
        // alone nothing lies below, so the model has to choose the settings itself.
        if (pushed) {
            router.go(after);
            router.push(routes::hiddenCategories);
        } else {
            router.go(routes::hiddenCategories);
        }
        HiddenCategoriesModel model;
        model.setRouter(&router);
        model.goBack();
        QCOMPARE(router.path(), after);
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so the generated moc file has to be
// included at the end, after the full class definition.
QTEST_MAIN(TestSettingsHiddenCategories)
#include "tst_settings_hidden_categories.moc"
