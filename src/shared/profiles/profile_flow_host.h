#pragma once

// What a profile flow needs of the screen that started it: whether that screen is still
// shown, the application scope, the language, the router and the application-wide snack host.
// The flow keeps the host for its whole run, also after the screen has gone.

#include "core/utils/clock.h"

#include <QString>

class QQuickItem;

namespace orvanel {

class AppSnackHost;
class ProfileDialogs;
class Scope;

class ProfileFlowHost {
public:
    virtual ~ProfileFlowHost() = default;

    // Whether the calling screen is still shown; tested after every wait.
    virtual bool isMounted() const = 0;
    // The application scope (it outlives every screen).
    virtual Scope &scope() = 0;
    // "en", "fr" or "es".
    virtual QString language() const = 0;
    // Replaces the page stack with `location`.
    virtual void go(const QString &location) = 0;
    // Stacks `location` over the current page.
    virtual void push(const QString &location) = 0;
    // The snack host that outlives the calling page; null when there is none.
    virtual AppSnackHost *snackHost() = 0;
    virtual Clock &clock() { return Clock::system(); }
    // An item of the calling screen, for dialogs opened over its window; none without one.
    virtual QQuickItem *contextItem() { return nullptr; }
    // The modal dialogs shown over the calling screen; none: every dialog answers no.
    virtual ProfileDialogs *dialogs() { return nullptr; }
};

} // namespace orvanel
