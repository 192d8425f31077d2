#pragma once

// The "Information" panel: the community and support cards, each busy while its link opens,
// and the legal documents under the account service's address in the interface's language.
// Every link goes through the launcher's http, https and mailto path; a failure is a snack,
// and nothing follows once the panel is gone.

#include "features/settings/settings_services.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace orvanel {

class InformationPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool communityVisible READ communityVisible NOTIFY changed)
    Q_PROPERTY(bool supportVisible READ supportVisible NOTIFY changed)
    Q_PROPERTY(QString supportAddress READ supportAddress NOTIFY changed)
    Q_PROPERTY(bool communityBusy READ communityBusy NOTIFY changed)
    Q_PROPERTY(bool mailBusy READ mailBusy NOTIFY changed)
    Q_PROPERTY(QString termsUrl READ termsUrl NOTIFY changed)
    Q_PROPERTY(QString privacyUrl READ privacyUrl NOTIFY changed)

public:
    explicit InformationPanelModel(QObject *parent = nullptr);

    SettingsServices *services() const { return m_services; }
    void setServices(SettingsServices *services);

    bool communityVisible() const;
    bool supportVisible() const;
    QString supportAddress() const;
    bool communityBusy() const { return m_communityBusy; }
    bool mailBusy() const { return m_mailBusy; }
    QString termsUrl() const;
    QString privacyUrl() const;
    // mailto:<address>?subject=Support OrvanelTV
    QUrl mailUrl() const;

    Q_INVOKABLE void openCommunity();
    QCoro::Task<> _openCommunity();
    Q_INVOKABLE void openMail();
    QCoro::Task<> _openMail();
    Q_INVOKABLE void openDocument(const QString &url);
    QCoro::Task<> _openDocument(QString url);

Q_SIGNALS:
    void servicesChanged();
    void changed();

private:
    QPointer<SettingsServices> m_services;
    bool m_communityBusy = false;
    bool m_mailBusy = false;
};

} // namespace orvanel
