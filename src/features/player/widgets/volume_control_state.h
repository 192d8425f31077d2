#pragma once

// The volume pill's state: the shown value (the drag value while dragging, else what the
// engine reports), the mute button's memory of the last audible volume, and the 96 px
// slider's pointer mapping. Volumes run from 0 to 100; 0.1 and below counts as muted.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvanel {

class VolumeControlState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the engine reports; a negative or non-finite value means none yet (shown as 100).
    Q_PROPERTY(double reportedVolume READ reportedVolume WRITE setReportedVolume NOTIFY changed)
    Q_PROPERTY(double shownValue READ shownValue NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY changed)
    Q_PROPERTY(double lastAudibleVolume READ lastAudibleVolume NOTIFY changed)
    Q_PROPERTY(double trackFraction READ trackFraction NOTIFY changed)

public:
    static constexpr double kMutedAtOrBelow = 0.1;
    static constexpr double kSliderWidth = 96;

    using QObject::QObject;

    double reportedVolume() const { return m_reported; }
    void setReportedVolume(double volume);
    // The reported value clamped to 0..100, 100 when none was reported.
    double value() const;
    double shownValue() const { return m_dragging ? m_dragValue : value(); }
    bool muted() const { return shownValue() <= kMutedAtOrBelow; }
    bool dragging() const { return m_dragging; }
    double dragValue() const { return m_dragValue; }
    double lastAudibleVolume() const { return m_lastAudibleVolume; }
    double trackFraction() const;

    // The mute button: judged on the reported value, not the shown one.
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void changeStart(double volume);
    Q_INVOKABLE void change(double volume);
    Q_INVOKABLE void changeEnd(double volume);

    // The slider: x in the track's own coordinates. A tap sets the volume without a start or
    // an end; a drag sends start, changes and end.
    Q_INVOKABLE static double valueFromLocalDx(double x);
    Q_INVOKABLE void sliderTapDown(double x);
    Q_INVOKABLE void sliderDragStart(double x);
    Q_INVOKABLE void sliderDragUpdate(double x);
    Q_INVOKABLE void sliderDragEnd();

Q_SIGNALS:
    void changed();
    // The volume the viewer asks for (the player notifier's setVolume).
    void volumeChangeRequested(double volume);

private:
    // Runs after every change, as a rebuild would.
    void rebuild();

    double m_reported = -1;
    bool m_dragging = false;
    double m_dragValue = 0;
    double m_lastAudibleVolume = 100;
    double m_sliderLastValue = 0;
};

} // namespace orvanel
