// Linked into every test program. QTest destroys the test object (and its fixtures) before the
// application; that wakes work which waited on them (a request whose client closed, a wait on a
// provider that went away), and the woken work resumes through the event queue, which runs
// here for the last time.

#include "core/utils/async.h"

#include <QCoreApplication>

namespace {

void installFinish()
{
    qAddPostRoutine(orvanel::finishSuspendedWork);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFinish)
