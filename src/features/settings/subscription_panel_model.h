#pragma once

// The "Profiles & playlists" panel: the open profile's playlist (the provider card or the
// missing-playlist card), copying its links, removing it, refreshing it now or cancelling the
// refresh, and how often it refreshes by itself. Every step after a wait checks that the panel
// still exists before it shows a message, changes its flag or navigates.

#include "core/preferences/playlist_refresh_schedule.h"
#include "core/values/viewer_profile.h"
#include "features/settings/settings_services.h"
#include "shared/router/app_router.h"
#include <QQuickItem>

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The frequencies in the order the dropdown offers them.
const QList<PlaylistRefreshFrequency> &_playlistRefreshFrequencies();
QString _playlistRefreshFrequencyLabel(PlaylistRefreshFrequency frequency);
// "Last refresh: never", or the medium date and the time of day in `locale`'s language.
// The bar's value: the progress clamped to 0..1, or -1 (indeterminate) when it is not above 0.
double _refreshBarValue(double progress);
QString _playlistLastRefreshText(const std::optional<QDateTime> &time, const QLocale &locale);

class SubscriptionPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(bool hasCredential READ hasCredential NOTIFY credentialChanged)
    Q_PROPERTY(bool removing READ removing NOTIFY removingChanged)
    // The removal's confirmation is on screen.
    Q_PROPERTY(bool confirmingRemoval READ confirmingRemoval NOTIFY removingChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshChanged)
    // Progress 0..1; negative: indeterminate.
    Q_PROPERTY(double progress READ progress NOTIFY refreshChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY refreshChanged)
    Q_PROPERTY(QStringList frequencyLabels READ frequencyLabels NOTIFY textsChanged)
    Q_PROPERTY(int frequencyIndex READ frequencyIndex NOTIFY frequencyChanged)
    Q_PROPERTY(QString lastRefreshText READ lastRefreshText NOTIFY frequencyChanged)

public:
    explicit SubscriptionPanelModel(QObject *parent = nullptr);

    SettingsServices *services() const { return m_services; }
    void setServices(SettingsServices *services);
    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);

    bool hasCredential() const;
    bool removing() const { return m_removing; }
    bool confirmingRemoval() const { return m_confirming; }
    bool refreshing() const;
    double progress() const;
    QString progressText() const;
    QStringList frequencyLabels() const;
    int frequencyIndex() const;
    QString lastRefreshText() const;

    // The M3U link with the default live format, the Player API link.
    QString m3uUrl() const;
    QString playerApiUrl() const;

    Q_INVOKABLE void copyM3uUrl();
    Q_INVOKABLE void copyPlayerApiUrl();
    // Asks for the confirmation (nothing while a removal runs).
    Q_INVOKABLE void removePlaylist();
    // The confirmation's answer; false also when it was dismissed.
    Q_INVOKABLE void answerRemoval(bool confirmed);
    QCoro::Task<> _removeConfirmed();
    Q_INVOKABLE void refreshNow();
    Q_INVOKABLE void cancelRefresh();
    Q_INVOKABLE void setFrequency(int index);
    QCoro::Task<> _setFrequency(PlaylistRefreshFrequency frequency);
    // The playlist dialog for the open profile.
    Q_INVOKABLE void editPlaylist(QQuickItem *context);
    Q_INVOKABLE void addPlaylist(QQuickItem *context);
    QCoro::Task<> _addPlaylist(QQuickItem *context);

Q_SIGNALS:
    void servicesChanged();
    void routerChanged();
    void credentialChanged();
    void removingChanged();
    void refreshChanged();
    void textsChanged();
    void frequencyChanged();

private:
    void _copyUrl(const QString &label, const QString &url);
    void setRemoving(bool removing);
    std::optional<ViewerProfile> activeProfile() const;

    QPointer<SettingsServices> m_services;
    QPointer<AppRouter> m_router;
    bool m_removing = false;
    bool m_confirming = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvanel
