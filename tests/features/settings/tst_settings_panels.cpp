// The preference panels' models on a fresh storage: what each control shows, which stored
// value it writes, and the labels in the interface's language.

#include "temp_local_storage.h"
#include "test_support.h"

#include "core/models/credential_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "features/settings/appearance_panel_model.h"
#include "features/settings/playback_panel_model.h"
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
    void playbackControls_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("stored"); // what the provider holds afterwards
        QTest::addColumn<bool>("pushes");
        using C = PlaybackPanelModel::Control;
        QTest::addRow("guide off") << int(C::Epg) << 0 << "false" << true;
        QTest::addRow("HLS") << int(C::LiveFormat) << 1 << "m3u8" << true;
        QTest::addRow("MPEG-TS") << int(C::LiveFormat) << 0 << "ts" << true;
        QTest::addRow("buffer 96") << int(C::Buffer) << 4 << "96" << true;
        QTest::addRow("skip 60") << int(C::Skip) << 2 << "60" << false;
        QTest::addRow("subtitles large") << int(C::SubtitleSize) << 2 << "2" << false;
        QTest::addRow("audio dubbed") << int(C::Audio) << 3 << "3" << true;
        QTest::addRow("subtitles none") << int(C::SubtitlePreference) << 0 << "0" << true;
        QTest::addRow("data saver") << int(C::Quality) << 3 << "3" << true;
        QTest::addRow("buffer out of the list") << int(C::Buffer) << 7 << "48" << false;
    }

    void playbackControls()
    {
        QFETCH(int, control);
        QFETCH(int, value);
        QFETCH(QString, stored);
        QFETCH(bool, pushes);
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(true, QStringLiteral("p1")));
        Scope &scope = *scoped.scope;
        credentialProvider(scope)->set(Credential::m3uList(QStringLiteral("http://lists.test/tv.m3u")));
        SettingsServices services(scope);
        PlaybackPanelModel model;
        model.setServices(&services);
        QVERIFY(runTask(model._choose(static_cast<PlaybackPanelModel::Control>(control), value)).ok());
        QString now;
        switch (static_cast<PlaybackPanelModel::Control>(control)) {
        case PlaybackPanelModel::Control::Epg:
            now = model.epgVisible() ? "true" : "false";
            break;
        case PlaybackPanelModel::Control::LiveFormat:
            now = model.liveFormat();
            break;
        case PlaybackPanelModel::Control::Buffer:
            now = QString::number(PlaybackPanelModel::bufferChoices().at(model.bufferIndex()));
            break;
        case PlaybackPanelModel::Control::Skip:
            now = QString::number(PlaybackPanelModel::skipChoices().at(model.skipIndex()));
            break;
        case PlaybackPanelModel::Control::SubtitleSize:
            now = QString::number(model.subtitleSizeIndex());
            break;
        case PlaybackPanelModel::Control::Audio:
            now = QString::number(model.audioIndex());
            break;
        case PlaybackPanelModel::Control::SubtitlePreference:
            now = QString::number(model.subtitlePreferenceIndex());
            break;
        case PlaybackPanelModel::Control::Quality:
            now = QString::number(model.qualityIndex());
            break;
        }
        QCOMPARE(now, stored);
        QTest::qWait(10);
        QCOMPARE(scoped.push->pushes.contains(QStringLiteral("preferences")), pushes);
    }

    void guideNeedsAPlaylist()
    {
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false));
        SettingsServices services(*scoped.scope);
        PlaybackPanelModel model;
        model.setServices(&services);
        QVERIFY(!model.epgInteractive());
        QVERIFY(model.epgVisible());
        QVERIFY(runTask(model._choose(PlaybackPanelModel::Control::Epg, 0)).ok());
        QVERIFY(model.epgVisible());
    }

    void playbackLabels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("skip");
        QTest::addRow("en") << "en"
                            << "48 MB"
                            << "Auto"
                            << "30 s";
        QTest::addRow("fr") << "fr"
                            << "48 Mo"
                            << "Auto"
                            << "30 s";
        QTest::addRow("es") << "es"
                            << "48 MB"
                            << "Auto"
                            << "30 s";
    }

    void playbackLabels()
    {
        QFETCH(QString, language);
        QFETCH(QString, buffer);
        QFETCH(QString, quality);
        QFETCH(QString, skip);
        AppTranslations::instance().install(AppLocale(language));
        PlaybackPanelModel model;
        QCOMPARE(model.bufferLabels().at(2), buffer);
        QCOMPARE(model.qualityLabels().at(0), quality);
        QCOMPARE(model.skipLabels().at(1), skip);
    }
};

QTEST_MAIN(TestSettingsPanels)
#include "tst_settings_panels.moc"
