#pragma once

// Whether the home prefetch already precached the first trending hero backdrops in this
// profile session. Starts false; a change of profile sets it back to false.

#include "core/preferences/state_notifier.h"

namespace orvanel {

class HomeHeroSessionBackdropPrecached : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(bool done READ isDone NOTIFY changed)

public:
    explicit HomeHeroSessionBackdropPrecached(Scope &scope, QObject *parent = nullptr)
        : StateNotifier(scope, parent) { }

    bool isDone() const { return m_done; }
    // Sets the flag and answers true.
    Q_INVOKABLE bool markDone();
    void invalidate() override;

private:
    bool m_done = false;
};

// Under `provider_keys::homeHeroSessionBackdropPrecached`.
HomeHeroSessionBackdropPrecached *homeHeroSessionBackdropPrecachedProvider(Scope &scope);

} // namespace orvanel
