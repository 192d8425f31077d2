#include "core/models/stream_item.h"

#include "core/models/catalog_json.h"
#include "core/utils/text.h"

namespace orvanel {

namespace {
// The first non-blank of the keys providers use for the programme on air, decoded when a
// provider sent it Base64-encoded.
std::optional<QString> currentProgramOf(const json::Value &obj)
{
    static const char *const keys[]
        = {"current_program", "now_playing", "now_playing_title", "program_title", "epg_title"};
    for (const char *key : keys) {
        const auto text = jsonText(obj, key);
        if (!text)
            continue;
        const QString trimmed = trimUnicode(*text);
        if (!trimmed.isEmpty())
            return decodeEpgDisplayText(trimmed);
    }
    return std::nullopt;
}
} // namespace

StreamItem StreamItem::fromJson(const json::Value &obj)
{
    StreamItem s;
    s.streamId = jsonIntOr(obj, "stream_id");
    s.name = jsonText(obj, "name").value_or(QString());
    s.streamIcon = jsonText(obj, "stream_icon");
    s.epgChannelId = jsonText(obj, "epg_channel_id");
    s.categoryId = jsonText(obj, "category_id");
    s.containerExtension = jsonInt(obj, "container_extension");
    s.currentProgram = currentProgramOf(obj);
    s.added = jsonInt(obj, "added");
    s.customSid = jsonInt(obj, "custom_sid");
    s.tvArchive = jsonInt(obj, "tv_archive");
    s.tvArchiveDuration = jsonInt(obj, "tv_archive_duration");
    s.directUrl = jsonText(obj, "direct_url");
    return s;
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
