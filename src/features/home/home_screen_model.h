#pragma once

// The home page's choices: which face it shows (the search view while the top bar's search
// session is open or its settled text is not empty, blanks included; else the hero and the
// rails), the rails shown one after another (`HomeDeferredRail`), and the start-up work 5 s
// after the first frame (the search worker's indexes, then the genre rails' posters).

#include "core/utils/clock.h"
#include "features/home/home_services.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

class HomeSearchService;

// The sizes shared by the home rails and the search groups.
class HomeRailCatalogMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double railHeight MEMBER railHeight CONSTANT)
    Q_PROPERTY(double cardWidth MEMBER cardWidth CONSTANT)
    Q_PROPERTY(double cardHeight MEMBER cardHeight CONSTANT)

public:
    static constexpr double kRailHeight = 400;
    static constexpr double kCardWidth = 220;
    static constexpr double kCardHeight = 320;

    double railHeight = kRailHeight;
    double cardWidth = kCardWidth;
    double cardHeight = kCardHeight;

    // The same values for every layout family.
    static HomeRailCatalogMetrics *create(QQmlEngine *, QJSEngine *);

private:
    explicit HomeRailCatalogMetrics(QObject *parent = nullptr) : QObject(parent) { }
};

inline constexpr Millis kHomeWarmupDelay {5000};

// Loads the profile's search indexes into the home search worker; nothing without an index
// file. Every error is swallowed.
QCoro::Task<> _warmHomeSearchService(QPointer<HomeServices> services);

class HomeScreenModel : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::HomeServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool searchView READ isSearchView NOTIFY faceChanged)
    // The settled search text, as typed.
    Q_PROPERTY(QString query READ query NOTIFY faceChanged)
    // False while the open profile has no playlist: the page offers to add one.
    Q_PROPERTY(bool hasPlaylist READ hasPlaylist NOTIFY hasPlaylistChanged)
    // The playlist's first load failed (its reason, localised); empty otherwise.
    Q_PROPERTY(QString loadFailure READ loadFailure NOTIFY hasPlaylistChanged)

public:
    explicit HomeScreenModel(QQuickItem *parent = nullptr);
    ~HomeScreenModel() override;

    HomeServices *services() const { return m_services; }
    void setServices(HomeServices *services);
    bool isSearchView() const { return m_searchView; }
    QString query() const { return m_query; }
    bool hasPlaylist() const { return m_hasPlaylist; }
    QString loadFailure() const { return m_loadFailure; }
    // Loads the playlist again after its first load failed.
    Q_INVOKABLE void retryLoad();
    // The playlist dialog for the open profile (the way out of a page without a playlist).
    Q_INVOKABLE void openPlaylistDialog();
    bool warmupStarted() const { return m_warmupStarted; }

Q_SIGNALS:
    void servicesChanged();
    void faceChanged();
    void hasPlaylistChanged();

protected:
    void componentComplete() override;

private:
    void connectInputs();
    void readFace();
    void readPlaylist();
    void onFirstFrame();
    FrameClock &frames() const;
    static QCoro::Task<> runWarmup(QPointer<HomeScreenModel> self);

    QPointer<HomeServices> m_services;
    QList<QMetaObject::Connection> m_connections;
    bool m_searchView = false;
    bool m_hasPlaylist = true;
    QString m_loadFailure;
    QString m_query;
    bool m_warmupStarted = false;
    bool m_frameRequested = false;
};

// Shows its placeholder until `delay` has passed since it was made, then its rail. The timer
// is never restarted and goes with the item.
class HomeDeferredRail : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::HomeServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    explicit HomeDeferredRail(QQuickItem *parent = nullptr);
    ~HomeDeferredRail() override;

    HomeServices *services() const { return m_services; }
    void setServices(HomeServices *services);
    int delay() const { return m_delay; }
    void setDelay(int delay);
    bool isReady() const { return m_ready; }
    bool timerRunning() const { return m_timer && m_timer->isActive(); }

Q_SIGNALS:
    void servicesChanged();
    void delayChanged();
    void readyChanged();

protected:
    void componentComplete() override;

private:
    void startTimer();

    QPointer<HomeServices> m_services;
    int m_delay = 0;
    bool m_ready = false;
    std::unique_ptr<ClockTimer> m_timer;
};

} // namespace orvanel
