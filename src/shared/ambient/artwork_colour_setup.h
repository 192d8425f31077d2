#pragma once

// Puts the colour extractor to work: its box of colours, the application's disk-cached network
// manager (the same cache as QML's images, so a poster on screen is not downloaded again for
// its colour) and the artwork glow's extractor.

class QQmlEngine;

namespace orvanel {

class LocalStorage;

// Before the engine loads anything: the engine's images go through the disk-cached managers.
void installArtworkNetwork(QQmlEngine &engine);
// Before the engine loads anything; installs the artwork network too.
void installArtworkColours(LocalStorage &storage, QQmlEngine &engine);
// Before the storage goes.
void uninstallArtworkColours();

} // namespace orvanel
