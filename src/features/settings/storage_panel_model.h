#pragma once

// The "Storage" panel: the folder offline downloads go to. Choosing or resetting it stores
// the preference, which rebuilds the downloads list (running downloads are cancelled); the
// panel moves and deletes no files.

#include "features/settings/settings_services.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class StoragePanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // The chosen folder, or "Default (app data folder)".
    Q_PROPERTY(QString pathText READ pathText NOTIFY changed)
    Q_PROPERTY(bool customFolder READ customFolder NOTIFY changed)
    // True while the panel's own folder dialog should be shown (no picker among the services).
    Q_PROPERTY(bool picking READ picking NOTIFY changed)

public:
    explicit StoragePanelModel(QObject *parent = nullptr);

    SettingsServices *services() const { return m_services; }
    void setServices(SettingsServices *services);

    QString pathText() const;
    bool customFolder() const;
    bool picking() const { return m_picking; }

    Q_INVOKABLE void chooseFolder();
    QCoro::Task<> _chooseFolder();
    // The folder dialog's answer: a local path, or "" when cancelled.
    Q_INVOKABLE void answerFolder(const QString &path);
    Q_INVOKABLE void resetFolder();
    QCoro::Task<> _resetFolder();
    QCoro::Task<> _applyFolder(QString path);

Q_SIGNALS:
    void servicesChanged();
    void changed();

private:
    QPointer<SettingsServices> m_services;
    bool m_picking = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvanel
