/*
 * Turns the property values libmpv publishes into track lists, a selection, picture sizes and an
 * HDR verdict, and sorts its log lines into errors and noise. Small typed readers check a value's
 * type first, so a missing or mistyped field falls through to the next source or a default. Forced
 * flags are built first by forcedSubtitleFlagsFromJson; the track list and the selection then look
 * them up by the same track id, so both need the same table to describe a track alike.
 */
#include "features/player/engine/mpv_mapping.h"

#include "core/utils/json.h"
#include "core/utils/whole_number.h"

#include <QStringList>

#include <array>

namespace orvanel {

namespace {

std::optional<QString> optText(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    // Checked by type, not converted: toString() would also turn a number into text. A missing key
    // gives an invalid variant and ends here too.
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> optInteger(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::Double:
        // A double counts only if wholeNumber accepts it, so the result may still be empty.
        return wholeNumber(v.toDouble());
    default:
        return std::nullopt;
    }
}

std::optional<double> optDouble(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

// libmpv gives track ids as integers; the records keep them as text.
std::optional<QString> trackId(const QVariantMap &entry)
{
    const QVariant v = entry.value(QStringLiteral("id"));
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

PlaybackTrack trackFrom(const QVariantMap &entry, const QString &id, bool subtitle, const ForcedSubtitleFlags &forced)
{
    PlaybackTrack track {id, optText(entry, "title"), optText(entry, "lang"), false};
    if (subtitle) {
        // An entry in the table wins even when it is false; the title is consulted only when the
        // id has no entry. Track 3 is looked up as "sub:3".
        const auto flag = forced.constFind(QStringLiteral("sub:") + id);
        track.forced = flag != forced.constEnd() ? *flag : PlaybackTrack::titleLooksForced(track.title);
    }
    return track;
}

// Lower case with everything outside a-z and 0-9 removed.
QString normalised(const std::optional<QString> &text)
{
    // Spellings with different punctuation become equal: "BT.2020-NCL" gives "bt2020ncl". Missing
    // text gives an empty string, which matches no name below.
    QString out;
    if (!text)
        return out;
    for (QChar c : text->toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out;
}

template<size_t N> bool containsAny(const QString &text, const std::array<const char *, N> &needles)
{
    for (const char *needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

} // namespace

ForcedSubtitleFlags forcedSubtitleFlagsFromJson(QByteArrayView json)
{
    ForcedSubtitleFlags flags;
    const auto doc = json::parse(json);
    if (!doc || !doc->IsArray())
        return flags;
    for (const auto &entry : doc->GetArray()) {
        if (!entry.IsObject())
            continue;
        if (json::optString(json::member(entry, "type")) != QStringLiteral("sub"))
            continue;
        const json::Value *id = json::member(entry, "id");
        if (!id || id->IsNull())
            continue;
        // The key must equal the text trackId makes of the same id, or the lookup in trackFrom
        // misses: 3, "3" and 3.0 all have to end as "sub:3".
        QString key;
        if (id->IsInt64())
            key = QString::number(id->GetInt64());
        else if (id->IsString())
            key = json::toQString(*id);
        else if (const auto whole = id->IsNumber() ? wholeNumber(id->GetDouble()) : std::nullopt)
            key = QString::number(*whole);
        else
            continue;
        // Anything but a true flag is stored as false, which also keeps trackFrom from guessing by
        // title for this track.
        flags.insert(QStringLiteral("sub:") + key, json::optBool(json::member(entry, "forced")) == true);
    }
    return flags;
}

PlaybackTracks playbackTracksFrom(const QVariantList &trackList, const ForcedSubtitleFlags &forced)
{
    PlaybackTracks tracks;
    for (const QVariant &item : trackList) {
        const QVariantMap entry = item.toMap();
        const auto id = trackId(entry);
        // Without an id the track could not be selected later, so it is left out.
        if (!id)
            continue;
        const QString type = entry.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("audio"))
            tracks.audio.append(trackFrom(entry, *id, false, forced));
        else if (type == QLatin1String("sub"))
            tracks.subtitle.append(trackFrom(entry, *id, true, forced));
    }
    return tracks;
}

PlaybackTrackSelection playbackSelectionFrom(const QVariantList &trackList, const ForcedSubtitleFlags &forced)
{
    // Off stands unless a selected entry replaces it. If several entries of one kind are selected,
    // the last in the list wins.
    PlaybackTrackSelection selection {PlaybackTrack::off(), PlaybackTrack::off()};
    for (const QVariant &item : trackList) {
        const QVariantMap entry = item.toMap();
        const auto id = trackId(entry);
        if (!id || !entry.value(QStringLiteral("selected")).toBool())
            continue;
        const QString type = entry.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("audio"))
            selection.audio = trackFrom(entry, *id, false, forced);
        else if (type == QLatin1String("sub"))
            selection.subtitle = trackFrom(entry, *id, true, forced);
    }
    return selection;
}

PlaybackVideoParams playbackVideoParamsFrom(
    std::optional<qint64> width, std::optional<qint64> height, const QVariantMap &videoParams)
{
    const auto dw = optInteger(videoParams, "dw");
    const auto dh = optInteger(videoParams, "dh");
    // Each dimension falls back on its own, so a known width can be paired with a height taken
    // from dh or h.
    const auto w = width ? width : (dw ? dw : optInteger(videoParams, "w"));
    const auto h = height ? height : (dh ? dh : optInteger(videoParams, "h"));
    PlaybackVideoParams params;
    if (w)
        params.width = static_cast<int>(*w);
    if (h)
        params.height = static_cast<int>(*h);
    // The published aspect comes first. Otherwise it is computed from dw and dh alone, not from
    // the width and height chosen above: 1920 by 800 gives 2.4. A zero dh leaves the default.
    if (const auto aspect = optDouble(videoParams, "aspect"))
        params.aspect = *aspect;
    else if (dw && dh && *dh != 0)
        params.aspect = static_cast<double>(*dw) / static_cast<double>(*dh);
    return params;
}

PlaybackHdrInfo playbackHdrInfoFrom(const QVariantMap &videoParams)
{
    const QString transfer = normalised(optText(videoParams, "gamma"));
    const QString primaries = normalised(optText(videoParams, "primaries"));
    const QString matrix = normalised(optText(videoParams, "colormatrix"));
    const QString light = normalised(optText(videoParams, "light"));
    // The space keeps a format name from matching across the end of one field and the start of the
    // other.
    const QString format
        = normalised(optText(videoParams, "pixelformat")) + u' ' + normalised(optText(videoParams, "hw-pixelformat"));

    static constexpr std::array<const char *, 5> pqOrHlgNames {"pq", "st2084", "smpte2084", "hlg", "aribstdb67"};
    // Matched as substrings, so a suffix does no harm: "yuv420p10le" still contains "yuv420p10".
    static constexpr std::array<const char *, 10> deepFormats {"p010", "p016", "yuv420p10", "yuv422p10", "yuv444p10",
        "yuv420p12", "yuv422p12", "yuv444p12", "x2rgb10", "x2bgr10"};

    const bool pqOrHlg = containsAny(transfer, pqOrHlgNames);
    const bool bt2020 = (primaries + u' ' + matrix).contains(QLatin1String("bt2020"));
    const bool deepColour = containsAny(format, deepFormats);
    const auto sigPeak = optDouble(videoParams, "sig-peak");

    // Any one of these signs is enough by itself. The weaker pair below must hold together: bt2020
    // with an 8-bit format is not taken for HDR.
    if (pqOrHlg || (sigPeak && *sigPeak > 1.0) || light.contains(QLatin1String("hdr")))
        return PlaybackHdrInfo {true};
    return PlaybackHdrInfo {bt2020 && deepColour};
}

PlaybackMicros playbackMicrosFromSeconds(double seconds)
{
    // 1.5 seconds becomes 1500000 microseconds.
    return PlaybackMicros {wholeNumber(seconds * 1e6).value_or(0)};
}

bool isSeekRefusalMpvLogMessage(QStringView prefix, QStringView text)
{
    return prefix == u"cplayer"
        && (text.startsWith(u"Cannot seek") || text.startsWith(u"You can force it with '--force-seekable"));
}

bool isReportedMpvLogMessage(QStringView prefix, QStringView text)
{
    static const QStringList reported {QStringLiteral("file"), QStringLiteral("vd"), QStringLiteral("ad"),
        QStringLiteral("cplayer"), QStringLiteral("stream")};
    // The prefix must match a name exactly. A seek refusal comes from "cplayer", which is in the
    // list, so it has to be taken out here.
    if (reported.contains(prefix))
        return !isSeekRefusalMpvLogMessage(prefix, text);
    // From FFmpeg only lines about the TCP connection pass; its other messages are dropped.
    return prefix == u"ffmpeg" && text.startsWith(u"tcp:");
}

QString mpvDemuxerLavfOptions(bool allowLocalFiles)
{
    QStringList protocols {QStringLiteral("udp"), QStringLiteral("rtp"), QStringLiteral("tcp"), QStringLiteral("tls"),
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("crypto")};
    if (allowLocalFiles)
        protocols.append(QStringLiteral("file"));
    // The brackets keep the commas between protocols from being read as separators between
    // options.
    return QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,protocol_whitelist=[")
        + protocols.join(u',') + u']';
}

} // namespace orvanel
