#pragma once

namespace orvanel {

// The colour extractor's process-wide enabled switch: while it is off, palette prefetch,
// prioritising and the artwork glow return at once. The ambient hover setting writes it.
class ColorExtractorSwitch {
public:
    static bool enabled();
    static void setEnabled(bool enabled);
};

} // namespace orvanel
