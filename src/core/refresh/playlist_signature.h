#pragma once

// Content signatures of a playlist's catalog: one text that changes whenever anything that
// decides the canonical and index files changes (the playlist, the catalog preferences, the
// hidden categories, the category lists, the exact raw rows). A refresh whose signature equals
// the stored one skips the expensive rebuild. Xtream playlists keep one "v9:" signature per
// kind, stored as a JSON object; M3U playlists keep one "v4:" text for the whole playlist.
//
// The hash is FNV-1a 64 over UTF-16 code units, every part closed by a line feed. A raw file's
// part is its writer's line count and content hash, so no row is hashed twice.

#include "core/models/category.h"
#include "core/values/catalog_profile_preferences.h"

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace orvanel {

class PlaylistSignatureHash {
public:
    // One part: its code units, then a line feed (an empty part still adds the line feed).
    void addPart(QStringView text);
    // The same for a part held as UTF-8 (no UTF-16 copy is made).
    void addUtf8Part(QByteArrayView utf8);
    // The compact JSON array of the categories, each {"category_id","category_name","parent_id"}.
    void addCategories(const QList<Category> &categories);
    // The compact JSON of the preferences, keys in their stored order, non-ASCII kept.
    void addPreferences(const CatalogProfilePreferences &preferences);
    // The ids sorted by code units and joined with ",".
    void addHiddenIds(const QSet<QString> &ids);
    // "<lines>:<signed content hash>".
    void addCountAndHash(std::int64_t lineCount, std::int64_t contentHash);

    std::uint64_t value() const { return m_hash; }
    // `prefix` followed by playlistSignatureHex of the value.
    QString text(QStringView prefix) const;

private:
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

// The text forms of the parts.
// Hidden ids sorted by UTF-16 code units and joined with ","; no id gives the empty text.
QString playlistHiddenIdsText(const QSet<QString> &ids);
// The compact JSON array of the categories (UTF-8), in the provider's order.
QByteArray playlistCategoriesJson(const QList<Category> &categories);
// "<lines>:<content hash as a signed decimal>", e.g. "0:-3750763034362895579" for an empty file.
QString playlistCountAndHashText(std::int64_t lineCount, std::int64_t contentHash);

// The hash read as a signed 64-bit integer, in lower-case hexadecimal of its magnitude with a
// leading "-" when negative (INT64_MIN included: "-8000000000000000").
QString playlistSignatureHex(std::uint64_t hash);

// One kind of an Xtream playlist: "v9:" over kind, fingerprint, preferences, hidden ids,
// categories, then the raw file's count and hash.
QString playlistKindContentSignature(const QList<Category> &categories, std::int64_t contentHash,
    std::int64_t lineCount, const QString &fingerprint, const QSet<QString> &hiddenIds, const QString &kind,
    const CatalogProfilePreferences &preferences);

// What one kind adds to an M3U playlist's signature.
struct PlaylistKindContent {
    QSet<QString> hiddenIds;
    QList<Category> categories;
    std::int64_t contentHash = 0;
    std::int64_t lineCount = 0;
};

// A whole M3U playlist: "v4:" over fingerprint, preferences, the hidden ids of live, movies and
// series, their categories in the same order, then the three raw files' counts and hashes.
QString playlistContentSignature(const QString &fingerprint, const PlaylistKindContent &live,
    const PlaylistKindContent &movies, const PlaylistKindContent &series, const CatalogProfilePreferences &preferences);

// Kind -> "v9:" signature, in stored order.
using PlaylistKindSignatures = QList<QPair<QString, QString>>;

// The stored value read back: only entries of a JSON object whose value is a text beginning
// with "v9:"; anything else (none, not JSON, not an object, a "v4:" text) gives no entries.
PlaylistKindSignatures decodePlaylistContentSignatures(const std::optional<QString> &stored);
// The entries as one compact JSON object, in the order given.
QString encodePlaylistContentSignatures(const PlaylistKindSignatures &signatures);
std::optional<QString> signatureForKind(const PlaylistKindSignatures &signatures, const QString &kind);

} // namespace orvanel
