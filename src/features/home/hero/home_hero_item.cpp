/*
 * Works out the hero's size on the page and the text of its metadata chips. The functions keep no
 * changing state: each result depends on the arguments and, for the status chip, on the installed
 * translation. `_metadataChips` joins the three readers for year, genre and duration, which return
 * nothing when their input can't be used.
 */
#include "home_hero_item.h"

#include "core/utils/text.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace orvanel {

double homeHeroBannerHeight(double windowHeight)
{
    const double lower = windowHeight >= 640 ? 350 : 0.6 * windowHeight;
    const double upper = windowHeight >= 720 ? 500 : 0.7 * windowHeight;
    // A height of 800 gives 352, 600 is raised from 264 to 360, and 1200 is cut from 528 to 500.
    // `std::clamp` is undefined when the lower bound exceeds the upper, which a negative height
    // would cause (-100 gives -60 and -70), hence the `std::max`.
    return std::clamp(0.44 * windowHeight, lower, std::max(lower, upper));
}

double _homeHeroHorizontalPadding(double windowWidth)
{
    return windowWidth >= 720 ? 28 : 16;
}

QMarginsF _homeHeroOuterPadding(double windowWidth)
{
    const double side = _homeHeroHorizontalPadding(windowWidth);
    return QMarginsF(side, 90, side, 0);
}

double _homeHeroReservedHeight(double windowHeight)
{
    return homeHeroBannerHeight(windowHeight);
}

std::optional<QString> _homeHeroYear(const std::optional<QString> &releaseDate)
{
    if (!releaseDate)
        return std::nullopt;
    const QString trimmed = trimUnicode(*releaseDate);
    if (trimmed.size() < 4)
        return std::nullopt;
    // "1999-03-31" gives "1999", while "03/1999" starts with "03/1", which is no number, and gives
    // none.
    const QString head = trimmed.left(4);
    bool ok = false;
    head.toInt(&ok);
    return ok ? std::optional<QString>(head) : std::nullopt;
}

std::optional<QString> _homeHeroGenreLabel(const QString &languageCode, const QList<qint64> &genreIds)
{
    struct Labels {
        const char *english;
        const char *french;
    };
    static const QHash<qint64, Labels> table {{12, {"Adventure", "Aventure"}}, {14, {"Fantasy", "Fantastique"}},
        {16, {"Animation", "Animation"}}, {18, {"Drama", "Drame"}}, {27, {"Horror", "Horreur"}},
        {28, {"Action", "Action"}}, {35, {"Comedy", "Comédie"}}, {36, {"History", "Histoire"}},
        {37, {"Western", "Western"}}, {53, {"Thriller", "Thriller"}}, {80, {"Crime", "Policier"}},
        {99, {"Documentary", "Documentaire"}}, {878, {"Science fiction", "Science-fiction"}},
        {9648, {"Mystery", "Mystère"}}, {10402, {"Music", "Musique"}}, {10749, {"Romance", "Romance"}},
        {10751, {"Family", "Famille"}}, {10752, {"War", "Guerre"}}, {10770, {"TV movie", "Téléfilm"}}};
    if (genreIds.isEmpty())
        return std::nullopt;
    // Only the first id counts: if the table lacks it, there is no label even when a later id is
    // known.
    const auto it = table.constFind(genreIds.first());
    if (it == table.constEnd())
        return std::nullopt;
    // The table holds UTF-8 text, and the accents of the French labels depend on this conversion.
    return QString::fromUtf8(languageCode == u"fr" ? it->french : it->english);
}

std::optional<QString> _homeHeroDurationLabel(const std::optional<QString> &duration)
{
    if (!duration)
        return std::nullopt;
    const QString trimmed = trimUnicode(*duration);
    if (trimmed.isEmpty() || trimmed == u"0")
        return std::nullopt;
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    qint64 minutes = 0;
    // Without a colon the text is taken as minutes once everything but digits is removed: "120
    // min" gives 120. A number too large for `qint64` gives no label.
    if (parts.size() < 2) {
        static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
        const QString digits = QString(trimmed).remove(nonDigits);
        bool ok = false;
        minutes = digits.toLongLong(&ok);
        if (digits.isEmpty() || !ok || minutes < 1)
            return std::nullopt;
    } else {
        QList<qint64> values;
        for (const QString &part : parts) {
            bool ok = false;
            const qint64 value = trimUnicode(part).toLongLong(&ok);
            // One unreadable part rejects the whole text, so "01:xx:00" is not shown as one hour.
            if (!ok)
                return std::nullopt;
            values.append(value);
        }
        // Two parts are minutes and seconds, more are hours, minutes and seconds; seconds are
        // dropped. "95:20" gives 95 and later "1h 35m"; "01:45:00" gives 60 + 45 = 105, so "1h
        // 45m".
        minutes = values.size() == 2 ? values.at(0) : values.at(0) * 60 + values.at(1);
    }
    // Catches the colon forms under a minute, such as "0:45". From here on hours and minutes can't
    // both be zero.
    if (minutes <= 0)
        return std::nullopt;
    const qint64 h = minutes / 60;
    const qint64 m = minutes % 60;
    if (h == 0)
        return QString::number(m) + QLatin1Char('m');
    if (m == 0)
        return QString::number(h) + QLatin1Char('h');
    return QString::number(h) + QStringLiteral("h ") + QString::number(m) + QLatin1Char('m');
}

QList<HomeHeroChip> _metadataChips(const HomeHeroItem &item, const QString &languageCode, bool compact)
{
    const QString status = item.isPreparing ? QCoreApplication::translate("HomeHero", "Preparing")
                                            : QCoreApplication::translate("HomeHero", "Trending");
    // Upper case is applied after translation, so it works on the word the user sees.
    QList<HomeHeroChip> chips {{true, status.toUpper()}};
    if (compact)
        return chips;
    if (const auto year = _homeHeroYear(item.releaseDate))
        chips.append({false, *year});
    if (const auto genre = _homeHeroGenreLabel(languageCode, item.tmdbGenreIds))
        chips.append({false, *genre});
    if (const auto length = _homeHeroDurationLabel(item.duration))
        chips.append({false, *length});
    return chips;
}

} // namespace orvanel
