#pragma once

// The "Content & catalog" panel: the metadata language (shown only), the ordered preferred
// languages as chips and a dropdown, the raw playlist entries switch, the in-memory incognito
// switch, and clearing the open profile's continue watching after a confirmation.

#include "features/settings/settings_services.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace orvanel {

class ContentPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // "Current: Français"
    Q_PROPERTY(QString tmdbLanguageLabel READ tmdbLanguageLabel NOTIFY changed)
    // "1. English", "2. Français", ...
    Q_PROPERTY(QStringList chipLabels READ chipLabels NOTIFY changed)
    Q_PROPERTY(bool chipsRemovable READ chipsRemovable NOTIFY changed)
    Q_PROPERTY(QStringList languageLabels READ languageLabels CONSTANT)
    Q_PROPERTY(int firstLanguageIndex READ firstLanguageIndex NOTIFY changed)
    Q_PROPERTY(bool showRawEntries READ showRawEntries NOTIFY changed)
    Q_PROPERTY(bool incognito READ incognito NOTIFY changed)
    Q_PROPERTY(bool confirmingClear READ confirmingClear NOTIFY changed)

public:
    explicit ContentPanelModel(QObject *parent = nullptr);

    // The list once `tag` is chosen: that tag first, the others in their order.
    static QStringList withFirst(const QStringList &languages, const QString &tag);
    // The list without the chip at `position` (0-based); the last language stays.
    static QStringList withoutPosition(const QStringList &languages, int position);

    SettingsServices *services() const { return m_services; }
    void setServices(SettingsServices *services);

    QString tmdbLanguageLabel() const;
    QStringList preferredLanguages() const;
    QStringList chipLabels() const;
    bool chipsRemovable() const { return preferredLanguages().size() > 1; }
    QStringList languageLabels() const;
    int firstLanguageIndex() const;
    bool showRawEntries() const;
    bool incognito() const;
    bool confirmingClear() const { return m_confirmingClear; }

    Q_INVOKABLE void chooseLanguage(int index);
    QCoro::Task<> _chooseLanguage(int index);
    Q_INVOKABLE void removeLanguage(int position);
    QCoro::Task<> _removeLanguage(int position);
    Q_INVOKABLE void setShowRawEntries(bool on);
    QCoro::Task<> _setShowRawEntries(bool on);
    Q_INVOKABLE void setIncognito(bool on);
    // Asks for the confirmation; the answer (false also for a click outside) continues.
    Q_INVOKABLE void clearContinueWatching();
    Q_INVOKABLE void answerClear(bool confirmed);
    QCoro::Task<> _clearConfirmed();

Q_SIGNALS:
    void servicesChanged();
    void changed();

private:
    QPointer<SettingsServices> m_services;
    bool m_confirmingClear = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvanel
