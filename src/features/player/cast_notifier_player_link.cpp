/*
 * Connects the player's cast interface to the application's CastNotifier. State flows one way: a
 * change in the notifier is signalled on, and castState then builds a fresh copy for the reader.
 * Commands flow the other way and do nothing once the notifier is gone. Sending to a TV is the
 * exception, as it needs the application scope instead of the notifier.
 */
#include "cast_notifier_player_link.h"

#include "core/cast/cast_notifier.h"
#include "shared/cast/cast_device_picker.h"
#include "shared/cast/send_to_tv_dialogs.h"
#include "shared/widgets/app_snack_host.h"

namespace orvanel {

CastNotifierPlayerLink::CastNotifierPlayerLink(CastNotifier &notifier, Scope *appScope, QObject *parent)
    : PlayerCastLink(parent), m_notifier(&notifier), m_scope(appScope)
{
    connect(&notifier, &CastNotifier::changed, this, &PlayerCastLink::castStateChanged);
}

PlayerCastState CastNotifierPlayerLink::castState() const
{
    // Without a notifier the player sees the default state.
    if (!m_notifier)
        return {};
    const CastState &state = m_notifier->state();
    PlayerCastState out;
    out.connecting = state.connecting;
    out.casting = state.casting;
    out.castPlaying = state.castPlaying;
    // The device name, like the duration below, is optional in the notifier's state; when absent,
    // the field keeps its default.
    if (state.connectedDevice)
        out.deviceName = state.connectedDevice->name;
    out.error = state.error;
    out.diagnostics = state.diagnostics;
    out.resumeLocalPlayback = state.resumeLocalPlayback;
    out.castPositionMs = state.castPosition.count();
    if (state.castDuration)
        out.castDurationMs = state.castDuration->count();
    return out;
}

bool CastNotifierPlayerLink::recastInProgress() const
{
    return m_notifier && m_notifier->recastInProgress();
}

QCoro::Task<> CastNotifierPlayerLink::disconnectDevice()
{
    if (QPointer<CastNotifier> notifier = m_notifier)
        co_await notifier->disconnect();
}

QCoro::Task<> CastNotifierPlayerLink::recast(
    QString url, QString title, std::optional<QString> poster, qint64 positionMs)
{
    // The coroutine keeps its own guarded pointer, so it does not go back to the member after it
    // has started.
    const QPointer<CastNotifier> notifier = m_notifier;
    if (!notifier)
        co_return;
    const Millis position(positionMs);
    // The notifier takes the arguments in another order than this method: position and poster come
    // first, then address and title.
    auto task = notifier->recast(position, std::move(poster), std::move(url), std::move(title));
    co_await std::move(task);
}

void CastNotifierPlayerLink::togglePlayPause()
{
    if (m_notifier)
        m_notifier->togglePlayPause();
}

void CastNotifierPlayerLink::skipForward()
{
    if (m_notifier)
        m_notifier->skipForward();
}

void CastNotifierPlayerLink::skipBackward()
{
    if (m_notifier)
        m_notifier->skipBackward();
}

QCoro::Task<> CastNotifierPlayerLink::stopCasting()
{
    const QPointer<CastNotifier> notifier = m_notifier;
    if (!notifier)
        co_return;
    auto task = notifier->stopCasting();
    co_await std::move(task);
}

QCoro::Task<> CastNotifierPlayerLink::showDevicePicker(
    QPointer<QQuickItem> context, QString url, QString title, std::optional<QString> poster)
{
    const QPointer<CastNotifier> notifier = m_notifier;
    if (!notifier)
        co_return;
    // An empty title is passed on as no title at all, so the picker can tell the two apart from a
    // real name.
    std::optional<QString> castTitle;
    if (!title.isEmpty())
        castTitle = std::move(title);
    auto task
        = orvanel::showCastDevicePicker(context, *notifier, std::move(url), std::move(castTitle), std::move(poster));
    co_await std::move(task);
}

QCoro::Task<bool> CastNotifierPlayerLink::sendToTv(QPointer<QQuickItem> context, QString location, QString title)
{
    // False is also the answer when there is no scope to send from.
    if (!m_scope)
        co_return false;
    // The namespace is required here: a plain sendToTv would find this method, which hides the
    // free function of the same name.
    auto task = orvanel::sendToTv(context, *m_scope, std::move(location), std::move(title), &showSnack);
    co_return co_await std::move(task);
}

} // namespace orvanel
