/*
 * Drives one phone pairing from asking for a code to closing. open() starts the one-second tick
 * and _start(), which stores the code and arms the expiry and poll timers; _poll() then turns each
 * answer into a change of phase or of the approved mark. The generation number ties a reply to the
 * code it was asked for, because a new code can be requested while a call is still under way.
 * close() stops the three timers before it emits finished().
 */
#include "playlist_qr_pairing.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_providers.h"
#include "core/backend/pairing/pairing_models.h"
#include "core/utils/async.h"
#include "core/utils/errors.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <qrencode.h>

namespace orvanel {

namespace {
Q_LOGGING_CATEGORY(lcPairing, "orvanel.playlist.pairing", QtInfoMsg)

constexpr std::chrono::seconds kDefaultLifetime {300};
} // namespace

QImage qrCodeImage(const QString &text)
{
    const QByteArray data = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the bytes. It returns null
    // for empty text or text too long for a QR code, which becomes the null image.
    QRcode *code = QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_L);
    if (!code)
        return {};
    // The margin is added on both sides: a code 21 modules wide gives an image of 29 by 29 pixels.
    constexpr int margin = 4;
    const int width = code->width;
    QImage image(width + 2 * margin, width + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // Modules are stored row by row, one byte each. Only the lowest bit tells black from
            // white; the other bits describe the module's role and must be masked off.
            if (code->data[y * width + x] & 1)
                image.setPixel(x + margin, y + margin, qRgb(0, 0, 0));
        }
    }
    // The library allocated the code, so it is released here; the image holds its own pixels.
    QRcode_free(code);
    return image;
}

// Starts nothing: the timers and the first request wait for open(). The clock is kept as a plain
// pointer and must outlive this state.
_PlaylistQrPairingDialogState::_PlaylistQrPairingDialogState(
    Scope &scope, ViewerProfile profile, Clock &clock, QObject *parent)
    : QObject(parent),
      m_scope(&scope),
      m_profile(std::move(profile)),
      m_clock(&clock),
      m_tickTimer(clock),
      m_pollTimer(clock),
      m_expiryTimer(clock)
{
}

_PlaylistQrPairingDialogState::~_PlaylistQrPairingDialogState() = default;

QString _PlaylistQrPairingDialogState::countdownText(std::chrono::milliseconds remaining)
{
    // Tested before the conversion to seconds, which rounds towards zero: -500 ms would otherwise
    // read as 0:00.
    if (remaining.count() < 0)
        return QCoreApplication::translate("PlaylistQrPairingDialog", "Waiting for your phone…");
    // Part seconds are dropped and the seconds padded to two digits: 65,900 ms gives 65 seconds,
    // shown as 1:05.
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    return QCoreApplication::translate("PlaylistQrPairingDialog", "Expires in %1:%2")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString _PlaylistQrPairingDialogState::countdownText() const
{
    // Worked out from the clock at each read, so the tick only has to emit changed(). Before the
    // first code the remaining time counts as 0.
    const std::int64_t remaining = m_expiresAtMs ? *m_expiresAtMs - m_clock->monotonicMs() : 0;
    return countdownText(std::chrono::milliseconds(remaining));
}

QString _PlaylistQrPairingDialogState::instruction() const
{
    return m_approved ? QCoreApplication::translate(
               "PlaylistQrPairingDialog", "Profile set up. Set up more on your phone, or tap Done.")
                      : QCoreApplication::translate(
                          "PlaylistQrPairingDialog", "Scan with your phone and set up your profiles, then tap Done.");
}

QString _PlaylistQrPairingDialogState::qrImageUrl() const
{
    if (m_qrData.isEmpty())
        return {};
    const QImage image = qrCodeImage(m_qrData);
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Emits even when the phase stays the same. Callers store the code's fields first, so this one
// signal covers them too.
void _PlaylistQrPairingDialogState::setPhase(_QrPairingPhase phase)
{
    m_phase = phase;
    Q_EMIT changed();
}

// Leaves the tick timer running; only close() stops that one.
void _PlaylistQrPairingDialogState::stopTimers()
{
    m_pollTimer.stop();
    m_expiryTimer.stop();
}

void _PlaylistQrPairingDialogState::open()
{
    if (m_shown)
        return;
    m_shown = true;
    // The countdown moves once a second while a code is shown.
    m_tickTimer.start(
        Millis(1000),
        [this] {
            if (m_phase == _QrPairingPhase::awaiting)
                Q_EMIT changed();
        },
        true);
    runDetached(_start(), QStringLiteral("playlist_pairing_start"));
}

void _PlaylistQrPairingDialogState::regenerate()
{
    runDetached(_start(), QStringLiteral("playlist_pairing_start"));
}

QCoro::Task<> _PlaylistQrPairingDialogState::_start()
{
    if (!m_shown || !m_scope)
        co_return;
    // The previous code's timers stop first, or its expiry could end the new code early.
    stopTimers();
    m_pollFailures = 0;
    setPhase(_QrPairingPhase::initializing);
    const int generation = ++m_generation;
    QPointer<_PlaylistQrPairingDialogState> self(this);
    // Checks self first, since the object may have been deleted during the wait. If two starts
    // overlap as generations 1 and 2, the reply to 1 fails the comparison and is dropped.
    const auto current = [&] { return self && self->m_shown && self->m_generation == generation; };
    try {
        // Thrown inside the try, so a profile without an account id ends in the error phase like a
        // failed request.
        if (!m_profile.remoteId || m_profile.remoteId->isEmpty())
            throw AppException(QStringLiteral("The profile has no account profile"));
        auto request = orvanelBackendClientProvider(*m_scope)->startPlaylistPairing(*m_profile.remoteId);
        const DevicePairingStart start = co_await std::move(request);
        if (!current())
            co_return;
        m_qrData = start.qrData();
        m_userCode = start.userCode;
        // A lifetime of zero or less would end the code at once: the usual five minutes.
        const std::chrono::seconds lifetime = start.expiresIn.count() > 0 ? start.expiresIn : kDefaultLifetime;
        m_expiresAtMs = m_clock->monotonicMs() + std::chrono::duration_cast<Millis>(lifetime).count();
        m_deviceCode = start.deviceCode;
        setPhase(_QrPairingPhase::awaiting);
        m_expiryTimer.start(std::chrono::duration_cast<Millis>(lifetime), [this] {
            if (!m_shown)
                return;
            stopTimers();
            setPhase(_QrPairingPhase::expired);
        });
        m_pollTimer.start(
            std::chrono::duration_cast<Millis>(start.pollInterval()),
            [this] { runDetached(_poll(), QStringLiteral("playlist_pairing_poll")); }, true);
    } catch (...) {
        // Logged for an outdated start too, but only the current one may move the phase to error.
        qCWarning(lcPairing) << "[Pairing] start failed:" << exceptionText(std::current_exception());
        if (current())
            setPhase(_QrPairingPhase::error);
    }
}

QCoro::Task<> _PlaylistQrPairingDialogState::_poll()
{
    if (m_phase != _QrPairingPhase::awaiting || !m_deviceCode || !m_scope)
        co_return;
    QPointer<_PlaylistQrPairingDialogState> self(this);
    const int generation = m_generation;
    std::optional<PlaylistPairingStatus> status;
    try {
        auto request = orvanelBackendClientProvider(*m_scope)->pollPlaylistPairing(*m_deviceCode);
        status = co_await std::move(request);
    } catch (...) {
        qCInfo(lcPairing) << "[Pairing] poll failed:" << exceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!status) {
        // Counted in whatever phase the answer arrives.
        ++m_pollFailures;
        // With three failures tolerated, the fourth in a row ends the polling.
        if (m_pollFailures > kToleratedPollFailures && m_shown) {
            stopTimers();
            setPhase(_QrPairingPhase::error);
        }
        co_return;
    }
    // The code may have expired, been replaced or been closed while the request was under way; its
    // answer must not touch what is shown now.
    if (!m_shown || m_phase != _QrPairingPhase::awaiting || m_generation != generation)
        co_return;
    m_pollFailures = 0;
    switch (*status) {
    case PlaylistPairingStatus::pending:
        break;
    case PlaylistPairingStatus::approved:
        // The code stays valid: more profiles may be set up on the phone.
        m_pollTimer.stop();
        // The phase stays awaiting, so the countdown and the expiry timer go on; only the
        // instruction text changes.
        m_approved = true;
        Q_EMIT changed();
        break;
    case PlaylistPairingStatus::expired:
        stopTimers();
        setPhase(_QrPairingPhase::expired);
        break;
    }
}

void _PlaylistQrPairingDialogState::close(bool result)
{
    if (!m_shown)
        return;
    // Cleared before the signal, so a second close, even from a listener, does nothing and late
    // replies find the dialog closed.
    m_shown = false;
    m_tickTimer.stop();
    stopTimers();
    Q_EMIT finished(result);
}

void _PlaylistQrPairingDialogState::done()
{
    close(true);
}

void _PlaylistQrPairingDialogState::dismiss()
{
    close(false);
}

} // namespace orvanel
