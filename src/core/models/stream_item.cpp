/*
 * Reads a provider's live-channel entry into a StreamItem and writes it back as JSON. Both
 * fromJson overloads end in readStreamItem, which gathers the fields through a shared key table
 * and picks the current programme from five alternative keys. The writer stores that programme
 * under the first of the five, so a stored channel finds it there again.
 */
#include "core/models/stream_item.h"

#include "core/models/catalog_json.h"
#include "core/utils/text.h"

namespace orvanel {

namespace {
// Indexes into the array that collect fills, in the same order as the names in streamKeys().
// kProgramFirst is 11 and the count 16, so new keys belong before the five programme keys in both
// places.
enum StreamKey {
    kStreamId,
    kName,
    kStreamIcon,
    kEpgChannelId,
    kCategoryId,
    kContainerExtension,
    kAdded,
    kCustomSid,
    kTvArchive,
    kTvArchiveDuration,
    kDirectUrl,
    kProgramFirst, // five keys in their order of precedence
    kStreamKeyCount = kProgramFirst + 5
};

const JsonKeyTable &streamKeys()
{
    static const JsonKeyTable table {"stream_id", "name", "stream_icon", "epg_channel_id", "category_id",
        "container_extension", "added", "custom_sid", "tv_archive", "tv_archive_duration", "direct_url",
        "current_program", "now_playing", "now_playing_title", "program_title", "epg_title"};
    return table;
}

// The first non-blank of the keys providers use for the programme on air, decoded when a
// provider sent it Base64-encoded.
std::optional<QString> currentProgramOf(const json::Value *const *candidates)
{
    // The 5 must agree with the span from kProgramFirst to kStreamKeyCount. A blank entry is
    // passed over: "current_program" of " " with "now_playing" of "News" gives "News".
    for (int i = 0; i < 5; ++i) {
        const auto text = jsonText(candidates[i]);
        if (!text)
            continue;
        const QString trimmed = trimUnicode(*text);
        if (!trimmed.isEmpty())
            return decodeEpgDisplayText(trimmed);
    }
    return std::nullopt;
}

StreamItem readStreamItem(const json::Value &obj, JsonTextCache *texts)
{
    const json::Value *v[kStreamKeyCount];
    streamKeys().collect(obj, v);
    StreamItem s;
    // A missing or unreadable id becomes 0 and the channel is still returned.
    s.streamId = jsonInt(v[kStreamId]).value_or(0);
    s.name = jsonText(v[kName]).value_or(QString());
    s.streamIcon = jsonText(v[kStreamIcon]);
    s.epgChannelId = jsonText(v[kEpgChannelId]);
    // The only text given to the cache, since many channels can share one category.
    s.categoryId = jsonText(v[kCategoryId], texts);
    s.containerExtension = jsonInt(v[kContainerExtension]);
    // Points at the first of the five programme slots, which lie side by side in `v`.
    s.currentProgram = currentProgramOf(v + kProgramFirst);
    s.added = jsonInt(v[kAdded]);
    s.customSid = jsonInt(v[kCustomSid]);
    s.tvArchive = jsonInt(v[kTvArchive]);
    s.tvArchiveDuration = jsonInt(v[kTvArchiveDuration]);
    s.directUrl = jsonText(v[kDirectUrl]);
    return s;
}
} // namespace

StreamItem StreamItem::fromJson(const json::Value &obj)
{
    return readStreamItem(obj, nullptr);
}

StreamItem StreamItem::fromJson(const json::Value &obj, JsonTextCache &texts)
{
    return readStreamItem(obj, &texts);
}

void StreamItem::writeJson(json::Writer &writer) const
{
    writer.startObject()
        .key("stream_id")
        .value(streamId)
        .key("name")
        .value(name)
        .nullable("stream_icon", streamIcon)
        .nullable("epg_channel_id", epgChannelId)
        .nullable("category_id", categoryId)
        .nullable("container_extension", containerExtension)
        .nullable("current_program", currentProgram)
        .nullable("added", added)
        .nullable("custom_sid", customSid)
        .nullable("tv_archive", tvArchive)
        .nullable("tv_archive_duration", tvArchiveDuration)
        .nullable("direct_url", directUrl)
        .endObject();
}

QByteArray StreamItem::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

} // namespace orvanel
