#pragma once

// How often each profile's playlist is downloaded again, stored per profile, the rule that
// says from the last successful refresh whether one is due, and the two notifiers of the
// provider subscription panel.

#include "core/preferences/state_notifier.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

enum class PlaylistRefreshFrequency { manualOnly, everyOpen, daily, weekly, monthly };

namespace playlist_refresh_frequency {
// "manual_only", "every_open", "daily", "weekly", "monthly".
QString toStorage(PlaylistRefreshFrequency value);
// The value whose storage text equals the stored value's text exactly; daily otherwise.
PlaylistRefreshFrequency fromStorage(const std::optional<QVariant> &stored);
// "PlaylistRefreshFrequency." + the value's name.
QString toText(PlaylistRefreshFrequency value);
// Whether a refresh is due. Weekly and monthly count whole 24-hour days of elapsed instant
// time, so a change of daylight saving time between the two does not move the answer.
bool shouldRefresh(PlaylistRefreshFrequency value, const std::optional<QDateTime> &last, const QDateTime &now);
// True when a's local calendar date lies strictly before b's.
bool _isBeforeLocalDate(const QDateTime &a, const QDateTime &b);
} // namespace playlist_refresh_frequency

// The stored frequency of a profile (the open one for none); daily when nothing is stored, no
// profile is known or reading fails.
PlaylistRefreshFrequency getPlaylistRefreshFrequency(
    const LocalStorage &storage, const std::optional<QString> &profileId = std::nullopt);
// Does nothing when no profile is known.
QCoro::Task<> setPlaylistRefreshFrequency(
    LocalStorage &storage, PlaylistRefreshFrequency frequency, std::optional<QString> profileId = std::nullopt);

class PlaylistRefreshFrequencyNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QString frequency READ frequencyText NOTIFY changed)

public:
    explicit PlaylistRefreshFrequencyNotifier(Scope &scope, QObject *parent = nullptr);
    PlaylistRefreshFrequency state() const { return m_state; }
    QString frequencyText() const { return playlist_refresh_frequency::toStorage(m_state); }
    // Stores the frequency for the open profile, then publishes it as read back.
    QCoro::Task<> setFrequency(PlaylistRefreshFrequency frequency);
    void invalidate() override;

private:
    PlaylistRefreshFrequency m_state;
};

class PlaylistLastSuccessfulRefreshNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QDateTime lastSuccessfulRefresh READ lastSuccessfulRefresh NOTIFY changed)

public:
    explicit PlaylistLastSuccessfulRefreshNotifier(Scope &scope, QObject *parent = nullptr);
    const std::optional<QDateTime> &state() const { return m_state; }
    QDateTime lastSuccessfulRefresh() const { return m_state.value_or(QDateTime()); }
    void invalidate() override;

private:
    std::optional<QDateTime> m_state;
};

PlaylistRefreshFrequencyNotifier *playlistRefreshFrequencyProvider(Scope &scope);
PlaylistLastSuccessfulRefreshNotifier *playlistLastSuccessfulRefreshProvider(Scope &scope);

} // namespace orvanel
