#pragma once

// The "Appearance & language" panel: the interface language, the light appearance and the
// switch that limits animations (on when the hover-tinted background is off). Each control
// writes through its preference notifier and shows the notifier's value.

#include "features/settings/settings_services.h"

#include "core/values/preference_enums.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace orvanel {

// "Automatic" in the interface's language; the three languages by their own names.
QString _appLanguageModeLabel(AppLanguageMode mode);

class AppearancePanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // automatic, french, english, spanish.
    Q_PROPERTY(QStringList languageLabels READ languageLabels NOTIFY changed)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
    Q_PROPERTY(bool lightMode READ lightMode NOTIFY changed)
    Q_PROPERTY(bool limitAnimations READ limitAnimations NOTIFY changed)

public:
    explicit AppearancePanelModel(QObject *parent = nullptr);

    SettingsServices *services() const { return m_services; }
    void setServices(SettingsServices *services);
    QStringList languageLabels() const;
    int languageIndex() const;
    bool lightMode() const;
    bool limitAnimations() const;

    Q_INVOKABLE void setLanguage(int index);
    Q_INVOKABLE void setLightMode(bool on);
    Q_INVOKABLE void setLimitAnimations(bool on);
    QCoro::Task<> _setLanguage(AppLanguageMode mode);
    QCoro::Task<> _setLightMode(bool on);
    QCoro::Task<> _setLimitAnimations(bool on);

Q_SIGNALS:
    void servicesChanged();
    void changed();

private:
    QPointer<SettingsServices> m_services;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvanel
