#include "core/offline/offline_download_record.h"

#include "core/catalog/title_key.h"
#include "core/catalog/title_normalizer.h"
#include "core/models/credential.h"
#include "core/models/movie.h"
#include "core/models/playlist_identity.h"

#include <QCryptographicHash>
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
    r.genre = readText(json, "genre");
    r.duration = readText(json, "duration");
    r.year = readText(json, "year");
    r.plot = readText(json, "plot");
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
    json.insert(QStringLiteral("genre"), orNull(genre));
    json.insert(QStringLiteral("duration"), orNull(duration));
    json.insert(QStringLiteral("year"), orNull(year));
    json.insert(QStringLiteral("plot"), orNull(plot));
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

namespace {

QString withPlaylist(QString key, const std::optional<QString> &playlist)
{
    if (playlist && !playlist->isEmpty())
        key += u'@' + *playlist;
    return key;
}

} // namespace

QString OfflineDownloadRecord::innerKeyVod(std::int64_t streamId, const std::optional<QString> &playlist)
{
    return withPlaylist(QStringLiteral("vod_") + QString::number(streamId), playlist);
}

QString OfflineDownloadRecord::innerKeySeriesEpisode(std::int64_t episodeId, const std::optional<QString> &playlist)
{
    return withPlaylist(QStringLiteral("ep_") + QString::number(episodeId), playlist);
}

QString OfflineDownloadRecord::innerKey() const
{
    return contentKind == QLatin1String("vod") ? innerKeyVod(streamId, playlistIdentity)
                                               : innerKeySeriesEpisode(streamId, playlistIdentity);
}

QString OfflineDownloadRecord::fileStem() const
{
    QString stem = (contentKind == QLatin1String("vod") ? QStringLiteral("vod_") : QStringLiteral("ep_"))
        + QString::number(streamId);
    if (playlistIdentity && !playlistIdentity->isEmpty()) {
        // A digest: the identity is any text, and a file name takes only some.
        const QByteArray digest = QCryptographicHash::hash(playlistIdentity->toUtf8(), QCryptographicHash::Sha256);
        stem += u'-' + QString::fromLatin1(digest.toHex().left(12));
    }
    return stem;
}

TitleIdentity OfflineDownloadRecord::identity() const
{
    TitleIdentity title;
    title.playlist = playlistIdentity;
    title.kind = contentKind == QLatin1String("vod") ? TitleKind::movie : TitleKind::episode;
    title.id = streamId;
    return title;
}

Movie offlineDownloadMovie(const OfflineDownloadRecord &record)
{
    Movie movie;
    movie.streamId = record.streamId;
    movie.name = record.title;
    movie.streamIcon = record.poster;
    movie.containerExtension = record.ext;
    movie.genre = record.genre;
    movie.duration = record.duration;
    movie.year = record.year;
    movie.plot = record.plot;
    return movie;
}

TitleIdentity offlineShownMovieIdentity(
    const Movie &movie, const QList<OfflineDownloadRecord> &records, const std::optional<QString> &openPlaylist)
{
    for (const OfflineDownloadRecord &record : records) {
        if (record.contentKind == QLatin1String("vod") && record.streamId == movie.streamId
            && offlineDownloadMovie(record) == movie)
            return record.identity();
    }
    return TitleIdentity {openPlaylist, TitleKind::movie, movie.streamId};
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

bool titlesAgree(const OfflineDownloadRecord &record, TitleKind kind, const QString &name)
{
    switch (kind) {
    case TitleKind::movie:
        return sameTitleKey(filmKey(record.title), filmKey(name));
    case TitleKind::episode: {
        const QString key = normalizeForComparison(record.title);
        return !key.isEmpty() && key == normalizeForComparison(name);
    }
    case TitleKind::series: {
        // An episode's download is named after its series first.
        const QString key = normalizeForComparison(record.title);
        const QString series = normalizeForComparison(name);
        return !series.isEmpty()
            && (key == series || (key.startsWith(series) && key.at(series.size()) == QLatin1Char(' ')));
    }
    case TitleKind::live:
        return false;
    }
    return false;
}

// The record's title as `title` names titles: a show pairs with the download of any of its
// episodes.
std::optional<TitleIdentity> ownTitle(const OfflineDownloadRecord &record, const TitleIdentity &title)
{
    TitleIdentity own = record.identity();
    if (title.kind == TitleKind::series) {
        if (own.kind != TitleKind::episode || !record.seriesId)
            return std::nullopt;
        own.kind = TitleKind::series;
        own.id = *record.seriesId;
    }
    return own;
}

} // namespace

bool offlineDownloadPairsWith(const OfflineDownloadRecord &record, const TitleIdentity &title, const QString &name)
{
    const std::optional<TitleIdentity> own = ownTitle(record, title);
    if (!own)
        return false;
    return sameTitleElse(compareTitles(*own, title), [&] { return titlesAgree(record, title.kind, name); });
}

bool offlineDownloadPairsWithShow(const OfflineDownloadRecord &record, const TitleIdentity &title, const QString &name)
{
    const std::optional<TitleIdentity> own = ownTitle(record, title);
    if (!own || own->kind != title.kind || own->id != title.id)
        return false;
    return compareTitles(*own, title) == TitleMatch::same || titlesAgree(record, title.kind, name);
}

} // namespace orvanel
