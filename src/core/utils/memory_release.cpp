#include "core/utils/memory_release.h"

#include "core/utils/gated_catalog.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

namespace orvanel {

namespace {
constexpr int kReleaseDelayMs = 1500;
// Enough for the UI thread and the catalog workers not to wait on each other's arena.
constexpr int kArenas = 4;
} // namespace

void limitAllocatorArenas()
{
    mallopt(M_ARENA_MAX, kArenas);
}

void releaseFreedMemorySoon()
{
    static QTimer *timer = nullptr;
    if (!timer) {
        timer = new QTimer();
        timer->setSingleShot(true);
        timer->setInterval(kReleaseDelayMs);
        QObject::connect(timer, &QTimer::timeout, [] {
            // Walks every arena under its lock: tens of milliseconds on a large heap.
            (void)QtConcurrent::run(&catalogThreadPool(), [] { malloc_trim(0); });
        });
    }
    // A burst of calls is one release, not a release that never comes.
    if (!timer->isActive())
        timer->start();
}

void freeOffTheUiThread(QList<std::shared_ptr<void>> values, std::function<void()> afterwards)
{
    const auto finish = [afterwards = std::move(afterwards)] {
        if (afterwards)
            afterwards();
        releaseFreedMemorySoon();
    };
    if (values.isEmpty() || !QCoreApplication::instance()) {
        values.clear();
        finish();
        return;
    }
    // The job empties a list it shares with this frame, so the values die on the pool thread
    // whichever side lets go of the holder last.
    auto held = std::make_shared<QList<std::shared_ptr<void>>>(std::move(values));
    (void)QtConcurrent::run(&catalogThreadPool(), [held, finish] {
        held->clear();
        QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
    });
}

void freeOffTheUiThread(std::shared_ptr<void> value, std::function<void()> afterwards)
{
    QList<std::shared_ptr<void>> values;
    values.append(std::move(value));
    freeOffTheUiThread(std::move(values), std::move(afterwards));
}

} // namespace orvanel
