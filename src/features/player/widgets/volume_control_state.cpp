/*
 * Keeps a volume control's mute, drag and slider state. Changes go out as volumeChangeRequested,
 * and the resulting volume comes back through setReportedVolume.
 */
#include "volume_control_state.h"

#include <algorithm>
#include <cmath>

namespace orvanel {

void VolumeControlState::setReportedVolume(double volume)
{
    if (volume == m_reported)
        return;
    m_reported = volume;
    rebuild();
}

double VolumeControlState::value() const
{
    // A negative or non-finite report counts as unknown and reads as 100.
    if (!std::isfinite(m_reported) || m_reported < 0)
        return 100;
    return std::clamp(m_reported, 0.0, 100.0);
}

double VolumeControlState::trackFraction() const
{
    return std::clamp(shownValue() / 100.0, 0.0, 1.0);
}

void VolumeControlState::rebuild()
{
    // Values seen during a drag are never remembered.
    if (!muted() && !m_dragging)
        m_lastAudibleVolume = value();
    Q_EMIT changed();
}

void VolumeControlState::toggleMute()
{
    const double current = value();
    if (current > kMutedAtOrBelow) {
        // Muting at 40 stores 40 and requests 0; the next toggle, once the report counts as muted,
        // requests 40 again.
        m_lastAudibleVolume = current;
        Q_EMIT volumeChangeRequested(0);
        m_dragValue = 0;
    } else {
        Q_EMIT volumeChangeRequested(m_lastAudibleVolume);
        m_dragValue = m_lastAudibleVolume;
    }
    rebuild();
}

void VolumeControlState::changeStart(double volume)
{
    m_dragging = true;
    m_dragValue = volume;
    rebuild();
}

void VolumeControlState::change(double volume)
{
    Q_EMIT volumeChangeRequested(volume);
    m_dragValue = volume;
    rebuild();
}

void VolumeControlState::changeEnd(double volume)
{
    Q_EMIT volumeChangeRequested(volume);
    // Cleared after the request, so rebuild can now remember the reported volume if it is audible.
    m_dragging = false;
    rebuild();
}

double VolumeControlState::valueFromLocalDx(double x)
{
    if (!std::isfinite(x))
        return 0;
    // Half the slider's width gives 50; positions beyond either end give 0 or 100.
    return std::clamp(x / kSliderWidth, 0.0, 1.0) * 100.0;
}

void VolumeControlState::sliderTapDown(double x)
{
    m_sliderLastValue = valueFromLocalDx(x);
    change(m_sliderLastValue);
}

void VolumeControlState::sliderDragStart(double x)
{
    m_sliderLastValue = valueFromLocalDx(x);
    // The drag flag must be set before change runs, or its rebuild could remember a volume from
    // mid-drag.
    changeStart(m_sliderLastValue);
    change(m_sliderLastValue);
}

void VolumeControlState::sliderDragUpdate(double x)
{
    sliderTapDown(x);
}

void VolumeControlState::sliderDragEnd()
{
    // The end carries no position, so the last one seen is used.
    changeEnd(m_sliderLastValue);
}

} // namespace orvanel
