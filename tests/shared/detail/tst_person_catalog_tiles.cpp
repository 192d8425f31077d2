// The person page's tiles: the first image, then once a tile shows the provider's and the
// official image (a TMDB image is never replaced by a provider's or another copy's), another
// copy's image at most once, and late answers for a tile that moved to another title dropped.

#include "core/api/tmdb/tmdb_config.h"
#include "core/media/artwork/artwork_urls.h"
#include "shared/detail/detail_services.h"
#include "shared/detail/person_catalog_panel_model.h"
#include "shared/detail/person_catalog_tile.h"
#include "test_gate.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// The id is written into both the name and the icon address, so a poster address alone tells which
// film a tile shows: film(2) is "Film 2" with icon-2.jpg.
Movie film(qint64 id)
{
    Movie m;
    m.streamId = id;
    m.name = QStringLiteral("Film %1").arg(id);
    m.streamIcon = QStringLiteral("http://panel.test/icon-%1.jpg").arg(id);
    return m;
}

// Goes through tmdbImageUrl, so the stubbed official answer and the address a test expects are
// built the same way.
QString tmdbPoster(const QString &name)
{
    return tmdbImageUrl(QStringLiteral("w500"), QStringLiteral("/%1.jpg").arg(name));
}

} // namespace

// The panel and the stubs are shared by the test functions, while each test makes its own tile. A
// tile gets its titles from the panel, and the two gates let a test decide which lookup answers
// first.
class PersonCatalogTilesTest : public QObject {
    Q_OBJECT

    DetailServices services;
    // Declared after services, whose address it is given, so it is destroyed before them.
    PersonCatalogPanelModel panel;
    // Each gate holds back one lookup until a test opens it.
    std::unique_ptr<TestGate> providerGate;
    std::unique_ptr<TestGate> officialGate;
    int variantAsks = 0;
    // What the official lookup answers: a poster, none, or a failure.
    enum class Official { tmdb, none, fails } official = Official::tmdb;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so each starts with closed
    // gates and a zero count. The official answer is not reset here: a test that depends on it
    // sets it before opening the gate.
    void init()
    {
        variantAsks = 0;
        providerGate = std::make_unique<TestGate>();
        officialGate = std::make_unique<TestGate>();
        // Two films and no series, so tile index 0 is film 1 and index 1 is film 2.
        services.personCatalog = [](qint64, const QString &) -> PersonCatalogState {
            return {false, false, {{film(1), film(2)}, {}}};
        };
        services.initialMoviePoster = [](const Movie &movie) { return cleanArtworkUrl(movie.streamIcon); };
        // The movie is taken by value because the coroutine is suspended at the gate; its own copy
        // is still there when it resumes to build the address.
        services.providerMoviePoster = [this](Movie movie) -> QCoro::Task<std::optional<QString>> {
            co_await TestGate::wait(providerGate.get());
            co_return QStringLiteral("http://panel.test/detail-%1.jpg").arg(movie.streamId);
        };
        // The chosen answer is read after the gate, so what counts is its value when the gate
        // opens. An exception thrown here travels through the task to whoever awaits it.
        services.officialMoviePoster = [this](Movie movie) -> QCoro::Task<std::optional<QString>> {
            co_await TestGate::wait(officialGate.get());
            if (official == Official::fails)
                throw std::runtime_error("no TMDB");
            if (official == Official::none)
                co_return std::nullopt;
            co_return tmdbPoster(QStringLiteral("official-%1").arg(movie.streamId));
        };
        // Has no gate: it counts the request and answers at once, so the count equals the number
        // of times it was asked.
        services.variantMoviePoster = [this](Movie) -> QCoro::Task<std::optional<QString>> {
            ++variantAsks;
            co_return QStringLiteral("http://panel.test/variant.jpg");
        };
        panel.setServices(&services);
        panel.setPersonId(7);
        panel.setPersonName(QStringLiteral("Ada"));
    }

    // Whichever answers first, the official TMDB poster stays.
    void officialPosterWins_data()
    {
        // With the provider first, its image must give way to the official one; with the official
        // first, the later provider answer must not overwrite it.
        QTest::addColumn<bool>("officialFirst");
        QTest::addRow("provider first") << false;
        QTest::addRow("official first") << true;
    }
    void officialPosterWins()
    {
        QFETCH(bool, officialFirst);
        official = Official::tmdb;
        PersonCatalogTileState tile;
        tile.setPanel(&panel);
        tile.setIndex(0);
        QCOMPARE(tile.posterUrl(), QStringLiteral("http://panel.test/icon-1.jpg"));
        tile.setVisibleFraction(0.06); // not above the threshold
        tile.setVisibleFraction(0.5);
        (officialFirst ? officialGate : providerGate)->open();
        // Gives the first answer time to reach the tile before the second gate opens; otherwise
        // both could arrive together and the two rows would test the same order.
        QTest::qWait(20);
        (officialFirst ? providerGate : officialGate)->open();
        QTRY_COMPARE(tile.posterUrl(), tmdbPoster(QStringLiteral("official-1")));
        // When the official answer came first, the comparison above can pass before the provider's
        // answer has arrived. This wait gives that late answer its chance to do damage before the
        // address is compared again.
        QTest::qWait(20);
        QCOMPARE(tile.posterUrl(), tmdbPoster(QStringLiteral("official-1")));
        QCOMPARE(variantAsks, 0);
    }

    // No official poster, or a failing lookup: another copy's image is asked once.
    void variantFallbackOnce_data()
    {
        // The answer travels as an int and is cast back in the test, which spares registering the
        // private enum as a meta type.
        QTest::addColumn<int>("answer");
        QTest::addRow("no official poster") << int(Official::none);
        QTest::addRow("official lookup fails") << int(Official::fails);
    }
    void variantFallbackOnce()
    {
        QFETCH(int, answer);
        official = Official(answer);
        PersonCatalogTileState tile;
        tile.setPanel(&panel);
        tile.setIndex(1);
        tile.setVisibleFraction(1);
        // A second report above the threshold must not start the lookups again; the count of 1
        // below covers this.
        tile.setVisibleFraction(0.9);
        // The provider's gate is still closed, so the variant image is the only one that can
        // replace the icon at this point.
        officialGate->open();
        QTRY_COMPARE(tile.posterUrl(), QStringLiteral("http://panel.test/variant.jpg"));
        QCOMPARE(variantAsks, 1);
        providerGate->open();
        // Another copy's image is only a stopgap: the provider's later answer for film 2 still
        // replaces it, without a second request for a variant.
        QTRY_COMPARE(tile.posterUrl(), QStringLiteral("http://panel.test/detail-2.jpg"));
        QCOMPARE(variantAsks, 1);
    }

    // A tile is the shared card: its menu acts on the catalog title ("mp4" without an extension;
    // a series by its series id, episode 0).
    void tilesCarryTheirMenuTarget()
    {
        Series show;
        show.seriesId = 30;
        show.name = QStringLiteral("Dark");
        show.cover = QStringLiteral("http://panel.test/dark.jpg");
        Movie withExtension = film(2);
        withExtension.containerExtension = QStringLiteral("mkv");
        services.personCatalog = [withExtension, show](qint64, const QString &) -> PersonCatalogState {
            return {false, false, {{film(1), withExtension}, {show}}};
        };
        services.personCatalogGeneration
            = [](qint64, const QString &) { return CardGeneration::of(QStringLiteral("p1|playlist|3")); };
        // The id set in init was 7, so this is a real change of person and the panel reads the
        // catalog and generation stubs installed just above.
        panel.setPersonId(8);
        // No translation is installed in this test, and the title comes out in French around the
        // name set in init.
        QCOMPARE(panel.title(), QStringLiteral("Avec Ada"));
        const QVariantMap first = panel.movies().at(0).toMap().value("menuTarget").toMap();
        QCOMPARE(first.value("kind").toString(), QStringLiteral("movie"));
        QCOMPARE(first.value("id").toLongLong(), 1);
        QCOMPARE(first.value("containerExtension").toString(), QStringLiteral("mp4"));
        QCOMPARE(first.value("name").toString(), QStringLiteral("Film 1"));
        QCOMPARE(first.value("poster").toString(), QStringLiteral("http://panel.test/icon-1.jpg"));
        QCOMPARE(panel.movies().at(1).toMap().value("menuTarget").toMap().value("containerExtension").toString(),
            QStringLiteral("mkv"));
        const QVariantMap series = panel.series().at(0).toMap().value("menuTarget").toMap();
        QCOMPARE(series.value("kind").toString(), QStringLiteral("series"));
        QCOMPARE(series.value("id").toLongLong(), 0);
        QCOMPARE(series.value("seriesId").toLongLong(), 30);
        QCOMPARE(series.value("poster").toString(), QStringLiteral("http://panel.test/dark.jpg"));
        // Both act only in the generation the person's titles were matched under.
        QCOMPARE(first.value("catalogKey").toString(), QStringLiteral("p1|playlist|3"));
        QCOMPARE(series.value("catalogKey").toString(), QStringLiteral("p1|playlist|3"));
    }

    void lateAnswerForAnotherTitleIsDropped()
    {
        official = Official::tmdb;
        PersonCatalogTileState tile;
        tile.setPanel(&panel);
        tile.setIndex(0);
        tile.setVisibleFraction(1);
        // Both lookups for film 1 are still held at their gates here, so their answers arrive
        // after the move.
        tile.setIndex(1); // the tile now shows film 2
        QCOMPARE(tile.posterUrl(), QStringLiteral("http://panel.test/icon-2.jpg"));
        officialGate->open();
        providerGate->open();
        // No visible fraction is reported after the move. The icon still being there after this
        // wait shows two things: film 1's answers were dropped, and film 2 started no lookup of
        // its own, which would have brought official-2.jpg.
        QTest::qWait(30);
        QCOMPARE(tile.posterUrl(), QStringLiteral("http://panel.test/icon-2.jpg"));
    }
};

// Supplies main(). The moc include below it is needed because a class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_MAIN(PersonCatalogTilesTest)
#include "tst_person_catalog_tiles.moc"
