#pragma once

// The numbers of the player's trays: the channel tray's grid and guide, the first jump of each
// list to the playing channel or episode (only when the list's scroll signature changed, so a
// rebuild never undoes the viewer's own scrolling), the panels' heights and the labels that
// follow the locale's language code rather than the translations.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace orvanel {

inline constexpr double kLiveTrayGridGap = 10;
inline constexpr double kLiveTrayGridPadding = 12;
inline constexpr double kLiveTrayGridColumnStep = 116;
inline constexpr double kLiveTrayGuideRowHeight = 98;
inline constexpr double kLiveTrayGuideRowGap = 8;
inline constexpr double kLiveTrayGuideWideWidth = 680;
inline constexpr double kLiveTrayBlocksSideBySideWidth = 360;
inline constexpr double kSeriesTrayCardWidth = 400;
inline constexpr double kSeriesTrayCardGap = 18;

struct LiveTrayGridGeometry {
    int columns = 3;
    int rows = 4;
    double tileHeight = 92;
    bool operator==(const LiveTrayGridGeometry &) const = default;
};

// From the grid area's largest width and height: columns in steps of 116 within 3..10, 4 to 6
// rows, a tile height within 92..126.
LiveTrayGridGeometry liveTrayGridGeometry(double maxWidth, double maxHeight);

struct LiveTrayGuideRowLayout {
    int logoSize = 42;
    int nameWidth = 126;
    double nameSize = 11.5;
    int nameLines = 4;
    bool operator==(const LiveTrayGuideRowLayout &) const = default;
};

// By the width inside the row's frame.
LiveTrayGuideRowLayout liveTrayGuideRowLayout(double innerWidth);

// min(0.62 × height, 560) and max(0.44 × height, 300).
double liveChannelTrayPanelHeight(double windowHeight);
double seriesEpisodeTrayPanelHeight(double windowHeight);
bool liveTrayBlocksSideBySide(double width);

enum class LiveZapMode { grid, guide };
// "fr" (the language code, any case) gives "Grille" / "Guide TV", every other language the English.
QString liveZapModeLabel(LiveZapMode mode, const QString &localeName);
// "Saison " for French, "Season " otherwise, then the number.
QString seriesEpisodeTraySeasonLabel(int season, const QString &localeName);

QString liveTrayGridScrollSignature(
    int currentIndex, int columns, double tileHeight, int count, std::int64_t firstId, std::int64_t lastId);
QString liveTrayGuideScrollSignature(int currentIndex, int count, std::int64_t firstId, std::int64_t lastId);
QString seriesTrayScrollSignature(
    int currentIndex, int count, const QString &firstId, const QString &lastId, double maxHeight);
// 0 without a current item.
double liveTrayGridJumpOffset(int currentIndex, int columns, double tileHeight);
double liveTrayGuideJumpOffset(int currentIndex);
double seriesTrayJumpOffset(int currentIndex);

// The list's first jump: keeps the last signature and answers whether a new one asks for a jump.
class TrayScrollSignature {
public:
    bool take(const QString &signature);
    const QString &last() const { return m_last; }

private:
    QString m_last;
    bool m_hasLast = false;
};

// Where a jump lands: the target clamped into the list's offsets; none when that is within half
// a pixel of where the list is.
std::optional<double> trayJumpDestination(double target, double minimum, double maximum, double current);

// The list side of a tray in QML: one per list (a new list, a new signature).
class PlayerTrayScroll : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // The offset to jump to after the frame (from the list's start), or undefined when the
    // signature did not change.
    Q_INVOKABLE QVariant gridJump(
        int currentIndex, int columns, double tileHeight, int count, qint64 firstId, qint64 lastId);
    Q_INVOKABLE QVariant guideJump(int currentIndex, int count, qint64 firstId, qint64 lastId);
    Q_INVOKABLE QVariant episodeJump(
        int currentIndex, int count, const QString &firstId, const QString &lastId, double maxHeight);
    // The content position to set, or undefined for no move.
    Q_INVOKABLE static QVariant destination(double target, double minimum, double maximum, double current);

private:
    TrayScrollSignature m_signature;
};

// The same numbers for QML.
class PlayerTrayLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QVariantMap gridGeometry(double maxWidth, double maxHeight);
    Q_INVOKABLE static QVariantMap guideRow(double innerWidth);
    Q_INVOKABLE static double channelPanelHeight(double windowHeight)
    {
        return liveChannelTrayPanelHeight(windowHeight);
    }
    Q_INVOKABLE static double episodePanelHeight(double windowHeight)
    {
        return seriesEpisodeTrayPanelHeight(windowHeight);
    }
    Q_INVOKABLE static bool blocksSideBySide(double width) { return liveTrayBlocksSideBySide(width); }
    // "grid" or "guide".
    Q_INVOKABLE static QString zapModeLabel(const QString &mode, const QString &localeName);
    Q_INVOKABLE static QString seasonLabel(int season, const QString &localeName)
    {
        return seriesEpisodeTraySeasonLabel(season, localeName);
    }
};

} // namespace orvanel
