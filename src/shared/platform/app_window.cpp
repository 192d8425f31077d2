#include "app_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace orvanel {

QtAppWindow::QtAppWindow(QWindow &window) : m_window(window), m_guard(&window) { }

bool QtAppWindow::isFullScreen() const
{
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
    m_window.setFlags((m_window.flags() & ~Qt::FramelessWindowHint) | Qt::Window | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

void QtAppWindow::leaveFullScreen()
{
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
    if (auto *quick = qobject_cast<QQuickWindow *>(&m_window))
        quick->setColor(color);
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
    QTimer::singleShot(0, context, [&window] {
        window.show();
        window.focus();
        window.maximize();
    });
}

} // namespace orvanel
