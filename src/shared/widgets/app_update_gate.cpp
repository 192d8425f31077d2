#include "app_update_gate.h"

#include "core/utils/async.h"
#include "shared/utils/safe_url_launch.h"

namespace orvanel {

AppUpdateRequiredTexts appUpdateRequiredTexts(const QString &language)
{
    if (language.startsWith(u"fr")) {
        return {QStringLiteral("Mise à jour requise"),
            QStringLiteral("Cette version de OrvanelTV n'est plus prise en charge. Installez la dernière pour "
                           "continuer à utiliser l'application."),
            QStringLiteral("Télécharger la dernière version"),
            QStringLiteral("La page de téléchargement n'a pas pu s'ouvrir. Ouvrez cette adresse depuis un autre "
                           "appareil :")};
    }
    if (language.startsWith(u"es")) {
        return {QStringLiteral("Actualización necesaria"),
            QStringLiteral("Esta versión de OrvanelTV ya no es compatible. Instala la última para seguir usando la "
                           "aplicación."),
            QStringLiteral("Descargar la última versión"),
            QStringLiteral("No se pudo abrir la página de descarga. Abre esta dirección desde otro dispositivo:")};
    }
    return {QStringLiteral("Update required"),
        QStringLiteral("This version of OrvanelTV is no longer supported. Install the latest one to keep using the "
                       "app."),
        QStringLiteral("Download the latest version"),
        QStringLiteral("The download page could not be opened. Open this address from another device:")};
}

QString appUpdateVersionLine(const QString &language, const QString &version, const QString &buildNumber)
{
    const QString word = language.startsWith(u"es") ? QStringLiteral("Versión ") : QStringLiteral("Version ");
    return word + version + QStringLiteral(" (build ") + buildNumber + u')';
}

AppUpdateGateModel::AppUpdateGateModel(QObject *parent)
    : QObject(parent),
      m_downloadAddress(appUpdateDownloadUri()),
      m_launcher([](QString address) { return launchUrlRobust(std::move(address)); })
{
}

void AppUpdateGateModel::setSource(AppUpdateStatusNotifier *source)
{
    if (m_source == source)
        return;
    disconnect(m_sourceConnection);
    m_source = source;
    if (source) {
        m_sourceConnection = connect(source, &AppUpdateStatusNotifier::changed, this, [this] {
            Q_EMIT statusChanged();
            Q_EMIT versionLineChanged();
        });
    }
    Q_EMIT sourceChanged();
    Q_EMIT statusChanged();
    Q_EMIT versionLineChanged();
}

void AppUpdateGateModel::setLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    Q_EMIT languageChanged();
    Q_EMIT versionLineChanged();
}

QString AppUpdateGateModel::versionLine() const
{
    if (!m_source || !m_source->isVersionKnown())
        return {};
    return appUpdateVersionLine(m_language, m_source->version(), m_source->buildNumber());
}

void AppUpdateGateModel::download()
{
    if (m_opening)
        return;
    m_opening = true;
    Q_EMIT openingChanged();
    runDetached(runDownload(this, m_launcher, m_downloadAddress), QStringLiteral("update download"));
}

QCoro::Task<> AppUpdateGateModel::runDownload(QPointer<AppUpdateGateModel> self, Launcher launcher, QString address)
{
    bool opened = false;
    try {
        auto task = launcher(address);
        opened = co_await std::move(task);
    } catch (...) {
        opened = false;
    }
    if (!self)
        co_return;
    self->m_opening = false;
    Q_EMIT self->openingChanged();
    if (self->m_openFailed != !opened) {
        self->m_openFailed = !opened;
        Q_EMIT self->openFailedChanged();
    }
}

} // namespace orvanel
