#pragma once

// Where the application's close meets the process clock's timers, so neither knows the other:
// the clock hands over its sweep (dropping its pending timers) when it starts; the close runs it
// after the wake-ups, and settleDetachedTasks and finishSuspendedWork on each of their turns, so
// timers that would start more work never fire.

namespace orvanel {

// Defined with the close (async.cpp); set once by the process clock.
void setClosingTimerSweep(void (*sweep)());

} // namespace orvanel
