#pragma once

// Where the AI search entry's flight starts: the top bar's entry leaves its place here when it
// opens the screen, the screen's prompt bar leaves its own when the screen closes, and the other
// side flies from it. One flight at a time; taking it clears it.

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class AiSearchHeroFlight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `toTarget`: the flight goes to the prompt bar (the screen opens), else back to the entry.
    Q_INVOKABLE void launch(const QRectF &sceneRect, bool toTarget);
    // The start of a flight going the given way; an empty rectangle when there is none.
    Q_INVOKABLE QRectF take(bool toTarget);

Q_SIGNALS:
    // A flight back to the entry waits.
    void returning();

private:
    QRectF m_rect;
    bool m_toTarget = false;
    bool m_pending = false;
};

} // namespace orvanel
