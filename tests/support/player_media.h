#pragma once

// The short real media of scripts/make-media.sh, served over loopback with byte ranges, for
// the engine and surface tests.

#include "test_http_server.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <bit>

namespace orvanel::testing {

inline QString playerMediaDir()
{
    return orvanel::testing::binaryPath(u"/media");
}

// Makes the media when a build did not (a single test target was built); true when present.
inline bool ensurePlayerMedia()
{
    const QString dir = playerMediaDir();
    const QStringList files {QStringLiteral("movie.ts"), QStringLiteral("hls/index.m3u8"),
        QStringLiteral("multitrack.mkv"), QStringLiteral("short/multitrack.mkv")};
    const auto complete = [&] {
        for (const QString &f : files) {
            if (!QFileInfo(dir + u'/' + f).size())
                return false;
        }
        return true;
    };
    if (complete())
        return true;
    QProcess make;
    make.start(QStringLiteral("bash"), {orvanel::testing::sourcePath(u"/scripts/make-media.sh"), dir});
    make.waitForFinished(300000);
    return complete();
}

// A Matroska file whose segment states `extraMs` more than its film (padded metadata): its own
// end looks cut short. Empty when the file has no segment duration.
inline QByteArray withStatedLengthLonger(QByteArray mkv, double extraMs)
{
    // The segment's Duration element: its id, an 8-byte size, then a big-endian double of ms.
    const qsizetype at = mkv.indexOf(QByteArray::fromHex("448988"));
    if (at <= 0)
        return {};
    const double statedMs = std::bit_cast<double>(qFromBigEndian<quint64>(mkv.constData() + at + 3)) + extraMs;
    qToBigEndian(std::bit_cast<quint64>(statedMs), mkv.data() + at + 3);
    return mkv;
}

inline QByteArray mediaContentType(const QString &path)
{
    if (path.endsWith(QLatin1String(".m3u8")))
        return "application/vnd.apple.mpegurl";
    if (path.endsWith(QLatin1String(".ts")))
        return "video/mp2t";
    if (path.endsWith(QLatin1String(".mkv")))
        return "video/x-matroska";
    return "video/mp4";
}

// Every file under `dir` at its relative path, with Range support.
inline void serveMediaFolder(TestHttpServer &server, const QString &dir)
{
    server.setFallback([dir](const HttpRequest &request) {
        if (request.path.contains(QLatin1String("..")))
            return HttpReply::empty(404);
        QFile file(dir + request.path);
        if (!file.open(QIODevice::ReadOnly))
            return HttpReply::empty(404);
        return HttpReply::ranged(request, file.readAll(), mediaContentType(request.path));
    });
}

} // namespace orvanel::testing
