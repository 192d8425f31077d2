#pragma once

// What the AI search screen reaches outside its own code, handed to it by the application: the
// search state kept for the life of the application, and the movie and series services the
// result tiles open their details through.

#include "shared/widgets/series/series_services.h"
#include "shared/widgets/vod_services.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class AiSearchNotifier;
class Scope;

class AiSearchServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the AI search services")
    Q_PROPERTY(orvanel::VodServices *movieServices READ movieServices CONSTANT)
    Q_PROPERTY(orvanel::SeriesServices *seriesServices READ seriesServices CONSTANT)

public:
    // The application's notifier is made on first use, through `scope`.
    AiSearchServices(Scope &scope, VodServices *movies, SeriesServices *series, QObject *parent = nullptr);
    // A given notifier (tests).
    AiSearchServices(
        AiSearchNotifier *notifier, VodServices *movies, SeriesServices *series, QObject *parent = nullptr);

    AiSearchNotifier *notifier();
    VodServices *movieServices() const { return m_movies; }
    SeriesServices *seriesServices() const { return m_series; }

private:
    Scope *m_scope = nullptr;
    QPointer<AiSearchNotifier> m_notifier;
    QPointer<VodServices> m_movies;
    QPointer<SeriesServices> m_series;
};

} // namespace orvanel
