#pragma once

// Setting up playlists from a phone: the desktop asks the account service for a pairing code
// for one account profile, shows it as a QR code with a countdown, and polls until the phone
// reports a profile set up. Done closes with true; the playlist dialog's host then pulls the
// account's profiles and playlists again. Every wait runs on the injected clock.

#include "core/utils/clock.h"
#include "core/utils/provider.h"
#include "core/values/viewer_profile.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

enum class _QrPairingPhase { initializing, awaiting, expired, error };

// The QR code of `text` (error correction level L) as black modules on white, one pixel per
// module with a four-module margin; a null image when it cannot be encoded.
QImage qrCodeImage(const QString &text);

class _PlaylistQrPairingDialogState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlaylistQrPairingState)
    QML_UNCREATABLE("Made by the playlist dialog's host")
    // 0 initializing, 1 awaiting, 2 expired, 3 error.
    Q_PROPERTY(int phase READ phaseValue NOTIFY changed)
    Q_PROPERTY(QString profileName READ profileName CONSTANT)
    Q_PROPERTY(QString qrData READ qrData NOTIFY changed)
    // A data: address of the QR code's picture, for an Image.
    Q_PROPERTY(QString qrImageUrl READ qrImageUrl NOTIFY changed)
    Q_PROPERTY(QString userCode READ userCode NOTIFY changed)
    Q_PROPERTY(bool approved READ approved NOTIFY changed)
    Q_PROPERTY(QString instruction READ instruction NOTIFY changed)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY changed)

public:
    // Failed polls in a row that are tolerated; the next one ends in `error`.
    static constexpr int kToleratedPollFailures = 3;

    _PlaylistQrPairingDialogState(
        Scope &scope, ViewerProfile profile, Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~_PlaylistQrPairingDialogState() override;

    // "Expires in 4:59"; "Waiting for your phone…" once the time is past.
    static QString countdownText(std::chrono::milliseconds remaining);

    _QrPairingPhase phase() const { return m_phase; }
    int phaseValue() const { return static_cast<int>(m_phase); }
    QString profileName() const { return m_profile.name; }
    const QString &qrData() const { return m_qrData; }
    QString qrImageUrl() const;
    const QString &userCode() const { return m_userCode; }
    bool approved() const { return m_approved; }
    QString instruction() const;
    QString countdownText() const;
    int pollFailures() const { return m_pollFailures; }
    bool polling() const { return m_pollTimer.isActive(); }
    bool isShown() const { return m_shown; }

    // The dialog is on screen: the countdown ticks and the first code is asked for.
    void open();
    // "Generate a new code".
    Q_INVOKABLE void regenerate();
    QCoro::Task<> _start();
    QCoro::Task<> _poll();
    // Done: closes with true.
    Q_INVOKABLE void done();
    // The backdrop: closes without a result.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    // Once: true for Done.
    void finished(bool done);

private:
    void setPhase(_QrPairingPhase phase);
    void stopTimers();
    void close(bool result);

    QPointer<Scope> m_scope;
    ViewerProfile m_profile;
    Clock *m_clock;
    _QrPairingPhase m_phase = _QrPairingPhase::initializing;
    QString m_qrData;
    QString m_userCode;
    std::optional<std::int64_t> m_expiresAtMs; // on the clock's monotonic time
    std::optional<QString> m_deviceCode;
    int m_pollFailures = 0;
    bool m_approved = false;
    bool m_shown = false;
    // Bumped by each start: replies to an older start are dropped.
    int m_generation = 0;
    ClockTimer m_tickTimer;
    ClockTimer m_pollTimer;
    ClockTimer m_expiryTimer;
};

} // namespace orvanel
