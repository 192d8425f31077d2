#pragma once

// The desktop window's start-up steps behind a seam: bring a window left in full screen,
// maximised or minimised back to normal, hold its minimum size, then show, focus and
// maximise it without making the start-up wait for that.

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
};

class QtAppWindow final : public AppWindowSeam {
public:
    explicit QtAppWindow(QWindow &window) : m_window(window) { }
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

private:
    QWindow &m_window;
};

// Normalises the window now, then shows, focuses and maximises it from the event loop
// (while `context` lives). Returns at once.
void prepareAppWindow(AppWindowSeam &window, QObject *context);

} // namespace orvanel
