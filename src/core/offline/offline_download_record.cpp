#include "core/offline/offline_download_record.h"

#include "core/catalog/title_key.h"
#include "core/catalog/title_normalizer.h"
#include "core/models/credential.h"
#include "core/models/playlist_identity.h"

#include <QMetaType>

#include <cmath>

namespace orvanel {

namespace {

bool isNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::optional<std::int64_t> readInteger(const QVariantMap &json, const char *key)
{
    const QVariant value = json.value(QLatin1String(key));
    if (!isNumeric(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // The integer part; values no integer can hold read as absent.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(std::trunc(d));
    }
    return value.toLongLong();
}

std::optional<QString> readText(const QVariantMap &json, const char *key)
{
    const QVariant value = json.value(QLatin1String(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

QVariant orNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant orNull(const std::optional<std::int64_t> &value)
{
    return value ? QVariant(static_cast<qlonglong>(*value)) : QVariant();
}

} // namespace

OfflineDownloadRecord OfflineDownloadRecord::fromJson(const QVariantMap &json, std::int64_t nowMs)
{
    OfflineDownloadRecord r;
    r.contentKind = readText(json, "contentKind").value_or(QStringLiteral("vod"));
    r.streamId = readInteger(json, "streamId").value_or(0);
    r.seriesId = readInteger(json, "seriesId");
    r.title = readText(json, "title").value_or(QString());
    r.poster = readText(json, "poster");
    r.posterLocalPath = readText(json, "posterLocalPath");
    r.ext = readText(json, "ext").value_or(QStringLiteral("mp4"));
    r.localPath = readText(json, "localPath");
    r.status = readText(json, "status").value_or(QStringLiteral("queued"));
    const QVariant progress = json.value(QStringLiteral("progress"));
    r.progress = isNumeric(progress) ? progress.toDouble() : 0.0;
    r.receivedBytes = readInteger(json, "receivedBytes").value_or(0);
    r.totalBytes = readInteger(json, "totalBytes");
    r.error = readText(json, "error");
    r.updatedAtMs = readInteger(json, "updatedAtMs").value_or(nowMs);
    r.playlistIdentity = readText(json, "playlistIdentity");
    return r;
}

QVariantMap OfflineDownloadRecord::toJson() const
{
    QVariantMap json;
    json.insert(QStringLiteral("contentKind"), contentKind);
    json.insert(QStringLiteral("streamId"), static_cast<qlonglong>(streamId));
    json.insert(QStringLiteral("seriesId"), orNull(seriesId));
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("poster"), orNull(poster));
    json.insert(QStringLiteral("posterLocalPath"), orNull(posterLocalPath));
    json.insert(QStringLiteral("ext"), ext);
    json.insert(QStringLiteral("localPath"), orNull(localPath));
    json.insert(QStringLiteral("status"), status);
    json.insert(QStringLiteral("progress"), progress);
    json.insert(QStringLiteral("receivedBytes"), static_cast<qlonglong>(receivedBytes));
    json.insert(QStringLiteral("totalBytes"), orNull(totalBytes));
    json.insert(QStringLiteral("error"), orNull(error));
    json.insert(QStringLiteral("updatedAtMs"), static_cast<qlonglong>(updatedAtMs));
    json.insert(QStringLiteral("playlistIdentity"), orNull(playlistIdentity));
    return json;
}

OfflineDownloadRecord OfflineDownloadRecord::copyWith(std::int64_t time, const Changes &c) const
{
    OfflineDownloadRecord r = *this;
    if (c.status)
        r.status = *c.status;
    if (c.progress)
        r.progress = *c.progress;
    if (c.receivedBytes)
        r.receivedBytes = *c.receivedBytes;
    if (c.localPath)
        r.localPath = c.localPath;
    if (c.totalBytes)
        r.totalBytes = c.totalBytes;
    if (c.error)
        r.error = c.error;
    if (c.clearLocalPath)
        r.localPath.reset();
    if (c.clearTotalBytes)
        r.totalBytes.reset();
    if (c.clearError)
        r.error.reset();
    if (c.clearPosterLocalPath)
        r.posterLocalPath.reset();
    r.updatedAtMs = time;
    return r;
}

QString OfflineDownloadRecord::innerKey() const
{
    return contentKind == QLatin1String("vod") ? innerKeyVod(streamId) : innerKeySeriesEpisode(streamId);
}

QString offlinePlaylistIdentity(const Credential &credential)
{
    return playlistIdentity(credential);
}

namespace {

// A film's name without the provider's noise (the whole name when cleaning leaves nothing),
// and its year when the name gives one.
TitleKey filmKey(const QString &name)
{
    TitleKey key = titleComparisonKey(name);
    if (key.key.isEmpty())
        key.key = normalizeForComparison(name);
    return key;
}

bool titlesAgree(const OfflineDownloadRecord &record, const OfflineCatalogTitle &title)
{
    switch (title.kind) {
    case OfflineCatalogTitle::Kind::movie:
        return sameTitleKey(filmKey(record.title), filmKey(title.title));
    case OfflineCatalogTitle::Kind::episode: {
        const QString key = normalizeForComparison(record.title);
        return !key.isEmpty() && key == normalizeForComparison(title.title);
    }
    case OfflineCatalogTitle::Kind::series: {
        // An episode's download is named after its series first.
        const QString key = normalizeForComparison(record.title);
        const QString series = normalizeForComparison(title.title);
        return !series.isEmpty()
            && (key == series || (key.startsWith(series) && key.at(series.size()) == QLatin1Char(' ')));
    }
    }
    return false;
}

} // namespace

bool offlineDownloadPairsWith(
    const OfflineDownloadRecord &record, const OfflineCatalogTitle &title, const std::optional<QString> &openPlaylist)
{
    const bool movie = record.contentKind == QLatin1String("vod");
    switch (title.kind) {
    case OfflineCatalogTitle::Kind::movie:
        if (!movie || record.streamId != title.id)
            return false;
        break;
    case OfflineCatalogTitle::Kind::episode:
        if (movie || record.streamId != title.id)
            return false;
        break;
    case OfflineCatalogTitle::Kind::series:
        if (movie || record.seriesId != title.id)
            return false;
        break;
    }
    if (record.playlistIdentity && openPlaylist && *record.playlistIdentity == *openPlaylist)
        return true;
    return titlesAgree(record, title);
}

} // namespace orvanel
