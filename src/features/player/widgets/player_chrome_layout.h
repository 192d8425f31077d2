#pragma once

// The player chrome's layout rule: a compact chrome in small windows (below 720 logical
// pixels of width or 430 of height), the full one otherwise, and the insets both use. Every
// chrome widget asks on each layout, so resizing switches at once.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

inline constexpr double kPlayerCompactWidth = 720;
inline constexpr double kPlayerCompactHeight = 430;

bool _useCompactPlayerChrome(double width, double height);
double _playerHorizontalInset(double width, double height);
double _playerTransportMaxWidth();
double _playerBottomInset(double bottomSafeInset);
// How high the subtitle line sits above the bottom edge: just above the bottom bar while the
// controls show, near the edge otherwise.
double _playerSubtitleBottomMargin(double width, double height, bool controlsVisible);
// How high the next-up card sits above the bottom edge: clear of the full bottom bar (its cast
// and mini player buttons sit under the card's corner) while the controls show.
double _nextUpCardBottomMargin(double width, double height, bool controlsVisible);

// The same functions for QML.
class PlayerChromeLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static bool compact(double width, double height) { return _useCompactPlayerChrome(width, height); }
    Q_INVOKABLE static double horizontalInset(double width, double height)
    {
        return _playerHorizontalInset(width, height);
    }
    Q_INVOKABLE static double transportMaxWidth() { return _playerTransportMaxWidth(); }
    Q_INVOKABLE static double bottomInset(double bottomSafeInset) { return _playerBottomInset(bottomSafeInset); }
    Q_INVOKABLE static double subtitleBottomMargin(double width, double height, bool controlsVisible)
    {
        return _playerSubtitleBottomMargin(width, height, controlsVisible);
    }
    Q_INVOKABLE static double nextUpCardBottomMargin(double width, double height, bool controlsVisible)
    {
        return _nextUpCardBottomMargin(width, height, controlsVisible);
    }
};

} // namespace orvanel
