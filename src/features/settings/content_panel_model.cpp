/*
 * Backs the content settings: the preferred catalogue languages, the raw-entries switch, incognito
 * mode and clearing the watch history. Getters read the providers of the current scope on each
 * call, and one changed signal refreshes them all when a provider, the app language or the
 * services change. Setters do not touch local copies; they write to the provider, whose own signal
 * brings the new value back. The two language operations compute the new list with pure helpers
 * and save it whole.
 */
#include "content_panel_model.h"

#include "settings_style.h"

#include "core/media/history/watch_history_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/utils/async.h"
#include "core/values/catalog_profile_preferences.h"
#include "l10n/app_translations.h"

namespace orvanel {

ContentPanelModel::ContentPanelModel(QObject *parent) : QObject(parent)
{
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this, &ContentPanelModel::changed);
}

// Moves a language to the front, or adds it there if it is missing, keeping the order of the
// others. For [en, fr, de] and "de" the result is [de, en, fr]; for "it" it is [it, en, fr, de].
QStringList ContentPanelModel::withFirst(const QStringList &languages, const QString &tag)
{
    QStringList out {tag};
    for (const QString &language : languages) {
        if (language != tag)
            out << language;
    }
    return out;
}

// Never empties a list: a single remaining language is returned as is, and so is the list for a
// position out of range. From [en, fr, de], position 1 gives [en, de].
QStringList ContentPanelModel::withoutPosition(const QStringList &languages, int position)
{
    if (languages.size() <= 1 || position < 0 || position >= languages.size())
        return languages;
    QStringList out = languages;
    out.removeAt(position);
    return out;
}

void ContentPanelModel::setServices(SettingsServices *services)
{
    if (m_services == services)
        return;
    // Cut before the new scope is stored, so changes in the former scope's providers no longer
    // refresh this panel.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_services = services;
    Q_EMIT servicesChanged();
    if (services) {
        Scope &scope = services->scope();
        m_connections << connect(
            catalogProfilePreferencesProvider(scope), &StateNotifier::changed, this, &ContentPanelModel::changed);
        m_connections << connect(
            tmdbContentLanguageProvider(scope), &StateNotifier::changed, this, &ContentPanelModel::changed);
        m_connections << connect(
            incognitoModeProvider(scope), &StateNotifier::changed, this, &ContentPanelModel::changed);
    }
    Q_EMIT changed();
}

namespace {
QString languageLabel(const QString &tag)
{
    const QString name = catalogLanguageDisplayName(tag);
    // Falls back to the raw tag, so a language without a display name still gets a visible label.
    return name.isEmpty() ? tag : name;
}
} // namespace

QString ContentPanelModel::tmdbLanguageLabel() const
{
    if (!m_services)
        return {};
    return tr("Current: ") + languageLabel(tmdbContentLanguageProvider(m_services->scope())->state());
}

QStringList ContentPanelModel::preferredLanguages() const
{
    if (!m_services)
        return {};
    return catalogProfilePreferencesProvider(m_services->scope())->state().preferredLanguages;
}

QStringList ContentPanelModel::chipLabels() const
{
    QStringList out;
    const QStringList languages = preferredLanguages();
    // Positions are zero-based in the list and one-based in the label, so the entry at position 0
    // starts with "1. ". The index passed to removeLanguage() is the zero-based one.
    for (int i = 0; i < languages.size(); ++i)
        out << QStringLiteral("%1. %2").arg(i + 1).arg(languageLabel(languages.at(i)));
    return out;
}

// Keeps the order of the name table; chooseLanguage() takes an index into this same order.
QStringList ContentPanelModel::languageLabels() const
{
    QStringList out;
    for (const auto &entry : catalogLanguageNames())
        out << entry.second;
    return out;
}

// Finds the table row of the top preferred language. Returns -1 both when no language is preferred
// and when its tag is not in the table.
int ContentPanelModel::firstLanguageIndex() const
{
    const QStringList languages = preferredLanguages();
    if (languages.isEmpty())
        return -1;
    const auto &names = catalogLanguageNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).first == languages.first())
            return i;
    }
    return -1;
}

bool ContentPanelModel::showRawEntries() const
{
    return m_services && catalogProfilePreferencesProvider(m_services->scope())->state().showRawIptvSources;
}

bool ContentPanelModel::incognito() const
{
    return m_services && incognitoModeProvider(m_services->scope())->state();
}

void ContentPanelModel::chooseLanguage(int index)
{
    runDetached(_chooseLanguage(index), QStringLiteral("settings_preferred_language"));
}

QCoro::Task<> ContentPanelModel::_chooseLanguage(int index)
{
    const auto &names = catalogLanguageNames();
    // The index comes from the view and is checked against the table before use, so -1 for no
    // selection is ignored.
    if (!m_services || index < 0 || index >= names.size())
        co_return;
    const QStringList next = withFirst(preferredLanguages(), names.at(index).first);
    auto request = catalogProfilePreferencesProvider(m_services->scope())->setPreferredLanguages(next);
    co_await std::move(request);
}

void ContentPanelModel::removeLanguage(int position)
{
    runDetached(_removeLanguage(position), QStringLiteral("settings_preferred_language"));
}

// The helper hands back an equal list for an invalid position or the last remaining language, and
// the comparison then skips the save.
QCoro::Task<> ContentPanelModel::_removeLanguage(int position)
{
    const QStringList languages = preferredLanguages();
    const QStringList next = withoutPosition(languages, position);
    if (!m_services || next == languages)
        co_return;
    auto request = catalogProfilePreferencesProvider(m_services->scope())->setPreferredLanguages(next);
    co_await std::move(request);
}

void ContentPanelModel::setShowRawEntries(bool on)
{
    runDetached(_setShowRawEntries(on), QStringLiteral("settings_raw_entries"));
}

QCoro::Task<> ContentPanelModel::_setShowRawEntries(bool on)
{
    if (!m_services)
        co_return;
    auto request = catalogProfilePreferencesProvider(m_services->scope())->setShowRawIptvSources(on);
    co_await std::move(request);
}

void ContentPanelModel::setIncognito(bool on)
{
    // Memory only: it ends with the process.
    if (m_services)
        incognitoModeProvider(m_services->scope())->set(on);
}

// Only opens the confirmation; the history is cleared after answerClear(true). Calls while the
// question is already open have no effect.
void ContentPanelModel::clearContinueWatching()
{
    if (m_confirmingClear || !m_services)
        return;
    m_confirmingClear = true;
    Q_EMIT changed();
}

void ContentPanelModel::answerClear(bool confirmed)
{
    if (!m_confirmingClear)
        return;
    // Reset before the clearing starts, so a repeated answer is ignored.
    m_confirmingClear = false;
    Q_EMIT changed();
    if (confirmed)
        runDetached(_clearConfirmed(), QStringLiteral("settings_clear_history"));
}

QCoro::Task<> ContentPanelModel::_clearConfirmed()
{
    if (!m_services)
        co_return;
    QPointer<ContentPanelModel> self(this);
    // A failed push is the sync's to retry; a storage failure leaves without the snack.
    auto request = watchHistoryProvider(m_services->scope())->clearAll();
    co_await std::move(request);
    // The panel can be closed while the history is being cleared; the clearing is not tied to it,
    // only the message is.
    if (self)
        settingsSnack(self.data(), tr("Continue watching cleared"));
}

} // namespace orvanel
