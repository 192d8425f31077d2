#pragma once

// What covers an on-demand picture while playback waits: an opaque cover until a newly opened
// stream shows its first picture (at most 12 s), a dimmed spinner while the engine has buffered
// for 160 ms or while playback is interrupted. And the "Connection lost" card, shown once an
// interruption has lasted 30 s, until the viewer closes it or a new interruption begins.

#include "core/utils/clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace orvanel {

class PlayerScreenModel;
class PlaybackEngine;

class VodBufferingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool opaque READ opaque NOTIFY changed)
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY changed)

public:
    static constexpr Millis kBufferingShows {160};
    static constexpr Millis kStartupWindow {12000};
    static constexpr Millis kNoticeAfter {30000};

    explicit VodBufferingState(QObject *parent = nullptr);
    ~VodBufferingState() override;

    PlayerScreenModel *model() const { return m_model; }
    void setModel(PlayerScreenModel *model);
    bool shown() const { return opaque() || m_buffering || interrupted(); }
    // Black until the first picture of a new stream.
    bool opaque() const { return m_startupWindow && !m_hasVideo; }
    bool noticeShown() const { return m_noticeVisible && !m_noticeDismissed && interrupted(); }

    Q_INVOKABLE void dismissNotice();

Q_SIGNALS:
    void modelChanged();
    void changed();

private:
    void attachEngine();
    void onInterruption();
    bool interrupted() const;

    QPointer<PlayerScreenModel> m_model;
    QPointer<PlaybackEngine> m_engine;
    QMetaObject::Connection m_bufferingConnection;
    QMetaObject::Connection m_videoConnection;
    std::unique_ptr<ClockTimer> m_bufferingTimer;
    std::unique_ptr<ClockTimer> m_startupTimer;
    std::unique_ptr<ClockTimer> m_noticeTimer;
    bool m_buffering = false;
    bool m_startupWindow = true;
    bool m_hasVideo = false;
    std::optional<QDateTime> m_since;
    bool m_noticeVisible = false;
    bool m_noticeDismissed = false;
};

} // namespace orvanel
