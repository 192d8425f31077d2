// The preference panels' models on a fresh storage: what each control shows, which stored
// value it writes, and the labels in the interface's language; the content panel's language
// rules and history clearing, the information panel's links through a fake launcher, and the
// storage panel's folder through a fake picker.

#include "temp_local_storage.h"
#include "test_support.h"

#include "core/backend/backend_providers.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/storage/local_storage.h"
#include "features/settings/appearance_panel_model.h"
#include "features/settings/content_panel_model.h"
#include "features/settings/information_panel_model.h"
#include "features/settings/playback_panel_model.h"
#include "features/settings/settings_services.h"
#include "features/settings/settings_style.h"
#include "features/settings/storage_panel_model.h"
#include "l10n/app_translations.h"
#include "shared/ambient/app_shell_ambient.h"

#include <QtTest>

#include <qcoro/qcorotimer.h>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

// Catches the snack texts that the models show through the installed queue. The queue is declared
// last because it refers to the clock and its callback writes to the list; both must exist before
// it and outlive it.
struct SnackRecorder {
    FakeClock clock;
    QStringList shown;
    // Each shown text moves the fake clock on by the time one snack lasts, so a test does not have
    // to sit through it in real time.
    SettingsSnackQueue queue {clock, [this](const QString &text) {
                                  shown << text;
                                  clock.advance(SettingsSnackQueue::kDuration);
                              }};
    SnackRecorder() { SettingsSnackQueue::install(&queue); }
    // The installed pointer is global and the queue lives on the test's stack. Without this reset,
    // the next test would be left with a pointer to a destroyed queue.
    ~SnackRecorder() { SettingsSnackQueue::install(nullptr); }
};

// Answers after `delay` with `answer`, recording every address.
struct FakeLauncher {
    QStringList opened;
    bool answer = true;
    std::chrono::milliseconds delay {0};
    // The returned function keeps a pointer to this launcher, so the launcher must outlive the
    // services that hold it. The tests declare it before them for that reason.
    std::function<QCoro::Task<bool>(QString)> fn()
    {
        return [this](QString address) -> QCoro::Task<bool> {
            // A QCoro task starts running as soon as it is called, so the address is recorded
            // before the delay. That lets a test count launches while the answer is still pending.
            opened << address;
            // The answer is copied before the wait. After resuming, the coroutine uses only its
            // own frame, so a later change to the field does not alter a call already under way.
            const bool result = answer;
            co_await QCoro::sleepFor(delay);
            co_return result;
        };
    }
};

// Stands in for the system's folder dialog. An empty optional is the answer of a user who cancels,
// and the delay keeps the dialog open long enough for a test to act meanwhile.
class FakeFolderPicker final : public FolderPicker {
public:
    std::optional<QString> answer;
    std::chrono::milliseconds delay {0};
    QCoro::Task<std::optional<QString>> pickFolder() override
    {
        // As in the launcher, the answer is fixed when the dialog opens, and the fields are not
        // read again after the wait.
        const std::optional<QString> result = answer;
        co_await QCoro::sleepFor(delay);
        co_return result;
    }
};

} // namespace

class TestSettingsPanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Many tests install a language for the whole process; putting English back keeps the result
    // of one row from depending on the row before it.
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void appearanceOnAFreshInstallation()
    {
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false));
        SettingsServices services(*scoped.scope);
        AppearancePanelModel model;
        model.setServices(&services);
        // Index 0 is the automatic language, the first of the labels checked in the next test.
        QCOMPARE(model.languageIndex(), 0);
        QVERIFY(!model.lightMode());
        QVERIFY(!model.limitAnimations());
    }

    // Only the first label is translated. The languages themselves are written in their own
    // tongue, so users can find theirs even when the interface is in one they cannot read.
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

    // The language row has no off state; its branch sets French whatever the second column holds.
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

    // Each branch checks the value twice, through the model and through the provider behind it.
    // The end of the test then drops the providers' state and compares once more against what was
    // stored.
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
            // The shell's ambient state is one instance for the whole process. It is given a
            // poster first, so that there can be a tint to drop.
            AppShellAmbientNotifier &shell = AppShellAmbientNotifier::instance();
            shell.activateBaseFromPoster(QStringLiteral("https://images.test/poster.jpg"));
            // Remembers whether the poster has produced a tint by now, since the expectation for
            // lifting the limit is that this stays as it was, whichever it is.
            const bool tinted = shell.state().has_value();
            QVERIFY(runTask(model._setLimitAnimations(on)).ok());
            QCOMPARE(model.limitAnimations(), on);
            // The hover tint and the colour extractor follow the opposite value.
            QCOMPARE(ambientBackgroundHoverEnabledProvider(scope)->state(), !on);
            // Limiting animations drops the shell's tint at once; lifting the limit keeps it.
            QCOMPARE(shell.state().has_value(), on ? false : tinted);
            // Clears the shared instance so that no tint reaches the next row or test.
            shell.clearNow();
        } else {
            QVERIFY(runTask(model._setLanguage(AppLanguageMode::french)).ok());
            QCOMPARE(model.languageIndex(), 1);
            QCOMPARE(appLanguageModeProvider(scope)->state(), AppLanguageMode::french);
        }
        // A fresh read of the storage shows the same.
        appAppearanceModeProvider(scope)->invalidate();
        ambientBackgroundHoverEnabledProvider(scope)->invalidate();
        appLanguageModeProvider(scope)->invalidate();
        // The providers have been invalidated, so a value that was kept in memory only and not
        // written would fail here although it passed above.
        if (control == u"light")
            QCOMPARE(model.lightMode(), on);
        else if (control == u"limit")
            QCOMPARE(model.limitAnimations(), on);
        else
            QCOMPARE(model.languageIndex(), 1);
    }
    // The value is what the panel's control sends, mostly an index into its choices, while the
    // stored column is what that stands for. Buffer index 4 gives 96 and skip index 2 gives 60.
    // For subtitles, audio and quality the index itself is compared.
    void playbackControls_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("stored"); // what the provider holds afterwards
        // Whether the change is also pushed as "preferences". The skip step and the subtitle size
        // are expected to stay on this device, and a refused choice sends nothing.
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
        // Index 7 lies outside the buffer choices, so the choice is refused: the value stays at
        // its default of 48 and no push follows.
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
        // The guide switch only works with a playlist, so one is set for all rows. Without it the
        // "guide off" row would be refused, as the next test shows.
        credentialProvider(scope)->set(Credential::m3uList(QStringLiteral("http://lists.test/tv.m3u")));
        SettingsServices services(scope);
        PlaybackPanelModel model;
        model.setServices(&services);
        QVERIFY(runTask(model._choose(static_cast<PlaybackPanelModel::Control>(control), value)).ok());
        QString now;
        // Reads the value back through the getter that belongs to the control and turns it into
        // text, so one column can hold booleans, formats, numbers and indexes.
        switch (static_cast<PlaybackPanelModel::Control>(control)) {
        case PlaybackPanelModel::Control::Epg:
            now = model.epgVisible() ? "true" : "false";
            break;
        case PlaybackPanelModel::Control::LiveFormat:
            now = model.liveFormat();
            break;
        case PlaybackPanelModel::Control::Buffer:
            // The model gives a position, so the number is looked up in the list of choices:
            // position 2 is 48 and position 4 is 96.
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
        // The push may follow after the choice itself has finished. The short wait lets it arrive,
        // and also gives an unwanted one the chance to show up in the rows that expect none.
        QTest::qWait(10);
        QCOMPARE(scoped.push->pushes.contains(QStringLiteral("preferences")), pushes);
    }

    // Without a playlist the guide shows as on and cannot be changed. The refused choice still
    // ends as a normal task, so the caller gets no error and only the unchanged value tells.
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

    // The indexes are those of the default choices: buffer 2 is 48, quality 0 is Auto and skip 1
    // is 30. Of the three, only the buffer's unit differs in French. No services are set, so the
    // labels depend on the language alone.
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

    // The two actions count differently: "choose" takes an index into the full language list,
    // "remove" a position among the chips. Choosing 3 puts de-DE before en-US and fr-FR; removing
    // position 1 from that result takes out en-US, the second chip.
    void preferredLanguages_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("action"); // "choose <index>" or "remove <position>"
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QStringList>("chips");
        const QStringList enFr {"en-US", "fr-FR"};
        const QStringList deEnFr {"de-DE", "en-US", "fr-FR"};
        QTest::addRow("Deutsch goes first")
            << enFr << "choose 3" << deEnFr << QStringList {"1. Deutsch", "2. English", "3. Français"};
        QTest::addRow("removing chip 2") << deEnFr << "remove 1" << QStringList {"de-DE", "fr-FR"}
                                         << QStringList {"1. Deutsch", "2. Français"};
        // French is in the list already, so choosing it moves it to the front and must not add it
        // a second time.
        QTest::addRow("a listed language moves up")
            << enFr << "choose 1" << QStringList {"fr-FR", "en-US"} << QStringList {"1. Français", "2. English"};
        // The list may not become empty: removing the only language is refused without an error,
        // and its chip stays.
        QTest::addRow("the last one stays")
            << QStringList {"ja-JP"} << "remove 0" << QStringList {"ja-JP"} << QStringList {"1. 日本語"};
    }

    void preferredLanguages()
    {
        QFETCH(QStringList, start);
        QFETCH(QString, action);
        QFETCH(QStringList, result);
        QFETCH(QStringList, chips);
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(true, QStringLiteral("p1")));
        Scope &scope = *scoped.scope;
        QVERIFY(runTask(catalogProfilePreferencesProvider(scope)->setPreferredLanguages(start)).ok());
        // Setting the starting list can itself be recorded as a push. Emptying the record leaves
        // only what the action under test sends.
        scoped.push->pushes.clear();
        SettingsServices services(scope);
        ContentPanelModel model;
        model.setServices(&services);
        QCOMPARE(model.languageLabels().size(), 14);
        // Takes what follows the first blank, so "choose 3" gives 3.
        const int n = action.section(u' ', 1).toInt();
        QVERIFY(runTask(action.startsWith(u"choose") ? model._chooseLanguage(n) : model._removeLanguage(n)).ok());
        QCOMPARE(model.preferredLanguages(), result);
        // Compared with the storage as well as with the model, so a change held only by the model
        // would fail.
        QCOMPARE(scoped.local->getCatalogProfilePreferences().preferredLanguages, result);
        QCOMPARE(model.chipLabels(), chips);
        // With a single language left the chips lose their remove control, in line with the
        // refusal in the last row.
        QCOMPARE(model.chipsRemovable(), result.size() > 1);
        // The selector has to point at the language of the first chip. The chip's number is cut
        // off at the first blank, so "1. Deutsch" is compared as "Deutsch".
        QCOMPARE(model.languageLabels().at(model.firstLanguageIndex()), chips.first().section(u' ', 1));
        // A change pushes the preferences; the refused removal sends nothing.
        QCOMPARE(scoped.push->pushes.size(), result == start ? 0 : 1);
    }

    // The expected texts cover the whole pill, down to the blank that French puts before the
    // colon.
    void tmdbPill_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("pill");
        QTest::addRow("en") << "en"
                            << "Current: English";
        QTest::addRow("fr") << "fr"
                            << "Actuellement : Français";
        QTest::addRow("es") << "es"
                            << "Actualmente: Español";
    }

    void tmdbPill()
    {
        QFETCH(QString, language);
        QFETCH(QString, pill);
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false));
        // The stored language mode and the installed translations are separate things. Both are
        // set to the same language, so that the name in the pill and the words around it agree.
        QVERIFY(runTask(appLanguageModeProvider(*scoped.scope)
                            ->setMode(language == u"fr" ? AppLanguageMode::french
                                    : language == u"es" ? AppLanguageMode::spanish
                                                        : AppLanguageMode::english))
                    .ok());
        AppTranslations::instance().install(AppLocale(language));
        SettingsServices services(*scoped.scope);
        ContentPanelModel model;
        model.setServices(&services);
        QCOMPARE(model.tmdbLanguageLabel(), pill);
    }

    void catalogSwitches()
    {
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(true, QStringLiteral("p1")));
        Scope &scope = *scoped.scope;
        SettingsServices services(scope);
        ContentPanelModel model;
        model.setServices(&services);
        QVERIFY(!model.showRawEntries());
        QVERIFY(runTask(model._setShowRawEntries(true)).ok());
        QVERIFY(model.showRawEntries());
        QVERIFY(scoped.local->getCatalogProfilePreferences().showRawIptvSources);
        // The whole list is compared, so the switch must have sent exactly one push and of this
        // kind only.
        QCOMPARE(scoped.push->pushes, QStringList {"preferences"});
        // Incognito lives in memory only and sends nothing.
        QVERIFY(!model.incognito());
        model.setIncognito(true);
        QVERIFY(model.incognito());
        QVERIFY(incognitoModeProvider(scope)->state());
        QCOMPARE(scoped.push->pushes, QStringList {"preferences"});
    }

    // The third row leaves the question unanswered and destroys the panel; this must count as a
    // dismissal and not as a consent.
    void clearContinueWatching_data()
    {
        QTest::addColumn<QString>("answer"); // "cancel", "confirm", "leave"
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QStringList>("snacks");
        QTest::addRow("dismissed") << "cancel" << false << QStringList {};
        QTest::addRow("confirmed") << "confirm" << true << QStringList {"Continue watching cleared"};
        QTest::addRow("settings closed with the question open") << "leave" << false << QStringList {};
    }

    void clearContinueWatching()
    {
        QFETCH(QString, answer);
        QFETCH(bool, cleared);
        QFETCH(QStringList, snacks);
        SnackRecorder recorder;
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(true, QStringLiteral("p1")));
        // The position of 1000 in a duration of 2000 matches the progress of 0.5, so the entry is
        // a movie watched halfway.
        const auto entry = [](qint64 id) {
            return QVariantMap {{QStringLiteral("type"), QStringLiteral("movie")}, {QStringLiteral("id"), id},
                {QStringLiteral("name"), QStringLiteral("Movie")}, {QStringLiteral("progress"), 0.5},
                {QStringLiteral("lastPositionMs"), 1000}, {QStringLiteral("durationMs"), 2000},
                {QStringLiteral("timestamp"), 1000}};
        };
        auto *box = testing::CatalogFixtureFiles::box(*scoped.local, box_names::watchHistory);
        // The entries go straight into the box, before the notifier is asked for. The part of the
        // key before the bar is the profile: one entry belongs to the open profile p1, the other
        // to p2.
        box->putNow(QStringLiteral("p1|movie_10"), entry(10));
        box->putNow(QStringLiteral("p2|movie_11"), entry(11));
        WatchHistoryNotifier *history = watchHistoryProvider(*scoped.scope);
        QTRY_VERIFY(history->hasValue());
        // Two entries are stored but one is listed, which shows that the notifier keeps to the
        // open profile before anything is cleared.
        QCOMPARE(history->entries().size(), 1);

        SettingsServices services(*scoped.scope);
        // Held by a pointer so that the "leave" row can destroy the panel while its question is
        // still open.
        auto model = std::make_unique<ContentPanelModel>();
        model->setServices(&services);
        model->clearContinueWatching();
        // The first call only raises the question. Nothing may be deleted until the answer
        // arrives.
        QVERIFY(model->confirmingClear());
        if (answer == u"leave") {
            model.reset();
        } else {
            // Either answer closes the question at once; only a confirmation goes on to clear.
            model->answerClear(answer == u"confirm");
            QVERIFY(!model->confirmingClear());
        }
        QTRY_COMPARE(history->entries().isEmpty(), cleared);
        // In the rows that keep the history, the wait above succeeds on its first try and proves
        // little. After 50 ms more, the second comparison would catch a deletion that comes late.
        QTest::qWait(50);
        QCOMPARE(history->entries().isEmpty(), cleared);
        // Other profiles keep theirs.
        QVERIFY(box->keys().contains(QStringLiteral("p2|movie_11")));
        // The notifier's list could be emptied without touching the storage, so the box is checked
        // as well: the entry of p1 is gone only when the clearing was confirmed.
        QCOMPARE(box->keys().contains(QStringLiteral("p1|movie_10")), !cleared);
        QCOMPARE(recorder.shown, snacks);
    }

    void informationLinks_data()
    {
        QTest::addColumn<QString>("card"); // "community", "mail"
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("snacks");
        QTest::addRow("community opens") << "community" << true << QStringList {};
        QTest::addRow("community fails") << "community" << false << QStringList {"Unable to open Discord."};
        QTest::addRow("mail opens") << "mail" << true << QStringList {};
        QTest::addRow("mail fails") << "mail" << false << QStringList {"Unable to open your mail app."};
    }

    // Runs both cards through the same steps: a first click that stays pending, a second one that
    // must be ignored, then the outcome. A snack is expected only when the launcher reports a
    // failure.
    void informationLinks()
    {
        QFETCH(QString, card);
        QFETCH(bool, opens);
        QFETCH(QStringList, snacks);
        SnackRecorder recorder;
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false));
        FakeLauncher launcher;
        launcher.answer = opens;
        // Keeps the first click pending for 100 ms, so that the busy flag can be seen and a second
        // click falls into that time.
        launcher.delay = 100ms;
        SettingsServices services(*scoped.scope);
        services.launcher = launcher.fn();
        services.communityInviteUrl = QStringLiteral("https://discord.example/invite/orvanel");
        // The blanks around the address are there on purpose: they must appear neither in the
        // panel nor in the mail link.
        services.supportEmail = QStringLiteral(" help@orvanel.example ");
        InformationPanelModel model;
        model.setServices(&services);
        QVERIFY(model.communityVisible());
        QCOMPARE(model.supportAddress(), QStringLiteral("help@orvanel.example"));
        const bool community = card == u"community";
        // The task is kept without being waited for. It runs up to its first wait during this
        // call, so the busy flag is set by the next line.
        auto first = community ? model._openCommunity() : model._openMail();
        QVERIFY(community ? model.communityBusy() : model.mailBusy());
        // A second click while the first runs does nothing.
        QVERIFY(runTask(community ? model._openCommunity() : model._openMail()).ok());
        // Now the first click is run to its end, with 4000 ms as the limit. The busy flag has to
        // drop after a failed launch too, or the card would stay locked.
        QVERIFY(runTask(std::move(first), 4000).ok());
        QVERIFY(!model.communityBusy() && !model.mailBusy());
        // One address in the list proves that the second click did not reach the launcher. The
        // blank in the mail's subject must be encoded as %20.
        QCOMPARE(launcher.opened,
            QStringList {community ? "https://discord.example/invite/orvanel"
                                   : "mailto:help@orvanel.example?subject=Support%20OrvanelTV"});
        QCOMPARE(recorder.shown, snacks);
    }

    void informationWithoutSettingsAndAfterLeaving()
    {
        SnackRecorder recorder;
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false));
        FakeLauncher launcher;
        launcher.answer = false;
        launcher.delay = 100ms;
        SettingsServices services(*scoped.scope);
        services.launcher = launcher.fn();
        services.communityInviteUrl = QString();
        services.supportEmail = QStringLiteral("  ");
        // A pointer, because the second half of the test destroys the panel while a document is
        // still being opened.
        auto model = std::make_unique<InformationPanelModel>();
        model->setServices(&services);
        // Empty settings hide their cards, and their actions do nothing.
        QVERIFY(!model->communityVisible());
        QVERIFY(!model->supportVisible());
        QVERIFY(runTask(model->_openMail()).ok());
        QVERIFY(launcher.opened.isEmpty());
        // A document that fails to open after the panel closed shows nothing.
        model->openDocument(model->termsUrl());
        // openDocument hands back no task to wait on, so it is under way when the panel goes. The
        // launcher's answer comes 100 ms later, and the 250 ms wait below outlasts it.
        model.reset();
        QTest::qWait(250);
        // The launch itself did happen, since it was recorded before the panel was destroyed. That
        // makes the missing snack a result of leaving and not of a click that did nothing.
        QCOMPARE(launcher.opened.size(), 1);
        QCOMPARE(recorder.shown, QStringList {});
    }

    // The language of the interface ends up in the query. A base address with a trailing slash
    // must not produce a double slash before the path.
    void legalDocuments_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("privacy");
        QTest::addRow("en") << "en"
                            << "http://127.0.0.1:18480"
                            << "http://127.0.0.1:18480/terms?lang=en"
                            << "http://127.0.0.1:18480/privacy?lang=en";
        QTest::addRow("es, trailing slash") << "es"
                                            << "https://account.example/"
                                            << "https://account.example/terms?lang=es"
                                            << "https://account.example/privacy?lang=es";
    }

    void legalDocuments()
    {
        QFETCH(QString, language);
        QFETCH(QString, baseUrl);
        QFETCH(QString, terms);
        QFETCH(QString, privacy);
        SnackRecorder recorder;
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false));
        // Both the address and the language are in place before the model is created, so the links
        // are built from them and not from the defaults.
        setOrvanelBackendBaseUrl(*scoped.scope, baseUrl);
        AppTranslations::instance().install(AppLocale(language));
        FakeLauncher launcher;
        launcher.answer = false;
        SettingsServices services(*scoped.scope);
        services.launcher = launcher.fn();
        InformationPanelModel model;
        model.setServices(&services);
        QCOMPARE(model.termsUrl(), terms);
        QCOMPARE(model.privacyUrl(), privacy);
        QVERIFY(runTask(model._openDocument(model.termsUrl())).ok());
        QCOMPARE(launcher.opened, QStringList {terms});
        // Only the number of messages is compared, because the text differs between the rows.
        QCOMPARE(recorder.shown.size(), 1); // "This document could not be opened." in the language
    }

    // The stored column is what must be in the storage afterwards. "/old" there means the starting
    // folder was left alone, and an empty text means the custom folder was removed.
    void downloadFolder_data()
    {
        QTest::addColumn<QString>("action"); // "choose", "cancel", "reset", "choose then leave"
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("stored"); // "" : none
        QTest::addColumn<QStringList>("snacks");
        QTest::addRow("chosen, trimmed") << "choose"
                                         << "  /media/films  "
                                         << "/media/films" << QStringList {"Download folder updated"};
        QTest::addRow("cancelled") << "cancel"
                                   << ""
                                   << "/old" << QStringList {};
        QTest::addRow("reset") << "reset"
                               << ""
                               << "" << QStringList {"Using default download folder"};
        QTest::addRow("chosen after leaving") << "choose then leave"
                                              << "/media/late"
                                              << "/old" << QStringList {};
    }

    void downloadFolder()
    {
        QFETCH(QString, action);
        QFETCH(QString, picked);
        QFETCH(QString, stored);
        QFETCH(QStringList, snacks);
        SnackRecorder recorder;
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false));
        Scope &scope = *scoped.scope;
        // Starting from a custom folder makes each outcome visible: a reset has something to
        // remove, and a cancelled dialog has something it could wrongly overwrite.
        QVERIFY(runTask(offlineDownloadDirectoryProvider(scope)->setDirectory(QStringLiteral("/old"))).ok());
        FakeFolderPicker picker;
        // Only the cancelled row answers with an empty optional. The row that leaves still picks a
        // folder, so it shows that an answer is dropped when its panel is gone.
        picker.answer = action == u"cancel" ? std::nullopt : std::optional<QString>(picked);
        // The dialog stays open for 50 ms, long enough for the panel to be destroyed before the
        // answer comes.
        picker.delay = 50ms;
        SettingsServices services(scope);
        services.folderPicker = &picker;
        auto model = std::make_unique<StoragePanelModel>();
        model->setServices(&services);
        QVERIFY(model->customFolder());
        QCOMPARE(model->pathText(), QStringLiteral("/old"));
        if (action == u"reset") {
            QVERIFY(runTask(model->_resetFolder()).ok());
        } else {
            // The dialog is open once this call returns. In the leaving row the panel is then
            // destroyed, yet the task must still finish without an error, store nothing and show
            // nothing.
            auto choosing = model->_chooseFolder();
            if (action == u"choose then leave")
                model.reset();
            QVERIFY(runTask(std::move(choosing), 4000).ok());
        }
        // No stored folder reads as an empty text here, so the reset row can be compared like the
        // others.
        QCOMPARE(scoped.local->getOfflineDownloadDirectory().value_or(QString()), stored);
        // The panel no longer exists in the leaving row, so only the storage and the snacks are
        // checked there. Otherwise the path text has to name the stored folder, or the default
        // when there is none.
        if (model) {
            QCOMPARE(model->customFolder(), !stored.isEmpty());
            QCOMPARE(model->pathText(), stored.isEmpty() ? QStringLiteral("Default (app data folder)") : stored);
        }
        QCOMPARE(recorder.shown, snacks);
    }
};

// The main function made here creates the application object, whose event loop the timers behind
// the delayed launcher and picker need in order to fire.
QTEST_MAIN(TestSettingsPanels)
#include "tst_settings_panels.moc"
