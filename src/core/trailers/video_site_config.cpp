/*
 * Holds the process-wide origin behind a mutex and builds watch links on top of it. The first read
 * fills the holder from the configuration or the default, and later reads reuse it. Setting an
 * origin overwrites the holder; setting an empty one clears it, so the next read loads the
 * configuration again.
 */
#include "core/trailers/video_site_config.h"

#include "core/app_info/env_config.h"
#include "core/utils/text.h"

#include <QMutex>
#include <QMutexLocker>
#include <QUrlQuery>

#include <optional>

namespace orvanel {

namespace {

struct Origin {
    QMutex mutex;
    std::optional<QString> value;
};

Origin &origin()
{
    static Origin instance;
    return instance;
}

QString withoutTrailingSlash(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

QString videoSiteOrigin()
{
    Origin &o = origin();
    QMutexLocker lock(&o.mutex);
    if (!o.value) {
        const std::optional<QString> configured = EnvConfig::load().value(QString::fromLatin1(kEnvVideoSiteUrl));
        const QString trimmed = configured ? trimUnicode(*configured) : QString();
        // A configured value of blanks alone counts as unset.
        o.value = trimmed.isEmpty() ? kDefaultVideoSiteOrigin : withoutTrailingSlash(trimmed);
    }
    return *o.value;
}

void setVideoSiteOrigin(const QString &value)
{
    Origin &o = origin();
    QMutexLocker lock(&o.mutex);
    o.value = value.isEmpty() ? std::nullopt : std::optional<QString>(withoutTrailingSlash(value));
}

QUrl videoSiteWatchUrl(const QString &videoId)
{
    QUrl url(videoSiteOrigin() + QStringLiteral("/watch"));
    QUrlQuery query;
    // Encoded first, so a "&" in an id cannot start another query item.
    query.addQueryItem(QStringLiteral("v"), QString::fromLatin1(QUrl::toPercentEncoding(videoId)));
    url.setQuery(query);
    return url;
}

} // namespace orvanel
