/*
 * Checks the numbers and choices behind a film's detail view: the pane's measurements, the choice
 * between dialog and bottom sheet, and what playback starts with. The layout tests feed window
 * sizes to VodDetailMetrics and VodDetailDialogForm and compare exact results. The playback tests
 * build a Movie and watch-history maps, pass them through resolveVodPlaybackInfo and look at the
 * extension, stream address and resume position that come out. The last test carries such a result
 * on into a player location and parses it back. The tests share no state, so their order does not
 * matter.
 */
#include "reused_ids_catalog.h"
#include "shared/detail/vod_detail_metrics.h"
#include "shared/detail/vod_playback_info.h"
#include "shared/router/player_route.h"
#include "shared/router/route_location.h"
#include "whole_number_cases.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace orvanel;

namespace {

// Stands for "no height limit" in the unbounded sheet row.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Stands in for the service's address builder. The extension is filled in last, so a percent
// marker inside it would not be replaced, and an empty one leaves the trailing dot that the "empty
// extension" row expects.
QString _fakeStreamUrl(qint64 id, const QString &ext)
{
    return QStringLiteral("http://panel.example/movie/u/p/%1.%2").arg(id).arg(ext);
}

} // namespace

// Qt Test pairs slots by name: it calls x_data() first to fill a table, then runs x() once for
// each row. A renamed test must take its _data slot along, or its QFETCH calls find no table.
class VodDetailLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void metrics_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<double>("maxHeight");
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("windowHeight");
        // height, width, banner base, overlap, header top, banner height, poster width
        QTest::addColumn<QList<double>>("expected");

        // The width is 0.85 × 1840 = 1564 and the height 0.88 × 1250 = 1100. 0.48 × 1100 would
        // make a banner base of 528, so the expected 520 pins an upper limit.
        QTest::addRow("dialog 1250 high")
            << false << 1800.0 << 1202.0 << 1840.0 << 1250.0 << QList<double> {1100, 1564, 520, 208, 312, 586, 190};
        // Small enough to stay under the banner limit: height 0.88 × 800 = 704, base 0.48 × 704 =
        // 337.92, overlap 0.4 of that = 135.168. The header top is the difference, 202.752, and
        // the 274 high poster below it brings the banner to 476.752.
        QTest::addRow("dialog 1000 x 800") << false << 960.0 << 752.0 << 1000.0 << 800.0
                                           << QList<double> {704, 850, 337.92, 135.168, 202.752, 476.752, 190};
        // A sheet fills the viewport it is given, here 400 × 552, and its header top is 224 - 82 =
        // 142.
        QTest::addRow("sheet 400 wide") << true << 400.0 << 552.0 << 400.0 << 600.0
                                        << QList<double> {552, 400, 224, 82, 142, 224, 110.08};
        // With an infinite maximum the height has to come from the window instead: 0.88 × 600 =
        // 528.
        QTest::addRow("sheet unbounded height")
            << true << 340.0 << kInf << 340.0 << 600.0 << QList<double> {528, 340, 224, 82, 142, 224, 93.44};
    }

    void metrics()
    {
        QFETCH(bool, sheet);
        QFETCH(double, maxWidth);
        QFETCH(double, maxHeight);
        QFETCH(double, windowWidth);
        QFETCH(double, windowHeight);
        QFETCH(QList<double>, expected);

        const auto m = VodDetailMetrics::forViewport(sheet, maxWidth, maxHeight, windowWidth, windowHeight);
        // The order must match the "expected" column, since the loop below compares by index.
        const QList<double> got {
            m.height, m.width, m.bannerBase, m.overlap, m.headerTop, m.bannerHeight, m.posterWidth};
        for (int i = 0; i < expected.size(); ++i) {
            // A tolerance is needed because products such as 0.48 × 704 need not be exact in
            // binary. The failure text gives the index, which leads back to the field in the list
            // above.
            if (std::abs(got.at(i) - expected.at(i)) > 1e-6)
                QFAIL(
                    qPrintable(QStringLiteral("value %1: %2, expected %3").arg(i).arg(got.at(i)).arg(expected.at(i))));
        }
        // These values depend on the form alone or on the poster width, so they are derived here
        // instead of filling more columns. The synopsis width is unlimited in a sheet and finite
        // in a dialog.
        QCOMPARE(m.titleSize, sheet ? 22.0 : 30.0);
        QCOMPARE(m.posterHeight, sheet ? 1.46 * m.posterWidth : 274.0);
        QCOMPARE(std::isinf(m.synopsisMaxWidth), sheet);
    }

    void dialogForm_data()
    {
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<bool>("sheet");

        // The first two rows differ in height only and enclose the switch: 690 still gives a
        // sheet, 700 already a dialog. The third is high enough for a dialog, so its width of 650
        // alone forces the sheet.
        QTest::addRow("1280 x 690") << 1280.0 << 690.0 << true;
        QTest::addRow("1280 x 700") << 1280.0 << 700.0 << false;
        QTest::addRow("650 x 900") << 650.0 << 900.0 << true;
    }

    void dialogForm()
    {
        QFETCH(double, windowWidth);
        QFETCH(double, windowHeight);
        QFETCH(bool, sheet);
        QCOMPARE(VodDetailDialogForm::useBottomSheet(windowWidth, windowHeight), sheet);
    }

    void bottomSheetViewport()
    {
        // 600 high, no top inset: available 582, 0.92 × 600 = 552 within 453.96..582.
        QCOMPARE(VodDetailDialogForm::bottomSheetViewport(1280, 600, 0), QSizeF(1280, 552));
        // A tall inset caps the sheet at the available height.
        QCOMPARE(VodDetailDialogForm::bottomSheetViewport(800, 600, 100), QSizeF(800, 482));
    }

    void playbackInfo_data()
    {
        QTest::addColumn<std::optional<QString>>("extension");
        QTest::addColumn<bool>("service");
        QTest::addColumn<std::optional<QString>>("download");
        QTest::addColumn<QString>("expectedExtension");
        QTest::addColumn<QString>("expectedUrl");
        QTest::addColumn<qint64>("resume");

        const std::optional<QString> none;
        // The qint64 cast is required: Qt Test checks each streamed value against the column's
        // type, and a plain int would be refused.
        QTest::addRow("no extension") << none << true << none << "mp4"
                                      << "http://panel.example/movie/u/p/42.mp4" << qint64(90500);
        // An extension carrying query characters is dropped as a whole for "mp4", not cut down to
        // "mkv".
        QTest::addRow("extension with parameters")
            << std::optional<QString>(QStringLiteral("mkv&resume=9")) << true << none << "mp4"
            << "http://panel.example/movie/u/p/42.mp4" << qint64(90500);
        QTest::addRow("empty extension stays empty") << std::optional<QString>(QString()) << true << none << ""
                                                     << "http://panel.example/movie/u/p/42." << qint64(90500);
        QTest::addRow("no service") << std::optional<QString>(QStringLiteral("mkv")) << false << none << "mkv"
                                    << "" << qint64(90500);
        // A finished download does not fill the stream address, which stays empty without a
        // service. Only canPlay() shows the difference from the row above.
        QTest::addRow("completed download") << std::optional<QString>(QStringLiteral("mkv")) << false
                                            << std::optional<QString>(QStringLiteral("/dl/42.mkv")) << "mkv"
                                            << "" << qint64(90500);
    }

    void playbackInfo()
    {
        QFETCH(std::optional<QString>, extension);
        QFETCH(bool, service);
        QFETCH(std::optional<QString>, download);
        QFETCH(QString, expectedExtension);
        QFETCH(QString, expectedUrl);
        QFETCH(qint64, resume);

        Movie movie;
        movie.streamId = 42;
        movie.name = QStringLiteral("A & B");
        movie.containerExtension = extension;
        // The series entry comes first and shares id and name with the film, so matching without
        // the type would yield 1. The film's entry holds its id as text and a fractional position:
        // the id must still match 42, and 90500.7 is cut to 90500, not rounded up.
        const QList<QVariantMap> history {
            {{"type", "series"}, {"id", 42}, {"name", "A & B"}, {"lastPositionMs", 1}},
            {{"type", "movie"}, {"id", "42"}, {"name", "A & B"}, {"lastPositionMs", 90500.7}},
        };
        // Without a service the resolver gets an empty function and must not call it.
        const auto info = resolveVodPlaybackInfo(movie,
            service ? std::function<QString(qint64, const QString &)>(_fakeStreamUrl) : nullptr, history, true,
            download);
        QCOMPARE(info.containerExtension, expectedExtension);
        QCOMPARE(info.streamUrl, expectedUrl);
        QCOMPARE(info.resumePositionMs, resume);
        QVERIFY(info.favorite);
        QCOMPARE(info.canPlay(service), service || download.has_value());
    }

    // A resume position that no whole number holds is none: the movie starts over.
    void resumePositionPastTheRange_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<qint64>("resume");
        // The name goes through "%s" because addRow() takes a printf format, so a percent sign in
        // a case name stays literal. Cases without a whole number expect 0, the same result as
        // having no history.
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases())
            QTest::addRow("%s", c.name) << c.number << c.whole.value_or(0);
    }
    void resumePositionPastTheRange()
    {
        QFETCH(double, position);
        QFETCH(qint64, resume);
        Movie movie;
        movie.streamId = 42;
        movie.name = QStringLiteral("Blue Harbour");
        const QList<QVariantMap> history {
            {{"type", "movie"}, {"id", 42}, {"name", "Blue Harbour"}, {"lastPositionMs", position}}};
        QCOMPARE(resolveVodPlaybackInfo(movie, nullptr, history, {}, std::nullopt).resumePositionMs, resume);
    }

    // The detail's (and the hero's) resume: an entry counts for the film only when its name
    // names it. After a playlist change another film of the old playlist may carry the id.
    void resumeOnlyForTheSameTitle_data()
    {
        using namespace testing::reused_ids;
        QTest::addColumn<qint64>("shownId");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<qint64>("resume");
        const QString movieType = QStringLiteral("movie");
        // In each row the entry's id equals the shown film's id, so the name alone decides between
        // kSavedMs and 0.
        QTest::addRow("same id, same title")
            << qint64(kLightsId) << kLights << watched(movieType, kLightsId, kLights) << kSavedMs;
        // The language prefix and the year do not stop a match, since names are compared after
        // cleaning.
        QTest::addRow("same title, cleaned alike")
            << qint64(kHarbourInB) << QStringLiteral("FR | The Silent Harbor (2019)")
            << watched(movieType, kHarbourInB, kHarbour) << kSavedMs;
        QTest::addRow("same id, another film of the old playlist")
            << qint64(kHarbourId) << QStringLiteral("Crimson Tide Rising") << watched(movieType, kHarbourId, kHarbour)
            << qint64(0);
        QTest::addRow("same name, another year") << qint64(kHarbourId) << QStringLiteral("The Silent Harbor (1961)")
                                                 << watched(movieType, kHarbourId, kHarbour) << qint64(0);
        // A generated name says nothing about which film was watched, so the matching id is not
        // enough to resume.
        QTest::addRow("placeholder name") << qint64(kLightsId) << kLights
                                          << watched(movieType, kLightsId, QStringLiteral("Movie 100002")) << qint64(0);
    }
    void resumeOnlyForTheSameTitle()
    {
        QFETCH(qint64, shownId);
        QFETCH(QString, shownName);
        QFETCH(QVariantMap, entry);
        QFETCH(qint64, resume);
        const Movie shown = testing::reused_ids::movie(shownId, shownName);
        // No service is passed because the resume position does not depend on a stream address.
        QCOMPARE(resolveVodPlaybackInfo(shown, nullptr, {entry}, {}, std::nullopt).resumePositionMs, resume);
    }

    // An entry written from a card with the TMDB name (sent to a TV, cast) resumes in the detail
    // of the catalog's film of that id while TMDB's year agrees with the film's.
    void resumeUnderTheTmdbNameOfTheSameYear_data()
    {
        QTest::addColumn<QString>("tmdbYear"); // "-": no TMDB record for the film
        QTest::addColumn<qint64>("resume");
        QTest::addRow("same year") << "2008" << testing::reused_ids::kSavedMs;
        QTest::addRow("another year") << "1994" << qint64(0);
        QTest::addRow("no TMDB record") << "-" << qint64(0);
    }
    void resumeUnderTheTmdbNameOfTheSameYear()
    {
        using namespace testing::reused_ids;
        QFETCH(QString, tmdbYear);
        QFETCH(qint64, resume);
        // The French catalog name and the entry's English name do not match by themselves. Only
        // the TMDB record links them, and only if its year is the 2008 in the catalog name.
        const Movie shown = movie(7, QStringLiteral("FR| Le Chevalier noir (2008)"));
        const QVariantMap entry = watched(QStringLiteral("movie"), 7, QStringLiteral("The Dark Knight"));
        // The "-" marker keeps the column a plain QString. The explicit std::optional gives both
        // branches a common type.
        const std::optional<HistoryTmdbName> tmdb = tmdbYear == u"-"
            ? std::nullopt
            : std::optional(HistoryTmdbName {QStringLiteral("The Dark Knight"), tmdbYear});
        QCOMPARE(resolveVodPlaybackInfo(shown, nullptr, {entry}, {}, std::nullopt, tmdb).resumePositionMs, resume);
    }

    void playerLocationRoundTrip()
    {
        Movie movie;
        movie.streamId = 42;
        movie.name = QStringLiteral("A & B");
        // Left unfiltered, this extension would add a second "resume" parameter to the location.
        movie.containerExtension = QStringLiteral("mkv&resume=9");
        const auto info = resolveVodPlaybackInfo(movie, _fakeStreamUrl, {}, {}, std::nullopt);
        QCOMPARE(info.resumePositionMs, 0); // no history entry: resume 0
        // Title and poster contain characters with a meaning in a query. Without encoding, "A & B"
        // would end at the ampersand, so the parsed values show that writing and parsing agree.
        const QString location = info.playerLocation(movie, QStringLiteral("https://img/p.jpg?x=1"));
        const auto parsed = RouteLocation::parse(location);
        QCOMPARE(parsed.query.value(QStringLiteral("ext")), QStringLiteral("mp4"));
        QCOMPARE(parsed.query.value(QStringLiteral("title")), QStringLiteral("A & B"));
        QCOMPARE(parsed.query.value(QStringLiteral("resume")), QStringLiteral("0"));
        QCOMPARE(parsed.query.value(QStringLiteral("poster")), QStringLiteral("https://img/p.jpg?x=1"));
    }
};

// Runs without a GUI application, as the tests handle only values. The .moc include below is
// needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(VodDetailLayoutTest)
#include "tst_vod_detail_layout.moc"
