#pragma once

// The source menu of the player: the sheet of the playing title's other variants (qualities,
// languages, backup servers, other copies of a series) and the switch to the one picked.
// Live channels and movies switch in the running player; a series copy builds its own episode
// queue, finds the same episode and replaces the player route. While casting, the new stream
// is cast again. Every failure of a switch is swallowed: the recovery and the issue overlay
// report a stream that does not open.

#include "features/player/player_screen_services.h"
#include "features/player/player_state.h"
#include "shared/router/app_router.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace orvanel {

class PlayerNotifier;

class PlayerSourceMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::AppRouter *router READ router WRITE setRouter NOTIFY servicesChanged)
    // More than one option: the bars show the button.
    Q_PROPERTY(bool available READ available NOTIFY stateChanged)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY sheetChanged)
    // Rows of the open sheet: {label, selected, autofocus, divider}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY sheetChanged)

public:
    explicit PlayerSourceMenu(QObject *parent = nullptr);

    PlayerScreenServices *services() const { return m_services; }
    void setServices(PlayerScreenServices *services);
    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);

    bool available() const;
    QString sheetTitle() const;
    QVariantList rows() const;

    // Takes the rows from the playing state; false (nothing to show) with one option or none.
    Q_INVOKABLE bool _openSourcesSheet();
    // The row tapped in the open sheet.
    Q_INVOKABLE void pick(int row);
    Q_INVOKABLE static double sheetHeight(double windowWidth, double windowHeight);

    QCoro::Task<> _switchSource(QString type, qint64 streamId);
    QCoro::Task<> _switchSeriesSource(PlaybackSourceOption option);

Q_SIGNALS:
    void servicesChanged();
    void stateChanged();
    void sheetChanged();

private:
    struct Row {
        PlaybackSourceOption option;
        QString label;
        bool selected = false;
        bool autofocus = false;
        bool isAuto = false;
    };
    PlayerNotifier *player() const;

    QPointer<PlayerScreenServices> m_services;
    QPointer<AppRouter> m_router;
    QPointer<PlayerNotifier> m_player;
    QString m_sheetType;
    QList<Row> m_rows;
};

} // namespace orvanel
