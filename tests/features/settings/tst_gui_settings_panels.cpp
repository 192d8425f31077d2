// The preference panels in a real window: choosing "Français" in the appearance panel switches
// the settings' own texts at once, and the content, information and storage panels then open
// in French without a QML warning; the content panel sends the viewer to the language section by
// its real name in every language.

#include "activation_fixture.h"
#include "routed_window.h"

#include "core/preferences/preference_notifiers.h"
#include "core/values/app_language.h"
#include "features/session/session_preparing_model.h"
#include "features/settings/settings_screen_model.h"
#include "features/settings/settings_services.h"
#include "l10n/app_translations.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_theme.h"

#include <QRegularExpression>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class TestGuiSettingsPanels : public QObject {
    Q_OBJECT

    // The text under `item` that mentions TMDB's language.
    static QString tmdbBody(QQuickItem *item)
    {
        // Searches depth first and returns the first match, testing an item before its children.
        // An item without a text property yields an empty string and is passed over. The length
        // limit keeps short texts that also mention TMDB, such as a heading, from being taken for
        // the sentence. The item must not be null.
        const QString text = item->property("text").toString();
        if (text.contains(u"TMDB") && text.length() > 60)
            return text;
        for (QQuickItem *child : item->childItems()) {
            const QString found = tmdbBody(child);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    // The content panel names the appearance category as the settings list shows it.
    static bool pointsAtTheLanguageSection(RoutedWindow &ui)
    {
        // A missing panel gives an empty body, which fails the comparison below and is logged,
        // rather than a null item being searched.
        QQuickItem *panel = ui.find(QStringLiteral("contentPanel"));
        const QString body = panel ? tmdbBody(panel) : QString();
        // Read anew on every call, so the expected title follows the language installed at that
        // moment. The sentence must end with exactly this title and a full stop.
        const QString section = settings_categories::title(SettingsCategoryId::appearance);
        if (body.endsWith(section + u'.'))
            return true;
        qWarning() << "the content panel says" << body << "but the section is" << section;
        return false;
    }

private Q_SLOTS:
    // Qt Test runs this after each test function, even a failed one. The translations are shared
    // by the whole process, so the language a test ends in would otherwise carry over.
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void frenchWithoutARestart()
    {
        // Set before anything is loaded, so that warnings from the first load count too. Only
        // messages containing this path fail the test; others pass through.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Orvanel/Features/Settings")));
        AppTheme::setLight(false);
        ActivationFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.signIn());
        const ViewerProfile demo = ActivationFixture::profile(QStringLiteral("p1"), kDemoRemoteId, false);
        QVERIFY(runTask(fx.storage().upsertViewerProfile(demo)).ok());
        activeProfileIdProvider(fx.scope())->activate(demo.id, fx.storage());
        fx.gate->confirmSession();
        // What the application does when the language setting changes.
        AppLanguageModeNotifier *language = appLanguageModeProvider(fx.scope());
        // Connected before the window opens, so the first language choice already reaches the
        // translations. The mode is turned into a locale first, as install() takes a locale.
        connect(language, &StateNotifier::changed, this,
            [language] { AppTranslations::instance().install(effectiveAppLocale(language->state())); });

        std::unique_ptr<AppRouter> router(createRouter(fx.storage(), *fx.gate));
        router->go(routes::settings);
        SessionPreparingServices sessions(fx.scope(), [](const QString &) {});
        SettingsServices settings(fx.scope());
        // Set before the window opens; the information panel must show exactly this address
        // further down.
        settings.supportEmail = QStringLiteral("help@orvanel.example");
        RoutedWindow ui;
        QVERIFY2(ui.open(router.get(), &sessions), qPrintable(ui.error));
        ui.root->setProperty("settingsServices", QVariant::fromValue(&settings));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));

        // Checks the sentence in the starting language first, so the later checks show that it
        // follows each change.
        QTRY_VERIFY(ui.click(QStringLiteral("settingsCategory_catalog")));
        QTRY_VERIFY(ui.find(QStringLiteral("tmdbLanguagePill")));
        QVERIFY(pointsAtTheLanguageSection(ui));

        QTRY_VERIFY(ui.click(QStringLiteral("settingsCategory_appearance")));
        QTRY_VERIFY(ui.find(QStringLiteral("appearancePanel")));
        QObject *model = ui.find(QStringLiteral("appearancePanel"))->property("model").value<QObject *>();
        QVERIFY(model);
        // Calls the panel's model by method name, with the position of the language in the list.
        // The call returns false if no method with that name and an int argument exists, so a
        // renamed method fails here.
        QVERIFY(QMetaObject::invokeMethod(model, "setLanguage", Q_ARG(int, 1))); // "Français"
        // The stored mode is checked before the title, which separates a choice that was not taken
        // from texts that were not refreshed.
        QTRY_COMPARE(language->state(), AppLanguageMode::french);
        QTRY_COMPARE(ui.find(QStringLiteral("settingsPanelTitle"))->property("text").toString(),
            QStringLiteral("Apparence et langue"));
        QVERIFY(!ui.screenshot(QStringLiteral("settings_panels_french")).isNull());

        // The content panel was first shown in English. Opening it again must give French texts
        // within the same window, without a restart.
        QVERIFY(ui.click(QStringLiteral("settingsCategory_catalog")));
        QTRY_VERIFY(ui.find(QStringLiteral("tmdbLanguagePill")));
        QCOMPARE(ui.find(QStringLiteral("tmdbLanguagePill"))->property("text").toString(),
            QStringLiteral("Actuellement : Français"));
        QVERIFY(ui.find(QStringLiteral("languageChip0")));
        QVERIFY(pointsAtTheLanguageSection(ui));

        QVERIFY(ui.click(QStringLiteral("settingsCategory_information")));
        QTRY_VERIFY(ui.find(QStringLiteral("sendEmailAddress")));
        QCOMPARE(ui.find(QStringLiteral("sendEmailAddress"))->property("text").toString(),
            QStringLiteral("help@orvanel.example"));
        // Only the end of the address is compared. The language parameter has to follow the switch
        // to French, whatever the host is.
        QVERIFY(ui.find(QStringLiteral("openTermsAddress"))->property("text").toString().endsWith(u"/terms?lang=fr"));
        // The item exists but stays hidden; the test fills in no contact detail other than the
        // support address.
        QVERIFY(!ui.find(QStringLiteral("openDiscord"))->isVisible());

        QVERIFY(ui.click(QStringLiteral("settingsCategory_storage")));
        QTRY_VERIFY(ui.find(QStringLiteral("downloadFolderPath")));
        // No download folder was chosen in this test, so the panel shows the translated text for
        // the default instead of a path.
        QCOMPARE(ui.find(QStringLiteral("downloadFolderPath"))->property("text").toString(),
            QStringLiteral("Par défaut (dossier de données de l'application)"));
        QVERIFY(!ui.screenshot(QStringLiteral("settings_panels_storage_french")).isNull());

        QVERIFY(ui.click(QStringLiteral("settingsCategory_appearance")));
        QTRY_VERIFY(ui.find(QStringLiteral("appearancePanel")));
        // The model is fetched again because other panels were opened in between, and the earlier
        // pointer may belong to a panel that is gone.
        model = ui.find(QStringLiteral("appearancePanel"))->property("model").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(model, "setLanguage", Q_ARG(int, 3))); // "Español"
        QTRY_COMPARE(language->state(), AppLanguageMode::spanish);
        QTRY_COMPARE(ui.find(QStringLiteral("settingsPanelTitle"))->property("text").toString(),
            QStringLiteral("Apariencia e idioma"));
        // Click and lookup form one condition, so the click is repeated until the content panel is
        // there.
        QTRY_VERIFY(
            ui.click(QStringLiteral("settingsCategory_catalog")) && ui.find(QStringLiteral("tmdbLanguagePill")));
        QTRY_VERIFY(
            ui.find(QStringLiteral("tmdbLanguagePill"))->property("text").toString().startsWith(u"Actualmente"));
        // A third language, reached from French and not from English, shows that the sentence
        // follows a second switch as well.
        QVERIFY(pointsAtTheLanguageSection(ui));
    }
};

QTEST_MAIN(TestGuiSettingsPanels)
#include "tst_gui_settings_panels.moc"
