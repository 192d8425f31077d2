#pragma once

// The player's view of the application's cast notifier.

#include "player_screen_services.h"

#include <QPointer>

namespace orvanel {

class CastNotifier;
class Scope;

class CastNotifierPlayerLink final : public PlayerCastLink {
    Q_OBJECT

public:
    // `appScope` holds the remote-play providers Send to TV reads; none sends nothing.
    explicit CastNotifierPlayerLink(CastNotifier &notifier, Scope *appScope = nullptr, QObject *parent = nullptr);

    PlayerCastState castState() const override;
    bool recastInProgress() const override;
    QCoro::Task<> disconnectDevice() override;
    QCoro::Task<> recast(QString url, QString title, std::optional<QString> poster, qint64 positionMs) override;
    void togglePlayPause() override;
    void skipForward() override;
    void skipBackward() override;
    QCoro::Task<> stopCasting() override;
    QCoro::Task<> showDevicePicker(
        QPointer<QQuickItem> context, QString url, QString title, std::optional<QString> poster) override;
    QCoro::Task<bool> sendToTv(QPointer<QQuickItem> context, QString location, QString title) override;

private:
    QPointer<CastNotifier> m_notifier;
    Scope *m_scope;
};

} // namespace orvanel
