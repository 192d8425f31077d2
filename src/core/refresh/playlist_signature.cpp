/*
 * Builds the hash texts that decide whether a catalog must be rebuilt, and reads and writes the
 * stored ones. Each input is turned into one fixed text form and folded into a running 64-bit hash
 * as a closed part, after which the hash is printed behind a version prefix. Equal inputs must
 * yield equal text on each run, so sets are sorted and the order of the parts is fixed.
 */
#include "core/refresh/playlist_signature.h"

#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/utils/json.h"

#include <QStringList>

#include <algorithm>

namespace orvanel {

namespace {

constexpr std::uint64_t kPrime = 0x100000001b3ULL;
// Closes each part, so moving text across a boundary changes what is hashed: "ab" then "c" is not
// the same input as "a" then "bc".
constexpr char16_t kLineFeed = 0x0A;

} // namespace

void PlaylistSignatureHash::addPart(QStringView text)
{
    // Works on 16-bit units rather than bytes, so a character outside the BMP takes two rounds.
    std::uint64_t hash = m_hash;
    for (const QChar c : text)
        hash = (hash ^ c.unicode()) * kPrime;
    m_hash = (hash ^ kLineFeed) * kPrime;
}

void PlaylistSignatureHash::addUtf8Part(QByteArrayView utf8)
{
    m_hash = (CatalogDiskWriter::mixUtf8(m_hash, utf8) ^ kLineFeed) * kPrime;
}

void PlaylistSignatureHash::addCategories(const QList<Category> &categories)
{
    addUtf8Part(playlistCategoriesJson(categories));
}

void PlaylistSignatureHash::addPreferences(const CatalogProfilePreferences &preferences)
{
    addUtf8Part(preferences.toJson());
}

void PlaylistSignatureHash::addHiddenIds(const QSet<QString> &ids)
{
    addPart(playlistHiddenIdsText(ids));
}

void PlaylistSignatureHash::addCountAndHash(std::int64_t lineCount, std::int64_t contentHash)
{
    addPart(playlistCountAndHashText(lineCount, contentHash));
}

QString PlaylistSignatureHash::text(QStringView prefix) const
{
    return prefix.toString() + playlistSignatureHex(m_hash);
}

QString playlistHiddenIdsText(const QSet<QString> &ids)
{
    // A QSet has no dependable iteration order, so hashing it unsorted could give equal sets
    // different signatures. The order is textual: {"9", "10"} gives "10,9".
    QStringList sorted(ids.cbegin(), ids.cend());
    // QString's operator< compares UTF-16 code units.
    std::sort(sorted.begin(), sorted.end());
    return sorted.join(u',');
}

QByteArray playlistCategoriesJson(const QList<Category> &categories)
{
    json::Writer writer;
    writer.startArray();
    for (const Category &category : categories)
        category.writeJson(writer);
    writer.endArray();
    return writer.data();
}

QString playlistCountAndHashText(std::int64_t lineCount, std::int64_t contentHash)
{
    return QString::number(lineCount) + u':' + QString::number(contentHash);
}

QString playlistSignatureHex(std::uint64_t hash)
{
    // The top bit is the sign. 0xffffffffffffffff is negative with magnitude ~hash + 1 = 1 and
    // prints "-1"; 0xff prints "ff".
    const bool negative = (hash >> 63) != 0;
    // Two's complement magnitude; INT64_MIN stays 0x8000000000000000.
    const std::uint64_t magnitude = negative ? ~hash + 1 : hash;
    const QString digits = QString::number(magnitude, 16);
    return negative ? u'-' + digits : digits;
}

QString playlistKindContentSignature(const QList<Category> &categories, std::int64_t contentHash,
    std::int64_t lineCount, const QString &fingerprint, const QSet<QString> &hiddenIds, const QString &kind,
    const CatalogProfilePreferences &preferences)
{
    // The sequence of parts belongs to the stored format: reordering or adding one makes earlier
    // signatures stop matching, so unchanged kinds would be rebuilt.
    PlaylistSignatureHash hash;
    hash.addPart(kind);
    hash.addPart(fingerprint);
    hash.addPreferences(preferences);
    hash.addHiddenIds(hiddenIds);
    hash.addCategories(categories);
    hash.addCountAndHash(lineCount, contentHash);
    return hash.text(u"v9:");
}

QString playlistContentSignature(const QString &fingerprint, const PlaylistKindContent &live,
    const PlaylistKindContent &movies, const PlaylistKindContent &series, const CatalogProfilePreferences &preferences)
{
    PlaylistSignatureHash hash;
    hash.addPart(fingerprint);
    hash.addPreferences(preferences);
    // A kind without hidden ids still adds its empty part, so moving id "5" from live to movies
    // changes the hashed input.
    for (const PlaylistKindContent *kind : {&live, &movies, &series})
        hash.addHiddenIds(kind->hiddenIds);
    for (const PlaylistKindContent *kind : {&live, &movies, &series})
        hash.addCategories(kind->categories);
    for (const PlaylistKindContent *kind : {&live, &movies, &series})
        hash.addCountAndHash(kind->lineCount, kind->contentHash);
    return hash.text(u"v4:");
}

PlaylistKindSignatures decodePlaylistContentSignatures(const std::optional<QString> &stored)
{
    PlaylistKindSignatures signatures;
    if (!stored || stored->isEmpty())
        return signatures;
    const std::optional<json::Document> document = json::parse(stored->toUtf8());
    if (!document || !document->IsObject())
        return signatures;
    // A repeated key keeps its first place and its last value; the filter applies to that value.
    QList<QPair<QString, std::optional<QString>>> entries;
    for (auto it = document->MemberBegin(); it != document->MemberEnd(); ++it) {
        const QString kind = json::toQString(it->name);
        std::optional<QString> value = json::optString(&it->value);
        auto existing
            = std::find_if(entries.begin(), entries.end(), [&kind](const auto &entry) { return entry.first == kind; });
        if (existing != entries.end())
            existing->second = std::move(value);
        else
            entries.append({kind, std::move(value)});
    }
    // The filter waits until repeated keys are merged: {"live":"v9:1","live":"v4:2"} ends with
    // "v4:2" and so yields no live entry, rather than the earlier "v9:1".
    for (const auto &[kind, value] : entries) {
        if (value && value->startsWith(u"v9:"))
            signatures.append({kind, *value});
    }
    return signatures;
}

QString encodePlaylistContentSignatures(const PlaylistKindSignatures &signatures)
{
    json::Writer writer;
    writer.startObject();
    for (const auto &[kind, signature] : signatures)
        writer.key(kind).value(signature);
    writer.endObject();
    return writer.text();
}

std::optional<QString> signatureForKind(const PlaylistKindSignatures &signatures, const QString &kind)
{
    // A kind that is not stored gives nullopt, which never equals a fresh signature, so the
    // refresh treats it as changed.
    for (const auto &[entryKind, signature] : signatures) {
        if (entryKind == kind)
            return signature;
    }
    return std::nullopt;
}

} // namespace orvanel
