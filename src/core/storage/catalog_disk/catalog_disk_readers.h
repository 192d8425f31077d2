#pragma once

// Readers of the catalog's JSON-lines files. They stream a file line by line (strict UTF-8;
// lines end with LF, CRLF, a lone CR or the end of the file), hold only the current line and
// their result, and close the file as soon as the caller stops. A missing file is never an
// error; malformed UTF-8 fails every reader; an invalid JSON line fails the plain stream and
// the scoring stream, the id lookup only when that line's id is wanted, and never the variant
// index. Failures are CatalogDiskError. They take a CatalogFile, which only a pass names: no path
// reaches them round the catalog gate, and a pass that no longer holds names an empty file, which
// reads as a missing one.

#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/utils/json.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvanel {

// Called with each object line in file order; the value lives only during the call. Return
// false to stop reading (the file is closed at once).
using CatalogMapVisitor = std::function<bool(const json::Value &map)>;

// Every line that holds a JSON object; blank lines and other JSON values are skipped.
void readCatalogJsonl(const CatalogFile &file, const CatalogMapVisitor &visit);

// The integer of `"field":` read from the raw line text (a number or the leading digits of a
// text), without decoding the line.
std::optional<std::int64_t> extractJsonlIntField(QByteArrayView line, QByteArrayView field);

// Id -> the object of the first line carrying it. Decodes only wanted, new lines and stops
// once every wanted id is found.
QHash<std::int64_t, std::shared_ptr<const json::Document>> readCatalogJsonlByIds(
    const CatalogFile &file, const QString &field, const QSet<std::int64_t> &ids);

// The scoring file when `scoring` is given and exists, else the main (canonical) file.
void readCatalogScoringJsonl(const CatalogFile &main, const CatalogFile &scoring, const CatalogMapVisitor &visit);

// A variant group: a JSON array of the group's member objects, best first.
using CatalogVariantGroup = std::shared_ptr<const json::Document>;

// Every variant id -> its group; all ids of one line share one group, a later line wins.
QHash<std::int64_t, CatalogVariantGroup> readCatalogVariantIndex(const CatalogFile &file);

// Strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

} // namespace orvanel
