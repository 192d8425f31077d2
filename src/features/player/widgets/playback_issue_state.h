#pragma once

// The playback issue overlay over an open stream: a patience panel when the stream has not
// shown that it plays within 12 s (live) or 18 s, and an error panel for an engine error
// before that, or for one after it that playback does not outrun (less than 0.5 s of progress
// in the next 5 s). A shown error is told once to the playlist health monitor; a confirmed
// stall of a movie or an episode also starts the on-demand recovery. Nothing shows during an
// on-demand interruption. A new engine (a source switch, a reopen) starts everything again.

#include "core/utils/clock.h"
#include "features/player/engine/playback_types.h"
#include "features/player/state/playback_error.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace orvanel {

class PlayerScreenModel;
class PlaybackEngine;
class PlayerNotifier;

// The panel's body for an error of a live channel or of another stream: the lead, the error's
// own sentence and, unless the title is missing or refused, the connection hint.
QString _playbackIssueErrorText(bool live, const PlaybackErrorInfo &error);

class PlaybackIssueState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool slow READ slow NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    static constexpr Millis kLiveOpenPatience {12000};
    static constexpr Millis kOpenPatience {18000};
    static constexpr Millis kStallConfirm {5000};
    static constexpr PlaybackMicros kStallProgress {500000};

    explicit PlaybackIssueState(QObject *parent = nullptr);
    ~PlaybackIssueState() override;

    PlayerScreenModel *model() const { return m_model; }
    void setModel(PlayerScreenModel *model);

    bool shown() const { return !suppressed() && (m_error.has_value() || m_slow); }
    bool slow() const { return m_slow; }
    bool hasError() const { return m_error.has_value(); }
    bool opened() const { return m_opened; }
    const std::optional<PlaybackErrorInfo> &errorInfo() const { return m_error; }
    QString icon() const;
    QString title() const;
    QString message() const;

    Q_INVOKABLE void retry();

    static bool _isPlayerOpened(const PlaybackEngine &engine, bool live);

Q_SIGNALS:
    void modelChanged();
    void changed();

private:
    void attachEngine();
    void _attach(PlaybackEngine *engine);
    void _followGiveUp();
    void _detach();
    void _markOpened();
    void _scheduleStallConfirm(const QString &message);
    void _confirmStallIfNoProgress();
    void showError(const QString &message);
    void onIssue();
    bool live() const;
    bool suppressed() const;

    QPointer<PlayerScreenModel> m_model;
    QPointer<PlaybackEngine> m_engine;
    std::array<QMetaObject::Connection, 4> m_connections;
    QMetaObject::Connection m_gaveUpConnection;
    QPointer<PlayerNotifier> m_gaveUpPlayer;
    std::unique_ptr<ClockTimer> m_openTimer;
    std::unique_ptr<ClockTimer> m_stallTimer;
    bool m_opened = false;
    bool m_slow = false;
    std::optional<PlaybackErrorInfo> m_error;
    std::optional<QString> m_pendingError;
    std::optional<PlaybackMicros> m_stallPosition;
};

} // namespace orvanel
