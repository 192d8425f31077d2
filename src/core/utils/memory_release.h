#pragma once

// Large catalogs are decoded on worker threads, and the C allocator keeps what they freed in
// those threads' arenas: the process's resident memory would only ever grow. After a catalog is
// let go (a profile switch, a refresh), the freed pages are handed back to the system, once, a
// moment later and off the UI thread.

namespace orvanel {

// Limits the allocator's arenas; call once at start, before any worker thread runs.
void limitAllocatorArenas();
// Hands freed memory back to the system about 1.5 s from now (calls in between are one).
void releaseFreedMemorySoon();

} // namespace orvanel
