// Linked into every test program. QTest destroys the test object (and its fixtures) before the
// application; that wakes work which waited on them (a request whose client closed, a wait on a
// provider that went away), and the woken work resumes through the event queue. These last
// turns of the loop let it run to its end; without them the program would stop with it still
// suspended, which LeakSanitizer rightly reports as lost frames.

#include <QCoreApplication>
#include <QEvent>

namespace {

void finishQueuedWork()
{
    // Bounded: work that keeps queueing more (a repeating timer) must not keep the test alive.
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void installFinish()
{
    qAddPostRoutine(finishQueuedWork);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFinish)
