#pragma once

// Remote play through the account service: this device announces itself (presence), asks
// which devices of its account profile can receive playback (targets), and hands one of them
// a player location (Send to TV). This device is a sender only.

#include "core/backend/remote_target.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

enum class RemoteTargetsStatus { ok, noProfile, unavailable };

struct RemoteTargetsSnapshot {
    RemoteTargetsStatus status = RemoteTargetsStatus::ok;
    QList<RemoteTarget> targets;
    bool operator==(const RemoteTargetsSnapshot &) const = default;
};

// The remote messages and what they need of this device. Built over the account client and
// the storage by the providers below; tests pass fakes.
struct RemotePlayBackend {
    std::function<QCoro::Task<QList<RemoteTarget>>(QString profileId, QString deviceId)> getRemoteTargets;
    std::function<QCoro::Task<>(QString deviceId, QString kind, QString name, QString profileId)> postRemotePresence;
    // `content` is a JSON object {"location", "title"}.
    std::function<QCoro::Task<>(QByteArray content, QString profileId, QString targetDeviceId)> sendRemotePlay;
    // This device's id, created and stored on first use.
    std::function<QString()> deviceId;
    std::function<void(std::exception_ptr, const QString &context)> reportError;
    std::function<bool(const std::exception_ptr &)> isTransient;
    // Calls `onChange` (in `context`) when what the messages go through, the account client or
    // the storage, is replaced. Empty: nothing is watched.
    std::function<void(QObject *context, std::function<void()> onChange)> watchInputs;
};

inline const QString kRemoteDeviceKind = QStringLiteral("phone");
// The same in every interface language.
inline const QString kRemoteDeviceName = QStringLiteral("Téléphone");

// The account profile id of the open viewer profile, or none.
class ActiveRemoteProfileId : public QObject {
    Q_OBJECT

public:
    struct Reading {
        QString activeProfileId;
        // The open profile's account link, when the profile is in the list.
        std::optional<QString> remoteId;
        int profileCount = 0;
    };
    explicit ActiveRemoteProfileId(std::function<Reading()> read, QObject *parent = nullptr);

    const std::optional<QString> &value() const { return m_value; }
    // A profile is open and profiles exist, but the open one has no account link.
    bool openWithoutLink() const;
    // Reads again; `changed` when the id differs.
    void recompute();

Q_SIGNALS:
    void changed();

private:
    std::function<Reading()> m_read;
    Reading m_reading;
    std::optional<QString> m_value;
};

// The targets of the account profile, polled every 12 s while at least one listener holds a
// token; the value is forgotten when the last one lets go.
class RemoteTargetsProvider : public QObject {
    Q_OBJECT

public:
    static constexpr Millis kPollInterval {12000};

    RemoteTargetsProvider(ActiveRemoteProfileId &profile, RemotePlayBackend backend, Clock &clock = Clock::system(),
        QObject *parent = nullptr);
    ~RemoteTargetsProvider() override;

    using Listener = std::shared_ptr<void>;
    [[nodiscard]] Listener listen();
    bool isListened() const { return m_listeners > 0; }
    const std::optional<RemoteTargetsSnapshot> &value() const { return m_value; }

Q_SIGNALS:
    void snapshot(const orvanel::RemoteTargetsSnapshot &snapshot);

private:
    void release();
    void restart();
    void stop();
    QCoro::Task<> _poll(int generation);
    void emitSnapshot(RemoteTargetsSnapshot value);

    ActiveRemoteProfileId *m_profile;
    RemotePlayBackend m_backend;
    ClockTimer m_timer;
    std::optional<RemoteTargetsSnapshot> m_value;
    int m_listeners = 0;
    int m_generation = 0;
    bool m_failureReported = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The presence heartbeat: a beat at once and every 30 s while an account profile is open,
// started again (with a fresh beat) when the account profile changes.
class RemotePresenceController : public QObject {
    Q_OBJECT

public:
    static constexpr Millis kBeatInterval {30000};

    RemotePresenceController(ActiveRemoteProfileId &profile, RemotePlayBackend backend, Clock &clock = Clock::system(),
        QObject *parent = nullptr);
    ~RemotePresenceController() override;

    // Computes once and follows the account profile from then on; harmless twice.
    void start();
    bool isBeating() const { return m_timer.isActive(); }

private:
    void recompute();
    QCoro::Task<> _beat(int generation, QString profileId, QString deviceId);

    ActiveRemoteProfileId *m_profile;
    RemotePlayBackend m_backend;
    ClockTimer m_timer;
    bool m_started = false;
    int m_generation = 0;
    bool m_failureReported = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Requests of other devices to play here: none on this system, the stream ends at once.
QCoro::Task<QList<QString>> remoteIncomingPlay();

// The player route a receiving device opens. `kind` "live", "series", anything else a movie;
// `id` an episode id for series.
QString buildRemotePlayLocation(const QString &kind, qint64 id, const QString &ext, const QString &title,
    const std::optional<QString> &poster, qint64 resumeMs, std::optional<qint64> seriesId, bool pinLiveSource = false);

// The dialogs and messages of one Send to TV, on the calling view.
class SendToTvUi {
public:
    virtual ~SendToTvUi() = default;
    // The calling view is still shown.
    virtual bool mounted() const = 0;
    // None when dismissed.
    virtual QCoro::Task<std::optional<RemoteTarget>> pickTarget(QList<RemoteTarget> targets) = 0;
    // True only when the viewer pressed Send.
    virtual QCoro::Task<bool> confirmSend(RemoteTarget target) = 0;
    virtual QCoro::Task<> showNoTargetHelp(RemoteTargetsStatus status) = 0;
    virtual void showSnack(const QString &text) = 0;
};

// Resolves the targets, lets the viewer choose and confirm, and posts the play request.
// True only when the request was accepted.
QCoro::Task<bool> sendToTv(SendToTvUi &ui, RemoteTargetsProvider &targets, ActiveRemoteProfileId &profile,
    RemotePlayBackend backend, QString location, QString title);

// Texts of the dialogs, in the current language.
namespace send_to_tv_text {
QString pickerHeading();
QString confirmTitle();
QString confirmBody(const QString &name);
QString cancel();
QString send();
QString sentTo(const QString &name);
QString unavailable();
QString gotIt();
QString helpTitle(RemoteTargetsStatus status);
QString helpBody(RemoteTargetsStatus status);
} // namespace send_to_tv_text

// Application-scope providers over the profiles, the account client and the storage.
ActiveRemoteProfileId *activeRemoteProfileIdProvider(Scope &scope);
RemoteTargetsProvider *remoteTargetsProvider(Scope &scope);
RemotePresenceController *remotePresenceControllerProvider(Scope &scope);
RemotePlayBackend remotePlayBackend(Scope &scope);

} // namespace orvanel
