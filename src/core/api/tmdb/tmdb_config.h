#pragma once

// Where TMDB lives: the API origin and the image service origin, read once from the `.env`
// configuration (TMDB_API_URL, TMDB_IMAGE_URL) with TMDB's public hosts as defaults, so the
// demo and the tests point the client at the loopback stand-in.

#include <QString>

#include <optional>

namespace orvanel {

inline constexpr const char *kEnvTmdbApiUrl = "TMDB_API_URL";
inline constexpr const char *kEnvTmdbImageUrl = "TMDB_IMAGE_URL";

inline const QString kDefaultTmdbApiOrigin = QStringLiteral("https://api.themoviedb.org");
inline const QString kDefaultTmdbImageOrigin = QStringLiteral("https://image.tmdb.org");

// Origins without a trailing slash.
QString tmdbApiOrigin();
QString tmdbImageOrigin();
// Replaces the origins for the rest of the process (tests, tools); an empty text restores the
// configured one.
void setTmdbOrigins(const QString &apiOrigin, const QString &imageOrigin);

// The image origin, "/t/p/", the size ("w500") and the path TMDB gave (which begins with "/").
QString tmdbImageUrl(const QString &size, const QString &path);
// The same for a path read from a reply, which may be anything: only a plain path ("/", then a
// file name without query, fragment, backslash or step up) gives an address, one under the
// size's folder; any other gives none.
std::optional<QString> tmdbImageUrlOfPath(const QString &size, const QString &path);

} // namespace orvanel
