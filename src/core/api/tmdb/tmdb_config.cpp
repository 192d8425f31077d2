#include "core/api/tmdb/tmdb_config.h"

#include "core/app_info/env_config.h"
#include "core/utils/text.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace orvanel {

namespace {

struct Origins {
    QMutex mutex;
    std::optional<QString> api;
    std::optional<QString> image;
};

Origins &origins()
{
    static Origins instance;
    return instance;
}

QString withoutTrailingSlash(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QString configured(const char *key, const QString &fallback)
{
    const std::optional<QString> value = EnvConfig::load().value(QString::fromLatin1(key));
    const QString trimmed = value ? trimUnicode(*value) : QString();
    return trimmed.isEmpty() ? fallback : withoutTrailingSlash(trimmed);
}

} // namespace

QString tmdbApiOrigin()
{
    Origins &o = origins();
    QMutexLocker lock(&o.mutex);
    if (!o.api)
        o.api = configured(kEnvTmdbApiUrl, kDefaultTmdbApiOrigin);
    return *o.api;
}

QString tmdbImageOrigin()
{
    Origins &o = origins();
    QMutexLocker lock(&o.mutex);
    if (!o.image)
        o.image = configured(kEnvTmdbImageUrl, kDefaultTmdbImageOrigin);
    return *o.image;
}

void setTmdbOrigins(const QString &apiOrigin, const QString &imageOrigin)
{
    Origins &o = origins();
    QMutexLocker lock(&o.mutex);
    o.api = apiOrigin.isEmpty() ? std::nullopt : std::optional<QString>(withoutTrailingSlash(apiOrigin));
    o.image = imageOrigin.isEmpty() ? std::nullopt : std::optional<QString>(withoutTrailingSlash(imageOrigin));
}

QString tmdbImageUrl(const QString &size, const QString &path)
{
    return tmdbImageOrigin() + QStringLiteral("/t/p/") + size + path;
}

} // namespace orvanel
