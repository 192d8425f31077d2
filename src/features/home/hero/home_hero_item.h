#pragma once

// One slide of the home hero (`_HomeHeroItem`), the sizes that place the hero on the page, and
// the metadata chips above a slide's title: the status (trending or preparing), the year, the
// main genre and the running time, each read tolerantly from loose provider and TMDB data (a
// value that cannot be read gives no chip rather than a wrong one).

#include <QList>
#include <QMarginsF>
#include <QString>

#include <functional>
#include <optional>

namespace orvanel {

struct HomeHeroItem {
    QString id;
    std::optional<QString> backdropUrl;
    std::optional<QString> posterUrl;
    QString title;
    QString overview;
    double rating = 0.0;
    int rank = 0;
    std::optional<QString> releaseDate;
    std::optional<QString> duration;
    QList<qint64> tmdbGenreIds;
    bool isPreparing = false;
    std::function<void()> onPlay;
    std::function<void()> onDetails;
};

// 0.44 of the window height within [350 (0.6 h below 640), 500 (0.7 h below 720)].
double homeHeroBannerHeight(double windowHeight);
// 28 from 720 wide, else 16.
double _homeHeroHorizontalPadding(double windowWidth);
// Left and right the horizontal padding, top 90, bottom 0.
QMarginsF _homeHeroOuterPadding(double windowWidth);
// The height kept free while the hero loads.
double _homeHeroReservedHeight(double windowHeight);

struct HomeHeroChip {
    bool highlighted = false;
    QString label;
    bool operator==(const HomeHeroChip &) const = default;
};

// The first four characters of the trimmed text when they read as a number.
std::optional<QString> _homeHeroYear(const std::optional<QString> &releaseDate);
// The TMDB genre table entry of the first id, French for "fr", else English.
std::optional<QString> _homeHeroGenreLabel(const QString &languageCode, const QList<qint64> &genreIds);
// "1h 45m", "45m" or "2h" from "01:45:00", "95:20" (minutes and seconds) or "120 min".
std::optional<QString> _homeHeroDurationLabel(const std::optional<QString> &duration);
// The status chip (upper case, highlighted), then year, genre and duration; only the status
// when compact.
QList<HomeHeroChip> _metadataChips(const HomeHeroItem &item, const QString &languageCode, bool compact);

} // namespace orvanel
