#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QString>
#include <QTypeInfo>

#include <cstdint>
#include <optional>

namespace orvanel {

class JsonTextCache;

// A live channel.
struct StreamItem {
    std::int64_t streamId = 0;
    QString name;
    std::optional<QString> streamIcon;
    std::optional<QString> epgChannelId;
    std::optional<QString> categoryId;
    // An integer, unlike the text extension of movies: a provider's "ts" gives none. Carried
    // through the stored catalog only; live playback takes its extension elsewhere.
    std::optional<std::int64_t> containerExtension;
    std::optional<QString> currentProgram;
    std::optional<std::int64_t> added;
    std::optional<std::int64_t> customSid;
    std::optional<std::int64_t> tvArchive;
    std::optional<std::int64_t> tvArchiveDuration;
    std::optional<QString> directUrl;

    static StreamItem fromJson(const json::Value &obj);
    // The same, sharing repeated short texts with the earlier records of one list.
    static StreamItem fromJson(const json::Value &obj, JsonTextCache &texts);
    // 12 keys in the field order above, every key present (null where none).
    void writeJson(json::Writer &writer) const;
    QByteArray toJson() const;

    bool operator==(const StreamItem &) const = default;
};

} // namespace orvanel

// Records hold only Qt containers and optionals of them, with no pointers into themselves:
// QList can grow by realloc instead of moving records one by one (catalogs run to 100,000s).
Q_DECLARE_TYPEINFO(orvanel::StreamItem, Q_RELOCATABLE_TYPE);
