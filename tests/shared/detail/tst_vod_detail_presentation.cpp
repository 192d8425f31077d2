/*
 * Checks how a film's detail pane picks what it shows when several sources offer the same thing. A
 * Movie from the catalog is combined with VodDetailPaneSources, which may hold enrichment,
 * details, artwork of a variant and a searched id, and resolveVodDetailPresentation turns them
 * into artwork, texts and one TMDB id. The tests fill only the sources they need, so absent ones
 * are covered as well. VodAmbientSource is tested apart, because it remembers earlier answers and
 * its result depends on the order of calls.
 */
#include "core/api/tmdb/tmdb_config.h"
#include "shared/detail/vod_detail_presentation.h"

#include <QtTest>

using namespace orvanel;

namespace {

// Sizes such as "w342/" are appended directly, so the trailing slash has to stay.
const QString kTmdb = QStringLiteral("https://image.tmdb.org/t/p/");

// The name carries the year on purpose: copyAndRating() expects 1995 in the artwork key while the
// year field holds "0".
Movie _movie()
{
    Movie m;
    m.streamId = 7;
    m.name = QStringLiteral("Heat (1995)");
    return m;
}

} // namespace

// Has to stand at global scope, outside the unnamed namespace, and ahead of the first addColumn()
// that uses the type.
Q_DECLARE_METATYPE(std::optional<QString>)

class VodDetailPresentationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test calls this slot once before the first test. The image origin must stay in step
        // with kTmdb, as the rows below expect addresses under it to change size.
        setTmdbOrigins(QStringLiteral("https://api.themoviedb.org"), QStringLiteral("https://image.tmdb.org"));
    }

    void artwork_data()
    {
        QTest::addColumn<std::optional<QString>>("icon");
        QTest::addColumn<std::optional<QString>>("backdrop");
        QTest::addColumn<std::optional<QString>>("enrichmentPoster");
        QTest::addColumn<std::optional<QString>>("poster");
        QTest::addColumn<std::optional<QString>>("banner");
        QTest::addColumn<std::optional<QString>>("fallbackBanner");
        QTest::addColumn<bool>("bannerFromPoster");
        QTest::addColumn<QString>("ambient");

        const std::optional<QString> none;
        const auto s = [](const QString &v) { return std::optional<QString>(v); };
        QTest::addRow("no artwork anywhere") << none << none << none << none << none << none << false << "";
        // A local path is no usable backdrop, so the poster takes the banner's place. There is
        // then no fallback, since it would be the same picture.
        QTest::addRow("backdrop not a web URL: poster banner")
            << s("http://panel/p.jpg") << s("/local/b.jpg") << none << s("http://panel/p.jpg")
            << s("http://panel/p.jpg") << none << true << "http://panel/p.jpg";
        // The text "null" counts as no backdrop, and the enrichment poster goes before the panel's
        // icon. One TMDB image is asked for in three sizes: w342 as poster, w1280 as banner and
        // w500 for the ambient colour.
        QTest::addRow("TMDB poster banner at the hero size")
            << s("http://panel/p.jpg") << s("null") << s(kTmdb + "w342/x.jpg") << s(kTmdb + "w342/x.jpg")
            << s(kTmdb + "w1280/x.jpg") << none << true << kTmdb + "w500/x.jpg";
        // The ambient candidate is the poster even though a real backdrop fills the banner.
        QTest::addRow("w780 backdrop shown at w1280, poster kept as fallback")
            << s("http://panel/p.jpg") << s(kTmdb + "w780/b.jpg") << none << s("http://panel/p.jpg")
            << s(kTmdb + "w1280/b.jpg") << s("http://panel/p.jpg") << false << "http://panel/p.jpg";
        // The surrounding blanks are trimmed, but "w780" in another host's path is not a TMDB size
        // and stays. With no poster, the banner also becomes the ambient candidate.
        QTest::addRow("other host unchanged")
            << none << s(" https://cdn.example/w780/b.jpg ") << none << none << s("https://cdn.example/w780/b.jpg")
            << none << false << "https://cdn.example/w780/b.jpg";
    }

    void artwork()
    {
        QFETCH(std::optional<QString>, icon);
        QFETCH(std::optional<QString>, backdrop);
        QFETCH(std::optional<QString>, enrichmentPoster);
        QFETCH(std::optional<QString>, poster);
        QFETCH(std::optional<QString>, banner);
        QFETCH(std::optional<QString>, fallbackBanner);
        QFETCH(bool, bannerFromPoster);
        QFETCH(QString, ambient);

        Movie movie = _movie();
        movie.streamIcon = icon;
        movie.backdrop = backdrop;
        VodDetailPaneSources sources;
        // Enrichment is created only for rows that have a poster for it, so the others run with
        // that source absent rather than empty.
        if (enrichmentPoster) {
            sources.enrichment = EnrichedContent {};
            sources.enrichment->posterUrl = enrichmentPoster;
        }
        const auto p = resolveVodDetailPresentation(movie, sources);
        QCOMPARE(p.artwork.posterUrl, poster);
        QCOMPARE(p.artwork.bannerUrl, banner);
        QCOMPARE(p.artwork.fallbackBannerUrl, fallbackBanner);
        QCOMPARE(p.artwork.bannerFromPoster, bannerFromPoster);
        QCOMPARE(p.ambientCandidate, ambient);
    }

    void variantArtworkOnlyWhenNeeded()
    {
        VodDetailPaneSources sources;
        sources.enrichment = EnrichedContent {};
        sources.enrichment->posterUrl = kTmdb + "w342/p.jpg";
        sources.enrichment->backdropUrl = kTmdb + "w780/b.jpg";
        // Set from the start, so the first half proves that available variant artwork is ignored
        // while the enrichment supplies both pictures.
        sources.variantArtwork
            = VodVariantArtwork {QStringLiteral("https://copy/p.jpg"), QStringLiteral("https://copy/b.jpg")};
        auto p = resolveVodDetailPresentation(_movie(), sources);
        QVERIFY(!p.needsVariantArtwork);
        QCOMPARE(p.artwork.posterUrl, kTmdb + "w342/p.jpg");

        // Removing the backdrop alone is enough to call for variant artwork, which then fills that
        // gap.
        sources.enrichment->backdropUrl.reset();
        p = resolveVodDetailPresentation(_movie(), sources);
        QVERIFY(p.needsVariantArtwork);
        QCOMPARE(p.backdropUrl, QStringLiteral("https://copy/b.jpg"));
    }

    void effectiveTmdbId_data()
    {
        QTest::addColumn<std::optional<qint64>>("own");
        QTest::addColumn<std::optional<qint64>>("enriched");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<std::optional<qint64>>("searched");
        QTest::addColumn<std::optional<qint64>>("expected");

        const std::optional<qint64> none;
        // All three ids differ, so the result shows which source won: the film's own id, then the
        // enrichment's, then the searched one.
        QTest::addRow("own id wins") << std::optional<qint64>(5) << std::optional<qint64>(6) << true
                                     << std::optional<qint64>(7) << std::optional<qint64>(5);
        QTest::addRow("enrichment next") << none << std::optional<qint64>(6) << true << std::optional<qint64>(7)
                                         << std::optional<qint64>(6);
        // The searched 7 is present but not settled, so it must not be used yet. The next row
        // changes only that flag.
        QTest::addRow("search while loading: none") << none << none << false << std::optional<qint64>(7) << none;
        QTest::addRow("search settled") << none << none << true << std::optional<qint64>(7) << std::optional<qint64>(7);
    }

    void effectiveTmdbId()
    {
        QFETCH(std::optional<qint64>, own);
        QFETCH(std::optional<qint64>, enriched);
        QFETCH(bool, settled);
        QFETCH(std::optional<qint64>, searched);
        QFETCH(std::optional<qint64>, expected);

        Movie movie = _movie();
        movie.tmdbId = own;
        VodDetailPaneSources sources;
        if (enriched) {
            sources.enrichment = EnrichedContent {};
            sources.enrichment->tmdbId = enriched;
        }
        // Both are set for each row, so a searched id also competes with the better sources
        // instead of being tested alone.
        sources.searchedIdSettled = settled;
        sources.searchedTmdbId = searched;
        QCOMPARE(resolveVodDetailPresentation(movie, sources).effectiveTmdbId, expected);
    }

    void copyAndRating()
    {
        Movie movie = _movie();
        movie.year = QStringLiteral("0");
        movie.genre = QStringLiteral(" Crime ");
        // Zero is a rating, not a missing one: it yields "0.0 / 10", while only an absent value
        // gives an empty label.
        movie.rating = 0.0;
        VodDetailPaneSources sources;
        sources.details = MovieInfo {};
        // Blank details must not hide the catalog's genre, so " Crime " is used and trimmed.
        sources.details->genre = QStringLiteral("  ");
        sources.details->plot = QStringLiteral(" A heist. ");
        const auto p = resolveVodDetailPresentation(movie, sources);
        QCOMPARE(p.copy.year, QStringLiteral("0")); // kept, though not part of the artwork key
        QCOMPARE(p.artworkKey.year, QStringLiteral("1995"));
        QCOMPARE(p.copy.genre, QStringLiteral("Crime"));
        QCOMPARE(p.copy.synopsis, QStringLiteral("A heist."));
        QCOMPARE(vodDetailRatingLabel(p.copy.rating), QStringLiteral("0.0 / 10"));
        QCOMPARE(vodDetailRatingLabel(std::nullopt), QString());
    }

    void ambientSwitchesOnceToTmdb()
    {
        // One object serves all the calls, and their order is the test. An empty candidate fixes
        // nothing, the first address is then kept against other panel images, and the first TMDB
        // address replaces it once. After that even another TMDB image changes nothing, so "b.jpg"
        // still returns "a.jpg".
        VodAmbientSource source;
        QCOMPARE(source.resolve(QString()), QString());
        QCOMPARE(source.resolve(QStringLiteral("http://panel/p.jpg")), QStringLiteral("http://panel/p.jpg"));
        QCOMPARE(source.resolve(QStringLiteral("http://panel/other.jpg")), QStringLiteral("http://panel/p.jpg"));
        QCOMPARE(source.resolve(kTmdb + "w500/a.jpg"), kTmdb + "w500/a.jpg");
        QCOMPARE(source.resolve(kTmdb + "w500/b.jpg"), kTmdb + "w500/a.jpg");
    }
};

QTEST_GUILESS_MAIN(VodDetailPresentationTest)
#include "tst_vod_detail_presentation.moc"
