#pragma once

namespace orvanel {

// Opens libmpv on a low-priority worker thread, so the first play does not pay for mapping its
// codec libraries on the UI thread. Safe to call more than once, and before or during a play.
void preloadMpvLibrary();

} // namespace orvanel
