#pragma once

// Plain M3U / M3U8 playlists into the same catalog records an Xtream provider gives: live
// channels, movies and series with seasons, plus one category list per kind. Pure and
// synchronous; it never fails on malformed lines (what it cannot use, it skips).

#include "core/models/category.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/stream_item.h"

#include <QByteArrayView>
#include <QList>
#include <QStringView>

class QIODevice;

#include <cstdint>
#include <optional>

namespace orvanel {

struct M3uCatalog {
    QList<StreamItem> live; // playlist order
    QList<Movie> movies; // playlist order
    QList<SeriesInfo> series; // in the order each series first occurs
    QList<Category> liveCategories; // order of first use
    QList<Category> vodCategories; // order of first use
    QList<Category> seriesCategories; // order of first use
};

// Where each item of an M3uCatalog came from, in playlist order (a series at its first episode).
struct M3uItemRef {
    enum class Kind { live, movie, series };
    Kind kind;
    qsizetype index; // into live, movies or series
};

M3uCatalog parseM3uPlaylist(QStringView text, QList<M3uItemRef> *order = nullptr);
// The same from UTF-8 bytes, decoding one line at a time (no UTF-16 copy of the whole file).
// Large playlists are cut into pieces of about `pieceBytes`, each starting at an #EXTINF line, and
// read on up to `threads` threads (0: one per core); the result depends on neither.
inline constexpr qsizetype kM3uPieceBytes = 256 * 1024;
M3uCatalog parseM3uPlaylistUtf8(
    QByteArrayView utf8, QList<M3uItemRef> *order = nullptr, int threads = 0, qsizetype pieceBytes = kM3uPieceBytes);
// The same, reading the device (a file or a buffer) to its end piece by piece, so the whole
// playlist is never held at once. None when the device fails to read.
std::optional<M3uCatalog> parseM3uPlaylist(
    QIODevice &device, QList<M3uItemRef> *order = nullptr, int threads = 0, qsizetype pieceBytes = kM3uPieceBytes);

// The stream id of a URL (and, over "series:" + lower-cased name, of a series): 32-bit FNV-1a
// over the low 8 bits of each UTF-16 code unit, masked to 31 bits.
std::uint32_t m3uStreamId(QStringView text);

} // namespace orvanel
