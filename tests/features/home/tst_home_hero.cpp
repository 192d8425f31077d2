// The hero's sizes and metadata chips: the banner height's bounds, the side padding, the
// carousel's metrics and scroll alignment, the slide's compact rule, decode widths, buttons and
// rating, and the status, year, genre and duration chips read from loose data, in English,
// French and Spanish.

#include "features/home/hero/home_hero_item.h"
#include "features/home/hero/home_hero_layout.h"
#include "l10n/app_translations.h"

#include <QtTest>

using namespace orvanel;

namespace {

// Only the id is set; the other fields keep their defaults, which is enough for the id comparison
// and gives the palette test an item with no artwork of its own.
HomeHeroItem heroItem(const QString &id)
{
    HomeHeroItem item;
    item.id = id;
    return item;
}

} // namespace

// Qt Test runs each private slot as a test and pairs it by name with the slot ending in _data, so
// both have to be renamed together. QFETCH finds a column by its exact name and type: a column
// added as double can't be fetched as int.
class HomeHeroTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every data row, even one that failed and returned early, so a language installed
    // by the chips test can't leak into the next row.
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void bannerHeight_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("height");
        // Inside the bounds the height is 0.44 of the window: 0.44 x 1080 = 475.2.
        QTest::addRow("1080") << 1080.0 << 475.2;
        // 0.44 x 720 = 316.8 falls under the lower bound, which is 350 for windows from 640 up.
        QTest::addRow("720: raised to the lower bound") << 720.0 << 350.0;
        QTest::addRow("700") << 700.0 << 350.0;
        QTest::addRow("640") << 640.0 << 350.0;
        // Below 640 the lower bound follows the window instead: 0.6 x 639 = 383.4. The banner is
        // therefore taller here than the 350 it has at 640.
        QTest::addRow("639: lower bound 0.6 h") << 639.0 << 383.4;
        QTest::addRow("600") << 600.0 << 360.0;
        // 0.44 x 1400 = 616, cut to 500.
        QTest::addRow("1400: upper bound") << 1400.0 << 500.0;
    }
    void bannerHeight()
    {
        QFETCH(double, window);
        QFETCH(double, height);
        QVERIFY2(qAbs(homeHeroBannerHeight(window) - height) < 1e-9,
            qPrintable(QString::number(homeHeroBannerHeight(window))));
        // The reserved height has to match the banner's for each window in the table, the bounded
        // ones included.
        QCOMPARE(_homeHeroReservedHeight(window), homeHeroBannerHeight(window));
    }

    void padding_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("side");
        QTest::addRow("719") << 719.0 << 16.0;
        QTest::addRow("720") << 720.0 << 28.0;
    }
    void padding()
    {
        QFETCH(double, width);
        QFETCH(double, side);
        QCOMPARE(_homeHeroHorizontalPadding(width), side);
        // QMarginsF takes left, top, right, bottom: the side value changes at 720, while the 90 on
        // top and the 0 below are the same at both widths.
        QCOMPARE(_homeHeroOuterPadding(width), QMarginsF(side, 90, side, 0));
    }

    void year_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("year");
        QTest::addRow("date") << "2019-05-03"
                              << "2019";
        QTest::addRow("spaces") << "  2020 "
                                << "2020";
        QTest::addRow("short") << "99" << QString();
        QTest::addRow("N/A") << "N/A" << QString();
    }
    void year()
    {
        QFETCH(QString, text);
        QFETCH(QString, year);
        // An absent year is compared as an empty string, which is how the table writes "no year".
        QCOMPARE(_homeHeroYear(text).value_or(QString()), year);
        QVERIFY(!_homeHeroYear(std::nullopt));
    }

    void genre_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("label");
        QTest::addRow("en 878 then 28") << "en" << QList<qint64> {878, 28} << "Science fiction";
        // Spanish gets the English genre name, although its status chip is translated (see the
        // chips rows).
        QTest::addRow("es uses English") << "es" << QList<qint64> {878, 28} << "Science fiction";
        QTest::addRow("fr") << "fr" << QList<qint64> {878, 28} << "Science-fiction";
        // The first id alone decides: 10759 gives no label, and the 28 behind it isn't tried.
        QTest::addRow("TV genre first") << "en" << QList<qint64> {10759, 28} << QString();
        QTest::addRow("none") << "en" << QList<qint64> {} << QString();
    }
    void genre()
    {
        QFETCH(QString, language);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, label);
        QCOMPARE(_homeHeroGenreLabel(language, ids).value_or(QString()), label);
    }

    void duration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addRow("01:45:00") << "01:45:00"
                                  << "1h 45m";
        QTest::addRow("02:00:00") << "02:00:00"
                                  << "2h";
        // Seconds are dropped, not rounded: 45 minutes 30 seconds stays 45m. A zero hour part is
        // left out, as is a zero minute part in "2h".
        QTest::addRow("00:45:30") << "00:45:30"
                                  << "45m";
        // Two parts are minutes and seconds, not hours and minutes: 95 minutes is 1h 35m.
        QTest::addRow("95:20 minutes and seconds") << "95:20"
                                                   << "1h 35m";
        // Less than a whole minute gives no label rather than "0m".
        QTest::addRow("00:00:40") << "00:00:40" << QString();
        QTest::addRow("120 min") << "120 min"
                                 << "2h";
        QTest::addRow("45") << "45"
                            << "45m";
        // Without colons the digits are joined into one count of minutes: 1 and 30 become 130, so
        // 2h 10m.
        QTest::addRow("1h30 reads as 130 minutes") << "1h30"
                                                   << "2h 10m";
        QTest::addRow("0") << "0" << QString();
        QTest::addRow("abc") << "abc" << QString();
        // One unreadable part discards the whole text; the readable 1 isn't used by itself.
        QTest::addRow("1:xx:00") << "1:xx:00" << QString();
        QTest::addRow("blank") << "   " << QString();
    }
    void duration()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(_homeHeroDurationLabel(text).value_or(QString()), label);
    }

    void chips_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("preparing");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QStringList>("labels");
        QTest::addRow("trending") << "en" << false << false
                                  << QStringList {"TRENDING", "2019", "Science fiction", "1h 45m"};
        // Compact keeps the status chip and drops year, genre and duration, though the item has
        // all three.
        QTest::addRow("compact") << "en" << false << true << QStringList {"TRENDING"};
        QTest::addRow("French preparing")
            << "fr" << true << false << QStringList {"PRÉPARATION", "2019", "Science-fiction", "1h 45m"};
        QTest::addRow("Spanish trending") << "es" << false << true << QStringList {"TENDENCIAS"};
    }
    void chips()
    {
        QFETCH(QString, language);
        QFETCH(bool, preparing);
        QFETCH(bool, compact);
        QFETCH(QStringList, labels);
        // The language goes in twice: installed as the application's translations here and passed
        // to the chips below. Both have to agree for a row to expect a single language.
        AppTranslations::instance().install(AppLocale(language));
        HomeHeroItem item;
        item.releaseDate = QStringLiteral("2019-05-03");
        item.tmdbGenreIds = {878, 28};
        item.duration = QStringLiteral("01:45:00");
        item.isPreparing = preparing;
        const QList<HomeHeroChip> chips = _metadataChips(item, language, compact);
        QStringList shown;
        for (const HomeHeroChip &chip : chips)
            shown.append(chip.label);
        QCOMPARE(shown, labels);
        // The status chip comes first and is the one highlighted chip. Reading the first element
        // is sound because the comparison above has already matched a list that is never empty.
        QVERIFY(chips.first().highlighted);
        for (qsizetype i = 1; i < chips.size(); ++i)
            QVERIFY(!chips.at(i).highlighted);
    }

    void showcaseMetrics_data()
    {
        QTest::addColumn<double>("rowWidth");
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<double>>("expected"); // active w, h, poster w, h, gap
        // Wide row: the active card takes 0.52 of the row (520) at full height, and a poster is
        // 0.67 of the height wide (0.67 x 400 = 268).
        QTest::addRow("H 400, W 1000") << 1000.0 << 400.0 << QList<double> {520, 400, 268, 400, 18};
        // Narrow row: the active card fills the row's width and the posters keep a fixed height of
        // 224, 0.66 of it wide (147.84).
        QTest::addRow("H 400, W 600") << 600.0 << 400.0 << QList<double> {600, 372, 147.84, 224, 12};
        QTest::addRow("narrow, H under 220") << 600.0 << 200.0 << QList<double> {600, 200, 147.84, 224, 12};
        QTest::addRow("1920 x 1080") << 1864.0 << 475.2 << QList<double> {969.28, 475.2, 318.384, 475.2, 18};
        // The active card's width is the smaller of 0.52 x 2000 = 1040 and 2.24 x 400 = 896.
        QTest::addRow("2.24 H smaller") << 2000.0 << 400.0 << QList<double> {896, 400, 268, 400, 18};
    }
    void showcaseMetrics()
    {
        QFETCH(double, rowWidth);
        QFETCH(double, height);
        QFETCH(QList<double>, expected);
        const HeroShowcaseMetrics m = HeroShowcaseMetrics::forConstraints(rowWidth, height);
        // Same order as the expected column, since the loop compares by position.
        const QList<double> got {m.activeWidth, m.activeHeight, m.posterWidth, m.posterHeight, m.gap};
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got.at(i) - expected.at(i)) < 1e-9, qPrintable(QString::number(got.at(i))));
        QCOMPARE(m.listPadding, 0.0);
        // The window less its side padding: 1920 - 2 x 28 = 1864. For 300 the same sum gives 300 -
        // 2 x 16 = 268, so the minimum of 320 applies.
        QCOMPARE(_homeHeroMaxWidth(1920), 1864.0);
        QCOMPARE(_homeHeroMaxWidth(300), 320.0);
    }

    // The active card sits at 0.42 of the row; the ends of the row clamp the offset.
    void scrollAlignment()
    {
        const HeroShowcaseMetrics m = HeroShowcaseMetrics::forConstraints(1000, 400); // 520, posters 268, gap 18
        // The first card would align at 0 - 0.42 x 480 = -201.6, so the row's start clamps it to
        // 0.
        QCOMPARE(_heroScrollOffsetFor(0, 8, m, 1000), 0.0);
        // Card 3 starts at 3 x 286 = 858; 858 - 0.42 x (1000 - 520) = 656.4.
        QVERIFY(qAbs(_heroScrollOffsetFor(3, 8, m, 1000) - 656.4) < 1e-9);
        // The last card: the row's end (7 x 286 + 520 - 1000 = 1522).
        QCOMPARE(_heroScrollOffsetFor(7, 8, m, 1000), 1522.0);
        // An index past the last card, or a row of one card, gives 0 instead of an offset outside
        // the row.
        QCOMPARE(_heroScrollOffsetFor(9, 8, m, 1000), 0.0);
        QCOMPARE(_heroScrollOffsetFor(0, 1, m, 1000), 0.0);
    }

    void slideLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("copyWidth");
        QTest::addColumn<double>("titleSize");
        // Padded boxes: the card less 56 across and 54 down (a window at least 720 wide).
        QTest::addRow("box 519 x 238") << 575.0 << 292.0 << true << 420.0 << 23.0;
        // The first box that isn't compact: both 520 across and 238 down are needed. The copy then
        // takes 0.58 of the box, 0.58 x 520 = 301.6.
        QTest::addRow("box 520 x 238") << 576.0 << 292.0 << false << 301.6 << 31.0;
        // One pixel too low is compact however wide the box is.
        QTest::addRow("box 800 x 237") << 856.0 << 291.0 << true << 420.0 << 23.0;
        // The box is 913.28 wide; 0.58 of it is about 529.7, so the copy width stops at 520.
        QTest::addRow("1920 x 1080 active card") << 969.28 << 475.2 << false << 520.0 << 31.0;
    }
    void slideLayout()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, compact);
        QFETCH(double, copyWidth);
        QFETCH(double, titleSize);
        const HeroSlideLayout layout = _heroSlideLayout(width, height, 1920);
        QCOMPARE(layout.compact, compact);
        QVERIFY2(qAbs(layout.copyWidth - copyWidth) < 1e-9, qPrintable(QString::number(layout.copyWidth)));
        QCOMPARE(layout.titleSize, titleSize);
        QCOMPARE(layout.synopsisLines, compact ? 2 : 3);
        // The compact text block scales down to fit, never up.
        QCOMPARE(_heroCopyScale(100, 237), 1.0);
        // Text 474 high in a space of 237 is halved.
        QCOMPARE(_heroCopyScale(474, 237), 0.5);
        QCOMPARE(_heroContentPadding(719), QMarginsF(20, 20, 20, 22));
    }

    void artworkAndButtons()
    {
        // A full-slide backdrop on a 2x display: the hero's maximum width, capped at 4096.
        QCOMPARE(_heroArtworkCacheWidth(qInf(), 2, 1920), 3728);
        // The maximum width is 2256 - 56 = 2200, doubled to 4400, which the cap cuts to 4096.
        QCOMPARE(_heroArtworkCacheWidth(qInf(), 2, 2256), 4096);
        // A finite slot uses its own width: 318.384 x 1.5 = 477.576, giving 478 whole pixels.
        QCOMPARE(_heroArtworkCacheWidth(318.384, 1.5, 1920), 478);
        QCOMPARE(_heroRatingLabel(6.84), QStringLiteral("6.8"));
        QCOMPARE(_heroRatingLabel(8), QStringLiteral("8.0"));
        // A rating of 0 shows no label, not "0.0".
        QCOMPARE(_heroRatingLabel(0), QString());
        QCOMPARE(_heroActionHeight(719), 38.0);
        QCOMPARE(_heroInfoIconSize(_heroActionHeight(719)), 18.0);
        QCOMPARE(_heroActionHeight(720), 42.0);
        QCOMPARE(_heroInfoIconSize(_heroActionHeight(720)), 20.0);
    }

    void sameIdsAndPalette()
    {
        const auto list = [](QStringList ids) {
            QList<HomeHeroItem> items;
            for (const QString &id : ids)
                items.append(heroItem(id));
            return items;
        };
        QVERIFY(_sameHeroItemIds(list({"a", "b"}), list({"a", "b"})));
        // Order counts as well as content: the same ids swapped are a different list.
        QVERIFY(!_sameHeroItemIds(list({"a", "b"}), list({"b", "a"})));
        QVERIFY(!_sameHeroItemIds(list({"a", "b"}), list({"a"})));
        HomeHeroItem backdropOnly = heroItem(QStringLiteral("x"));
        backdropOnly.backdropUrl = QStringLiteral(" http://img.test/b.jpg ");
        // With no poster the backdrop is used, and the spaces around the address are trimmed.
        QCOMPARE(_heroPaletteUrl(backdropOnly), QStringLiteral("http://img.test/b.jpg"));
        // Once a poster is set it wins, although the backdrop is still there.
        backdropOnly.posterUrl = QStringLiteral("http://img.test/p.jpg");
        QCOMPARE(_heroPaletteUrl(backdropOnly), QStringLiteral("http://img.test/p.jpg"));
    }
};

// The class carries Q_OBJECT inside a source file, so the moc include after this line has to stay,
// named after this file, or the test won't link.
QTEST_MAIN(HomeHeroTest)
#include "tst_home_hero.moc"
