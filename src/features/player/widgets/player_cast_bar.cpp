/*
 * Gives the cast buttons their state and carries out their taps. The getters keep nothing and read
 * the model's cast link and player on each call, so changed() is all that is needed to refresh
 * them. Taps run as detached coroutines that can outlast the button, the model or the player,
 * which is why they hold QPointers and check them again after waiting.
 */
#include "player_cast_bar.h"

#include "core/cast/remote_play.h"
#include "core/utils/async.h"
#include "features/player/cast_download_source.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_model.h"

#include <QUrl>

#include <chrono>

namespace orvanel {

namespace {

constexpr qint64 kSendToTvLeadMs = 5000;

} // namespace

// 65000 gives 60000 and 5001 gives 1; 5000 and below give 0, so the result is not negative for a
// position near the start.
qint64 _sendToTvResumeMs(qint64 positionMs)
{
    return positionMs <= kSendToTvLeadMs ? 0 : positionMs - kSendToTvLeadMs;
}

PlayerCastBar::PlayerCastBar(QObject *parent) : QObject(parent) { }

void PlayerCastBar::setModel(PlayerScreenModel *model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &PlayerScreenModel::castChanged, this, &PlayerCastBar::changed);
        // streamUrl() comes from the player's state and not from the cast link, so this signal has
        // to refresh the properties too.
        connect(m_model, &PlayerScreenModel::playerStateChanged, this, &PlayerCastBar::changed);
    }
    Q_EMIT modelChanged();
    Q_EMIT changed();
}

bool PlayerCastBar::connecting() const
{
    const PlayerCastLink *link = m_model ? m_model->castLink() : nullptr;
    return link && link->castState().connecting;
}

bool PlayerCastBar::casting() const
{
    const PlayerCastLink *link = m_model ? m_model->castLink() : nullptr;
    return link && link->castState().casting;
}

QString PlayerCastBar::streamUrl() const
{
    const PlayerNotifier *player = m_model ? m_model->playerNotifier() : nullptr;
    return player && player->state() ? player->state()->url() : QString();
}

void PlayerCastBar::tapCast(QQuickItem *context)
{
    runDetached(_tapCast(context), QStringLiteral("player_cast_button"));
}

void PlayerCastBar::tapSendToTv(QQuickItem *context)
{
    const QPointer<QQuickItem> from(context);
    // The pointers are passed as parameters, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. The wrapper also drops the bool that _sendToTv() returns.
    runDetached(
        [](QPointer<PlayerCastBar> self, QPointer<QQuickItem> from) -> QCoro::Task<> {
            if (!self)
                co_return;
            auto task = self->_sendToTv(from);
            co_await std::move(task);
        }(this, from),
        QStringLiteral("player_send_to_tv"));
}

QCoro::Task<> PlayerCastBar::_tapCast(QPointer<QQuickItem> context)
{
    const QPointer<PlayerCastLink> link = m_model ? m_model->castLink() : nullptr;
    const PlayerNotifier *player = m_model ? m_model->playerNotifier() : nullptr;
    if (!link || link->castState().connecting)
        co_return;
    // Comes before the player check, so a running cast can be stopped even when no stream is open
    // here.
    if (link->castState().casting) {
        auto task = link->stopCasting();
        co_await std::move(task);
        co_return;
    }
    if (!player || !player->state())
        co_return;
    const PlayerState &state = *player->state();
    // Copied because `state` refers into the player, which may change during the waits below;
    // nothing reads `state` after the first of them.
    QString url = state.url();
    const QString title = player->catalogTitle();
    const std::optional<QString> poster = state.poster();
    // A downloaded copy is cast from the playlist it is a copy of; without it the picker tells it
    // cannot be.
    const std::optional<TitleIdentity> download = player->downloadTitle();
    if (QUrl(url).isLocalFile() && download) {
        auto find = castStreamForDownload(player->scope(), *download, state.title(), state.ext(), player->clock());
        const std::optional<QString> stream = co_await std::move(find);
        // The link may have gone while the playlist was searched.
        if (!link)
            co_return;
        if (stream)
            url = *stream;
    }
    auto task = link->showDevicePicker(context, url, title, poster);
    co_await std::move(task);
}

QCoro::Task<bool> PlayerCastBar::_sendToTv(QPointer<QQuickItem> context)
{
    const QPointer<PlayerScreenModel> model = m_model;
    const QPointer<PlayerCastLink> link = model ? model->castLink() : nullptr;
    const QPointer<PlayerNotifier> player = model ? model->playerNotifier() : nullptr;
    if (!link || !player || !player->state())
        co_return false;
    const PlayerState &state = *player->state();
    // The engine counts in microseconds: 65,400,000 becomes 65400 ms, and the TV starts at 60400.
    // Without an engine it starts from 0.
    const qint64 positionMs = state.engine()
        ? std::chrono::duration_cast<std::chrono::milliseconds>(state.engine()->position()).count()
        : 0;
    const QString title = player->catalogTitle();
    const QString location = buildRemotePlayLocation(state.type(), state.streamId(), state.ext(), title, state.poster(),
        _sendToTvResumeMs(positionMs), state.seriesId(), state.isLive());
    auto task = link->sendToTv(context, location, title);
    // The player and its engine may be gone or replaced by the time this returns, so the state is
    // read afresh instead of through `state`. The playing check matters because togglePlayPause()
    // would start a paused stream.
    const bool sent = co_await std::move(task);
    // Playback here stops where the other device takes over; a paused one stays paused.
    if (sent && model && player && player->state() && player->state()->engine() && player->state()->engine()->playing())
        player->togglePlayPause();
    co_return sent;
}

} // namespace orvanel
