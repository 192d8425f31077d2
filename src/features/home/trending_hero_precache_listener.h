#pragma once

// Keeps the hero backdrops of the current trending list in the image cache: 3 s after the
// application's first frame, and on every change of the matched or the raw trending movies
// (the raw list only while no matched movie exists). Draws nothing.

#include "features/home/home_services.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

inline constexpr Millis kTrendingHeroPrecacheDelay {3000};

class TrendingHeroPrecacheListener : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::HomeServices *services READ services WRITE setServices NOTIFY servicesChanged)

public:
    explicit TrendingHeroPrecacheListener(QQuickItem *parent = nullptr);

    HomeServices *services() const { return m_services; }
    void setServices(HomeServices *services);

    // Every address handed to the precacher so far (tests).
    const QStringList &precached() const { return m_precached; }

Q_SIGNALS:
    void servicesChanged();

protected:
    void componentComplete() override;

private:
    void connectInputs();
    void onFirstFrame();
    void _precacheFromMatched();
    void _precacheFromTrending();
    void _precacheUrls(const QStringList &urls);

    QPointer<HomeServices> m_services;
    QList<QMetaObject::Connection> m_connections;
    std::unique_ptr<ClockTimer> m_delay;
    bool m_frameRequested = false;
    QStringList m_precached;
};

} // namespace orvanel
