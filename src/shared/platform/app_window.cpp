#include "app_window.h"

#include <QTimer>
#include <QWindow>

namespace orvanel {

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
