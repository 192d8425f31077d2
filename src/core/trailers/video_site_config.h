#pragma once

// Where the trailer video site lives: its origin, read once from the `.env` configuration
// (VIDEO_SITE_URL) with the public host as default, so the demo and the tests point the search
// and the watch links at the loopback stand-in.

#include <QString>
#include <QUrl>

namespace orvanel {

inline constexpr const char *kEnvVideoSiteUrl = "VIDEO_SITE_URL";
inline const QString kDefaultVideoSiteOrigin = QStringLiteral("https://www.youtube.com");

// Without a trailing slash.
QString videoSiteOrigin();
// Replaces the origin for the rest of the process (tests, tools); empty restores the configured one.
void setVideoSiteOrigin(const QString &origin);

// The watch page of a video: origin + "/watch?v=" + id.
QUrl videoSiteWatchUrl(const QString &videoId);

} // namespace orvanel
