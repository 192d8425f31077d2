/*
 * Turns drag deltas into a bounded offset, then decides at release between a step and a return to
 * rest. Both drag updates and releases that settle go through a helper that sets the state and
 * emits one signal. Whether a neighbour exists is asked of the actions object each time, so
 * nothing about the titles is stored here.
 */
#include "detail_swipe_navigator.h"

#include "detail_dialog_actions.h"

#include <algorithm>
#include <cmath>

namespace orvanel {

DetailSwipeGeometry DetailSwipeGeometry::forWindow(double windowWidth)
{
    DetailSwipeGeometry g;
    // A 1280 px window gives a page of 1000, a step of 1018, a drag limit of 520 and a reveal
    // distance of 172; a 400 px window gives 360, 378, 208.8 and 96.
    g.pageWidth = std::clamp(windowWidth - 40, 320.0, 1000.0);
    g.step = g.pageWidth + g.pageGap;
    g.maximumDrag = std::clamp(0.58 * g.pageWidth, 180.0, 520.0);
    g.revealDistance = std::clamp(0.18 * g.pageWidth, 96.0, 172.0);
    return g;
}

void DetailSwipeNavigatorModel::setWindowWidth(double width)
{
    if (qFuzzyCompare(_windowWidth, width))
        return;
    _windowWidth = width;
    Q_EMIT changed();
}

void DetailSwipeNavigatorModel::setActions(DetailDialogActions *actions)
{
    if (_actions == actions)
        return;
    // Otherwise the former dialog's changes would still make this model emit.
    if (_actions)
        disconnect(_actions, nullptr, this, nullptr);
    _actions = actions;
    if (_actions)
        connect(_actions, &DetailDialogActions::actionsChanged, this, &DetailSwipeNavigatorModel::changed);
    Q_EMIT changed();
}

double DetailSwipeNavigatorModel::progress() const
{
    // Half the reveal distance gives x = 0.5 and a progress of 0.875, so the card appears early in
    // the drag.
    const double x = std::clamp(std::abs(_offset) / geometry().revealDistance, 0.0, 1.0);
    const double inv = 1 - x;
    return 1 - inv * inv * inv; // ease-out cubic
}

bool DetailSwipeNavigatorModel::showPrevious() const
{
    return (_offset > 0 || _previewDirection > 0) && _actions && _actions->hasPrevious()
        && _actions->previousPreview().valid;
}

bool DetailSwipeNavigatorModel::showNext() const
{
    return (_offset < 0 || _previewDirection < 0) && _actions && _actions->hasNext() && _actions->nextPreview().valid;
}

double DetailSwipeNavigatorModel::previousX() const
{
    // At rest the card sits 44 px further out than one step; the inset shrinks to 0 as progress
    // reaches 1, and the card then moves with the page.
    return _offset - geometry().step - (1 - progress()) * kPreviewInset;
}

double DetailSwipeNavigatorModel::nextX() const
{
    return _offset + geometry().step + (1 - progress()) * kPreviewInset;
}

void DetailSwipeNavigatorModel::dragStart()
{
    _setOffset(0);
}

void DetailSwipeNavigatorModel::dragUpdate(double delta)
{
    const double candidate = _offset + delta;
    // Judged by where the offset would land, not by the sign of the delta. Towards a side without
    // a neighbour, a delta of 40 moves the page by 10.
    const bool follows
        = !_actions || (candidate < 0 && _actions->hasNext()) || (candidate > 0 && _actions->hasPrevious());
    _setOffset(_offset + delta * (follows ? 1.0 : kResistance));
}

bool DetailSwipeNavigatorModel::dragEnd(double velocity)
{
    const bool fling = std::abs(velocity) >= kFlingVelocity;
    const bool far = std::abs(_offset) >= kCommitDistance;
    if (_actions && (fling || far)) {
        // A fling outweighs the offset: released at -100 with velocity 400, the drag goes to the
        // previous title.
        const bool towardsNext = fling ? velocity < 0 : _offset < 0;
        // A step leaves the offset: the host replaces the page, and the new one starts idle.
        if (towardsNext && _actions->hasNext() && _actions->next())
            return true;
        if (!towardsNext && _actions->hasPrevious() && _actions->previous())
            return true;
    }
    // Also reached when the actions refuse the step, so the page returns instead of staying
    // displaced.
    _settle();
    return false;
}

void DetailSwipeNavigatorModel::dragCancel()
{
    _settle();
}

void DetailSwipeNavigatorModel::translationSettled()
{
    // A drag begun during the animation has cleared the settled flag, so a late call cannot take
    // its preview away.
    if (_dragging || !_settledPreview || _offset != 0)
        return;
    _settledPreview = false;
    _previewDirection = 0;
    Q_EMIT changed();
}

void DetailSwipeNavigatorModel::_setOffset(double offset)
{
    const double maximum = geometry().maximumDrag;
    _offset = std::clamp(offset, -maximum, maximum);
    // Within 1 px of the centre no side is chosen.
    if (_offset < -1 && _actions && _actions->hasNext())
        _previewDirection = -1;
    else if (_offset > 1 && _actions && _actions->hasPrevious())
        _previewDirection = 1;
    else
        _previewDirection = 0;
    _dragging = true;
    _settledPreview = false;
    Q_EMIT changed();
}

void DetailSwipeNavigatorModel::_settle()
{
    _dragging = false;
    // The direction outlives the offset, so showPrevious or showNext stays true until
    // translationSettled clears it.
    _settledPreview = _previewDirection != 0;
    _offset = 0;
    Q_EMIT changed();
}

} // namespace orvanel
