#pragma once

#include <QString>

namespace orvanel {

// The URL trimmed; on a TMDB image its size segment ("/t/p/<size>") becomes "/t/p/w500", so
// every size of one image shares one palette key and one decode.
QString tmdbImagePaletteUrl(const QString &url);

} // namespace orvanel
