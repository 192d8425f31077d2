#pragma once

// The update gate: over everything while the installed version is blocked, a page that only
// offers the download of the latest version. Its texts come in English, French and Spanish
// and follow the application's language.

#include "core/backend/app_update_status.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include <qcoro/qcorotask.h>

namespace orvanel {

struct AppUpdateRequiredTexts {
    QString title;
    QString explanation;
    QString downloadLabel;
    QString openFailedNotice;
};

// For "fr" and "es" their own texts; English for any other language.
AppUpdateRequiredTexts appUpdateRequiredTexts(const QString &language);
// "Version 1.4.2 (build 57)", "Versión …" in Spanish.
QString appUpdateVersionLine(const QString &language, const QString &version, const QString &buildNumber);

// The status object as QML sees it (made by the application scope only).
struct AppUpdateStatusForeign {
    Q_GADGET
    QML_FOREIGN(orvanel::AppUpdateStatusNotifier)
    QML_NAMED_ELEMENT(AppUpdateStatusSource)
    QML_UNCREATABLE("Provided by the application")
};

class AppUpdateGateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::AppUpdateStatusNotifier *source READ source WRITE setSource NOTIFY sourceChanged)
    // "en", "fr" or "es" (anything else reads as English).
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool blocked READ isBlocked NOTIFY statusChanged)
    Q_PROPERTY(QString title READ title NOTIFY languageChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY languageChanged)
    Q_PROPERTY(QString downloadLabel READ downloadLabel NOTIFY languageChanged)
    Q_PROPERTY(QString openFailedNotice READ openFailedNotice NOTIFY languageChanged)
    // Empty while the installed version is not known.
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY versionLineChanged)
    Q_PROPERTY(QString downloadAddress READ downloadAddress CONSTANT)
    Q_PROPERTY(bool opening READ isOpening NOTIFY openingChanged)
    Q_PROPERTY(bool openFailed READ isOpenFailed NOTIFY openFailedChanged)

public:
    using Launcher = std::function<QCoro::Task<bool>(QString)>;

    explicit AppUpdateGateModel(QObject *parent = nullptr);

    AppUpdateStatusNotifier *source() const { return m_source; }
    void setSource(AppUpdateStatusNotifier *source);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    bool isBlocked() const { return m_source && m_source->isBlocked(); }
    QString title() const { return appUpdateRequiredTexts(m_language).title; }
    QString explanation() const { return appUpdateRequiredTexts(m_language).explanation; }
    QString downloadLabel() const { return appUpdateRequiredTexts(m_language).downloadLabel; }
    QString openFailedNotice() const { return appUpdateRequiredTexts(m_language).openFailedNotice; }
    QString versionLine() const;
    QString downloadAddress() const { return m_downloadAddress; }
    bool isOpening() const { return m_opening; }
    bool isOpenFailed() const { return m_openFailed; }

    // Opens the download page; does nothing while an opening is under way.
    Q_INVOKABLE void download();

    // Tests: the page's address and what opens it.
    void setDownloadAddress(const QString &address) { m_downloadAddress = address; }
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }

Q_SIGNALS:
    void sourceChanged();
    void languageChanged();
    void statusChanged();
    void versionLineChanged();
    void openingChanged();
    void openFailedChanged();

private:
    static QCoro::Task<> runDownload(QPointer<AppUpdateGateModel> self, Launcher launcher, QString address);

    QPointer<AppUpdateStatusNotifier> m_source;
    QMetaObject::Connection m_sourceConnection;
    QString m_language = QStringLiteral("en");
    QString m_downloadAddress;
    Launcher m_launcher;
    bool m_opening = false;
    bool m_openFailed = false;
};

} // namespace orvanel
