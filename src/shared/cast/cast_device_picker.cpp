/*
 * Turns the cast notifier's state into the view name, rows and texts a QML sheet binds to, and
 * turns the user's choice back into a cast. showCastDevicePicker starts discovery, creates the
 * model and the sheet, then waits until the sheet calls markClosed. Picking a row or submitting a
 * valid form first requests the close and then starts the connection as a detached task, which the
 * sheet does not wait for. For a stream that is a local file, the search and cast paths all stop
 * early.
 */
#include "cast_device_picker.h"

#include "core/cast/cast_notifier.h"
#include "core/utils/async.h"
#include "core/utils/signal_wait.h"
#include "core/utils/text.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace orvanel {

namespace {

// Must equal the context literal in the QT_TRANSLATE_NOOP entries below: translations are looked
// up by context and source text, so a mismatch would leave the sheet untranslated.
const char *const kContext = "CastPicker";

struct PickerText {
    const char *key;
    const char *text;
};

// The hints "192.168.1.xxx" and "Port" are the same in every language and stay in QML.
const PickerText kTexts[] = {
    {"header", QT_TRANSLATE_NOOP("CastPicker", "Cast to TV")},
    {"searching", QT_TRANSLATE_NOOP("CastPicker", "Searching for devices...")},
    {"failedTitle", QT_TRANSLATE_NOOP("CastPicker", "Discovery failed")},
    {"failedHint", QT_TRANSLATE_NOOP("CastPicker", "Check your network and firewall settings.")},
    {"emptyTitle", QT_TRANSLATE_NOOP("CastPicker", "No devices found")},
    {"emptyHint", QT_TRANSLATE_NOOP("CastPicker", "Make sure your Chromecast is on the same network.")},
    {"retry", QT_TRANSLATE_NOOP("CastPicker", "Retry")},
    {"reveal", QT_TRANSLATE_NOOP("CastPicker", "Enter IP manually")},
    {"manualLabel", QT_TRANSLATE_NOOP("CastPicker", "Manual connection")},
    {"connect", QT_TRANSLATE_NOOP("CastPicker", "Connect")},
    {"emptyAddress", QT_TRANSLATE_NOOP("CastPicker", "Please enter an IP address.")},
    {"badAddress", QT_TRANSLATE_NOOP("CastPicker", "Invalid IP address format.")},
    {"badPort", QT_TRANSLATE_NOOP("CastPicker", "Port must be between 1 and 65535.")},
    {"downloadTitle", QT_TRANSLATE_NOOP("CastPicker", "A downloaded copy cannot be cast")},
    {"downloadHint",
        QT_TRANSLATE_NOOP("CastPicker", "A TV plays titles from the playlist, which no longer offers this one.")},
};

// A file on this computer: no receiver can fetch it.
bool isLocalFile(const QString &url)
{
    // The prefix test also catches text that QUrl cannot parse and so reports without a scheme. A
    // bare path such as /tv/a.ts does not count as local.
    return QUrl(url).isLocalFile() || url.startsWith(u"file:", Qt::CaseInsensitive);
}

} // namespace

qreal castPickerSheetHeight(qreal width, qreal height)
{
    // A window of 1280 by 720 gives 547.2, capped to 430; one of 400 by 700 gives 385. A square
    // window takes the 0.55 branch.
    return std::min<qreal>(height * (width > height ? 0.76 : 0.55), 430);
}

int castPickerConnectedIndex(const QList<CastDevice> &devices, const std::optional<CastDevice> &connected)
{
    if (!connected)
        return -1;
    // The name is not compared, so a receiver listed under another name still matches. Stopping at
    // the first match gives one index even if the same host and port are listed twice.
    for (int i = 0; i < devices.size(); ++i) {
        if (devices.at(i).host == connected->host && devices.at(i).port == connected->port)
            return i;
    }
    return -1;
}

QString CastPickerModel::text(const QString &key)
{
    // Translated on each call rather than stored, so the result follows the language installed at
    // that moment. An unknown key falls through to an empty string.
    for (const PickerText &entry : kTexts) {
        if (key == QLatin1String(entry.key))
            return QCoreApplication::translate(kContext, entry.text);
    }
    return QString();
}

CastPickerModel::CastPickerModel(CastNotifier &notifier, QString streamUrl, std::optional<QString> title,
    std::optional<QString> poster, QObject *parent)
    : QObject(parent),
      m_notifier(&notifier),
      m_streamUrl(std::move(streamUrl)),
      m_title(std::move(title)),
      m_poster(std::move(poster))
{
    // One signal refreshes view, devices and manualSectionVisible together: all three are computed
    // from the notifier's state on each read, and none is cached here.
    connect(&notifier, &CastNotifier::changed, this, &CastPickerModel::stateChanged);
}

bool CastPickerModel::downloadedCopy() const
{
    return isLocalFile(m_streamUrl);
}

QString CastPickerModel::view() const
{
    if (downloadedCopy())
        return QStringLiteral("download");
    if (!m_notifier)
        return QStringLiteral("empty");
    // The order of the tests matters: a running search hides devices already listed, and an error
    // shows as "failed" only while the list is empty, so devices that are known stay selectable.
    const CastState &state = m_notifier->state();
    if (state.discovering)
        return QStringLiteral("searching");
    if (state.error && state.devices.isEmpty())
        return QStringLiteral("failed");
    if (state.devices.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("devices");
}

QVariantList CastPickerModel::devices() const
{
    QVariantList rows;
    if (!m_notifier)
        return rows;
    const CastState &state = m_notifier->state();
    // Resolved once for the whole list, so at most one row is marked connected even with duplicate
    // entries.
    const int connectedIndex = castPickerConnectedIndex(state.devices, state.connectedDevice);
    for (int i = 0; i < state.devices.size(); ++i) {
        const CastDevice &device = state.devices.at(i);
        const bool connected = i == connectedIndex;
        rows.append(QVariantMap {{QStringLiteral("name"), device.name}, {QStringLiteral("host"), device.host},
            {QStringLiteral("port"), device.port},
            {QStringLiteral("address"), device.host + QLatin1Char(':') + QString::number(device.port)},
            {QStringLiteral("connected"), connected}});
    }
    return rows;
}

bool CastPickerModel::manualSectionVisible() const
{
    if (downloadedCopy())
        return false;
    return !m_notifier || !m_notifier->state().discovering;
}

void CastPickerModel::setIpText(const QString &text)
{
    if (text == m_ipText)
        return;
    // Typing does not clear m_manualError; the message stays until the next connectManual. The
    // early return above keeps a binding that writes the same text back from signalling again.
    m_ipText = text;
    Q_EMIT manualChanged();
}

void CastPickerModel::setPortText(const QString &text)
{
    if (text == m_portText)
        return;
    m_portText = text;
    Q_EMIT manualChanged();
}

void CastPickerModel::retry()
{
    if (m_notifier && !downloadedCopy())
        runDetached(m_notifier->discover(), QStringLiteral("cast discovery"));
}

void CastPickerModel::revealManual()
{
    // One way: nothing sets m_revealed back, and repeated calls emit nothing.
    if (std::exchange(m_revealed, true))
        return;
    Q_EMIT manualChanged();
}

void CastPickerModel::connectDevice(int index)
{
    // The index comes from rows QML read earlier, and the list may have shrunk since, hence the
    // range check against the current state.
    if (!m_notifier || downloadedCopy() || index < 0 || index >= m_notifier->state().devices.size())
        return;
    // A copy, not a reference: close() emits a signal and the notifier's list may change before
    // the device is used.
    const CastDevice device = m_notifier->state().devices.at(index);
    close();
    runDetached(m_notifier->connectAndCast(device, m_streamUrl, m_title.value_or(QString()), m_poster),
        QStringLiteral("cast connect"));
}

void CastPickerModel::connectManual()
{
    if (downloadedCopy())
        return;
    static const QRegularExpression ipv4(QStringLiteral("^((25[0-5]|(2[0-4]|1\\d|[1-9]|)\\d)\\.?\\b){4}\\z"));
    const auto fail = [this](const char *key) {
        m_manualError = text(QString::fromLatin1(key));
        Q_EMIT manualChanged();
    };
    const QString address = trimUnicode(m_ipText);
    if (address.isEmpty())
        return fail("emptyAddress");
    if (!ipv4.match(address).hasMatch())
        return fail("badAddress");
    // Text that is no number means the default port; a number too long for an integer is a
    // number all the same, out of range.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+\\z"));
    const QString portText = trimUnicode(m_portText);
    int port = kCastDefaultPort;
    if (number.match(portText).hasMatch()) {
        bool ok = false;
        const qlonglong value = portText.toLongLong(&ok, 10);
        // Zero marks a number out of range, so the check below rejects it: "70000", "-5" and a
        // value too long for qlonglong all end there, while "" or "abc" keeps the default port.
        port = ok && value >= 1 && value <= 65535 ? int(value) : 0;
    }
    if (port < 1 || port > 65535)
        return fail("badPort");
    // Cleared and announced before the notifier is checked, so an old message disappears on valid
    // input even if the notifier is gone.
    m_manualError.reset();
    Q_EMIT manualChanged();
    if (!m_notifier)
        return;
    close();
    runDetached(m_notifier->connectAndCastManual(address, port, m_streamUrl, m_title.value_or(QString()), m_poster),
        QStringLiteral("cast connect"));
}

void CastPickerModel::close()
{
    Q_EMIT closeRequested();
}

void CastPickerModel::markClosed()
{
    // The sheet may report its closing more than once; closed, which ends the wait in
    // showCastDevicePicker, is emitted only the first time.
    if (std::exchange(m_closed, true))
        return;
    Q_EMIT closed();
}

QCoro::Task<> showCastDevicePicker(QPointer<QQuickItem> context, CastNotifier &notifier, QString streamUrl,
    std::optional<QString> title, std::optional<QString> poster)
{
    // A downloaded copy has nothing to cast: the sheet says so at once, without a search.
    if (!isLocalFile(streamUrl))
        runDetached(notifier.discover(), QStringLiteral("cast discovery"));
    // Discovery has already been started here, so it runs even when no sheet can be opened.
    if (!context || !context->window())
        co_return;
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        co_return;
    // Without a parent until the sheet exists, so the failure branch below has to delete it by
    // hand.
    auto *model = new CastPickerModel(notifier, streamUrl, title, poster);
    QQmlComponent component(engine);
    component.setData("import Orvanel.Shared\nCastDevicePickerSheet { }\n", QUrl());
    QObject *sheet = component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue<QObject *>(model)},
            {QStringLiteral("parent"), QVariant::fromValue<QObject *>(context->window()->contentItem())}},
        qmlContext(context));
    if (!sheet) {
        qWarning().noquote() << component.errorString();
        delete model;
        co_return;
    }
    // From here the model is destroyed with the sheet.
    model->setParent(sheet);
    QMetaObject::invokeMethod(sheet, "open");
    // The sheet may be destroyed elsewhere during the wait; the guard then reads null and nothing
    // is deleted twice.
    QPointer<QObject> guard(sheet);
    SignalWait closed = nextSignal(model, &CastPickerModel::closed);
    co_await closed;
    if (guard)
        guard->deleteLater();
}

} // namespace orvanel
