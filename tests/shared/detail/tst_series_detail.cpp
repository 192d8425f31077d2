// The series detail dialog's decisions without a window: the size rules, what the pane shows
// from its sources, the host's in-place navigation, the chips, the error line, the deferred
// sections and the trailer action.

#include "l10n/app_translations.h"
#include "shared/detail/series_detail_dialog_host.h"
#include "shared/detail/series_detail_metrics.h"
#include "shared/detail/series_detail_overlay_model.h"
#include "shared/detail/series_detail_presentation.h"
#include "shared/detail/series_detail_services.h"
#include "shared/utils/meaningful_synopsis.h"
#include "shared/widgets/app_snack_host.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace orvanel;

namespace {

// Tests append a size and a file name, as in "w500/c2.jpg"; the size part is what the code under
// test swaps.
const QString kTmdb = QStringLiteral("https://image.tmdb.org/t/p/");

// An empty name becomes "Show" and the id, so _series(1) is "Show 1". A test that needs an
// untitled show has to pass a blank such as " ", which is not empty and is kept.
Series _series(qint64 id, const QString &name = {})
{
    Series s;
    s.seriesId = id;
    s.name = name.isEmpty() ? QStringLiteral("Show %1").arg(id) : name;
    return s;
}

// The index is a position in the list, not an id: _sequence({1, 2, 3}, 1) opens on show 2.
SeriesDetailSequence _sequence(const QList<qint64> &ids, int index)
{
    SeriesDetailSequence sequence;
    for (qint64 id : ids)
        sequence.items.append(_series(id));
    sequence.initialIndex = index;
    return sequence;
}

// An absent series gives -1, so a missing neighbour shows up as a plain failed comparison and an
// empty optional is never dereferenced.
qint64 _id(const std::optional<Series> &s)
{
    return s ? s->seriesId : -1;
}

// Sets only the title and the images; a test that needs a rating, synopsis or TMDB id fills it in
// afterwards.
EnrichedContent _official(std::optional<QString> poster, std::optional<QString> backdrop)
{
    EnrichedContent c;
    c.title = QStringLiteral("Official");
    c.posterUrl = std::move(poster);
    c.backdropUrl = std::move(backdrop);
    return c;
}

} // namespace

// Lets Qt Test keep optional strings in its data columns, as the synopsis rows need. The macro has
// to stand at global scope.
Q_DECLARE_METATYPE(std::optional<QString>)

class SeriesDetailTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and data row, so the French installed by one test does not
    // reach the next, where English texts such as "March 2021" are expected.
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    // The rows sit on both sides of the limit of 700: a height of 700 is still a dialog and 699 is
    // a sheet. The last row has ample height, so one short side is enough for a sheet.
    void bottomSheetRule_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("sheet");
        QTest::addRow("1200 x 700 dialog") << 1200.0 << 700.0 << false;
        QTest::addRow("1200 x 699 sheet") << 1200.0 << 699.0 << true;
        QTest::addRow("narrow 699 x 1000 sheet") << 699.0 << 1000.0 << true;
    }
    void bottomSheetRule()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(bool, sheet);
        QCOMPARE(_useSeriesDetailBottomSheet(w, h), sheet);
    }

    // Columns after the window size are the expected measures. Their names are looked up as text
    // in the test, so renaming one means renaming it there too.
    void metrics_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<double>("windowW");
        QTest::addColumn<double>("windowH");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("banner");
        QTest::addColumn<double>("overlap");
        QTest::addColumn<double>("headerTop");
        QTest::addColumn<double>("heroHeight");
        QTest::addColumn<double>("posterWidth");
        QTest::addColumn<double>("posterHeight");
        QTest::addColumn<double>("padding");
        // The figures hang together: 850 is 0.85 of 1000, 704 is 0.88 of 800, and the banner is
        // 0.42 of 704, or 295.68. The header starts 130 above the banner's end, at 165.68, and the
        // hero ends with the 274 high poster, at 439.68.
        QTest::addRow("dialog 1000 x 800") << false << 1000.0 << 800.0 << 850.0 << 704.0 << 295.68 << 130.0 << 165.68
                                           << 439.68 << 190.0 << 274.0 << 32.0;
        // A sheet takes the full window width and 0.92 of its height: 552 of 600 here, 478.4 of
        // 520 in the next row. The other measures are the same in both rows, so they do not follow
        // the window between these sizes.
        QTest::addRow("sheet 1200 x 600")
            << true << 1200.0 << 600.0 << 1200.0 << 552.0 << 170.0 << 85.0 << 85.0 << 170.0 << 112.0 << 163.52 << 20.0;
        QTest::addRow("sheet 900 x 520") << true << 900.0 << 520.0 << 900.0 << 478.4 << 170.0 << 85.0 << 85.0 << 170.0
                                         << 112.0 << 163.52 << 20.0;
    }
    void metrics()
    {
        QFETCH(bool, sheet);
        QFETCH(double, windowW);
        QFETCH(double, windowH);
        // The sheet's constraints are its viewport; the dialog's are unbounded.
        const QSizeF viewport = _seriesDetailBottomSheetViewport(windowW, windowH, 0);
        // Infinity stands for "no constraint", so in the dialog row the width and height can only
        // come from the window size.
        const auto m = SeriesDetailMetrics::forViewport(
            sheet, sheet ? viewport.width() : qInf(), sheet ? viewport.height() : qInf(), windowW, windowH);
        // Products such as 0.42 x 704 are not exact in binary, so the measures are compared with a
        // small tolerance.
        const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
        const QList<std::pair<const char *, double>> got {{"width", m.width}, {"height", m.height},
            {"banner", m.banner}, {"overlap", m.overlap}, {"headerTop", m.headerTop}, {"heroHeight", m.heroHeight},
            {"posterWidth", m.posterWidth}, {"posterHeight", m.posterHeight}, {"padding", m.horizontalPadding}};
        for (const auto &[name, value] : got) {
            // Fetches the expected value by column name, which lets one loop check all nine
            // measures. The data comes back as an untyped pointer, so these columns must stay
            // doubles for the cast to hold.
            const double expected = *static_cast<const double *>(QTest::qData(name, QMetaType::Double));
            QVERIFY2(
                near(value, expected), qPrintable(QStringLiteral("%1: %2 vs %3").arg(name).arg(value).arg(expected)));
        }
        QCOMPARE(m.compact, sheet);
        // The synopsis is limited to 0.76 of the dialog's width, 646 for a width of 850. A sheet
        // sets no limit, and that needs its own check: infinity minus infinity is not a number, so
        // near() would fail on it.
        if (!sheet)
            QVERIFY(near(m.synopsisMaxWidth, 0.76 * m.width));
        else
            QVERIFY(std::isinf(m.synopsisMaxWidth));
    }

    // What the pane shows from the catalog entry, the details and the official artwork.
    void presentationArtwork()
    {
        // A provider cover and nothing else: poster and banner, no fallback, no backdrop.
        Series plain = _series(1);
        // The spaces around the address are deliberate: the poster expected below has none.
        plain.cover = QStringLiteral(" http://panel.example/c1.jpg ");
        auto p = _resolvePresentation(plain, {});
        QCOMPARE(p.artwork.posterUrl, std::optional<QString>(QStringLiteral("http://panel.example/c1.jpg")));
        QCOMPARE(p.artwork.bannerUrl, p.artwork.posterUrl);
        QCOMPARE(p.artwork.bannerFallbackUrl, std::nullopt);
        QVERIFY(p.artwork.bannerWithoutBackdrop);
        // With no official image at all, the other copies' artwork is wanted.
        QVERIFY(p.needsVariantArtwork);

        // A TMDB cover: the banner is its w1280 form, the cover itself the fallback.
        Series tmdb = _series(2);
        tmdb.cover = kTmdb + QStringLiteral("w500/c2.jpg");
        p = _resolvePresentation(tmdb, {});
        // Only the size part changes, from w500 to w1280; the file name stays. The fallback keeps
        // the cover exactly as the catalog gave it.
        QCOMPARE(p.artwork.bannerUrl, std::optional<QString>(kTmdb + QStringLiteral("w1280/c2.jpg")));
        QCOMPARE(p.artwork.bannerFallbackUrl, tmdb.cover);

        // An official poster without backdrop: the poster's w1280 form, focus above centre.
        SeriesDetailPaneSources sources;
        sources.official = _official(kTmdb + QStringLiteral("w342/o3.jpg"), std::nullopt);
        // The plain series still has its own cover, but the official poster goes before it, for
        // the poster and for the banner.
        p = _resolvePresentation(plain, sources);
        QCOMPARE(p.artwork.bannerUrl, std::optional<QString>(kTmdb + QStringLiteral("w1280/o3.jpg")));
        QCOMPARE(p.artwork.posterUrl, std::optional<QString>(kTmdb + QStringLiteral("w342/o3.jpg")));
        QVERIFY(p.artwork.bannerWithoutBackdrop);
        // The fallback equals the banner here, so there is none.
        QCOMPARE(p.artwork.bannerFallbackUrl, std::nullopt);

        // Both official images: the backdrop is the banner and the other copies are not asked.
        sources.official = _official(kTmdb + QStringLiteral("w342/o3.jpg"), kTmdb + QStringLiteral("w780/b3.jpg"));
        // A variant is supplied although it is not wanted, so the last check of this block means
        // something: the displayed series keeps c1.jpg and does not take v.jpg.
        sources.variant = SeriesVariantArtwork {QStringLiteral("http://copy.example/v.jpg"), std::nullopt};
        p = _resolvePresentation(plain, sources);
        QVERIFY(!p.needsVariantArtwork);
        QCOMPARE(p.artwork.bannerUrl, std::optional<QString>(kTmdb + QStringLiteral("w1280/b3.jpg")));
        // With a backdrop as the banner, the official poster's w1280 form becomes the fallback.
        QCOMPARE(p.artwork.bannerFallbackUrl, std::optional<QString>(kTmdb + QStringLiteral("w1280/o3.jpg")));
        QVERIFY(!p.artwork.bannerWithoutBackdrop);
        QCOMPARE(p.displaySeries.cover, std::optional<QString>(QStringLiteral("http://panel.example/c1.jpg")));

        // A variant cover replaces the catalog's while an official image is missing.
        sources.official.reset();
        p = _resolvePresentation(plain, sources);
        QCOMPARE(p.artwork.posterUrl, std::optional<QString>(QStringLiteral("http://copy.example/v.jpg")));

        // The series' own backdrop is never a banner.
        Series backdropOnly = _series(4);
        backdropOnly.backdrop = QStringLiteral("http://panel.example/b4.jpg");
        p = _resolvePresentation(backdropOnly, {});
        // Nothing but a backdrop is set on this series, so both images stay empty.
        QCOMPARE(p.artwork.bannerUrl, std::nullopt);
        QCOMPARE(p.artwork.posterUrl, std::nullopt);
    }

    void presentationCopy()
    {
        Series s = _series(5);
        s.rating = QStringLiteral("7.4");
        // A blank genre counts as missing, so the one from the details is used, trimmed to
        // "Drama".
        s.genre = QStringLiteral("  ");
        s.plot = QStringLiteral("Catalog plot");
        SeriesDetailPaneSources sources;
        // The series inside the details has no rating and no plot, so those two must come from the
        // catalog entry.
        sources.seriesInfo.value = SeriesInfo {_series(5), {}};
        sources.seriesInfo.value->series.genre = QStringLiteral(" Drama ");
        auto p = _resolvePresentation(s, sources);
        QCOMPARE(p.copy.rating, std::optional<QString>(QStringLiteral("7.4")));
        QCOMPARE(p.copy.genre, std::optional<QString>(QStringLiteral("Drama")));
        QCOMPARE(p.copy.synopsis, std::optional<QString>(QStringLiteral("Catalog plot")));
        QVERIFY(p.hasSeriesInfo);

        // TMDB's rating wins, with one decimal; its synopsis too.
        EnrichedContent official = _official(std::nullopt, std::nullopt);
        // A whole number still gets its decimal and the scale, "8.0 / 10", while the catalog's own
        // "7.4" was shown as it stood.
        official.rating = 8;
        official.synopsis = QStringLiteral("Official synopsis");
        // Neither the catalog entry nor the details carry an id here, so the official content is
        // the only place 77 can come from.
        official.tmdbId = 77;
        sources.official = official;
        p = _resolvePresentation(s, sources);
        QCOMPARE(p.copy.rating, std::optional<QString>(QStringLiteral("8.0 / 10")));
        QCOMPARE(p.copy.synopsis, std::optional<QString>(QStringLiteral("Official synopsis")));
        QCOMPARE(p.tmdbId, std::optional<std::int64_t>(77));
    }

    void presentationTrailerAndId()
    {
        // No id and no title: no lookup, no trailer.
        Series untitled = _series(6, QStringLiteral(" "));
        SeriesDetailPaneSources sources;
        // The sources hold a finished trailer with a well-formed key, and it must still be ignored
        // for a series that has nothing to look it up by.
        sources.trailer = SeriesTrailerState {ResolvedSeriesTrailer {QStringLiteral("dQw4w9WgXcQ"), {}}, false};
        auto p = _resolvePresentation(untitled, sources);
        QVERIFY(!p.wantsTrailer);
        QCOMPARE(p.trailer, std::nullopt);
        QVERIFY(!p.trailerLoading);

        // The searched id counts only once settled; the catalog's own id wins over it.
        Series titled = _series(7, QStringLiteral("Northern Signal"));
        // The settled flag is still unset, so 99 does not count yet. The title alone is enough to
        // want a trailer.
        sources.searchedTmdbId = 99;
        p = _resolvePresentation(titled, sources);
        QCOMPARE(p.tmdbId, std::nullopt);
        QVERIFY(p.wantsTrailer);
        sources.searchedIdSettled = true;
        p = _resolvePresentation(titled, sources);
        QCOMPARE(p.tmdbId, std::optional<std::int64_t>(99));
        // The searched id 99 remains in the sources and settled, so this checks precedence and not
        // just presence.
        titled.tmdbId = 12;
        p = _resolvePresentation(titled, sources);
        QCOMPARE(p.tmdbId, std::optional<std::int64_t>(12));
    }

    void ambientSourceIsSticky()
    {
        SeriesPaletteAmbientSource source;
        // Nothing while the details load.
        QCOMPARE(source.resolve(false, QStringLiteral("http://panel.example/a.jpg")), QString());
        QCOMPARE(source.remembered(), QString());
        // The first image, then once a TMDB image, which then stays.
        QCOMPARE(source.resolve(true, QStringLiteral("http://panel.example/a.jpg")),
            QStringLiteral("http://panel.example/a.jpg"));
        // A second address that is not TMDB's does not displace the first.
        QCOMPARE(source.resolve(true, QStringLiteral("http://panel.example/b.jpg")),
            QStringLiteral("http://panel.example/a.jpg"));
        const QString first = kTmdb + QStringLiteral("w500/one.jpg");
        // A TMDB image may replace the remembered one a single time: one.jpg takes over from
        // a.jpg, and two.jpg on the next line changes nothing.
        QCOMPARE(source.resolve(true, first), first);
        QCOMPARE(source.resolve(true, kTmdb + QStringLiteral("w500/two.jpg")), first);
        // The palette size of a TMDB poster.
        Series s = _series(8);
        s.cover = kTmdb + QStringLiteral("original/c8.jpg");
        // No official poster is passed, so the series cover is used, with its size changed from
        // original to w500.
        QCOMPARE(_seriesAmbientArtUrl(std::nullopt, s), kTmdb + QStringLiteral("w500/c8.jpg"));
        s.cover = QStringLiteral("file:///tmp/c8.jpg");
        // A local file address gives no ambient image, so the result is empty.
        QCOMPARE(_seriesAmbientArtUrl(std::nullopt, s), QString());
    }

    void meaningfulSynopsisRows_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QString>>("expected");
        // A typed empty optional is needed for the rows: Qt Test checks that each value has its
        // column's type, and a bare std::nullopt would not.
        const std::optional<QString> none;
        QTest::addRow("absent") << none << none;
        QTest::addRow("blank") << std::optional<QString>(QStringLiteral("  \t")) << none;
        QTest::addRow("N/A in capitals") << std::optional<QString>(QStringLiteral("N/A")) << none;
        QTest::addRow("null in spaces") << std::optional<QString>(QStringLiteral("  null  ")) << none;
        QTest::addRow("NaN") << std::optional<QString>(QStringLiteral("NaN")) << none;
        QTest::addRow("dash") << std::optional<QString>(QStringLiteral("-")) << none;
        QTest::addRow("em dash") << std::optional<QString>(QStringLiteral("\u2014")) << none;
        // A byte order mark is not white space to Qt, so QString::trimmed() alone would leave it
        // in place and "null" would not be recognised.
        QTest::addRow("byte order mark around null")
            << std::optional<QString>(QStringLiteral("\uFEFFnull\uFEFF")) << none;
        // Here the mark and the no-break space stand around real text: both go, and the spaces
        // inside the sentence stay.
        QTest::addRow("text trimmed") << std::optional<QString>(QStringLiteral("\uFEFF A lake house. \u00A0"))
                                      << std::optional<QString>(QStringLiteral("A lake house."));
        // A placeholder counts only when it is the whole text, so a sentence that merely begins
        // with one is kept.
        QTest::addRow("n/a inside a sentence")
            << std::optional<QString>(QStringLiteral("n/a yet")) << std::optional<QString>(QStringLiteral("n/a yet"));
    }
    void meaningfulSynopsisRows()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(meaningfulSynopsis(text), expected);
    }

    void hostNavigation()
    {
        // Opened on the middle of three: both neighbours.
        SeriesDetailDialogHost host(_series(2), _sequence({1, 2, 3}, 1), false);
        QVERIFY(host.hasPrevious());
        QVERIFY(host.hasNext());
        QCOMPARE(host.previousPreview().title, QStringLiteral("Show 1"));
        // The signal's arguments are read by position below: the page's token, its kind, the slide
        // direction, and whether it replaces every page. The spy is made after the host, so it
        // sees only pages requested from here on.
        QSignalSpy pages(&host, &SeriesDetailDialogHost::pageRequested);

        // Next slides in from the right and replaces every page.
        QVERIFY(host.next());
        QCOMPARE(_id(host.currentSeries()), 3);
        QVERIFY(!host.hasNext());
        QCOMPARE(pages.last().at(1).toInt(), int(SeriesDetailDialogHost::PageKind::Series));
        QCOMPARE(pages.last().at(2).toInt(), 1);
        QVERIFY(pages.last().at(3).toBool());

        // Another source of the same title keeps the sequence; not in it: no neighbours.
        host._replaceSeries(_series(1));
        QCOMPARE(_id(host._nextSeries()), 2);
        QCOMPARE(pages.last().at(2).toInt(), 0);
        // Show 40 is not in the list, so it has no place there and both neighbours are gone.
        host._replaceSeries(_series(40));
        QVERIFY(!host.hasPrevious());
        QVERIFY(!host.hasNext());
        // A recommendation brings its own list.
        host._replaceSeries(_series(41), _sequence({41, 42}, 0));
        QCOMPARE(_id(host._nextSeries()), 42);

        // An actor's page goes on top of the pane, which stays.
        const int before = pages.count();
        host._openActor(500, QStringLiteral("Ann Actor"));
        QCOMPARE(pages.count(), before + 1);
        const int actorToken = pages.last().at(0).toInt();
        QCOMPARE(host.pageKind(actorToken), int(SeriesDetailDialogHost::PageKind::Actor));
        QCOMPARE(host.actorId(actorToken), qint64(500));
        // This page does not replace the others, and the series under it stays current.
        QVERIFY(!pages.last().at(3).toBool());
        QCOMPARE(_id(host.currentSeries()), 41);
        // The host keeps what it knows about a page under its token until the page is released;
        // afterwards the token is unknown and its kind is -1.
        host.releasePage(actorToken);
        QCOMPARE(host.pageKind(actorToken), -1);

        // A movie replacing the pane drops previous and next.
        Movie movie;
        movie.streamId = 9;
        movie.name = QStringLiteral("A Movie");
        // The current series becomes empty as well, since a movie now fills the pane; its title is
        // found through the new page's token.
        host.replaceWithMovie(movie, std::nullopt);
        QVERIFY(!host.currentSeries());
        QVERIFY(!host.hasPrevious());
        QVERIFY(!host.hasNext());
        QCOMPARE(host.pageTitle(pages.last().at(0).toInt()), QStringLiteral("A Movie"));
    }

    // At the start of the list previous() reports false and does not wrap round to the last show.
    // The host here is a bottom sheet, which its last constructor argument selects.
    void hostOnTheFirst()
    {
        SeriesDetailDialogHost host(_series(1), _sequence({1, 2, 3}, 0), true);
        QVERIFY(!host.hasPrevious());
        QVERIFY(!host.previous());
        QCOMPARE(_id(host._nextSeries()), 2);
        QVERIFY(host.bottomSheet());
        // Without a sequence there is nothing to step through, even though a series is open.
        SeriesDetailDialogHost alone(_series(1), std::nullopt, false);
        QVERIFY(!alone.hasNext());
    }

    // An empty result means that no chip is shown. Only a complete, real date in year-month-day
    // order gives one, as month and year without the day.
    void releaseDateChip_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("english");
        QTest::addRow("year-month-day") << QStringLiteral("2021-03-14") << QStringLiteral("March 2021");
        QTest::addRow("year alone") << QStringLiteral("2021") << QString();
        QTest::addRow("day first") << QStringLiteral("14-03-2021") << QString();
        // Has the right shape, but April ends on the 30th, so checking the pattern alone would let
        // it through.
        QTest::addRow("thirty-first of April") << QStringLiteral("2021-04-31") << QString();
        // A real date in the right order, turned down for its year alone.
        QTest::addRow("before 1800") << QStringLiteral("1700-01-01") << QString();
    }
    void releaseDateChip()
    {
        QFETCH(QString, date);
        QFETCH(QString, english);
        QCOMPARE(_seriesReleaseDateChip(date), english);
    }

    void releaseDateChipInFrench()
    {
        // The installation is verified first, so a missing translation fails here and not as a
        // puzzling month name. cleanup() puts English back.
        QVERIFY(AppTranslations::instance().install(AppLocale(QStringLiteral("fr"))));
        QCOMPARE(_seriesReleaseDateChip(QStringLiteral("2021-03-14")), QStringLiteral("mars 2021"));
    }

    void errorLineHidesSecrets()
    {
        // The request address inside the message carries the account name and the password in its
        // query. The line shown to the user must contain neither, yet still begin as an error.
        const QString error = QStringLiteral("Server error 500 for "
                                             "http://panel.example/player_api.php?username=viewer&password=s3cretPw"
                                             "&action=get_series_info&series_id=4");
        const QString line = _seriesDetailErrorMessage(error);
        QVERIFY2(line.startsWith(QStringLiteral("Error: ")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("s3cretPw")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("viewer")), qPrintable(line));
    }

    // The pane while its details load, fail, and load after the failure.
    void paneFollowsTheDetails()
    {
        SeriesDetailServices services;
        // The fields are the details, the error and the loading flag, in that order. The stub
        // below captures this variable by reference, so assigning to it changes what the model
        // reads next.
        SeriesInfoState state {{}, {}, true};
        services.seriesInfo = [&state](const TitleIdentity &) { return state; };
        SeriesDetailOverlayModel model;
        model.setServices(&services);
        Series s = _series(10, QStringLiteral("Catalog name"));
        s.cover = QStringLiteral("http://panel.example/c10.jpg");
        model.setSeries(s);
        QCOMPARE(model.bodyKind(), QStringLiteral("loading"));
        // The catalog entry already has a cover, but it is not used for the ambient colours while
        // the details load.
        QCOMPARE(model.ambientSource(), QString());

        state = {{}, QStringLiteral("Server error 500"), false};
        // The model learns of the new state through this signal; assigning the variable alone
        // tells it nothing.
        Q_EMIT services.changed();
        QCOMPARE(model.bodyKind(), QStringLiteral("error"));
        QCOMPARE(model.errorMessage(), QStringLiteral("Error: Server error 500"));
        // A failure does not release the catalog cover either: the ambient source waits for
        // details that really loaded.
        QCOMPARE(model.ambientSource(), QString());

        // The details bring a name but no cover and no seasons. The pane is ready all the same,
        // with the title from the details and the ambient image from the catalog cover.
        SeriesInfo info {_series(10, QStringLiteral("Detailed name")), {}};
        state = {info, {}, false};
        Q_EMIT services.changed();
        QCOMPARE(model.bodyKind(), QStringLiteral("ready"));
        QCOMPARE(model.title(), QStringLiteral("Detailed name"));
        QCOMPARE(model.ambientSource(), QStringLiteral("http://panel.example/c10.jpg"));
    }

    // A show of another playlist listed from its downloads is read from them: the open
    // provider's answer for its id is another show (its name, seasons and plot), so it is not
    // asked. The open playlist's own download still reads the provider's details.
    void anotherPlaylistsDownloadIsReadFromItsRecords_data()
    {
        // The rows differ in the playlist the records belong to. The id 300 and the downloads are
        // otherwise the same, so that field alone decides where the details are read from.
        QTest::addColumn<QString>("recordPlaylist");
        QTest::addColumn<bool>("providerAsked");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("episodes");
        QTest::addRow("another playlist's show")
            << "elsewhere" << false << "Glass Valley" << QStringList {"Pilot", "Second"};
        QTest::addRow("the open playlist's show") << "open" << true << "Paper Moons" << QStringList {"Dawn"};
    }
    void anotherPlaylistsDownloadIsReadFromItsRecords()
    {
        QFETCH(QString, recordPlaylist);
        QFETCH(bool, providerAsked);
        QFETCH(QString, title);
        QFETCH(QStringList, episodes);
        SeriesDetailServices services;
        int asked = 0;
        // Stands for the open provider, which knows another show, "Paper Moons", under the same
        // id. Its answer is complete, so using it by mistake would show in the title and in the
        // episodes.
        services.seriesInfo = [&asked](const TitleIdentity &show) {
            ++asked;
            SeriesInfo info {_series(show.id, QStringLiteral("Paper Moons")), {}};
            Season season;
            season.seasonNumber = 1;
            Episode episode;
            // The same number as the first record's stream id, so an id alone cannot tell the
            // provider's "Dawn" from the downloaded "Pilot".
            episode.id = QStringLiteral("3001");
            episode.title = QStringLiteral("Dawn");
            season.episodes.append(episode);
            info.seasons.append(season);
            return SeriesInfoState {info, {}, false};
        };
        QList<OfflineDownloadRecord> records;
        for (const auto &[id, name] : {std::pair<qint64, const char *>(3001, "Pilot"), {3002, "Second"}}) {
            OfflineDownloadRecord record;
            record.contentKind = QStringLiteral("series_episode");
            record.streamId = id;
            record.seriesId = 300;
            // The record's title holds the show and the episode; the expected list has "Pilot"
            // alone, so the "Glass Valley - " part has to be cut off.
            record.title = QStringLiteral("Glass Valley - ") + QLatin1String(name);
            record.status = QStringLiteral("completed");
            record.localPath = QStringLiteral("/dl/ep_%1.mkv").arg(id);
            record.playlistIdentity = recordPlaylist;
            records.append(record);
        }
        // The list is captured by value, so the model reads the records as they stood here.
        services.downloads = [records] { return records; };
        services.openPlaylist = [] { return std::optional<QString>(QStringLiteral("open")); };
        SeriesDetailOverlayModel model;
        model.setServices(&services);
        model.setSeries(_series(300, QStringLiteral("Glass Valley")));
        // Compares whether the provider was asked, not how often, because reading the details more
        // than once is allowed.
        QCOMPARE(asked > 0, providerAsked);
        QCOMPARE(model.bodyKind(), QStringLiteral("ready"));
        // In the second row the provider's name replaces the "Glass Valley" passed in with the
        // series, although downloads of that name exist.
        QCOMPARE(model.title(), title);
        // Flattens the seasons into one list in the order they are shown, so a wrong order fails
        // as well as a wrong title.
        QStringList shown;
        for (const Season &season : model.seriesInfoState().value->seasons) {
            for (const Episode &episode : season.episodes)
                shown.append(episode.title);
        }
        QCOMPARE(shown, episodes);
    }

    void deferredSection_data()
    {
        QTest::addColumn<QList<double>>("reports");
        QTest::addColumn<bool>("disposeFirst");
        QTest::addColumn<bool>("built");
        // The limit itself does not build the section; the fraction must exceed 0.12. The row name
        // is a printf format, hence the doubled percent sign.
        QTest::addRow("exactly 12 %%") << QList<double> {0.12} << false << false;
        QTest::addRow("just above") << QList<double> {0.05, 0.1201} << false << true;
        // Building is one way: the later report of 0.0 neither undoes it nor sends the signal
        // again.
        QTest::addRow("stays built when scrolled away") << QList<double> {0.5, 0.0} << false << true;
        // A report that arrives after disposal must be ignored, however large the fraction is.
        QTest::addRow("after disposal") << QList<double> {0.9} << true << false;
    }
    void deferredSection()
    {
        QFETCH(QList<double>, reports);
        QFETCH(bool, disposeFirst);
        QFETCH(bool, built);
        SeriesLazySectionGate gate;
        QSignalSpy spy(&gate, &SeriesLazySectionGate::builtChanged);
        if (disposeFirst)
            gate.dispose();
        for (double fraction : reports)
            gate.reportVisibleFraction(fraction);
        QCOMPARE(gate.built(), built);
        // Either one signal or none: repeated reports must not announce the section twice.
        QCOMPARE(spy.count(), built ? 1 : 0);
    }

    void trailerOpensOnlyValidWebKeys()
    {
        QVERIFY(_isValidYoutubeVideoKey(QStringLiteral("dQw4w9WgXcQ")));
        // One character short of the eleven in the valid key above. The next key has eleven, but
        // its last one is not allowed, so length is not the only test.
        QVERIFY(!_isValidYoutubeVideoKey(QStringLiteral("dQw4w9WgXc")));
        QVERIFY(!_isValidYoutubeVideoKey(QStringLiteral("dQw4w9WgXc&")));

        SeriesDetailServices services;
        // Loaded but empty details, so the model is past its loading state when the trailer is
        // looked at.
        services.seriesInfo = [](const TitleIdentity &) { return SeriesInfoState {SeriesInfo {}, {}, false}; };
        QUrl trailerUri(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
        QString key = QStringLiteral("dQw4w9WgXcQ");
        // The key and the address are captured by reference, so the test can change either and
        // emit changed() to make the model read the trailer again.
        services.trailer = [&](std::optional<std::int64_t>, const QString &) {
            return SeriesTrailerState {ResolvedSeriesTrailer {key, trailerUri}, false};
        };
        QStringList launched;
        bool opens = false;
        // Records each address and answers with the flag above; false plays a desktop that refuses
        // to open it.
        services.launchUrl = [&](QString url) -> QCoro::Task<bool> {
            launched.append(url);
            co_return opens;
        };
        SeriesDetailOverlayModel model;
        model.setServices(&services);
        model.setSeries(_series(11, QStringLiteral("Northern Signal")));
        QVERIFY(model.hasTrailer());

        // The desktop refuses: the snack bar says so.
        QSignalSpy snack(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        model.openTrailer();
        QTRY_COMPARE(launched.size(), 1);
        QTRY_COMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), QStringLiteral("Could not open YouTube."));

        // A key that is not a video id, or a page that is not on the web: nothing is opened.
        key = QStringLiteral("not a key");
        Q_EMIT services.changed();
        // The action disappears with the bad key, and calling openTrailer() directly must do
        // nothing either.
        QVERIFY(!model.hasTrailer());
        model.openTrailer();
        key = QStringLiteral("dQw4w9WgXcQ");
        // The key is valid again, so only the address can stop this attempt: it is a local file
        // and not a web page.
        trailerUri = QUrl(QStringLiteral("file:///etc/passwd"));
        Q_EMIT services.changed();
        // The desktop would accept from here on, so an unchanged count below means that no launch
        // was tried.
        opens = true;
        model.openTrailer();
        // A launch runs as a coroutine and could come late, so the event loop gets some time
        // before the count is read. The one entry left is from the first attempt.
        QTest::qWait(20);
        QCOMPARE(launched.size(), 1);
    }
};

QTEST_MAIN(SeriesDetailTest)
#include "tst_series_detail.moc"
