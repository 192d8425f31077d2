#pragma once

// The buttons at the right end of the full bars that take playback elsewhere: an outside
// player (live only, drawn by QML through the shared launcher), the cast button (a ring while
// connecting; a tap stops a running cast, else opens the device picker), Send to TV (the other
// device starts 5 s earlier; a playing local stream pauses once the TV accepted) and the
// picture-in-picture button.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace orvanel {

class PlayerScreenModel;

// The position another device resumes from: 5 s before `positionMs`, 0 at or below 5 s.
qint64 _sendToTvResumeMs(qint64 positionMs);

class PlayerCastBar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool casting READ casting NOTIFY changed)
    Q_PROPERTY(QString streamUrl READ streamUrl NOTIFY changed)

public:
    explicit PlayerCastBar(QObject *parent = nullptr);

    PlayerScreenModel *model() const { return m_model; }
    void setModel(PlayerScreenModel *model);
    bool connecting() const;
    bool casting() const;
    QString streamUrl() const;

    // The cast button; nothing while a cast connects.
    Q_INVOKABLE void tapCast(QQuickItem *context);
    // The Send to TV button.
    Q_INVOKABLE void tapSendToTv(QQuickItem *context);

    QCoro::Task<> _tapCast(QPointer<QQuickItem> context);
    QCoro::Task<bool> _sendToTv(QPointer<QQuickItem> context);

Q_SIGNALS:
    void modelChanged();
    void changed();

private:
    QPointer<PlayerScreenModel> m_model;
};

} // namespace orvanel
