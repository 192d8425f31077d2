/*
 * Resolves the API and image origins and builds image addresses from them. Each origin sits in a
 * process-wide slot that is filled on its first read, from the configuration or the default, and
 * then reused; one mutex guards both slots. An override writes the same slots, so later reads and
 * image addresses follow it.
 */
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

namespace {

// The slot comes as a member pointer, so it is dereferenced only once the lock is held. The
// configuration is read under that lock, so nothing called there may ask for an origin: this
// QMutex is not recursive.
QString originOf(std::optional<QString> Origins::*slot, const char *key, const QString &fallback)
{
    Origins &o = origins();
    QMutexLocker lock(&o.mutex);
    std::optional<QString> &value = o.*slot;
    if (!value)
        value = configured(key, fallback);
    return *value;
}

} // namespace

QString tmdbApiOrigin()
{
    return originOf(&Origins::api, kEnvTmdbApiUrl, kDefaultTmdbApiOrigin);
}

QString tmdbImageOrigin()
{
    return originOf(&Origins::image, kEnvTmdbImageUrl, kDefaultTmdbImageOrigin);
}

void setTmdbOrigins(const QString &apiOrigin, const QString &imageOrigin)
{
    Origins &o = origins();
    QMutexLocker lock(&o.mutex);
    // An emptied slot makes the next read consult the configuration again.
    o.api = apiOrigin.isEmpty() ? std::nullopt : std::optional<QString>(withoutTrailingSlash(apiOrigin));
    o.image = imageOrigin.isEmpty() ? std::nullopt : std::optional<QString>(withoutTrailingSlash(imageOrigin));
}

QString tmdbImageUrl(const QString &size, const QString &path)
{
    return tmdbImageOrigin() + QStringLiteral("/t/p/") + size + path;
}

std::optional<QString> tmdbImageUrlOfPath(const QString &size, const QString &path)
{
    if (!path.startsWith(u'/') || path.size() < 2 || path.contains(u'?') || path.contains(u'#') || path.contains(u'\\'))
        return std::nullopt;
    // Whole segments are compared, so "/a/../b.jpg" gives none while "/a..b.jpg" passes.
    for (const QStringView segment : QStringView(path).split(u'/')) {
        if (segment == u"..")
            return std::nullopt;
    }
    return tmdbImageUrl(size, path);
}

} // namespace orvanel
