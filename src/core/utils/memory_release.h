#pragma once

// Large catalogs are decoded on worker threads, and the C allocator keeps what they freed in
// those threads' arenas: the process's resident memory would only ever grow. After a catalog is
// let go (a profile switch, a refresh), the freed pages are handed back to the system, once, a
// moment later and off the UI thread.

#include <QList>

#include <functional>
#include <memory>

namespace orvanel {

// Limits the allocator's arenas; call once at start, before any worker thread runs.
void limitAllocatorArenas();
// Hands freed memory back to the system about 1.5 s from now (calls in between are one).
void releaseFreedMemorySoon();
// Frees `values` on a catalog thread (a medium catalog's lists take the UI thread a long
// moment to free), then runs `afterwards` on the main thread and hands the memory back as
// above. Whatever else still shares them is freed by its last owner, wherever that is.
void freeOffTheUiThread(QList<std::shared_ptr<void>> values, std::function<void()> afterwards = {});
// The same for one value. Pass it moved, not in braces: a braced list holds a copy until the
// caller's statement ends, and when the catalog thread is done first that copy frees the value
// on the UI thread.
void freeOffTheUiThread(std::shared_ptr<void> value, std::function<void()> afterwards = {});

} // namespace orvanel
