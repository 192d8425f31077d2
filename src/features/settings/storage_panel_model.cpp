/*
 * Reads and changes the download folder preference for the panel. No copy of the path is kept: the
 * getters ask the preference's notifier whenever they are called, and one changed signal tells QML
 * to read path, custom flag and dialog flag again. Choosing goes through the services' picker or,
 * without one, the panel's own dialog; both ways end in _applyFolder. Storing runs in detached
 * coroutines that post their message once the value is stored.
 */
#include "storage_panel_model.h"

#include "settings_style.h"

#include "core/preferences/preference_notifiers.h"
#include "core/utils/async.h"
#include "l10n/app_translations.h"

namespace orvanel {

StoragePanelModel::StoragePanelModel(QObject *parent) : QObject(parent)
{
    // The default path text is translated on reading, so a new language needs a new read.
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this, &StoragePanelModel::changed);
}

void StoragePanelModel::setServices(SettingsServices *services)
{
    if (m_services == services)
        return;
    // Otherwise the old scope's notifier would go on signalling this panel.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_services = services;
    Q_EMIT servicesChanged();
    if (services)
        m_connections << connect(offlineDownloadDirectoryProvider(services->scope()), &StateNotifier::changed, this,
            &StoragePanelModel::changed);
    Q_EMIT changed();
}

bool StoragePanelModel::customFolder() const
{
    return m_services && offlineDownloadDirectoryProvider(m_services->scope())->state().has_value();
}

QString StoragePanelModel::pathText() const
{
    if (!customFolder())
        return tr("Default (app data folder)");
    return offlineDownloadDirectoryProvider(m_services->scope())->directoryText();
}

void StoragePanelModel::chooseFolder()
{
    runDetached(_chooseFolder(), QStringLiteral("settings_choose_download_folder"));
}

QCoro::Task<> StoragePanelModel::_chooseFolder()
{
    if (!m_services || m_picking)
        co_return;
    if (!m_services->folderPicker) {
        // The panel's folder dialog answers through answerFolder().
        m_picking = true;
        Q_EMIT changed();
        co_return;
    }
    // The panel may be closed while the picker is open; members are touched only after this
    // pointer is checked.
    QPointer<StoragePanelModel> self(this);
    auto picking = m_services->folderPicker->pickFolder();
    const std::optional<QString> path = co_await std::move(picking);
    // Closed meanwhile, or cancelled: nothing is stored.
    if (!self || !path)
        co_return;
    auto applying = _applyFolder(*path);
    co_await std::move(applying);
}

void StoragePanelModel::answerFolder(const QString &path)
{
    if (!m_picking)
        return;
    // Lowered for a cancelled dialog too; its "" is then dropped by _applyFolder.
    m_picking = false;
    Q_EMIT changed();
    runDetached(_applyFolder(path), QStringLiteral("settings_choose_download_folder"));
}

// The path is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> StoragePanelModel::_applyFolder(QString path)
{
    path = path.trimmed();
    if (!m_services || path.isEmpty())
        co_return;
    QPointer<StoragePanelModel> self(this);
    auto storing = offlineDownloadDirectoryProvider(m_services->scope())->setDirectory(path);
    co_await std::move(storing);
    if (self)
        settingsSnack(self.data(), tr("Download folder updated"));
}

void StoragePanelModel::resetFolder()
{
    runDetached(_resetFolder(), QStringLiteral("settings_reset_download_folder"));
}

QCoro::Task<> StoragePanelModel::_resetFolder()
{
    if (!m_services)
        co_return;
    QPointer<StoragePanelModel> self(this);
    auto storing = offlineDownloadDirectoryProvider(m_services->scope())->setDirectory(std::nullopt);
    co_await std::move(storing);
    if (self)
        settingsSnack(self.data(), tr("Using default download folder"));
}

} // namespace orvanel
