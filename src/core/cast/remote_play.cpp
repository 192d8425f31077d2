/*
 * Finds the TVs open on the same account profile, announces this device to them and sends them a
 * player location. The profile's remote id drives both loops: when it changes, target polling
 * (while somebody listens) and presence beats (once started) begin again under a new generation
 * number, and answers to older generations are dropped. sendToTv() takes a target list from the
 * polling, lets the viewer choose and confirm, then posts the location. The providers at the end
 * tie these objects to a Scope and reach the backend through replaceable functions.
 */
#include "core/cast/remote_play.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_client_watch.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_providers.h"
#include "core/observability/observability.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/local_storage_watch.h"
#include "core/utils/async.h"
#include "core/utils/json.h"
#include "core/utils/provider.h"
#include "core/utils/signal_wait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

namespace orvanel {

// ---- the account profile ----

ActiveRemoteProfileId::ActiveRemoteProfileId(std::function<Reading()> read, QObject *parent)
    : QObject(parent), m_read(std::move(read))
{
    // The first reading is taken without a signal; changed() tells only of later moves.
    m_reading = m_read();
    m_value = m_reading.remoteId;
}

// Tells a profile that is open but has no remote id from having no profile at all. A profile count
// of zero gives false, so an empty list is not taken for a missing link.
bool ActiveRemoteProfileId::openWithoutLink() const
{
    return !m_value && !m_reading.activeProfileId.isEmpty() && m_reading.profileCount > 0;
}

void ActiveRemoteProfileId::recompute()
{
    // The reading is replaced even when no signal follows, so openWithoutLink() answers from the
    // newest profile count.
    m_reading = m_read();
    const std::optional<QString> &read = m_reading.remoteId;
    // An empty id counts as no id. Going from "r9" to "" therefore emits changed() with no value,
    // while going from no value to "" emits nothing.
    const bool linked = read && !read->isEmpty();
    if (linked == m_value.has_value() && (!linked || *read == *m_value))
        return;
    m_value = linked ? read : std::nullopt;
    Q_EMIT changed();
}

// ---- targets ----

namespace {

// Built outside the coroutines: g++ 12 mishandles braced temporaries inside them.
RemoteTargetsSnapshot snapshotOf(RemoteTargetsStatus status, QList<RemoteTarget> targets = {})
{
    RemoteTargetsSnapshot out;
    out.status = status;
    out.targets = std::move(targets);
    return out;
}

} // namespace

RemoteTargetsProvider::RemoteTargetsProvider(
    ActiveRemoteProfileId &profile, RemotePlayBackend backend, Clock &clock, QObject *parent)
    : QObject(parent), m_profile(&profile), m_backend(std::move(backend)), m_timer(clock)
{
    // Without listeners there is nothing to restart: the first listen() reads the profile and the
    // backend afresh.
    const auto inputChanged = [this] {
        if (isListened())
            restart();
    };
    connect(&profile, &ActiveRemoteProfileId::changed, this, inputChanged);
    if (m_backend.watchInputs)
        m_backend.watchInputs(this, inputChanged);
}

// A _poll() still waiting for its answer holds its own copy of this flag, and reads it before
// touching a member.
RemoteTargetsProvider::~RemoteTargetsProvider()
{
    *m_alive = false;
}

// The first listener starts the polling, later ones join it. With no remote profile the snapshot
// is emitted inside this call, so a caller who needs it must be connected beforehand.
RemoteTargetsProvider::Listener RemoteTargetsProvider::listen()
{
    if (m_listeners++ == 0)
        restart();
    // The handle may outlive the provider; letting go of it then does nothing.
    QPointer<RemoteTargetsProvider> self(this);
    return Listener(static_cast<void *>(this), [self](void *) {
        if (self)
            self->release();
    });
}

void RemoteTargetsProvider::release()
{
    if (--m_listeners == 0)
        stop();
}

// The raised generation makes a request still under way drop its answer. The value is cleared as
// well, so the next listener does not start from an old list.
void RemoteTargetsProvider::stop()
{
    ++m_generation;
    m_timer.stop();
    m_value.reset();
}

void RemoteTargetsProvider::restart()
{
    stop();
    m_failureReported = false;
    // Read after stop() has raised it: a number taken earlier would make the new poll discard its
    // own answer.
    const int generation = m_generation;
    // No timer is set without a profile; the profile's changed() signal is what brings the polling
    // back.
    if (!m_profile->value()) {
        emitSnapshot(snapshotOf(RemoteTargetsStatus::noProfile));
        return;
    }
    runDetached(_poll(generation), QStringLiteral("remote_targets"));
}

void RemoteTargetsProvider::emitSnapshot(RemoteTargetsSnapshot value)
{
    // Stored before the signal, so that a slot or a woken coroutine reading value() finds this
    // snapshot.
    m_value = value;
    Q_EMIT snapshot(value);
}

// One round: ask, publish, then set the timer for the next round. As the timer starts only after
// the answer, a slow request delays the following round of its generation instead of overlapping
// it.
QCoro::Task<> RemoteTargetsProvider::_poll(int generation)
{
    const auto alive = m_alive;
    const QString profileId = m_profile->value().value_or(QString());
    const QString deviceId = m_backend.deviceId();
    // Success and failure are both kept until after the try block, so that one generation check
    // covers them before anything is published or reported.
    std::optional<RemoteTargetsSnapshot> result;
    std::exception_ptr failure;
    try {
        auto request = m_backend.getRemoteTargets(profileId, deviceId);
        QList<RemoteTarget> targets = co_await std::move(request);
        result = snapshotOf(RemoteTargetsStatus::ok, std::move(targets));
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag must be tested first: m_generation may only be read while the object exists.
    if (!*alive || generation != m_generation)
        co_return;
    if (result) {
        m_failureReported = false;
        emitSnapshot(std::move(*result));
    } else {
        // Without an isTransient function every failure counts as lasting.
        const bool transient = m_backend.isTransient && m_backend.isTransient(failure);
        // One report per run of failures; a success arms it again. With lasting failures A and B,
        // a success, then C, only A and C are reported. A transient failure does not use up the
        // report, so a lasting one after it still gets through.
        if (!m_failureReported && !transient) {
            m_failureReported = true;
            if (m_backend.reportError)
                m_backend.reportError(failure, QStringLiteral("remote_targets"));
        }
        // A failed lookup replaces the previous list, so TVs found earlier are not offered while
        // the backend cannot be asked.
        RemoteTargetsSnapshot unavailable = snapshotOf(RemoteTargetsStatus::unavailable);
        emitSnapshot(std::move(unavailable));
    }
    // A listener of the snapshot may have let go meanwhile.
    if (!*alive || generation != m_generation)
        co_return;
    QPointer<RemoteTargetsProvider> self(this);
    m_timer.start(kPollInterval, [self, generation] {
        // Checked again when the timer fires, since the provider may be gone or restarted by then.
        if (self && generation == self->m_generation)
            runDetached(self->_poll(generation), QStringLiteral("remote_targets"));
    });
}

// ---- presence ----

// Presence cannot start although a profile is open.
class RemotePresenceStateError : public AppException {
public:
    using AppException::AppException;
};

RemotePresenceController::RemotePresenceController(
    ActiveRemoteProfileId &profile, RemotePlayBackend backend, Clock &clock, QObject *parent)
    : QObject(parent), m_profile(&profile), m_backend(std::move(backend)), m_timer(clock)
{
    // A new account client or storage starts over with a fresh beat.
    if (m_backend.watchInputs) {
        // Changes before start() are ignored; start() reads the current inputs itself.
        m_backend.watchInputs(this, [this] {
            if (m_started)
                recompute();
        });
    }
}

// Tells a _beat() still waiting for its answer that the controller is gone.
RemotePresenceController::~RemotePresenceController()
{
    *m_alive = false;
}

void RemotePresenceController::start()
{
    // Only the first call acts, so the profile signal is connected once and a repeated start sends
    // no extra beat.
    if (std::exchange(m_started, true))
        return;
    connect(m_profile, &ActiveRemoteProfileId::changed, this, &RemotePresenceController::recompute);
    recompute();
}

// Begins presence anew: the old timer stops, answers to earlier beats no longer count, and a
// failure may be reported again. With a remote profile one beat goes out at once and the timer
// brings the next ones.
void RemotePresenceController::recompute()
{
    const int generation = ++m_generation;
    m_timer.stop();
    m_failureReported = false;
    const std::optional<QString> profileId = m_profile->value();
    if (!profileId) {
        // Having no profile open is normal and stays silent; only an open profile without a remote
        // id is reported. Either way no beat is sent until the next recompute().
        if (m_profile->openWithoutLink() && m_backend.reportError) {
            try {
                // Thrown and caught on the spot because reportError takes an exception_ptr.
                throw RemotePresenceStateError(QStringLiteral("active profile has no backend remoteId"));
            } catch (...) {
                m_backend.reportError(std::current_exception(), QStringLiteral("remote_presence_no_profile"));
            }
        }
        return;
    }
    // Read once and reused by the timed beats. New storage may mean another id, and comes back
    // through watchInputs to be read here again.
    const QString deviceId = m_backend.deviceId();
    runDetached(_beat(generation, *profileId, deviceId), QStringLiteral("remote_presence"));
    QPointer<RemotePresenceController> self(this);
    const QString id = *profileId;
    m_timer.start(
        kBeatInterval,
        [self, generation, id, deviceId] {
            if (self && generation == self->m_generation)
                runDetached(self->_beat(generation, id, deviceId), QStringLiteral("remote_presence"));
        },
        true);
}

// Sends one presence message. Unlike _poll() it sets no timer, and its outcome matters only for
// error reporting: a failed beat changes nothing in the schedule.
QCoro::Task<> RemotePresenceController::_beat(int generation, QString profileId, QString deviceId)
{
    const auto alive = m_alive;
    std::exception_ptr failure;
    try {
        auto request = m_backend.postRemotePresence(deviceId, kRemoteDeviceKind, kRemoteDeviceName, profileId);
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // A beat for an earlier profile or client must neither report its failure nor clear the flag
    // of the current run.
    if (!*alive || generation != m_generation)
        co_return;
    if (!failure) {
        m_failureReported = false;
        co_return;
    }
    const bool transient = m_backend.isTransient && m_backend.isTransient(failure);
    // The same rule as in _poll(): one report per run of lasting failures, and transient ones
    // leave the flag alone.
    if (!transient && !m_failureReported) {
        m_failureReported = true;
        if (m_backend.reportError)
            m_backend.reportError(failure, QStringLiteral("remote_presence"));
    }
}

QCoro::Task<QList<QString>> remoteIncomingPlay()
{
    co_return {};
}

// ---- the location ----

namespace {

QString component(const QString &text)
{
    // Percent-encoded text is plain ASCII, so Latin-1 loses nothing. A space becomes "%20" here.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The standard query form: a space is "+", everything else outside the unreserved set is
// percent-encoded.
QString queryComponent(const QString &text)
{
    // Spaces are left out of the encoding and then turned into "+". A real plus sign is already
    // "%2B" by then, so the two stay apart: "A+B C" gives "A%2BB+C".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ")).replace(QLatin1Char(' '), QLatin1Char('+'));
}

} // namespace

// Builds the player route with its query. A kind other than "live" and "series" gets the movie
// route. Live carries no resume position, and the series id is used by series alone.
QString buildRemotePlayLocation(const QString &kind, qint64 id, const QString &ext, const QString &title,
    const std::optional<QString> &poster, qint64 resumeMs, std::optional<qint64> seriesId, bool pinLiveSource)
{
    // A missing or blank poster becomes an empty string: live leaves the parameter out, while
    // series and movie keep an empty "poster=".
    const QString cover = poster.value_or(QString()).trimmed();
    const QString idText = QString::number(id);
    if (kind == u"live") {
        // Id 7, title "News 1" and extension "ts" give "/player/live/7?title=News%201&ext=ts".
        QString out = QStringLiteral("/player/live/") + idText + QStringLiteral("?title=") + component(title)
            + QStringLiteral("&ext=") + component(ext);
        if (pinLiveSource)
            out += QStringLiteral("&pinSource=1");
        if (!cover.isEmpty())
            out += QStringLiteral("&poster=") + component(cover);
        return out;
    }
    if (kind == u"series") {
        // Series use the "+" form for spaces. Id 7, "mkv", 90000 ms, series 3, title "Part 2" and
        // no poster give "/player/series/7?ext=mkv&resume=90000&seriesId=3&title=Part+2&poster=".
        QString out = QStringLiteral("/player/series/") + idText + QStringLiteral("?ext=") + queryComponent(ext)
            + QStringLiteral("&resume=") + QString::number(resumeMs);
        if (seriesId)
            out += QStringLiteral("&seriesId=") + QString::number(*seriesId);
        return out + QStringLiteral("&title=") + queryComponent(title) + QStringLiteral("&poster=")
            + queryComponent(cover);
    }
    // The extension is encoded like the other values, so a strange one cannot add parameters.
    return QStringLiteral("/player/movie/") + idText + QStringLiteral("?ext=") + component(ext)
        + QStringLiteral("&title=") + component(title) + QStringLiteral("&poster=") + component(cover)
        + QStringLiteral("&resume=") + QString::number(resumeMs);
}

// ---- Send to TV ----

namespace send_to_tv_text {

namespace {
// Looks the text up at each call, so a changed language shows the next time. The context must
// equal the one in the QT_TRANSLATE_NOOP marks, or the translation is not found.
QString translated(const char *text)
{
    return QCoreApplication::translate("SendToTv", text);
}
} // namespace

QString pickerHeading()
{
    return translated(QT_TRANSLATE_NOOP("SendToTv", "Send to TV"));
}
QString confirmTitle()
{
    return translated(QT_TRANSLATE_NOOP("SendToTv", "Send to TV?"));
}
QString confirmBody(const QString &name)
{
    // The name goes in after the translation, so the lookup key stays constant and a translation
    // may place %1 where it likes.
    return translated(QT_TRANSLATE_NOOP("SendToTv",
                          "“%1” is connected on the same profile. The video you're watching will start playing on it "
                          "(resuming a few seconds before your current position)."))
        .arg(name);
}
QString cancel()
{
    return translated(QT_TRANSLATE_NOOP("SendToTv", "Cancel"));
}
QString send()
{
    return translated(QT_TRANSLATE_NOOP("SendToTv", "Send"));
}
QString sentTo(const QString &name)
{
    return translated(QT_TRANSLATE_NOOP("SendToTv", "Sent to %1")).arg(name);
}
QString unavailable()
{
    return translated(QT_TRANSLATE_NOOP("SendToTv", "TV unavailable"));
}
QString gotIt()
{
    return translated(QT_TRANSLATE_NOOP("SendToTv", "Got it"));
}
// Meant for a snapshot without targets, so `ok` here means that the lookup worked and found no TV.
QString helpTitle(RemoteTargetsStatus status)
{
    switch (status) {
    case RemoteTargetsStatus::ok:
        return translated(QT_TRANSLATE_NOOP("SendToTv", "No TV connected"));
    case RemoteTargetsStatus::noProfile:
        return translated(QT_TRANSLATE_NOOP("SendToTv", "Profile not synced"));
    case RemoteTargetsStatus::unavailable:
        // Shares the return below the switch, which also gives the function a result for a value
        // outside the enum.
        break;
    }
    return translated(QT_TRANSLATE_NOOP("SendToTv", "Lookup failed"));
}
// Goes with helpTitle(): the same status must be given to both, or the advice does not fit the
// heading.
QString helpBody(RemoteTargetsStatus status)
{
    switch (status) {
    case RemoteTargetsStatus::ok:
        return translated(QT_TRANSLATE_NOOP("SendToTv",
            "Install OrvanelTV on your TV and sign in with the same account, then pick this profile. Your TV will "
            "show up here and you'll be able to send playback to it in one tap."));
    case RemoteTargetsStatus::noProfile:
        return translated(QT_TRANSLATE_NOOP("SendToTv",
            "This profile is not linked to your OrvanelTV account yet, so your devices cannot see each other. Go "
            "back to the profile picker and select it again, or sign in again."));
    case RemoteTargetsStatus::unavailable:
        break;
    }
    return translated(QT_TRANSLATE_NOOP("SendToTv",
        "OrvanelTV could not be reached to list your TVs. Check your connection, then try again. Your TVs may well "
        "be on: it is the lookup that failed, not them."));
}

} // namespace send_to_tv_text

namespace {

// Listens by hand until the first snapshot when the provider holds none.
QCoro::Task<RemoteTargetsSnapshot> _resolveTargets(RemoteTargetsProvider &provider)
{
    // A value is held only while somebody listens, so it comes from the running polling and saves
    // a request.
    if (provider.value())
        co_return *provider.value();
    // The provider may be destroyed during the wait.
    QPointer<RemoteTargetsProvider> guard(&provider);
    // Set up before listen(), which emits inside the call when there is no remote profile; a wait
    // made afterwards would miss that snapshot.
    SignalWait first = nextSignal(&provider, &RemoteTargetsProvider::snapshot);
    // Kept to the end of the coroutine. If it is the only listener, letting go stops the polling
    // and clears the value.
    RemoteTargetsProvider::Listener listener = provider.listen();
    const bool came = co_await first;
    if (!came || !guard || !guard->value())
        co_return snapshotOf(RemoteTargetsStatus::unavailable);
    // The snapshot is copied into the result before `listener` goes and may clear it.
    co_return *guard->value();
}

} // namespace

// Runs the whole dialogue and gives true only when the backend accepted the message. `ui` must
// outlive the coroutine, because mounted() is asked after the waits, each of which may see the
// screen close.
QCoro::Task<bool> sendToTv(SendToTvUi &ui, RemoteTargetsProvider &targets, ActiveRemoteProfileId &profile,
    RemotePlayBackend backend, QString location, QString title)
{
    // The profile object may go away while the dialogs are open; that counts as having no profile.
    QPointer<ActiveRemoteProfileId> profileGuard(&profile);
    const RemoteTargetsSnapshot snapshot = co_await _resolveTargets(targets);
    if (!ui.mounted())
        co_return false;
    // True for a missing profile, a failed lookup and a lookup that found nothing; the status
    // picks the help text.
    if (snapshot.targets.isEmpty()) {
        co_await ui.showNoTargetHelp(snapshot.status);
        co_return false;
    }
    std::optional<RemoteTarget> target;
    // A single TV needs no picker, but the viewer still confirms it below.
    if (snapshot.targets.size() == 1) {
        target = snapshot.targets.first();
    } else {
        target = co_await ui.pickTarget(snapshot.targets);
        if (!target)
            co_return false;
    }
    if (!ui.mounted())
        co_return false;
    const bool confirmed = co_await ui.confirmSend(*target);
    if (!confirmed || !ui.mounted())
        co_return false;
    // Read after the dialogs, so the message carries the remote id linked at the time of sending.
    // If the link is gone by then, nothing is sent.
    const std::optional<QString> profileId = profileGuard ? profileGuard->value() : std::nullopt;
    if (!profileId)
        co_return false;

    // The message body is an object such as {"location":"/player/movie/7?ext=mkv","title":"Part
    // 2"}; the writer takes care of the quoting.
    json::Writer content;
    content.startObject().key("location").value(location).key("title").value(title).endObject();
    try {
        auto request = backend.sendRemotePlay(content.data(), *profileId, target->deviceId);
        // A failure ends here as a short notice and a false result; it is not passed on to the
        // caller.
        co_await std::move(request);
    } catch (...) {
        if (ui.mounted())
            ui.showSnack(send_to_tv_text::unavailable());
        co_return false;
    }
    if (ui.mounted())
        ui.showSnack(send_to_tv_text::sentTo(target->name));
    // Still true when the screen has closed meanwhile, as the message has gone out.
    co_return true;
}

// ---- application-scope providers ----

ActiveRemoteProfileId *activeRemoteProfileIdProvider(Scope &scope)
{
    // Joins two sources, the active profile's local id and the profile list, into one remote id.
    // With profiles a (no remote id) and b (remote id "r9"), active b reads "r9"; active a reads
    // no id, and openWithoutLink() is then true.
    return scope.get<ActiveRemoteProfileId>(QStringLiteral("activeRemoteProfileIdProvider"), [](Scope &owner) {
        ActiveProfileIdNotifier *active = activeProfileIdProvider(owner);
        ViewerProfilesProvider *profiles = viewerProfilesProvider(owner);
        // The reader is kept by the holder and may run when one of its sources has already gone.
        QPointer<ActiveProfileIdNotifier> activeGuard(active);
        QPointer<ViewerProfilesProvider> profilesGuard(profiles);
        auto *holder = new ActiveRemoteProfileId(
            [activeGuard, profilesGuard] {
                ActiveRemoteProfileId::Reading reading;
                reading.activeProfileId = activeGuard ? activeGuard->activeProfileId() : QString();
                // Without a list no id can be found, so the profile reads as not linked until the
                // list's changed() signal brings a new reading.
                if (!profilesGuard || !profilesGuard->value())
                    return reading;
                const QList<ViewerProfile> &list = *profilesGuard->value();
                reading.profileCount = int(list.size());
                if (reading.activeProfileId.isEmpty())
                    return reading;
                for (const ViewerProfile &p : list) {
                    if (p.id == reading.activeProfileId) {
                        // An empty remote id is left out, so the value taken by the constructor
                        // follows the same rule as recompute().
                        if (p.remoteId && !p.remoteId->isEmpty())
                            reading.remoteId = p.remoteId;
                        break;
                    }
                }
                return reading;
            },
            &owner);
        // Either source triggers a full new reading; recompute() swallows those that leave the id
        // as it was.
        QObject::connect(active, &ActiveProfileIdNotifier::changed, holder, &ActiveRemoteProfileId::recompute);
        QObject::connect(profiles, &ProviderBase::changed, holder, &ActiveRemoteProfileId::recompute);
        return holder;
    });
}

// Each function looks its client or storage up when called, so a replaced one is used from the
// next call on. The scope is held weakly, since these functions can outlive it.
RemotePlayBackend remotePlayBackend(Scope &scope)
{
    QPointer<Scope> scopePtr(&scope);
    RemotePlayBackend backend;
    // This lambda is no coroutine itself: with the scope gone the exception leaves the call, not
    // the awaited task. Callers therefore make the call inside their try block too.
    backend.getRemoteTargets = [scopePtr](QString profileId, QString deviceId) -> QCoro::Task<QList<RemoteTarget>> {
        if (!scopePtr)
            throw OperationCancelled();
        return orvanelBackendClientProvider(*scopePtr)->getRemoteTargets(profileId, deviceId);
    };
    backend.postRemotePresence
        = [scopePtr](QString deviceId, QString kind, QString name, QString profileId) -> QCoro::Task<> {
        if (!scopePtr)
            throw OperationCancelled();
        return orvanelBackendClientProvider(*scopePtr)->postRemotePresence(deviceId, kind, name, profileId);
    };
    backend.sendRemotePlay = [scopePtr](QByteArray content, QString profileId, QString target) -> QCoro::Task<> {
        if (!scopePtr)
            throw OperationCancelled();
        return orvanelBackendClientProvider(*scopePtr)->sendRemotePlay(content, profileId, target);
    };
    backend.deviceId = [scopePtr]() -> QString {
        return scopePtr ? localStorageProvider(*scopePtr)->getOrCreateRemoteDeviceId() : QString();
    };
    // Reporting runs detached, so the polling and the beats do not wait for it.
    backend.reportError = [](std::exception_ptr error, const QString &context) {
        runDetached(reportError(std::move(error), QString(), context), QStringLiteral("reportError"));
    };
    backend.isTransient = [](const std::exception_ptr &error) { return isTransientNetworkError(error); };
    backend.watchInputs = [scopePtr](QObject *context, std::function<void()> onChange) {
        if (!scopePtr)
            return;
        // Both replacements lead to the same callback: it is copied for the first registration and
        // moved into the second.
        onOrvanelBackendClientReplaced(*scopePtr, context, onChange);
        onLocalStorageReplaced(*scopePtr, context, std::move(onChange));
    };
    return backend;
}

RemoteTargetsProvider *remoteTargetsProvider(Scope &scope)
{
    // Creating the provider sends no request; polling waits for the first listen().
    return scope.get<RemoteTargetsProvider>(QStringLiteral("remoteTargetsProvider"), [](Scope &owner) {
        return new RemoteTargetsProvider(
            *activeRemoteProfileIdProvider(owner), remotePlayBackend(owner), Clock::system(), &owner);
    });
}

RemotePresenceController *remotePresenceControllerProvider(Scope &scope)
{
    // Creating the controller sends no beat; somebody has to call start().
    return scope.get<RemotePresenceController>(QStringLiteral("remotePresenceControllerProvider"), [](Scope &owner) {
        return new RemotePresenceController(
            *activeRemoteProfileIdProvider(owner), remotePlayBackend(owner), Clock::system(), &owner);
    });
}

} // namespace orvanel
