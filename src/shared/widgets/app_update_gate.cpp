/*
 * Supplies the texts and state of the page shown while the installed version is blocked. The model
 * forwards a status source's changes as its own signals, and looks its texts up again for the
 * current language on each read. A download runs as a detached coroutine that holds the model
 * weakly and reports back through the opening and openFailed flags.
 */
#include "app_update_gate.h"

#include "core/utils/async.h"
#include "l10n/translate_in.h"
#include "shared/utils/safe_url_launch.h"

namespace orvanel {

namespace {
constexpr const char *kContext = "AppUpdateGate";
} // namespace

AppUpdateRequiredTexts appUpdateRequiredTexts(const QString &language)
{
    // The macros only mark the literals for extraction and translateIn looks them up at run time,
    // so the context written in each macro must stay equal to kContext.
    return {translateIn(language, kContext, QT_TRANSLATE_NOOP("AppUpdateGate", "Update required")),
        translateIn(language, kContext,
            QT_TRANSLATE_NOOP("AppUpdateGate",
                "This version of OrvanelTV is no longer supported. Install the latest one to keep using the app.")),
        translateIn(language, kContext, QT_TRANSLATE_NOOP("AppUpdateGate", "Download the latest version")),
        translateIn(language, kContext,
            QT_TRANSLATE_NOOP(
                "AppUpdateGate", "The download page could not be opened. Open this address from another device:"))};
}

QString appUpdateVersionLine(const QString &language, const QString &version, const QString &buildNumber)
{
    return translateIn(language, kContext, QT_TRANSLATE_NOOP("AppUpdateGate", "Version %1 (build %2)"))
        .arg(version, buildNumber);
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
    // Without this the former source would go on triggering the model's signals after it was
    // replaced.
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
    // The flag is already set, so a second press returns early. The coroutine gets its own copies
    // of the launcher and address.
    runDetached(runDownload(this, m_launcher, m_downloadAddress), QStringLiteral("update download"));
}

QCoro::Task<> AppUpdateGateModel::runDownload(QPointer<AppUpdateGateModel> self, Launcher launcher, QString address)
{
    bool opened = false;
    try {
        // A launcher that throws, when called or while awaited, counts as a page that did not
        // open.
        auto task = launcher(address);
        opened = co_await std::move(task);
    } catch (...) {
        opened = false;
    }
    if (!self)
        co_return;
    self->m_opening = false;
    Q_EMIT self->openingChanged();
    // A second failure in a row emits nothing; a success after a failure clears the flag and
    // signals.
    if (self->m_openFailed != !opened) {
        self->m_openFailed = !opened;
        Q_EMIT self->openFailedChanged();
    }
}

} // namespace orvanel
