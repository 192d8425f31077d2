#pragma once

// The desktop window's start-up steps behind a seam: bring a window left in full screen,
// maximised or minimised back to normal, hold its minimum size, then show, focus and
// maximise it without making the start-up wait for that. The player's full screen and mini
// player use the same seam.

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>

class QObject;
class QWindow;

namespace orvanel {

inline constexpr QSize kAppWindowMinimumSize {900, 520};

class AppWindowSeam {
public:
    virtual ~AppWindowSeam() = default;
    virtual bool isFullScreen() const = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isMinimized() const = 0;
    // A normal title bar with the window buttons.
    virtual void setTitleBarNormal() = 0;
    virtual void leaveFullScreen() = 0;
    virtual void unmaximize() = 0;
    virtual void restore() = 0;
    // In logical pixels; the platform applies the screen's device pixel ratio.
    virtual void setMinimumSize(QSize logical) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void maximize() = 0;

    // Full screen and the mini player.
    virtual void enterFullScreen() = 0;
    // No title bar and no frame.
    virtual void setTitleBarHidden() = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    // Cuts the window to a rounded rectangle of that radius in logical pixels, following its
    // size (0 gives the whole rectangle back): without a compositor a transparent corner would
    // show black.
    virtual void setCornerRadius(int radius) = 0;
    // The frame's shadow and a fixed aspect ratio (0 removes it): the compositor decides both
    // on Linux, so the desktop window takes them as no-ops.
    virtual void setHasShadow(bool shadow) = 0;
    virtual void setAspectRatio(double ratio) = 0;
    virtual QSize size() const = 0;
    virtual QPoint position() const = 0;
    virtual void setSize(QSize logical) = 0;
    virtual void setPosition(QPoint logical) = 0;
    // The usable area of the screen under the mouse pointer (the window's own when unknown).
    virtual QRect screenAreaUnderPointer() const = 0;
    // A native move of the window by the pointer that is down.
    virtual void startSystemMove() = 0;
};

class QtAppWindow final : public AppWindowSeam {
public:
    explicit QtAppWindow(QWindow &window);
    bool isFullScreen() const override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    void setTitleBarNormal() override;
    void leaveFullScreen() override;
    void unmaximize() override;
    void restore() override;
    void setMinimumSize(QSize logical) override;
    void show() override;
    void focus() override;
    void maximize() override;
    void enterFullScreen() override;
    void setTitleBarHidden() override;
    void setAlwaysOnTop(bool onTop) override;
    void setBackgroundColor(const QColor &color) override;
    void setCornerRadius(int radius) override;
    void setHasShadow(bool) override { }
    void setAspectRatio(double) override { }
    QSize size() const override;
    QPoint position() const override;
    void setSize(QSize logical) override;
    void setPosition(QPoint logical) override;
    QRect screenAreaUnderPointer() const override;
    void startSystemMove() override;
    // False once the window is gone.
    bool isAlive() const { return !m_guard.isNull(); }

private:
    QWindow &m_window;
    QPointer<QObject> m_guard;
};

// OpenGL for the video's render API, and an alpha channel so the mini player's rounded
// corners can be see-through. Called before any window exists.
void selectWindowSurfaces();

// The pixels of a window of `size` that a rounded-superellipse shape with corners of `radius`
// (the theme's squircle) covers even partly.
QRegion roundedWindowMask(QSize size, int radius);

// Normalises the window now, then shows, focuses and maximises it from the event loop
// (while `context` lives). Returns at once.
void prepareAppWindow(AppWindowSeam &window, QObject *context);

} // namespace orvanel
