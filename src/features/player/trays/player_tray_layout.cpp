/*
 * Turns the trays' sizes and item indexes into column counts, tile heights, panel heights, labels
 * and scroll offsets. Free functions do the arithmetic, and the QML classes wrap them and pack the
 * results into variants. A scroll takes two steps: a jump method checks the list's signature and
 * gives an offset, then destination() fits a target into the list's range and drops moves too
 * small to see. The scroll object's last signature is the only state kept between calls.
 */
#include "features/player/trays/player_tray_layout.h"

#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {

// Cuts at the first hyphen, then at the first underscore, so "fr-CA", "fr_FR" and "FR" all match
// while "fra" does not.
bool isFrench(const QString &localeName)
{
    const QString language = localeName.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    return language.toLower() == QLatin1String("fr");
}

// Rounding keeps tiny layout changes out of the signatures: 92.04 and 92.0 both become "92.0", so
// going from one to the other asks for no new jump.
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

LiveTrayGridGeometry liveTrayGridGeometry(double maxWidth, double maxHeight)
{
    LiveTrayGridGeometry geometry;
    const double usableWidth = std::max(0.0, maxWidth - 2 * kLiveTrayGridPadding);
    // The column step already includes a gap, but the last column has none after it, so one gap is
    // added before dividing. A width of 800 leaves 776, and 786 / 116 = 6.77 gives 6 columns.
    const int columns = static_cast<int>(std::floor((usableWidth + kLiveTrayGridGap) / kLiveTrayGridColumnStep));
    geometry.columns = std::clamp(columns, 3, 10);
    geometry.rows = maxHeight < 430 ? 4 : maxHeight < 520 ? 5 : 6;
    const double usableHeight = std::max(0.0, maxHeight - 2 * kLiveTrayGridPadding);
    const double tile = (usableHeight - (geometry.rows - 1) * kLiveTrayGridGap) / geometry.rows;
    // The lower limit can make the rows taller together than the area: a height of 500 gives 5
    // rows of (476 - 40) / 5 = 87.2, raised to 92. At 700 the 6 rows get (676 - 50) / 6, about
    // 104.3.
    geometry.tileHeight = std::clamp(tile, 92.0, 126.0);
    return geometry;
}

LiveTrayGuideRowLayout liveTrayGuideRowLayout(double innerWidth)
{
    if (innerWidth >= kLiveTrayGuideWideWidth)
        return {52, 210, 13, 2};
    return {42, 126, 11.5, 4};
}

double liveChannelTrayPanelHeight(double windowHeight)
{
    // The cap takes over at a window height of about 903.
    return std::min(0.62 * windowHeight, 560.0);
}

double seriesEpisodeTrayPanelHeight(double windowHeight)
{
    // The floor holds up to a window height of about 682: 600 would give 264, so the panel gets
    // 300.
    return std::max(0.44 * windowHeight, 300.0);
}

bool liveTrayBlocksSideBySide(double width)
{
    return width >= kLiveTrayBlocksSideBySideWidth;
}

QString liveZapModeLabel(LiveZapMode mode, const QString &localeName)
{
    const bool french = isFrench(localeName);
    if (mode == LiveZapMode::guide)
        return french ? QStringLiteral("Guide TV") : QStringLiteral("Guide");
    return french ? QStringLiteral("Grille") : QStringLiteral("Grid");
}

QString seriesEpisodeTraySeasonLabel(int season, const QString &localeName)
{
    return (isFrench(localeName) ? QStringLiteral("Saison ") : QStringLiteral("Season ")) + QString::number(season);
}

// Columns and tile height belong here because they move the current row's offset; the count and
// the two end ids tell one list from another.
QString liveTrayGridScrollSignature(
    int currentIndex, int columns, double tileHeight, int count, std::int64_t firstId, std::int64_t lastId)
{
    return QStringList {QString::number(currentIndex), QString::number(columns), oneDecimal(tileHeight),
        QString::number(count), QString::number(firstId), QString::number(lastId)}
        .join(QLatin1Char(':'));
}

QString liveTrayGuideScrollSignature(int currentIndex, int count, std::int64_t firstId, std::int64_t lastId)
{
    return QStringList {
        QString::number(currentIndex), QString::number(count), QString::number(firstId), QString::number(lastId)}
        .join(QLatin1Char(':'));
}

QString seriesTrayScrollSignature(
    int currentIndex, int count, const QString &firstId, const QString &lastId, double maxHeight)
{
    return QStringList {QString::number(currentIndex), QString::number(count), firstId, lastId, oneDecimal(maxHeight)}
        .join(QLatin1Char(':'));
}

double liveTrayGridJumpOffset(int currentIndex, int columns, double tileHeight)
{
    if (currentIndex < 0 || columns <= 0)
        return 0;
    // Integer division finds the row: index 13 in 6 columns is row 2, so with tiles 92 high the
    // offset is 2 * 102 = 204.
    return (currentIndex / columns) * (tileHeight + kLiveTrayGridGap);
}

double liveTrayGuideJumpOffset(int currentIndex)
{
    return currentIndex < 0 ? 0 : currentIndex * (kLiveTrayGuideRowHeight + kLiveTrayGuideRowGap);
}

double seriesTrayJumpOffset(int currentIndex)
{
    return currentIndex < 0 ? 0 : currentIndex * (kSeriesTrayCardWidth + kSeriesTrayCardGap);
}

// Answering true also records the signature, so a second call with the same one answers false. A
// caller that drops the first answer loses that jump.
bool TrayScrollSignature::take(const QString &signature)
{
    // Without m_hasLast, an empty first signature would equal the still empty m_last and be
    // refused.
    if (m_hasLast && signature == m_last)
        return false;
    m_last = signature;
    m_hasLast = true;
    return true;
}

std::optional<double> trayJumpDestination(double target, double minimum, double maximum, double current)
{
    // std::clamp requires an upper bound no lower than the lower one, so a maximum below the
    // minimum is raised to it. With a range of 0 to 250, a target of 318 becomes 250, and a list
    // already at 249.8 stays put.
    const double clamped = std::clamp(target, minimum, std::max(minimum, maximum));
    if (std::abs(clamped - current) < 0.5)
        return std::nullopt;
    return clamped;
}

QVariant PlayerTrayScroll::gridJump(
    int currentIndex, int columns, double tileHeight, int count, qint64 firstId, qint64 lastId)
{
    if (!m_signature.take(liveTrayGridScrollSignature(currentIndex, columns, tileHeight, count, firstId, lastId)))
        return {};
    return liveTrayGridJumpOffset(currentIndex, columns, tileHeight);
}

QVariant PlayerTrayScroll::guideJump(int currentIndex, int count, qint64 firstId, qint64 lastId)
{
    if (!m_signature.take(liveTrayGuideScrollSignature(currentIndex, count, firstId, lastId)))
        return {};
    return liveTrayGuideJumpOffset(currentIndex);
}

QVariant PlayerTrayScroll::episodeJump(
    int currentIndex, int count, const QString &firstId, const QString &lastId, double maxHeight)
{
    if (!m_signature.take(seriesTrayScrollSignature(currentIndex, count, firstId, lastId, maxHeight)))
        return {};
    return seriesTrayJumpOffset(currentIndex);
}

QVariant PlayerTrayScroll::destination(double target, double minimum, double maximum, double current)
{
    const std::optional<double> landing = trayJumpDestination(target, minimum, maximum, current);
    return landing ? QVariant(*landing) : QVariant();
}

QVariantMap PlayerTrayLayout::gridGeometry(double maxWidth, double maxHeight)
{
    const LiveTrayGridGeometry geometry = liveTrayGridGeometry(maxWidth, maxHeight);
    return {{QStringLiteral("columns"), geometry.columns}, {QStringLiteral("rows"), geometry.rows},
        {QStringLiteral("tileHeight"), geometry.tileHeight}};
}

QVariantMap PlayerTrayLayout::guideRow(double innerWidth)
{
    const LiveTrayGuideRowLayout row = liveTrayGuideRowLayout(innerWidth);
    return {{QStringLiteral("logoSize"), row.logoSize}, {QStringLiteral("nameWidth"), row.nameWidth},
        {QStringLiteral("nameSize"), row.nameSize}, {QStringLiteral("nameLines"), row.nameLines}};
}

QString PlayerTrayLayout::zapModeLabel(const QString &mode, const QString &localeName)
{
    // Any text other than "guide" gets the grid's label.
    return liveZapModeLabel(mode == QLatin1String("guide") ? LiveZapMode::guide : LiveZapMode::grid, localeName);
}

} // namespace orvanel
