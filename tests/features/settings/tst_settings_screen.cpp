// The settings screen's model without a window: the categories in their order and languages,
// the sidebar threshold, the category on every open and the way out; the settings controls'
// heading and icons, and the snack queue on a fake clock.

#include "core/backend/backend_client.h"
#include "core/profiles/profile_providers.h"
#include "features/settings/settings_screen_model.h"
#include "features/settings/settings_style.h"
#include "l10n/app_translations.h"
#include "shared/router/app_router.h"

#include <QImage>
#include <QtTest>

using namespace orvanel;

// Checks the settings screen's logic without creating a window, mostly by setting a fresh
// SettingsScreenModel's category, width or router and reading back its state. Titles come from the
// installed language, which is why the language is set before the model is built and put back
// after each test. The later tests leave the model aside and cover the heading and icon helpers
// and the SettingsSnackQueue, whose turns are stepped through by moving a fake clock by hand.
class TestSettingsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void categoriesInDisplayOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QString>("informationSubtitle");
        QTest::addRow("en") << "en"
                            << "Appearance & language"
                            << "Linux app, community, support and legal documents.";
        QTest::addRow("fr") << "fr"
                            << "Apparence et langue"
                            << "Application Linux, communauté, support et documents légaux.";
        QTest::addRow("es") << "es"
                            << "Apariencia e idioma"
                            << "Aplicación Linux, comunidad, soporte y documentos legales.";
    }

    void categoriesInDisplayOrder()
    {
        QFETCH(QString, language);
        QFETCH(QString, firstTitle);
        QFETCH(QString, informationSubtitle);
        AppTranslations::instance().install(AppLocale(language));
        SettingsScreenModel model;
        const QVariantList rows = model.categories();
        QStringList keys;
        for (const QVariant &row : rows)
            keys << row.toMap().value(QStringLiteral("key")).toString();
        // The keys and their order are the same in the three languages; only titles and subtitles
        // change.
        QCOMPARE(keys,
            QStringList({"appearance", "subscription", "catalog", "account", "playback", "information", "storage"}));
        QCOMPARE(rows.first().toMap().value(QStringLiteral("title")).toString(), firstTitle);
        QCOMPARE(settings_categories::subtitle(SettingsCategoryId::information), informationSubtitle);
        // This text is an identifier and not a label, so it stays the same under French and
        // Spanish too.
        QCOMPARE(settings_categories::text(SettingsCategoryId::storage), QStringLiteral("SettingsCategoryId.storage"));
        // Nothing was selected, so the first row is active by default.
        QCOMPARE(rows.first().toMap().value(QStringLiteral("active")).toBool(), true);
    }

    void sidebarFrom760_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::addRow("760 shows the sidebar") << 760.0 << true;
        QTest::addRow("759 shows the strip") << 759.0 << false;
    }

    void sidebarFrom760()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        SettingsScreenModel model;
        // Storage is the last category and not the default, so a fall back to the first one while
        // the layout changes would be noticed below.
        model.selectCategory(static_cast<int>(SettingsCategoryId::storage));
        model.setBodyWidth(width);
        QCOMPARE(model.isWide(), wide);
        // Crossing the threshold keeps the category.
        model.setBodyWidth(wide ? 700 : 800);
        QCOMPARE(model.activeKey(), QStringLiteral("storage"));
    }

    void everyOpenStartsOnAppearance()
    {
        {
            SettingsScreenModel first;
            first.selectCategory(static_cast<int>(SettingsCategoryId::account));
            QCOMPARE(first.activeKey(), QStringLiteral("account"));
            QCOMPARE(first.activeIcon(), QStringLiteral("users"));
        }
        // The first model is already destroyed here. The choice lives in the model alone, so a new
        // one starts from the default again.
        SettingsScreenModel reopened;
        QCOMPARE(reopened.activeKey(), QStringLiteral("appearance"));
        QCOMPARE(reopened.activeIcon(), QStringLiteral("sliders"));
    }

    void leavingGoesBelowElseHome_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QString>("after");
        QTest::addRow("pushed over live") << true << "/live";
        QTest::addRow("alone on the stack") << false << "/";
    }

    void leavingGoesBelowElseHome()
    {
        QFETCH(bool, pushed);
        QFETCH(QString, after);
        ProfileSessionNotifier gate;
        gate.confirmSession();
        BackendSessionRevocationNotifier revoked;
        AppRouter router([] { return true; }, [] { return QStringLiteral("ts"); }, gate, revoked);
        if (pushed) {
            // go() makes /live the base and push() lays settings over it, so leaving uncovers
            // /live. In the other branch settings is itself the base with nothing below, and
            // leaving has to fall back to "/".
            router.go(QStringLiteral("/live"));
            router.push(routes::settings);
        } else {
            router.go(routes::settings);
        }
        // Confirms that the router really stands on settings, so the path checked at the end is
        // the result of leaving.
        QCOMPARE(router.path(), routes::settings);
        SettingsScreenModel model;
        model.setRouter(&router);
        model.leaveSettings();
        QCOMPARE(router.path(), after);
    }

    void sectionHeadingKeepsAccents()
    {
        QCOMPARE(SettingsStyle::sectionHeading(QStringLiteral("Language")), QStringLiteral("LANGUAGE"));
        // The é must become É; upper-casing that knows only ASCII would leave it small.
        QCOMPARE(SettingsStyle::sectionHeading(QStringLiteral("Informations légales")),
            QStringLiteral("INFORMATIONS LÉGALES"));
    }

    void outlineIconsAreOpaqueDrawings()
    {
        // The alpha of 0x80 is dropped, and 0x05 keeps its leading zero: 12, AB, 05 gives
        // "#12AB05".
        QCOMPARE(_strokeHex(QColor(0x12, 0xab, 0x05, 0x80)), QStringLiteral("#12AB05"));
        for (const QString &name : SettingsOutlineIcons::names()) {
            const QByteArray svg = SettingsOutlineIcons::svg(name, QColor(255, 0, 0, 100));
            QVERIFY2(svg.contains("stroke=\"#FF0000\""), qPrintable(name));
            QVERIFY(svg.contains("viewBox=\"0 0 24 24\""));
            const QImage image = SettingsOutlineIcons::render(name, Qt::red, 48);
            QCOMPARE(image.size(), QSize(48, 48));
            // The scan stops at the first pixel that is not fully transparent; an icon whose
            // drawing fails to render would leave the image blank.
            bool drawn = false;
            for (int y = 0; y < 48 && !drawn; ++y)
                for (int x = 0; x < 48 && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(drawn, qPrintable(name));
        }
        QVERIFY(SettingsOutlineIcons::svg(QStringLiteral("nope"), Qt::red).isEmpty());
    }

    void snacksWaitTheirTurn()
    {
        FakeClock clock;
        QStringList shown;
        SettingsSnackQueue queue(clock, [&shown](const QString &text) { shown << text; });
        queue.post(QStringLiteral("Saved"));
        queue.post(QStringLiteral("Playlist URL copied"));
        QCOMPARE(shown, QStringList {"Saved"});
        // The first message holds its turn for 4000 ms: at 3999 the second still waits, 1 ms later
        // it appears, and a further 4000 ms empties the queue.
        clock.advance(Millis(3999));
        QCOMPARE(shown.size(), 1);
        clock.advance(Millis(1));
        QCOMPARE(shown, QStringList({"Saved", "Playlist URL copied"}));
        clock.advance(Millis(4000));
        QVERIFY(!queue.showing());
        // The queue is idle here, so a real message would be shown at once; the count staying at 2
        // proves that blank text is dropped and not merely waiting.
        queue.post(QStringLiteral("  "));
        QCOMPARE(shown.size(), 2);
    }
};

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
