/*
 * Stands in for casting and health reporting without any device: calls are counted or their
 * arguments kept in public fields, which a test reads afterwards. The coroutines never suspend, so
 * their records are complete when the call returns. Cast state changes only through set(), which
 * the test calls itself or disconnectDevice() calls for it; recasts, sends and toggles leave it
 * alone.
 */
#pragma once

// The player screen's outside services as the tests drive them: a cast the test sets, and a
// health reporter that counts.

#include "features/player/player_screen_services.h"

#include <QStringList>

namespace orvanel::testing {

class FakeCast final : public PlayerCastLink {
public:
    PlayerCastState state;
    bool recasting = false;
    int disconnects = 0;
    int toggles = 0;
    int skips = 0;

    PlayerCastState castState() const override { return state; }
    bool recastInProgress() const override { return recasting; }
    // Like the cast notifier: no device and nothing casting afterwards.
    QCoro::Task<> disconnectDevice() override
    {
        // Counted before the state is cleared, so a slot on castStateChanged already sees the new
        // count.
        ++disconnects;
        set({});
        co_return;
    }
    struct Recast {
        QString url;
        QString title;
        qint64 positionMs = 0;
    };
    QList<Recast> recasts;
    QCoro::Task<> recast(QString url, QString title, std::optional<QString>, qint64 positionMs) override
    {
        recasts.append({url, title, positionMs});
        co_return;
    }
    // The cast button and Send to TV.
    int stops = 0;
    QStringList pickerUrls;
    QStringList pickerTitles;
    struct Send {
        QString location;
        QString title;
    };
    QList<Send> sends;
    // The answer sendToTv() gives; a refused send is still recorded in `sends`.
    bool sendAccepted = true;
    QCoro::Task<> stopCasting() override
    {
        ++stops;
        co_return;
    }
    QCoro::Task<> showDevicePicker(QPointer<QQuickItem>, QString url, QString title, std::optional<QString>) override
    {
        pickerUrls.append(url);
        pickerTitles.append(title);
        co_return;
    }
    QCoro::Task<bool> sendToTv(QPointer<QQuickItem>, QString location, QString title) override
    {
        sends.append({location, title});
        co_return sendAccepted;
    }
    void togglePlayPause() override { ++toggles; }
    // Both directions raise the same counter, so `skips` tells how many, not which way.
    void skipForward() override { ++skips; }
    void skipBackward() override { ++skips; }
    void set(PlayerCastState next)
    {
        // Stored before the signal, so listeners that call castState() read the new state. The
        // signal goes out even when nothing differs.
        state = std::move(next);
        Q_EMIT castStateChanged();
    }
};

class CountingHealth final : public PlaybackHealthReporter {
public:
    int started = 0;
    int ended = 0;
    int failed = 0;
    void onPlaybackStarted() override { ++started; }
    void onPlaybackEnded() override { ++ended; }
    void onPlaybackFailed() override { ++failed; }
};

} // namespace orvanel::testing
