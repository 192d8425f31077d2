/*
 * Keeps one drag as an offset, a direction and two flags, and derives positions, opacity and scale
 * from them on each read. A drag runs through dragStart, any number of dragUpdate calls, then
 * dragEnd or dragCancel; after a settle, translationSettled ends the preview. The properties share
 * one signal, so a change of any input makes QML read them all again.
 */
#pragma once

// The sideways drag that steps a detail dialog to its neighbouring titles: geometry, drag
// state and the decision to step or settle. QML moves the layers from these properties.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class DetailDialogActions;

// Lengths derived from the window width; the zeros hold until forWindow fills them in.
struct DetailSwipeGeometry {
    double pageWidth = 0;
    double pageGap = 18;
    // Distance between the origins of neighbouring pages: page width plus gap.
    double step = 0;
    // Limit of the offset to either side.
    double maximumDrag = 0;
    // Offset at which progress reaches 1.
    double revealDistance = 0;

    static DetailSwipeGeometry forWindow(double windowWidth);
};

class DetailSwipeNavigatorModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DetailSwipeNavigatorModel)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(orvanel::DetailDialogActions *actions READ actions WRITE setActions NOTIFY changed)
    Q_PROPERTY(double offset READ offset NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY changed)
    Q_PROPERTY(int previewDirection READ previewDirection NOTIFY changed)
    Q_PROPERTY(double pageWidth READ pageWidth NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool showPrevious READ showPrevious NOTIFY changed)
    Q_PROPERTY(bool showNext READ showNext NOTIFY changed)
    Q_PROPERTY(double previousX READ previousX NOTIFY changed)
    Q_PROPERTY(double nextX READ nextX NOTIFY changed)
    Q_PROPERTY(double previewOpacity READ previewOpacity NOTIFY changed)
    Q_PROPERTY(double previewScale READ previewScale NOTIFY changed)

public:
    // Offset at which a slow release steps. It lies below the smallest drag limit, 180, so it can
    // be reached at any window width.
    static constexpr double kCommitDistance = 72;
    // A release at least this fast, in either direction, asks for a step however short the drag
    // was.
    static constexpr double kFlingVelocity = 360;
    // Share of the movement that is kept when there is no neighbour on that side.
    static constexpr double kResistance = 0.25;
    // Extra distance of the preview card from its place while progress is 0.
    static constexpr double kPreviewInset = 44;

    using QObject::QObject;

    double windowWidth() const { return _windowWidth; }
    void setWindowWidth(double width);
    DetailDialogActions *actions() const { return _actions; }
    void setActions(DetailDialogActions *actions);

    double offset() const { return _offset; }
    bool dragging() const { return _dragging; }
    int previewDirection() const { return _previewDirection; }
    bool settledPreview() const { return _settledPreview; }
    double pageWidth() const { return geometry().pageWidth; }
    DetailSwipeGeometry geometry() const { return DetailSwipeGeometry::forWindow(_windowWidth); }
    // Ease-out of how far the card has travelled towards the reveal distance, 0..1.
    double progress() const;
    bool showPrevious() const;
    bool showNext() const;
    double previousX() const;
    double nextX() const;
    // Drops to 0 as soon as a drag settles, even while the preview still counts as shown.
    double previewOpacity() const { return _dragging ? progress() : 0.0; }
    // Grows from 0.975 at rest to full size at the reveal distance.
    double previewScale() const { return 0.975 + 0.025 * progress(); }

    // Drops any offset and preview left from an earlier drag.
    Q_INVOKABLE void dragStart();
    Q_INVOKABLE void dragUpdate(double delta);
    // Answers whether a step was taken.
    Q_INVOKABLE bool dragEnd(double velocity);
    // Returns to rest without stepping, whatever the offset.
    Q_INVOKABLE void dragCancel();
    // The card's translation animation ended: settled previews leave.
    Q_INVOKABLE void translationSettled();

Q_SIGNALS:
    void changed();

private:
    void _setOffset(double offset);
    void _settle();

    double _windowWidth = 1280;
    // Becomes null when the dialog's host is deleted; the model then shows no neighbours and takes
    // no step.
    QPointer<DetailDialogActions> _actions;
    double _offset = 0;
    bool _dragging = false;
    // Set by a release that settles with a side still chosen; the next drag or translationSettled
    // clears it.
    bool _settledPreview = false;
    int _previewDirection = 0; // -1 next, +1 previous
};

} // namespace orvanel
