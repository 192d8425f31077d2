/*
 * Works out sizes, layout switches, a player address, a menu target and mode labels for the live
 * channel views. These are plain functions of their arguments and keep no state, so the same input
 * gives the same result. The grid height is the one real calculation; the row rules compare a
 * width with the limits in the header, each limit itself counting as wide enough.
 */
#include "features/live/live_view_metrics.h"

#include <QUrl>

#include <algorithm>

namespace orvanel {

namespace {

constexpr int kRowsPerScreen = 6;
constexpr double kSmallestTile = 100;
constexpr double kLargestRow = 320;

// encodeURIComponent: everything but letters, digits and - _ . ! ~ * ' ( ) is escaped.
QString uriComponent(const QString &value)
{
    // Qt already leaves letters, digits and - . _ ~ unescaped, so only the rest of the set is
    // passed. Other characters become their UTF-8 bytes, "é" giving %C3%A9, so the result is pure
    // ASCII and fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!*'()")));
}

} // namespace

LiveGridMetrics LiveGridMetrics::forLayout(double availableHeight, double topInset, double bottomInset)
{
    LiveGridMetrics metrics;
    const double free = std::max(0.0, availableHeight - topInset - bottomInset - 2 * metrics.outerMargin);
    // Six rows have five gaps between them. With a height of 1080, a top inset of 194 and no
    // bottom inset, free is 830 and a row is (830 - 70) / 6, about 126.7. With no free height the
    // row comes out negative, and the lower limit below lifts it to 100.
    const double row = std::min((free - (kRowsPerScreen - 1) * metrics.spacing) / kRowsPerScreen, kLargestRow);
    metrics.tileHeight = std::max(kSmallestTile, row);
    return metrics;
}

bool liveGuideRowIsWide(double innerWidth)
{
    return innerWidth >= kLiveGuideWideWidth;
}

bool liveGuideRowShowsFavorite(double innerWidth)
{
    return innerWidth >= kLiveGuideFavoriteWidth;
}

bool liveBlocksSideBySide(double width, int blockCount)
{
    return blockCount >= 2 && width >= kLiveBlocksSideBySideWidth;
}

QString liveChannelLocation(std::int64_t streamId, const QString &name, const QString &icon)
{
    // The encoded name must be the last arg: its escapes, such as %20, look like place markers to
    // a further arg call. The poster is therefore appended.
    QString location = QStringLiteral("/player/live/%1?title=%2").arg(streamId).arg(uriComponent(name));
    if (!icon.isEmpty())
        location += QStringLiteral("&poster=") + uriComponent(icon);
    return location;
}

QVariantMap liveChannelMenuTarget(std::int64_t streamId, const QString &name, const QString &icon)
{
    return {{QStringLiteral("kind"), QStringLiteral("live")}, {QStringLiteral("id"), QVariant::fromValue(streamId)},
        {QStringLiteral("seriesId"), QVariant()}, {QStringLiteral("containerExtension"), QString()},
        {QStringLiteral("name"), name}, {QStringLiteral("poster"), icon},
        {QStringLiteral("lastPositionMs"), QVariant::fromValue<qint64>(0)}};
}

QString liveModeLabel(const QString &mode, const QString &languageCode)
{
    if (mode == QLatin1String("guide")) {
        // Both separators are cut, so "fr-CA" and "fr_CA" each give "fr".
        const QString language = languageCode.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
        return language.compare(QLatin1String("fr"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Guide TV")
                                                                               : QStringLiteral("Guide");
    }
    return QStringLiteral("Logos");
}

} // namespace orvanel
