// The hero's sizes and metadata chips: the banner height's bounds, the side padding, and the
// status, year, genre and duration chips read from loose data, in English, French and Spanish.

#include "features/home/hero/home_hero_item.h"
#include "l10n/app_translations.h"

#include <QtTest>

using namespace orvanel;

class HomeHeroTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void bannerHeight_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("height");
        QTest::addRow("1080") << 1080.0 << 475.2;
        QTest::addRow("720: raised to the lower bound") << 720.0 << 350.0;
        QTest::addRow("700") << 700.0 << 350.0;
        QTest::addRow("640") << 640.0 << 350.0;
        QTest::addRow("639: lower bound 0.6 h") << 639.0 << 383.4;
        QTest::addRow("600") << 600.0 << 360.0;
        QTest::addRow("1400: upper bound") << 1400.0 << 500.0;
    }
    void bannerHeight()
    {
        QFETCH(double, window);
        QFETCH(double, height);
        QVERIFY2(qAbs(homeHeroBannerHeight(window) - height) < 1e-9,
            qPrintable(QString::number(homeHeroBannerHeight(window))));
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
        QCOMPARE(_homeHeroYear(text).value_or(QString()), year);
        QVERIFY(!_homeHeroYear(std::nullopt));
    }

    void genre_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("label");
        QTest::addRow("en 878 then 28") << "en" << QList<qint64> {878, 28} << "Science fiction";
        QTest::addRow("es uses English") << "es" << QList<qint64> {878, 28} << "Science fiction";
        QTest::addRow("fr") << "fr" << QList<qint64> {878, 28} << "Science-fiction";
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
        QTest::addRow("00:45:30") << "00:45:30"
                                  << "45m";
        QTest::addRow("95:20 minutes and seconds") << "95:20"
                                                   << "1h 35m";
        QTest::addRow("00:00:40") << "00:00:40" << QString();
        QTest::addRow("120 min") << "120 min"
                                 << "2h";
        QTest::addRow("45") << "45"
                            << "45m";
        QTest::addRow("1h30 reads as 130 minutes") << "1h30"
                                                   << "2h 10m";
        QTest::addRow("0") << "0" << QString();
        QTest::addRow("abc") << "abc" << QString();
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
        QVERIFY(chips.first().highlighted);
        for (qsizetype i = 1; i < chips.size(); ++i)
            QVERIFY(!chips.at(i).highlighted);
    }
};

QTEST_MAIN(HomeHeroTest)
#include "tst_home_hero.moc"
