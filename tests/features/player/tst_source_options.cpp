// The alternative sources of a title: labels, the variant index road, the background ranking,
// raw sources, and the fills that wait for the first picture and drop an overtaken result.

#include "player_test_fixture.h"

#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/utils/json.h"
#include "features/player/player_source_options.h"

#include <QTest>

#include <algorithm>

using namespace orvanel;
using namespace orvanel::testing;

// Lets the test tables have columns of optional text. The macro must be used outside any
// namespace, so it stands above the anonymous one.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Wraps a ready value in a task that finishes without suspending. The value is taken by copy, so
// it lives in the coroutine's own frame and does not depend on the caller's variable.
template<typename T> QCoro::Task<T> give(T value)
{
    co_return value;
}

// Replaces the raw channel catalog of the scope with a fixed list. The lambda holds its own copy,
// so it can answer again on a later run. A test may call this after an earlier override to swap
// the catalog while a channel is open.
void installRawLive(Scope &scope, const QList<StreamItem> &channels)
{
    scope.override(catalog_view_keys::liveStreamsCatalogRaw,
        new LiveListProvider([channels](ViewRun) { return give(channels); }, &scope));
}

void installRawMovies(Scope &scope, const QList<Movie> &movies)
{
    scope.override(catalog_view_keys::vodMoviesCatalogRaw,
        new MovieListProvider([movies](ViewRun) { return give(movies); }, &scope));
}

// The index of one kind: every id of each JSON array names that array as its group; `none`
// stands for a catalog built without an index.
void installIndex(Scope &scope, const QString &key, const QList<QByteArray> &groups, bool none = false)
{
    // Stays empty when `none` is set. That differs from an index with no groups: without an index
    // the options are ranked from the raw catalog, while an index that lacks the title yields no
    // options.
    SourceVariantIndex index;
    if (!none) {
        index.emplace();
        for (const QByteArray &text : groups) {
            // The parsed group is shared by the ids in it, so the document lives as long as any
            // index entry still points to it.
            auto group = std::make_shared<json::Document>();
            group->Parse(text.constData(), static_cast<size_t>(text.size()));
            // GetArray requires an array, so a group's text must be valid JSON with an array at
            // the top. An empty text would break this, which is why callers without a group pass
            // `none` and skip the loop.
            for (const json::Value &variant : group->GetArray()) {
                // A variant without a whole-number id gets no entry of its own but stays in the
                // group's document, so the code under test still meets it there.
                if (const json::Value *id = json::member(variant, "id"); id && id->IsInt64())
                    index->insert(id->GetInt64(), group);
            }
        }
    }
    scope.override(key, new SourceVariantIndexProvider([index](ViewRun) { return give(index); }, &scope));
}

StreamItem channel(qint64 id, const QString &name)
{
    StreamItem item;
    item.streamId = id;
    item.name = name;
    return item;
}

// Without an extension of its own, a movie is offered with the one asked for; see
// movieOptionsRanking, where 22 brings "mp4" and keeps it.
Movie movie(qint64 id, const QString &name, std::optional<QString> ext = std::nullopt)
{
    Movie item;
    item.streamId = id;
    item.name = name;
    item.containerExtension = ext;
    return item;
}

// Keeps the order of the options, so comparing the ids also checks the ranking.
QList<qint64> idsOf(const QList<PlaybackSourceOption> &options)
{
    QList<qint64> ids;
    for (const PlaybackSourceOption &option : options)
        ids.append(option.streamId);
    return ids;
}

// Adds the source options to the player fixture. The object registered in the scope is the one
// kept in `sources`, so tests can call it directly or let the player's fills run, all on the same
// fake clock.
struct SourcesFixture : PlayerFixture {
    PlayerSourceOptions *sources = nullptr;

    bool open()
    {
        // The base fixture has to be open before the source options are built on its scope. If it
        // fails, `sources` stays null, so tests must check the result before going on.
        if (!PlayerFixture::open())
            return false;
        sources = new PlayerSourceOptions(scope(), clock);
        installPlayerSourceOptionsSource(scope(), sources);
        return true;
    }
    void setShowRaw(bool on)
    {
        // In a helper, QVERIFY returns from the helper only. A failure here is recorded, but the
        // calling test runs on to its next check.
        QVERIFY(runTask(catalogProfilePreferencesProvider(scope())->setShowRawIptvSources(on)).ok());
    }
    QList<PlaybackSourceOption> movieOptions(qint64 id, const QString &ext = QStringLiteral("mkv"))
    {
        // The arguments are the extension first and the id second, the reverse of this helper. A
        // task that fails gives an empty list.
        auto result = runTask(sources->_movieSourceOptions(ext, id));
        return result.ok() ? *result.value : QList<PlaybackSourceOption>();
    }
    // Moves the fake clock in steps, letting the fills run between them.
    void advance(Millis total, Millis step = Millis(250))
    {
        // Small steps matter because a fill can start a new wait when an earlier one ends, and
        // that wait should count from its own moment, not from the end of one big jump. A total
        // that is no multiple of the step is rounded up: 1100 ms takes five steps, 1250 ms.
        for (Millis done {0}; done < total; done += step) {
            clock.advance(step);
            spinEventLoop(3);
        }
    }
};

} // namespace

// The movie, live and series checks share one pattern: install a catalog or an index, ask for
// options or open a stream, then compare ids in order. The fill tests also move the fake clock,
// since their results depend on when the picture arrives.
class TestSourceOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanExt_data();
    void cleanExt();
    void languageLabel_data();
    void languageLabel();

    void movieOptionsFromTheIndex();
    void movieOptionsRanking_data();
    void movieOptionsRanking();
    void liveOptions_data();
    void liveOptions();
    void copiesOfOneStreamAreOneSource_data();
    void copiesOfOneStreamAreOneSource();

    void liveFillWaitsForPictureAtMostEightSeconds_data();
    void liveFillWaitsForPictureAtMostEightSeconds();
    void movieFillPublishesWithThePlayingOneSelected();
    void overtakenFillPublishesNothing();
    void seriesFillOffersWholeSeries_data();
    void seriesFillOffersWholeSeries();
};

void TestSourceOptions::cleanExt_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::addRow("none") << std::optional<QString>() << std::optional<QString>();
    QTest::addRow("blank") << std::optional<QString>(QStringLiteral("  ")) << std::optional<QString>();
    QTest::addRow("null") << std::optional<QString>(QStringLiteral("null")) << std::optional<QString>();
    // The word "null" counts as no extension in any letter case, and the blanks around it are
    // removed before the comparison.
    QTest::addRow("NULL padded") << std::optional<QString>(QStringLiteral(" NuLL ")) << std::optional<QString>();
    QTest::addRow("trimmed") << std::optional<QString>(QStringLiteral(" mp4 "))
                             << std::optional<QString>(QStringLiteral("mp4"));
}

void TestSourceOptions::cleanExt()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(_cleanExt(text), expected);
}

void TestSourceOptions::languageLabel_data()
{
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QStringList>("subtitles");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("original");
    QTest::addColumn<QString>("expected");
    // Shows the fixed order of the parts: multi audio, original version, audio codes, then
    // subtitles. Codes are put in upper case and sorted, so "fr", "en" becomes "EN/FR"; audio
    // codes are joined by blanks, subtitles by slashes.
    QTest::addRow("everything") << QStringList {QStringLiteral("fr")}
                                << QStringList {QStringLiteral("fr"), QStringLiteral("en")} << true << true
                                << QStringLiteral("Multi VO FR Sub EN/FR");
    QTest::addRow("audio sorted") << QStringList {QStringLiteral("it"), QStringLiteral("de")} << QStringList() << false
                                  << false << QStringLiteral("DE IT");
    // With no signal at all the label is an empty string, without a leftover "Sub" or separator.
    QTest::addRow("nothing") << QStringList() << QStringList() << false << false << QString();
}

void TestSourceOptions::languageLabel()
{
    QFETCH(QStringList, audio);
    QFETCH(QStringList, subtitles);
    QFETCH(bool, multi);
    QFETCH(bool, original);
    QFETCH(QString, expected);
    CatalogVariantSignals signalSet;
    signalSet.audioLanguages = audio;
    signalSet.subtitleLanguages = subtitles;
    signalSet.multiAudio = multi;
    signalSet.original = original;
    QCOMPARE(_sourceLanguageLabel(signalSet), expected);
}

void TestSourceOptions::movieOptionsFromTheIndex()
{
    SourcesFixture f;
    QVERIFY(f.open());
    // 12 and 14 tie: they keep the index order; 13 scores best; a variant without id is skipped.
    installIndex(f.scope(), catalog_view_keys::movieSourceVariantIndex,
        {R"([{"id":12,"n":"Dune SD","x":"null"},{"n":"Dune"},{"id":13,"n":"Dune 4K","x":" avi "},)"
         R"({"id":14,"n":"Dune SD"}])"});
    // The raw catalog is empty, so the options below can come only from the index.
    installRawMovies(f.scope(), {});

    const QList<PlaybackSourceOption> options = f.movieOptions(12);
    QCOMPARE(idsOf(options), (QList<qint64> {13, 12, 14}));
    QCOMPARE(options[0].ext, QStringLiteral("avi"));
    QCOMPARE(options[0].quality, QStringLiteral("4K"));
    QCOMPARE(options[1].ext, QStringLiteral("mkv")); // "null" takes the requested extension
    QVERIFY(options[1].url.endsWith(QStringLiteral("/12.mkv")));
    QCOMPARE(options[1].name, QStringLiteral("Dune SD"));

    // Not in the index, or alone in its group: no options, without ranking the catalog.
    QVERIFY(f.movieOptions(99).isEmpty());
}

void TestSourceOptions::movieOptionsRanking_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QList<qint64>>("expected");
    // Without an index the catalog is ranked on a catalog job.
    QTest::addRow("grouped in the background") << false << QList<qint64> {22, 21};
    // The catalog still holds the 4K copy, but with raw sources shown a title is not grouped with
    // its variants.
    QTest::addRow("raw sources: the title alone") << true << QList<qint64> {21};
}

void TestSourceOptions::movieOptionsRanking()
{
    QFETCH(bool, raw);
    QFETCH(QList<qint64>, expected);
    SourcesFixture f;
    QVERIFY(f.open());
    f.setShowRaw(raw);
    // With no index installed, the options must come from the raw catalog. The two Arrival rows
    // form one group with the 4K one first; Heat is another title and stays out.
    installIndex(f.scope(), catalog_view_keys::movieSourceVariantIndex, {}, /*none=*/true);
    installRawMovies(f.scope(),
        {movie(21, QStringLiteral("Arrival (2016) SD")), movie(30, QStringLiteral("Heat (1995)")),
            movie(22, QStringLiteral("Arrival (2016) 4K"), QStringLiteral("mp4"))});

    const QList<PlaybackSourceOption> options = f.movieOptions(21);
    QCOMPARE(idsOf(options), expected);
    // Only the grouped case has 22 in front. Its own "mp4" is used although the helper asked for
    // "mkv".
    if (!raw)
        QVERIFY(options[0].url.endsWith(QStringLiteral("/22.mp4")));
}

void TestSourceOptions::liveOptions_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<int>("expectedCount");
    QTest::addRow("variants of the channel") << false << 2;
    QTest::addRow("raw sources: the channel alone") << true << 1;
}

void TestSourceOptions::liveOptions()
{
    QFETCH(bool, raw);
    QFETCH(int, expectedCount);
    SourcesFixture f;
    QVERIFY(f.open());
    f.setShowRaw(raw);
    // Channels 1 and 2 differ only in the quality at the end of the name, so they are variants of
    // one channel. Gulli is a different channel and must not be counted.
    installRawLive(f.scope(),
        {channel(1, QStringLiteral("FR: Arte HD")), channel(2, QStringLiteral("FR: Arte FHD")),
            channel(3, QStringLiteral("FR: Gulli"))});
    // Gives the replaced catalog a chance to deliver its list. The synchronous call at the end of
    // this test cannot wait for it.
    spinEventLoop();

    auto result = runTask(f.sources->_liveSourceOptions(QStringLiteral("m3u8"), 1));
    QVERIFY(result.ok());
    const QList<PlaybackSourceOption> options = *result.value;
    QCOMPARE(options.size(), expectedCount);
    QVERIFY(idsOf(options).contains(1));
    for (const PlaybackSourceOption &option : options) {
        QCOMPARE(option.ext, QStringLiteral("m3u8")); // every variant plays with the requested extension
        QVERIFY(option.url.endsWith(QString::number(option.streamId) + QStringLiteral(".m3u8")));
    }
    // The synchronous ranking of the open gives the same list.
    QCOMPARE(f.sources->liveSourceOptions(1, QStringLiteral("m3u8"), QString()), options);
}

// A stream the catalog or the index lists twice is offered once: two rows of one stream would
// both be the playing one, and picking the other would change nothing.
void TestSourceOptions::copiesOfOneStreamAreOneSource_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QByteArray>("group"); // the movie index's group; empty: no index
    QTest::addColumn<QList<qint64>>("ids"); // the raw catalog
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint64>>("expected"); // sorted

    const QString live = QStringLiteral("live");
    const QString movie = QStringLiteral("movie");
    const QString arteHd = QStringLiteral("FR: Arte HD");
    const QString arteFhd = QStringLiteral("FR: Arte FHD");
    const QString arrivalSd = QStringLiteral("Arrival (2016) SD");
    // The channel asked for is 1 in the live rows and 12 in the movie rows, so a row needs that id
    // in its data. Ids and names are read side by side and must be equally long.
    QTest::addRow("live, raw sources, the channel listed twice")
        << live << true << QByteArray() << QList<qint64> {1, 1, 2} << QStringList {arteHd, arteHd, arteFhd}
        << QList<qint64> {1};
    QTest::addRow("live variants, one listed twice")
        << live << false << QByteArray() << QList<qint64> {1, 2, 2, 3}
        << QStringList {arteHd, arteFhd, arteFhd, QStringLiteral("FR: Gulli")} << QList<qint64> {1, 2};
    QTest::addRow("movie index, an id named twice")
        << movie << false
        << QByteArray(R"([{"id":12,"n":"Dune SD"},{"id":12,"n":"Dune SD","x":"mp4"},{"id":13,"n":"Dune 4K"}])")
        << QList<qint64>() << QStringList() << QList<qint64> {12, 13};
    // Once the copy is removed a single stream is left, and an index group with only one stream
    // offers no choice, so the list is empty.
    QTest::addRow("movie index, one id twice and nothing else")
        << movie << false << QByteArray(R"([{"id":12,"n":"Dune SD"},{"id":12,"n":"Dune SD"}])") << QList<qint64>()
        << QStringList() << QList<qint64>();
    QTest::addRow("movies ranked in the background, one listed twice")
        << movie << false << QByteArray() << QList<qint64> {12, 12, 13}
        << QStringList {arrivalSd, arrivalSd, QStringLiteral("Arrival (2016) 4K")} << QList<qint64> {12, 13};
    // Unlike the index row with one stream, raw sources offer the title itself, so one option
    // remains after the copy is dropped.
    QTest::addRow("movies, raw sources, listed twice") << movie << true << QByteArray() << QList<qint64> {12, 12}
                                                       << QStringList {arrivalSd, arrivalSd} << QList<qint64> {12};
}

void TestSourceOptions::copiesOfOneStreamAreOneSource()
{
    QFETCH(QString, kind);
    QFETCH(bool, raw);
    QFETCH(QByteArray, group);
    QFETCH(QList<qint64>, ids);
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, expected);
    SourcesFixture f;
    QVERIFY(f.open());
    f.setShowRaw(raw);
    QList<qint64> offered;
    if (kind == QStringLiteral("live")) {
        QList<StreamItem> channels;
        for (int i = 0; i < ids.size(); ++i)
            channels.append(channel(ids.at(i), names.at(i)));
        installRawLive(f.scope(), channels);
        spinEventLoop();
        auto result = runTask(f.sources->_liveSourceOptions(QStringLiteral("ts"), 1));
        QVERIFY(result.ok());
        offered = idsOf(*result.value);
        // Compared before sorting, so the synchronous and the asynchronous path must agree on the
        // order as well as on the ids.
        QCOMPARE(idsOf(f.sources->liveSourceOptions(1, QStringLiteral("ts"), QString())), offered);
    } else {
        // An empty group text passes `none` as true, so the text is never parsed and the raw
        // catalog below is ranked instead.
        installIndex(f.scope(), catalog_view_keys::movieSourceVariantIndex, {group}, group.isEmpty());
        QList<Movie> movies;
        for (int i = 0; i < ids.size(); ++i)
            movies.append(movie(ids.at(i), names.at(i)));
        installRawMovies(f.scope(), movies);
        offered = idsOf(f.movieOptions(12));
    }
    // Ranking is not the subject here, so the ids are sorted. Sorting keeps repeats: a stream
    // offered twice would still make the lists differ.
    std::sort(offered.begin(), offered.end());
    QCOMPARE(offered, expected);
}

void TestSourceOptions::liveFillWaitsForPictureAtMostEightSeconds_data()
{
    QTest::addColumn<int>("pictureAtMs"); // -1: never
    QTest::addColumn<int>("expectedFillMs");
    // -1 never equals the elapsed time, which starts at 0 and only grows, so no picture is ever
    // reported and the fill has to come from the time limit.
    QTest::addRow("no picture: after 8 s anyway") << -1 << 8000;
    // The picture is set when 2000 ms have passed, and the fill is seen after the next step of 250
    // ms, hence 2250.
    QTest::addRow("picture after 2 s") << 2000 << 2250;
}

void TestSourceOptions::liveFillWaitsForPictureAtMostEightSeconds()
{
    QFETCH(int, pictureAtMs);
    QFETCH(int, expectedFillMs);
    SourcesFixture f;
    QVERIFY(f.open());
    // The engine no longer reports playback by itself at the open, so the test decides with
    // setVideo when the first picture comes.
    f.engines.playsOnOpen = false;
    // The catalog still loads at the open: the channel plays at once and the fill ranks it later.
    f.scope().override(catalog_view_keys::liveStreamsCatalogRaw,
        new LiveListProvider([](ViewRun) -> QCoro::Task<QList<StreamItem>> { throw StayLoading {}; }, &f.scope()));
    QVERIFY(runTask(f.player->openStream(QStringLiteral("live"), QStringLiteral("1"), QStringLiteral("ts"),
                        QStringLiteral("Arte"), std::nullopt, 0))
                .ok());
    // The loading catalog is replaced only after the channel is open. The two variants can
    // therefore reach the player only through the later fill, not through the open.
    installRawLive(f.scope(), {channel(1, QStringLiteral("FR: Arte HD")), channel(2, QStringLiteral("FR: Arte FHD"))});
    spinEventLoop();

    int elapsed = 0;
    // Ends when the second source appears. The limit of 10 s keeps a fill that never comes from
    // looping forever; the elapsed time is then 10000 and matches neither row.
    while (f.player->state()->sourceOptions().size() < 2 && elapsed < 10000) {
        // The elapsed time moves in steps of 250 ms, so a row's picture time must be a multiple of
        // 250 or the picture is never set.
        if (elapsed == pictureAtMs)
            f.engine()->setVideo(1280, 720);
        f.advance(Millis(250));
        elapsed += 250;
    }
    QCOMPARE(elapsed, expectedFillMs);
    // The selected row is looked up in the published list, not assumed to be first, because
    // ranking may put the other variant above the playing channel.
    QCOMPARE(f.player->state()->selectedSourceIndex(), idsOf(f.player->state()->sourceOptions()).indexOf(1));
}

void TestSourceOptions::movieFillPublishesWithThePlayingOneSelected()
{
    SourcesFixture f;
    QVERIFY(f.open());
    installIndex(f.scope(), catalog_view_keys::movieSourceVariantIndex,
        {R"([{"id":41,"n":"Dune SD"},{"id":42,"n":"Dune 4K"}])"});
    f.engines.playsOnOpen = false;
    QVERIFY(f.openMovie(41).ok());
    // A second passes without a picture and the list still holds one entry, although the index
    // with both variants was there from the start.
    f.advance(Millis(1000));
    QCOMPARE(f.player->state()->sourceOptions().size(), 1);
    f.engine()->setVideo(1920, 1080);

    // Five steps bring the clock 1.25 s past the picture with the list unchanged; two more bring
    // it to 1.75 s, and by then the fill has published.
    f.advance(Millis(1250));
    QCOMPARE(f.player->state()->sourceOptions().size(), 1); // 1.5 s after the picture
    f.advance(Millis(500));
    QCOMPARE(idsOf(f.player->state()->sourceOptions()), (QList<qint64> {42, 41}));
    // The 4K copy ranks first, so the playing SD copy is at index 1. Selecting it must not switch
    // playback, which the unchanged stream id confirms.
    QCOMPARE(f.player->state()->selectedSourceIndex(), 1);
    QCOMPARE(f.player->state()->streamId(), qint64(41));
}

void TestSourceOptions::overtakenFillPublishesNothing()
{
    SourcesFixture f;
    QVERIFY(f.open());
    installIndex(f.scope(), catalog_view_keys::movieSourceVariantIndex,
        {R"([{"id":41,"n":"Dune SD"},{"id":42,"n":"Dune 4K"}])"});
    QVERIFY(f.openMovie(41).ok());
    f.advance(Millis(1000));
    // The viewer opens another movie before the first one's fill ends.
    QVERIFY(f.openMovie(77).ok());
    f.engine()->setVideo(1920, 1080);
    // Runs far beyond the waits of both fills. Movie 77 is not in the index and gains no variants
    // of its own, so a second option could only be the late result for movie 41.
    f.advance(Millis(12000));
    QCOMPARE(f.player->state()->streamId(), qint64(77));
    QCOMPARE(f.player->state()->sourceOptions().size(), 1);
}

void TestSourceOptions::seriesFillOffersWholeSeries_data()
{
    QTest::addColumn<QByteArray>("group");
    // Both rows expect the same two shows in the same order, so the repeated entry must neither
    // add an option nor move the selected index.
    QTest::addRow("two shows") << QByteArray(R"([{"id":300,"n":"Dark FR"},{"id":301,"n":"Dark VOSTFR"}])");
    // One show named twice is one option.
    QTest::addRow("one show named twice")
        << QByteArray(R"([{"id":300,"n":"Dark FR"},{"id":300,"n":"Dark FR"},{"id":301,"n":"Dark VOSTFR"}])");
}

void TestSourceOptions::seriesFillOffersWholeSeries()
{
    QFETCH(QByteArray, group);
    SourcesFixture f;
    QVERIFY(f.open());
    installIndex(f.scope(), catalog_view_keys::seriesSourceVariantIndex, {group});
    PlayerOpenOptions options;
    // The index is keyed by show, while the opened stream 9001 is an episode. This id is what
    // links the episode to its group, and 301 is also the entry expected to be selected.
    options.seriesId = 301;
    QVERIFY(runTask(f.player->openStream(QStringLiteral("series"), QStringLiteral("9001"), QStringLiteral("mkv"),
                        QStringLiteral("Dark S01E01"), std::nullopt, 0, options))
                .ok());
    f.engine()->setVideo(1920, 1080);
    f.advance(Millis(500));

    const PlayerState &state = *f.player->state();
    // The options carry show ids, so the playing stream id 9001 is not among them. The selected
    // index follows the show 301, and the episode keeps playing.
    QCOMPARE(idsOf(state.sourceOptions()), (QList<qint64> {300, 301}));
    QCOMPARE(state.selectedSourceIndex(), 1);
    QCOMPARE(state.streamId(), qint64(9001));
    // An option here stands for a whole show and not for one stream, so it has neither an address
    // nor an extension to play.
    for (const PlaybackSourceOption &option : state.sourceOptions())
        QVERIFY(option.url.isEmpty() && option.ext.isEmpty());
}

QTEST_MAIN(TestSourceOptions)
#include "tst_source_options.moc"
