/*
 * Reads and writes player locations. playerRouteLocation builds the path and query from a request,
 * and readPlayerRouteArgs turns the matched parameters, the query and the extra object back into
 * arguments, filling in defaults for missing values. toVariantMap then packs them for the screen.
 * The query keys must stay the same in writer and reader.
 */
#include "player_route.h"

#include "core/utils/text.h"

#include <QRegularExpression>

namespace orvanel {

namespace {

// A whole number: an optional sign and decimal digits, nothing else.
std::optional<qint64> parseWholeNumber(const QString &text)
{
    bool ok = false;
    // toLongLong alone would accept surrounding spaces, which the anchored pattern rejects.
    static const QRegularExpression wholeNumber(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!wholeNumber.match(text).hasMatch())
        return std::nullopt;
    const qint64 value = text.toLongLong(&ok);
    // Digits beyond the qint64 range match the pattern but fail here.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> queryValue(const QHash<QString, QString> &query, const QString &key)
{
    const auto it = query.constFind(key);
    if (it == query.constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace

QVariantMap PlayerRouteArgs::toVariantMap() const
{
    QVariantMap map {
        {QStringLiteral("type"), type},
        {QStringLiteral("id"), id},
        {QStringLiteral("extension"), extension},
        {QStringLiteral("title"), title},
        {QStringLiteral("resumeMs"), resumeMs},
        {QStringLiteral("extFromHistory"), extFromHistory},
        {QStringLiteral("pinSource"), pinSource},
    };
    if (poster)
        map.insert(QStringLiteral("poster"), *poster);
    if (seriesId)
        map.insert(QStringLiteral("seriesId"), *seriesId);
    if (offline)
        map.insert(QStringLiteral("offline"), QVariant::fromValue(*offline));
    return map;
}

PlayerRouteArgs readPlayerRouteArgs(const QString &type, const QString &id, const QHash<QString, QString> &query,
    const QVariant &extra, const std::function<QString()> &defaultLiveExtension)
{
    PlayerRouteArgs args;
    args.type = type.isEmpty() ? QStringLiteral("live") : type;
    args.id = id.isEmpty() ? QStringLiteral("0") : id;
    // Writers that encode the id themselves leave one level of escapes after the router's.
    if (args.id.contains(QLatin1Char('%')))
        args.id = decodePathSegment(args.id);

    args.extension = queryValue(query, QStringLiteral("ext")).value_or(QString());
    // An empty ext counts as missing: a movie gets "ts", a live route the stored default, or "ts"
    // if no source function was given.
    if (args.extension.isEmpty()) {
        if (args.type == QLatin1String("live"))
            args.extension = defaultLiveExtension ? defaultLiveExtension() : QStringLiteral("ts");
        else
            args.extension = QStringLiteral("ts");
    }

    if (extra.metaType() == QMetaType::fromType<OfflinePlaybackArgs>())
        args.offline = extra.value<OfflinePlaybackArgs>();

    const std::optional<QString> title = queryValue(query, QStringLiteral("title"));
    const std::optional<QString> poster = queryValue(query, QStringLiteral("poster"));
    // Offline arguments win over title and resume from the query; the query's poster still fills
    // in if they have none.
    if (args.offline) {
        args.title = args.offline->title();
        args.poster = args.offline->poster();
        args.resumeMs = args.offline->resumeMs();
    } else {
        args.title = title.value_or(QString());
        // resume=90000 gives 90000, while a missing value or "1.5" gives 0.
        args.resumeMs = parseWholeNumber(queryValue(query, QStringLiteral("resume")).value_or(QString())).value_or(0);
    }
    if (!args.poster && poster && !poster->isEmpty())
        args.poster = *poster;

    // Unlike resume, this value is trimmed first, and text that is no whole number leaves the
    // field absent.
    args.seriesId = parseWholeNumber(trimUnicode(queryValue(query, QStringLiteral("seriesId")).value_or(QString())));
    args.pinSource = queryValue(query, QStringLiteral("pinSource")) == QStringLiteral("1");
    args.extFromHistory = queryValue(query, QStringLiteral("extFromHistory")) == QStringLiteral("1");
    return args;
}

QString playerRouteLocation(const PlayerRouteRequest &request)
{
    // The route has three segments and parse drops empty ones, so type and id must both be
    // non-empty for the location to match.
    QString location = QStringLiteral("/player/") + percentEncodePathSegment(request.type) + QLatin1Char('/')
        + percentEncodePathSegment(request.id);
    const auto add = [&location](const char *key, const QString &value, bool first = false) {
        location
            += QLatin1Char(first ? '?' : '&') + QLatin1String(key) + QLatin1Char('=') + encodeQueryComponent(value);
    };
    // ext is written even when empty and must stay first, because it brings the "?".
    add("ext", request.extension, true);
    add("title", request.title);
    add("poster", request.poster.value_or(QString()));
    add("resume", QString::number(request.resumeMs));
    if (request.seriesId)
        add("seriesId", QString::number(*request.seriesId));
    if (request.pinSource)
        add("pinSource", QStringLiteral("1"));
    // Left out when false, since the reader takes a missing flag as false.
    if (request.extFromHistory)
        add("extFromHistory", QStringLiteral("1"));
    return location;
}

} // namespace orvanel
