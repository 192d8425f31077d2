// The preference panels' models on a fresh storage: what each control shows, which stored
// value it writes, and the labels in the interface's language.

#include "temp_local_storage.h"
#include "test_support.h"

#include "core/preferences/preference_notifiers.h"
#include "features/settings/appearance_panel_model.h"
#include "features/settings/settings_services.h"
#include "l10n/app_translations.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class TestSettingsPanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void appearanceOnAFreshInstallation()
    {
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false));
        SettingsServices services(*scoped.scope);
        AppearancePanelModel model;
        model.setServices(&services);
        QCOMPARE(model.languageIndex(), 0);
        QVERIFY(!model.lightMode());
        QVERIFY(!model.limitAnimations());
    }

    void languageLabels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::addRow("en") << "en" << QStringList {"Automatic", "Français", "English", "Español"};
        QTest::addRow("fr") << "fr" << QStringList {"Automatique", "Français", "English", "Español"};
        QTest::addRow("es") << "es" << QStringList {"Automático", "Français", "English", "Español"};
    }

    void languageLabels()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, labels);
        AppTranslations::instance().install(AppLocale(language));
        AppearancePanelModel model;
        QCOMPARE(model.languageLabels(), labels);
    }

    void appearanceControlsWrite_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("on");
        QTest::addRow("light mode on") << "light" << true;
        QTest::addRow("light mode off") << "light" << false;
        QTest::addRow("limit animations on") << "limit" << true;
        QTest::addRow("limit animations off") << "limit" << false;
        QTest::addRow("language French") << "language" << true;
    }

    void appearanceControlsWrite()
    {
        QFETCH(QString, control);
        QFETCH(bool, on);
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false));
        Scope &scope = *scoped.scope;
        SettingsServices services(scope);
        AppearancePanelModel model;
        model.setServices(&services);
        if (control == u"light") {
            QVERIFY(runTask(model._setLightMode(on)).ok());
            QCOMPARE(model.lightMode(), on);
            QCOMPARE(
                appAppearanceModeProvider(scope)->state(), on ? AppAppearanceMode::light : AppAppearanceMode::dark);
        } else if (control == u"limit") {
            QVERIFY(runTask(model._setLimitAnimations(on)).ok());
            QCOMPARE(model.limitAnimations(), on);
            // The hover tint and the colour extractor follow the opposite value.
            QCOMPARE(ambientBackgroundHoverEnabledProvider(scope)->state(), !on);
        } else {
            QVERIFY(runTask(model._setLanguage(AppLanguageMode::french)).ok());
            QCOMPARE(model.languageIndex(), 1);
            QCOMPARE(appLanguageModeProvider(scope)->state(), AppLanguageMode::french);
        }
        // A fresh read of the storage shows the same.
        appAppearanceModeProvider(scope)->invalidate();
        ambientBackgroundHoverEnabledProvider(scope)->invalidate();
        appLanguageModeProvider(scope)->invalidate();
        if (control == u"light")
            QCOMPARE(model.lightMode(), on);
        else if (control == u"limit")
            QCOMPARE(model.limitAnimations(), on);
        else
            QCOMPARE(model.languageIndex(), 1);
    }
};

QTEST_MAIN(TestSettingsPanels)
#include "tst_settings_panels.moc"
