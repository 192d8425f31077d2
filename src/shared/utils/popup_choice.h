#pragma once

// The bridge between a popup drawn in QML (a card's menu, a dialog, a sheet) and the coroutine
// waiting for its answer: the first choice or dismissal wins, later calls do nothing.

#include <QObject>
#include <QString>

namespace orvanel {

class PopupChoice : public QObject {
    Q_OBJECT

public:
    explicit PopupChoice(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE void choose(const QString &action)
    {
        if (m_done)
            return;
        m_done = true;
        Q_EMIT done(action);
    }
    Q_INVOKABLE void dismiss() { choose(QString()); }

Q_SIGNALS:
    // The chosen action's name; empty when dismissed.
    void done(const QString &action);

private:
    bool m_done = false;
};

} // namespace orvanel
