/*
 * Carries out the window seam on a QWindow, mostly by editing its state and flag bits, and shapes
 * its rounded corners with a pixel mask. The start-up sequence works through the seam alone: it
 * normalises the window at once and defers showing it to the event loop. The corner mask is kept
 * up to date by a helper object stored as a child of the window.
 */
#include "app_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace orvanel {

// The window is not owned and must outlive every call made here; the guard only lets isAlive()
// report that it is gone.
QtAppWindow::QtAppWindow(QWindow &window) : m_window(window), m_guard(&window) { }

bool QtAppWindow::isFullScreen() const
{
    // States are tested as bits because a window can be full screen and maximised at the same
    // time.
    return m_window.windowStates().testFlag(Qt::WindowFullScreen);
}

bool QtAppWindow::isMaximized() const
{
    return m_window.windowStates().testFlag(Qt::WindowMaximized);
}

bool QtAppWindow::isMinimized() const
{
    return m_window.windowStates().testFlag(Qt::WindowMinimized);
}

void QtAppWindow::setTitleBarNormal()
{
    // The frameless hint has to go, or the title bar hints would have no visible effect. Other
    // flags, such as staying on top, are kept.
    m_window.setFlags((m_window.flags() & ~Qt::FramelessWindowHint) | Qt::Window | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

void QtAppWindow::leaveFullScreen()
{
    // Only this bit is cleared, so a window that was also maximised keeps that state.
    m_window.setWindowStates(m_window.windowStates() & ~Qt::WindowFullScreen);
}

void QtAppWindow::unmaximize()
{
    m_window.setWindowStates(m_window.windowStates() & ~Qt::WindowMaximized);
}

void QtAppWindow::restore()
{
    m_window.setWindowStates(m_window.windowStates() & ~Qt::WindowMinimized);
}

void QtAppWindow::setMinimumSize(QSize logical)
{
    m_window.setMinimumSize(logical);
}

void QtAppWindow::show()
{
    m_window.show();
}

void QtAppWindow::focus()
{
    m_window.requestActivate();
}

void QtAppWindow::maximize()
{
    m_window.showMaximized();
}

void QtAppWindow::enterFullScreen()
{
    // The maximised bit is left alone, so leaveFullScreen() can fall back to it.
    m_window.setWindowStates((m_window.windowStates() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
}

void QtAppWindow::setTitleBarHidden()
{
    m_window.setFlags(m_window.flags() | Qt::FramelessWindowHint);
}

void QtAppWindow::setAlwaysOnTop(bool onTop)
{
    m_window.setFlag(Qt::WindowStaysOnTopHint, onTop);
}

void QtAppWindow::setBackgroundColor(const QColor &color)
{
    // A plain QWindow has no clear colour, so the call does nothing there.
    if (auto *quick = qobject_cast<QQuickWindow *>(&m_window))
        quick->setColor(color);
}

namespace {

// The mask follows the window's size through connections owned by this child of the window,
// so it outlives the seam object that set it, and removing it ends them.
constexpr const char *kCornerMaskName = "orvanelCornerMask";

} // namespace

void selectWindowSurfaces()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Opaque everywhere but the mini player's corners: the window's colour is opaque otherwise.
    QQuickWindow::setDefaultAlphaBuffer(true);
}

QRegion roundedWindowMask(QSize size, int radius)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    // Opposite corners may meet but not overlap: a 100 by 30 window with radius 20 gets 15. With 0
    // the loop is skipped, so nothing divides by r.
    const int r = std::clamp(radius, 0, std::min(w, h) / 2);
    // The full-width band between the corners; the loop adds the rows above and below it in
    // mirrored pairs.
    QRegion region(0, r, w, h - 2 * r);
    for (int y = 0; y < r; ++y) {
        // The row's edge nearest the corner's centre decides whether a pixel is touched at all.
        const double dy = double(r - (y + 1)) / r;
        // Solves x^4 + y^4 = r^4 for x. With r = 10, row 0 has dy = 0.9 and a reach of about 7.66,
        // so its inset is floor(2.34) = 2; row 9 has dy = 0 and inset 0.
        const double reach = r * std::pow(1.0 - std::pow(dy, 4.0), 0.25);
        const int inset = std::clamp(int(std::floor(r - reach)), 0, r);
        region += QRect(inset, y, w - 2 * inset, 1);
        region += QRect(inset, h - 1 - y, w - 2 * inset, 1);
    }
    return region;
}

void QtAppWindow::setCornerRadius(int radius)
{
    // The previous follower goes first, otherwise its connections would keep applying the old
    // radius on each resize.
    delete m_window.findChild<QObject *>(QLatin1String(kCornerMaskName), Qt::FindDirectChildrenOnly);
    if (radius <= 0) {
        m_window.setMask(QRegion());
        return;
    }
    auto *follower = new QObject(&m_window);
    follower->setObjectName(QLatin1String(kCornerMaskName));
    QWindow *window = &m_window;
    const auto apply = [window, radius] { window->setMask(roundedWindowMask(window->size(), radius)); };
    QObject::connect(window, &QWindow::widthChanged, follower, apply);
    QObject::connect(window, &QWindow::heightChanged, follower, apply);
    // The signals fire only on a later resize, so the current size needs its mask now.
    apply();
}

QSize QtAppWindow::size() const
{
    return m_window.size();
}

QPoint QtAppWindow::position() const
{
    return m_window.position();
}

void QtAppWindow::setSize(QSize logical)
{
    m_window.resize(logical);
}

void QtAppWindow::setPosition(QPoint logical)
{
    m_window.setPosition(logical);
}

QRect QtAppWindow::screenAreaUnderPointer() const
{
    // No screen is found when the pointer lies outside them all; the window's own screen is used
    // then, and failing that its size at the origin.
    const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = m_window.screen();
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), m_window.size());
}

void QtAppWindow::startSystemMove()
{
    m_window.startSystemMove();
}

void prepareAppWindow(AppWindowSeam &window, QObject *context)
{
    window.setTitleBarNormal();
    if (window.isFullScreen())
        window.leaveFullScreen();
    if (window.isMaximized())
        window.unmaximize();
    if (window.isMinimized())
        window.restore();
    window.setMinimumSize(kAppWindowMinimumSize);
    // The seam is captured by reference, so it must live until this runs or until `context` is
    // destroyed, which cancels it.
    QTimer::singleShot(0, context, [&window] {
        window.show();
        window.focus();
        window.maximize();
    });
}

} // namespace orvanel
