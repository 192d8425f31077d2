// The player's source and tracks menus without a window: row labels and sheet heights, which
// rows are marked, the live, movie and series switches (with the re-cast while casting), when
// the tracks button acts and what its tabs remember, and the remembered languages applied to
// an episode's tracks.

#include "fake_player_screen_services.h"
#include "player_test_fixture.h"

#include "core/backend/backend_session_revocation.h"
#include "core/profiles/profile_providers.h"
#include "core/series/series_providers.h"
#include "features/player/menus/player_menu_rules.h"
#include "features/player/menus/player_source_menu.h"
#include "features/player/menus/player_tracks_menu.h"
#include "features/player/menus/preferred_tracks_monitor.h"
#include "features/player/player_recovery.h"
#include "features/player/preferred_tracks.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/app_router.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

// The address is made from the id and the extension, so two options with the same id but "ts" and
// "mkv" are copies of one stream with different addresses. The re-cast test later recognises the
// chosen option by this address.
PlaybackSourceOption option(qint64 id, const QString &quality = QStringLiteral("Auto"), const QString &language = {},
    const QString &ext = QStringLiteral("mkv"), bool backup = false)
{
    PlaybackSourceOption o;
    o.streamId = id;
    o.quality = quality;
    o.languageLabel = language;
    o.ext = ext;
    o.isBackup = backup;
    o.url = QStringLiteral("http://stream.test/%1.%2").arg(id).arg(ext);
    return o;
}

// An empty language or title is not assigned, so the field keeps its default. The label rules
// depend on that: a track without either is named by its id.
PlaybackTrack track(const QString &id, const QString &language = {}, bool forced = false, const QString &title = {})
{
    PlaybackTrack t;
    t.id = id;
    if (!language.isEmpty())
        t.language = language;
    if (!title.isEmpty())
        t.title = title;
    t.forced = forced;
    return t;
}

// The lists are appended to and not replaced, because a new PlaybackTracks already starts with
// automatic entries. Assigning would drop them and shift the indexes that tracksSheetRemembers()
// relies on.
PlaybackTracks tracksOf(const QList<PlaybackTrack> &audio, const QList<PlaybackTrack> &subtitles)
{
    PlaybackTracks tracks;
    tracks.audio.append(audio);
    tracks.subtitle.append(subtitles);
    return tracks;
}

// The title repeats the id, so a check on "Ep 802" also tells which episode was chosen. The number
// is what links an episode of one copy to the same episode of another.
Episode episode(const QString &id, int number)
{
    Episode e;
    e.id = id;
    e.episodeNum = number;
    e.title = QStringLiteral("Ep ") + id;
    e.containerExtension = QStringLiteral("mkv");
    return e;
}

SeriesInfo seriesInfo(qint64 id, const QString &name, const QList<Season> &seasons)
{
    SeriesInfo info;
    info.series.seriesId = id;
    info.series.name = name;
    info.series.cover = QStringLiteral("http://img.test/cover.jpg");
    info.seasons = seasons;
    return info;
}

// Installs the details a series id answers with, or a failure.
void installSeriesInfo(Scope &scope, qint64 id, std::optional<SeriesInfo> info)
{
    // The answer is captured by value, so the provider does not depend on the caller's variables.
    // The throw sits inside a coroutine and therefore reaches whoever awaits the task, as a failed
    // request would.
    auto *provider = new SeriesInfoProvider([info]() -> QCoro::Task<SeriesInfo> {
        if (!info)
            throw AppException(QStringLiteral("Series unavailable."));
        co_return *info;
    });
    // The override is keyed by series id, so a test can let one copy of a show answer while the
    // other fails.
    scope.override(seriesInfoProviderKey(scope, id), provider);
}

// Holds what the menus need without a window: player, cast, health monitor, router and the source
// menu. open() builds the services and must come first; openAs() then starts a stream and gives it
// a list of sources. The menu is declared last and so destroyed first, before the services and the
// router whose raw pointers it was given.
struct MenuFixture {
    PlayerFixture f;
    FakeCast cast;
    CountingHealth health;
    std::unique_ptr<PlayerScreenServices> services;
    ProfileSessionNotifier gate;
    BackendSessionRevocationNotifier revoked;
    std::unique_ptr<AppRouter> router;
    PlayerSourceMenu menu;

    // The player fixture is opened first because the services are built from its scope. False
    // means that the rest was not set up, so callers verify the result before using the menu.
    bool open()
    {
        if (!f.open())
            return false;
        services = std::make_unique<PlayerScreenServices>(f.scope(), cast, health);
        gate.confirmSession();
        router = std::make_unique<AppRouter>([] { return true; }, [] { return QStringLiteral("ts"); }, gate, revoked);
        menu.setServices(services.get());
        menu.setRouter(router.get());
        return true;
    }
    // The stream is opened and then given its options, since the list is attached to the stream
    // already playing. For a series, id is the episode and seriesId the show. The argument
    // selected is an index into options, counted from 0, not a menu row. The last comparison makes
    // the call fail if the player did not take the list as given.
    bool openAs(const QString &type, qint64 id, const QList<PlaybackSourceOption> &options,
        std::optional<qint64> seriesId = std::nullopt, int selected = 0)
    {
        PlayerOpenOptions open;
        open.seriesId = seriesId;
        if (!runTask(f.player->openStream(type, QString::number(id), QStringLiteral("mkv"), QStringLiteral("Title"),
                         std::nullopt, 0, open))
                 .ok())
            return false;
        f.player->replaceSourceOptions(id, options, selected);
        return f.player->state()->sourceOptions() == options;
    }
};

} // namespace

// Covers the menus at two levels. Labels, sheet heights and the tracks button are plain functions
// called with table rows; the switches run through MenuFixture against a fake engine and a fake
// cast. A pick starts work that ends later, so those tests poll or spin the event loop before they
// look, while calls that return a task are run to the end with runTask(). Much of what is checked
// is which row is marked and what the engine was told.
class PlayerMenusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The parts are joined in a fixed order: quality, language, extension in capitals, backup
    // mark, id. Parts with no text are left out together with their separator, so a quality of two
    // spaces and no language give "TS - #77".
    void sourceSummary_data()
    {
        QTest::addColumn<PlaybackSourceOption>("source");
        QTest::addColumn<QString>("label");
        QTest::newRow("blank labels") << option(77, QStringLiteral("  "), QString(), QStringLiteral("ts"))
                                      << QStringLiteral("TS - #77");
        QTest::newRow("every part") << option(812, QStringLiteral("Auto"), QStringLiteral("FR"))
                                    << QStringLiteral("Auto - FR - MKV - #812");
        QTest::newRow("backup") << option(9, QStringLiteral("FHD"), QString(), QStringLiteral("ts"), true)
                                << QStringLiteral("FHD - TS - Backup - #9");
        QTest::newRow("language, no extension")
            << option(5, QString(), QStringLiteral("VOSTFR"), QString()) << QStringLiteral("VOSTFR - #5");
    }
    void sourceSummary()
    {
        QFETCH(PlaybackSourceOption, source);
        // QTEST compares the value with the column of that name in the current row, so the
        // expected label needs no QFETCH of its own.
        QTEST(_sourceSummary(source), "label");
    }

    void sheetHeights_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("sources");
        QTest::addColumn<double>("tracks");
        // In both of the first rows the sheets stop at their largest heights, 420 for sources and
        // 430 for tracks, whatever the orientation.
        QTest::newRow("1000 x 600") << 1000.0 << 600.0 << 420.0 << 430.0;
        QTest::newRow("600 x 900, portrait") << 600.0 << 900.0 << 420.0 << 430.0;
        // Below those ceilings the height follows the window. At 500 high the expected values are
        // 72 % and 82 % of it in landscape (360 and 410), and 52 % and 55 % in portrait (260 and
        // 275). The same landscape shares of 600 would be 432 and 492, which is why the first row
        // shows the ceilings.
        QTest::newRow("1000 x 500") << 1000.0 << 500.0 << 360.0 << 410.0;
        QTest::newRow("400 x 500, portrait") << 400.0 << 500.0 << 260.0 << 275.0;
    }
    void sheetHeights()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QTEST(PlayerSourceMenu::sheetHeight(width, height), "sources");
        QTEST(PlayerTracksMenu::sheetHeight(width, height), "tracks");
    }

    // The playing option's row is marked; while the first option plays, Auto alone is.
    void sourceRows_data()
    {
        // The Auto row puts its own "Auto" before the label of the first option. The options here
        // also have the quality "Auto", so the word appears twice in "Auto - Auto - MKV - #812".
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("playing");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<bool>>("selected");
        QTest::addColumn<QList<bool>>("autofocus");
        const QStringList three {QStringLiteral("Auto - MKV - #812"), QStringLiteral("Auto - MKV - #813"),
            QStringLiteral("Auto - MKV - #814")};
        QTest::newRow("movie, first plays")
            << QStringLiteral("movie") << qint64(812) << QStringLiteral("Quality / source")
            << (QStringList {QStringLiteral("Auto - Auto - MKV - #812")} + three)
            << QList<bool> {true, false, false, false} << QList<bool> {true, false, false, false};
        // Option 813 has index 1 in the list, but the Auto row comes first, so the mark belongs on
        // row 2.
        QTest::newRow("live, second plays")
            << QStringLiteral("live") << qint64(813) << QStringLiteral("Source")
            << (QStringList {QStringLiteral("Auto - Auto - MKV - #812")} + three)
            << QList<bool> {false, false, true, false} << QList<bool> {false, false, true, false};
    }
    void sourceRows()
    {
        QFETCH(QString, type);
        QFETCH(qint64, playing);
        QFETCH(QStringList, labels);
        QFETCH(QList<bool>, selected);
        QFETCH(QList<bool>, autofocus);
        MenuFixture m;
        QVERIFY(m.open());
        QList<PlaybackSourceOption> options {option(812), option(813), option(814)};
        // The selected index is left at 0 even in the row where 813 plays. The mark can then be
        // right only if the menu goes by the playing stream when the index points at another one.
        QVERIFY(m.openAs(type, playing, options));
        QVERIFY(m.menu.available());
        QVERIFY(m.menu._openSourcesSheet());
        QTEST(m.menu.sheetTitle(), "title");
        const QVariantList rows = m.menu.rows();
        QCOMPARE(rows.size(), labels.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QVariantMap row = rows.at(i).toMap();
            QCOMPARE(row.value(QStringLiteral("label")).toString(), labels.at(i));
            // The mark and the focus are checked row by row against separate lists; they agree, so
            // the sheet opens with the focus on what is playing. The divider is set on row 0
            // alone, which sets Auto apart from the real options.
            QCOMPARE(row.value(QStringLiteral("selected")).toBool(), selected.at(i));
            QCOMPARE(row.value(QStringLiteral("autofocus")).toBool(), autofocus.at(i));
            QCOMPARE(row.value(QStringLiteral("divider")).toBool(), i == 0);
        }
    }

    // With a single option there is nothing to choose: the menu is unavailable, opening the sheet
    // is refused, and no rows are built, not even the Auto row.
    void oneSourceShowsNoButton()
    {
        MenuFixture m;
        QVERIFY(m.open());
        QVERIFY(m.openAs(QStringLiteral("movie"), 812, {option(812)}));
        QVERIFY(!m.menu.available());
        QVERIFY(!m.menu._openSourcesSheet());
        QVERIFY(m.menu.rows().isEmpty());
    }

    // Exactly one row is ticked, whatever the list holds and however the playing option came:
    // Auto while the first plays, else the row the player opened (one of several copies of a
    // stream), and the same again when the sheet opens a second time. Rows of live and movie
    // sheets count Auto as row 0; a series sheet has no Auto row.
    void oneRowTicked_data()
    {
        // The playing option is found from two facts, the stream id and the selected index. The
        // index decides when its option carries the playing id; otherwise the first option with
        // that id does, and with no such option the index is used after all. The rows take these
        // cases one by one.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<PlaybackSourceOption>>("options");
        QTest::addColumn<qint64>("playing"); // the stream, or the show of a series
        QTest::addColumn<int>("selected"); // the state's selected index
        QTest::addColumn<QStringList>("steps"); // "pick <row>" or "fallback", in order
        QTest::addColumn<int>("ticked");

        const QList<PlaybackSourceOption> three {option(812), option(813), option(814)};
        // Two copies of stream 812 that differ in extension and address. The id cannot tell them
        // apart, so the rows that use them depend on the index.
        const PlaybackSourceOption ts = option(812, QStringLiteral("FHD"), {}, QStringLiteral("ts"));
        const PlaybackSourceOption mkv = option(812, QStringLiteral("FHD"), {}, QStringLiteral("mkv"));
        // The opposite case: another id, but the same name and address as the first option. A menu
        // that compared names or addresses would mark the wrong row here.
        PlaybackSourceOption twin = option(813);
        twin.url = ts.url;
        PlaybackSourceOption named = ts;
        named.name = twin.name = QStringLiteral("Arte");
        const QString movie = QStringLiteral("movie");
        const QString live = QStringLiteral("live");
        const QString series = QStringLiteral("series");

        QTest::addRow("movie, the first plays") << movie << three << qint64(812) << 0 << QStringList() << 0;
        QTest::addRow("live, the first plays") << live << three << qint64(812) << 0 << QStringList() << 0;
        QTest::addRow("movie, the second plays") << movie << three << qint64(813) << 1 << QStringList() << 2;
        // Options 1 and 2 both carry 812 and the index is 2, so the later copy is ticked: index 2
        // plus the Auto row gives row 3.
        QTest::addRow("copies of one stream, the later opened")
            << movie << QList {option(813), ts, mkv} << qint64(812) << 2 << QStringList() << 3;
        // Index 0 points at 813, which is not playing, so it is not believed. The first option
        // with id 812 has index 1, which gives row 2.
        QTest::addRow("copies of one stream, the index on another")
            << movie << QList {option(813), ts, mkv} << qint64(812) << 0 << QStringList() << 2;
        // The playing id equals that of the first option, yet Auto must stay unticked, because the
        // index says that the second copy was opened.
        QTest::addRow("copies of the first stream, the copy opened")
            << live << QList {ts, mkv, option(813)} << qint64(812) << 1 << QStringList() << 2;
        QTest::addRow("equal names and addresses, other ids")
            << movie << QList {named, twin} << qint64(813) << 1 << QStringList() << 2;
        // Stream 900 is in neither option, so the id gives no match and the index decides: 1
        // becomes row 2. One row is ticked even then.
        QTest::addRow("the playing stream not listed")
            << movie << QList {option(812), option(813)} << qint64(900) << 1 << QStringList() << 2;
        // For a series the ids are those of the shows, and there is no Auto row, so index 1 is row
        // 1.
        QTest::addRow("series, copies of the show")
            << series << QList {option(7), option(7), option(8)} << qint64(7) << 1 << QStringList() << 1;
        QTest::addRow("series, the other show")
            << series << QList {option(7), option(8)} << qint64(8) << 1 << QStringList() << 1;
        QTest::addRow("movie, a fallback from the first")
            << movie << three << qint64(812) << 0 << QStringList {QStringLiteral("fallback")} << 2;
        // The fallback passes over the second option because it is a copy of the stream that
        // failed, and lands on 813. That has index 2, so row 3 is ticked.
        QTest::addRow("live, a fallback past a copy") << live << QList {ts, mkv, option(813)} << qint64(812) << 0
                                                      << QStringList {QStringLiteral("fallback")} << 3;
        // Row 1 is the first option itself. Picking it by hand gives the same state as picking
        // Auto, so the tick ends on row 0 and not on row 1.
        QTest::addRow("movie, the first picked by hand")
            << movie << three << qint64(813) << 1 << QStringList {QStringLiteral("pick 1")} << 0;
        QTest::addRow("movie, Auto picked")
            << movie << three << qint64(813) << 1 << QStringList {QStringLiteral("pick 0")} << 0;
        QTest::addRow("live, the third picked")
            << live << three << qint64(812) << 0 << QStringList {QStringLiteral("pick 3")} << 3;
        // The fallback moves from 812 to 813 and the pick goes back to 812. The tick must follow
        // to Auto and not stay where the fallback had put it.
        QTest::addRow("movie, the first picked after a fallback")
            << movie << three << qint64(812) << 0 << QStringList {QStringLiteral("fallback"), QStringLiteral("pick 1")}
            << 0;
    }
    void oneRowTicked()
    {
        QFETCH(QString, type);
        QFETCH(QList<PlaybackSourceOption>, options);
        QFETCH(qint64, playing);
        QFETCH(int, selected);
        QFETCH(QStringList, steps);
        QFETCH(int, ticked);
        MenuFixture m;
        QVERIFY(m.open());
        const bool series = type == QStringLiteral("series");
        // In a series row, playing is the show, so a fixed episode 102 is opened and the show is
        // passed as the series id. In the other rows playing is the stream that is opened.
        QVERIFY(
            series ? m.openAs(type, 102, options, playing, selected) : m.openAs(type, playing, options, {}, selected));
        // Shares the scope and the clock of the fixture. Its steps are called directly, so a
        // fallback happens when the script asks for it and no error or timer has to provoke one.
        PlaybackRecovery recovery(m.f.scope(), m.f.clock);
        for (const QString &step : std::as_const(steps)) {
            // Opened again before each step, so that a pick acts on rows that match the present
            // state and not on those from before a fallback.
            QVERIFY(m.menu._openSourcesSheet());
            if (step == QStringLiteral("fallback")) {
                const TaskResult<bool> moved
                    = runTask(type == QStringLiteral("live") ? recovery._tryNextLiveSource(*m.f.player)
                                                             : recovery._tryNextMovieSource(*m.f.player, 0));
                // Both parts matter: ok() says that the task ended without an exception, the value
                // that a further source was really found and opened.
                QVERIFY(moved.ok() && *moved.value);
                continue;
            }
            // Steps look like "pick 3"; the section after the space is the row number.
            const int row = step.section(QLatin1Char(' '), 1).toInt();
            m.menu.pick(row);
            // pick() returns before the new stream is open, so the state is polled. Rows 0 and 1
            // both stand for option 0, hence the max: row 0 would otherwise give index -1, while
            // row 3 gives index 2.
            QTRY_COMPARE(m.f.player->state()->streamId(), options.at(std::max(0, row - 1)).streamId);
        }
        // The second round catches marks that are right when the sheet is first built but are lost
        // or doubled when it is opened again.
        for (int open = 0; open < 2; ++open) {
            QVERIFY(m.menu._openSourcesSheet());
            const QVariantList rows = m.menu.rows();
            QCOMPARE(rows.size(), options.size() + (series ? 0 : 1));
            QList<int> marked;
            QList<int> focused;
            for (int i = 0; i < rows.size(); ++i) {
                const QVariantMap row = rows.at(i).toMap();
                if (row.value(QStringLiteral("selected")).toBool())
                    marked.append(i);
                if (row.value(QStringLiteral("autofocus")).toBool())
                    focused.append(i);
            }
            // Marked rows are collected over the whole sheet and compared as a list, so a second
            // ticked row fails the test as surely as a tick in the wrong place.
            QCOMPARE(marked, QList<int> {ticked});
            QCOMPARE(focused, marked);
        }
    }

    // While casting, the new stream is cast again: a movie from the receiver's position, a
    // channel from its start. Without a cast nothing is cast.
    void switchesAndRecasts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("casting");
        QTest::addColumn<int>("recasts");
        QTest::addColumn<qint64>("position");
        // The 42000 is the receiver's position set below, which a movie continues from. A channel
        // has no place to resume, so its cast begins at 0 even though the receiver reports the
        // same position.
        QTest::newRow("movie while casting") << QStringLiteral("movie") << true << 1 << qint64(42000);
        QTest::newRow("live while casting") << QStringLiteral("live") << true << 1 << qint64(0);
        QTest::newRow("movie, no cast") << QStringLiteral("movie") << false << 0 << qint64(0);
    }
    void switchesAndRecasts()
    {
        QFETCH(QString, type);
        QFETCH(bool, casting);
        MenuFixture m;
        QVERIFY(m.open());
        QVERIFY(m.openAs(type, 812, {option(812), option(813)}));
        PlayerCastState cast;
        cast.casting = casting;
        cast.castPositionMs = 42000;
        m.cast.set(cast);
        QVERIFY(m.menu._openSourcesSheet());
        // Row 2 is the second option, 813, because row 0 is Auto.
        m.menu.pick(2);
        QTRY_COMPARE(m.f.player->state()->streamId(), qint64(813));
        // The cast follows the switch, so pending work is given time to run. In the row without a
        // cast the same wait gives an unwanted cast the chance to appear before the count of 0 is
        // checked.
        spinEventLoop();
        QTEST(int(m.cast.recasts.size()), "recasts");
        if (!m.cast.recasts.isEmpty()) {
            QCOMPARE(m.cast.recasts.first().url, QStringLiteral("http://stream.test/813.mkv"));
            QTEST(m.cast.recasts.first().positionMs, "position");
        }
        // The option that plays changes nothing.
        const FakePlaybackEngine *engine = m.f.engine();
        m.menu.pick(2);
        spinEventLoop();
        QCOMPARE(m.f.engine(), engine);
    }

    // A series copy: its queue, the same season and episode (else its first from 0), and the
    // route replaced by that episode's location.
    void seriesSwitch_data()
    {
        // The first four flags decide where the episode number comes from and whether the copy has
        // a match. An empty location means that the switch must leave everything as it was.
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("variantAnswers");
        QTest::addColumn<bool>("currentAnswers");
        QTest::addColumn<bool>("variantHasEpisode");
        QTest::addColumn<bool>("numericIds");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("recasts");
        QTest::addColumn<qint64>("recastPosition");

        // Episode 102 is number 2 of season 1 in the current show, and 802 has that place in the
        // copy, so it resumes at 120000 ms. When no match can be made, 801 is opened from 0,
        // because a position in one episode means nothing in another.
        const QString found = QStringLiteral("/player/series/802?ext=mkv&resume=120000&seriesId=8");
        const QString first = QStringLiteral("/player/series/801?ext=mkv&resume=0&seriesId=8");
        QTest::newRow("episode found through the queue")
            << true << true << true << true << true << found << 1 << qint64(120000);
        QTest::newRow("episode found through the details")
            << false << true << true << true << true << found << 1 << qint64(120000);
        QTest::newRow("episode missing") << true << true << true << false << true << first << 1 << qint64(0);
        // With no queue and no details of the current show, the number of the playing episode
        // cannot be known. The switch still goes ahead, with the copy's first episode.
        QTest::newRow("current details failing") << false << true << false << true << true << first << 1 << qint64(0);
        QTest::newRow("variant details failing")
            << true << false << true << true << true << QString() << 0 << qint64(0);
        // The route takes the id as text and works with "e802", but nothing is cast for an id that
        // is not a number, hence 0 casts.
        QTest::newRow("non-numeric episode id")
            << true << true << true << true << false
            << QStringLiteral("/player/series/e802?ext=mkv&resume=120000&seriesId=8") << 0 << qint64(0);
    }
    void seriesSwitch()
    {
        QFETCH(bool, queued);
        QFETCH(bool, variantAnswers);
        QFETCH(bool, currentAnswers);
        QFETCH(bool, variantHasEpisode);
        QFETCH(bool, numericIds);
        QFETCH(QString, location);
        MenuFixture m;
        QVERIFY(m.open());
        Scope &scope = m.f.scope();
        const SeriesInfo current = seriesInfo(7, QStringLiteral("Coast"),
            {Season {1, {episode(QStringLiteral("101"), 1), episode(QStringLiteral("102"), 2)}}});
        const QString prefix = numericIds ? QString() : QStringLiteral("e");
        QList<Episode> variantEpisodes {episode(prefix + QStringLiteral("801"), 1)};
        if (variantHasEpisode)
            variantEpisodes.append(episode(prefix + QStringLiteral("802"), 2));
        installSeriesInfo(scope, 7, currentAnswers ? std::optional(current) : std::nullopt);
        installSeriesInfo(scope, 8,
            variantAnswers ? std::optional(seriesInfo(8, QStringLiteral("Coast (VF)"), {Season {1, variantEpisodes}}))
                           : std::nullopt);
        if (queued) {
            // Only the rows that find the episode through the queue start one. The others leave
            // the details of series 7 as the sole source for the episode number.
            seriesPlaybackQueueProvider(scope)->startQueue(
                _buildSeriesQueueEntries(scope, current), std::nullopt, 7, QStringLiteral("Coast"), 1);
        }
        PlaybackSourceOption seven = option(7);
        PlaybackSourceOption eight = option(8);
        // The options stand for shows and have no stream address, so what is opened has to be
        // built from the episode that was found.
        seven.url.clear();
        eight.url.clear();
        QVERIFY(m.openAs(QStringLiteral("series"), 102, {seven, eight}, 7));
        // The engine and the receiver are both put at 120 s, so the expected resume position is
        // the same whichever of them is read.
        m.f.engine()->setPosition(120s);
        PlayerCastState cast;
        cast.casting = true;
        cast.castPositionMs = 120000;
        m.cast.set(cast);
        m.router->go(QStringLiteral("/player/series/102?ext=mkv&seriesId=7"));

        QVERIFY(m.menu._openSourcesSheet());
        const QVariantList rows = m.menu.rows();
        QCOMPARE(rows.size(), 2); // no Auto row for a series
        QVERIFY(rows.at(0).toMap().value(QStringLiteral("selected")).toBool());
        // The switch is run to its end here instead of through pick(), so the checks need no
        // polling. The task is expected to end normally even when the copy's details fail.
        QVERIFY(runTask(m.menu._switchSeriesSource(eight)).ok());

        // A failed switch leaves the route, the queue and the cast untouched. The queue is
        // compared with queued, since it must be neither cleared nor started.
        if (location.isEmpty()) {
            QCOMPARE(m.router->location(), QStringLiteral("/player/series/102?ext=mkv&seriesId=7"));
            QCOMPARE(seriesPlaybackQueueProvider(scope)->state().has_value(), queued);
            QVERIFY(m.cast.recasts.isEmpty());
            return;
        }
        // Compared by its beginning, so the location may carry further parameters after the series
        // id; the value is printed when the check fails.
        QVERIFY2(m.router->location().startsWith(location), qPrintable(m.router->location()));
        const auto queue = seriesPlaybackQueueProvider(scope)->state();
        QVERIFY(queue);
        // After a switch the queue belongs to the copy, even if none was running before. Its size
        // is 2 or 1, depending on whether the copy has the second episode.
        QCOMPARE(queue->seriesId, 8);
        QCOMPARE(queue->entries.size(), variantEpisodes.size());
        QTEST(int(m.cast.recasts.size()), "recasts");
        if (!m.cast.recasts.isEmpty()) {
            QVERIFY(m.cast.recasts.first().title.startsWith(QStringLiteral("Coast (VF) - Ep ")));
            QTEST(m.cast.recasts.first().positionMs, "recastPosition");
        }
    }

    void tracksButton_data()
    {
        // The button acts when there is a choice: at least two real audio tracks or at least one
        // subtitle, and no cast running. The automatic entries that tracksOf() keeps do not count
        // as real. Tab 0 is audio and tab 1 subtitles; with a single audio track the sheet starts
        // on subtitles, even if there are none.
        QTest::addColumn<PlaybackTracks>("tracks");
        QTest::addColumn<bool>("casting");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("tab");
        QTest::newRow("one real audio, no subtitles")
            << tracksOf({track(QStringLiteral("1"), QStringLiteral("en"))}, {}) << false << false << 1;
        QTest::newRow("two real audio") << tracksOf(
            {track(QStringLiteral("1"), QStringLiteral("en")), track(QStringLiteral("2"), QStringLiteral("fr"))}, {})
                                        << false << true << 0;
        QTest::newRow("one audio, one subtitle") << tracksOf(
            {track(QStringLiteral("1"), QStringLiteral("en"))}, {track(QStringLiteral("3"), QStringLiteral("fr"))})
                                                 << false << true << 1;
        // Casting turns the button off but does not change the tab, which is worked out from the
        // tracks alone.
        QTest::newRow("casting") << tracksOf(
            {track(QStringLiteral("1"), QStringLiteral("en")), track(QStringLiteral("2"), QStringLiteral("fr"))},
            {track(QStringLiteral("3"))})
                                 << true << false << 0;
    }
    void tracksButton()
    {
        QFETCH(PlaybackTracks, tracks);
        QFETCH(bool, casting);
        QTEST(tracksButtonEnabled(tracks, casting), "enabled");
        QTEST(tracksSheetInitialTab(tracks), "tab");
    }

    void trackLabels_data()
    {
        // The rows follow the order of preference: the track's own title, then the name of a known
        // language in that language, then the raw code as it stands, and last the id, so track "3"
        // is "Track 3" whatever its place in the list.
        QTest::addColumn<PlaybackTrack>("source");
        QTest::addColumn<QString>("label");
        QTest::newRow("title first") << track(
            QStringLiteral("1"), QStringLiteral("fr"), false, QStringLiteral("VFF 5.1"))
                                     << QStringLiteral("VFF 5.1");
        QTest::newRow("language name") << track(QStringLiteral("1"), QStringLiteral("fre"))
                                       << QStringLiteral("Français");
        QTest::newRow("raw language") << track(QStringLiteral("1"), QStringLiteral("xx-yy")) << QStringLiteral("xx-yy");
        QTest::newRow("nothing") << track(QStringLiteral("3")) << QStringLiteral("Track 3");
    }
    void trackLabels()
    {
        QFETCH(PlaybackTrack, source);
        QTEST(_playbackTrackLabel(source), "label");
    }

    // "Automatic" forgets the remembered audio language; "Disabled" keeps it and turns
    // subtitles off; a subtitle track remembers its language.
    void tracksSheetRemembers()
    {
        MenuFixture m;
        QVERIFY(m.open());
        QVERIFY(m.f.openMovie(812).ok());
        FakePlaybackEngine *engine = m.f.engine();
        const PlaybackTracks tracks = tracksOf(
            {track(QStringLiteral("1"), QStringLiteral("eng")), track(QStringLiteral("2"), QStringLiteral("fre"))},
            {track(QStringLiteral("3"), QStringLiteral("fre"), true), track(QStringLiteral("4"))});
        PlaybackTrackSelection selection;
        // Index 2 is the first real audio track, id 1, since two automatic entries come before it.
        // That is why the English row is expected to be marked below.
        selection.audio = tracks.audio.at(2);
        engine->setTracks(tracks, selection);
        PlayerTracksMenu menu;
        menu.setServices(m.services.get());
        menu.setEngine(engine);
        QVERIFY(menu.buttonEnabled());
        QCOMPARE(menu.initialTab(), 0);

        const QVariantList audio = menu.audioRows();
        // The sheet shows one row for the automatic choice and one for each of the two real
        // tracks, so row n stands for the nth real track. The subtitle list is built alike, with
        // "Disabled" as row 0.
        QCOMPARE(audio.size(), 3);
        QCOMPARE(audio.at(0).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Automatic"));
        QCOMPARE(audio.at(1).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("English"));
        QVERIFY(audio.at(1).toMap().value(QStringLiteral("selected")).toBool());
        const QVariantList subtitles = menu.subtitleRows();
        QCOMPARE(subtitles.size(), 3);
        QCOMPARE(subtitles.at(0).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Disabled"));
        QCOMPARE(subtitles.at(2).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Track 4"));

        PreferredPlaybackTracksNotifier *preferred = preferredPlaybackTracksProvider(m.f.scope());
        menu.pickAudio(2);
        QCOMPARE(engine->audioPicks.last().id, QStringLiteral("2"));
        // The track says "fre" but "fr" is remembered. The short form lets the choice match tracks
        // of other episodes that write the same language differently.
        QCOMPARE(preferred->state().audio, QStringLiteral("fr"));
        QVERIFY(menu.audioRows().at(2).toMap().value(QStringLiteral("selected")).toBool());
        menu.pickSubtitle(1);
        QCOMPARE(preferred->state().sub, QStringLiteral("fr"));
        // Picking a subtitle also has to clear the off flag; otherwise the remembered language and
        // "off" would contradict each other in the next episode.
        QVERIFY(!preferred->state().subOff);
        menu.pickSubtitle(0);
        // Off reaches the engine as a pick without a track, which differs from making no pick at
        // all: the engine is told to stop showing subtitles.
        QCOMPARE(engine->subtitlePicks.last(), std::nullopt);
        QVERIFY(preferred->state().subOff);
        QCOMPARE(preferred->state().audio, QStringLiteral("fr"));
        QVERIFY(menu.subtitleRows().at(0).toMap().value(QStringLiteral("selected")).toBool());
        menu.pickAudio(0);
        QCOMPARE(preferred->state().audio, std::nullopt);

        // While casting the button does nothing.
        PlayerCastState cast;
        cast.casting = true;
        m.cast.set(cast);
        QVERIFY(!menu.buttonEnabled());
    }

    void tracksSheetMessages()
    {
        MenuFixture m;
        QVERIFY(m.open());
        QVERIFY(m.f.openMovie(812).ok());
        m.f.engine()->setTracks(tracksOf({track(QStringLiteral("1"), QStringLiteral("en"))}, {}));
        PlayerTracksMenu menu;
        menu.setServices(m.services.get());
        menu.setEngine(m.f.engine());
        QVERIFY(!menu.buttonEnabled());
        // One audio track leaves nothing to choose and there are no subtitles, so both lists are
        // empty and do not hold a lone "Automatic" or "Disabled" row.
        QVERIFY(menu.audioRows().isEmpty());
        QVERIFY(menu.subtitleRows().isEmpty());
        // A list that grows while the sheet is open shows at once.
        QSignalSpy changed(&menu, &PlayerTracksMenu::tracksChanged);
        m.f.engine()->setTracks(
            tracksOf({track(QStringLiteral("1"), QStringLiteral("en"))}, {track(QStringLiteral("5"))}));
        QVERIFY(!changed.isEmpty());
        // The single new subtitle gives two rows, "Disabled" and the track, because there is now
        // something to turn off.
        QCOMPARE(menu.subtitleRows().size(), 2);
    }

    void preferredTracks_data()
    {
        // The remembered map has the form in which the choices are stored, and codes are the
        // preferred languages. A pick column tells what the engine was last asked for, so it also
        // separates "left alone" from "turned off".
        QTest::addColumn<PlaybackTracks>("tracks");
        QTest::addColumn<QString>("selectedAudio");
        QTest::addColumn<QVariantMap>("remembered");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("audioPick"); // empty: none
        QTest::addColumn<QString>("subtitlePick"); // "-": none, "no": off

        const PlaybackTracks forcedEnFr = tracksOf(
            {track(QStringLiteral("1"), QStringLiteral("eng")), track(QStringLiteral("2"), QStringLiteral("ger"))},
            {track(QStringLiteral("3"), QStringLiteral("eng"), true),
                track(QStringLiteral("4"), QStringLiteral("fre"), true)});
        // No audio track is French, so English keeps playing and no audio pick is made. The forced
        // subtitle follows the audio that is heard, so 3 in English wins over 4, although French
        // is both remembered and preferred.
        QTest::newRow("fr without French audio")
            << forcedEnFr << QStringLiteral("1") << QVariantMap {{QStringLiteral("audio"), QStringLiteral("fr")}}
            << QStringList {QStringLiteral("fr")} << QString() << QStringLiteral("3");
        const PlaybackTracks withFrench = tracksOf(
            {track(QStringLiteral("1"), QStringLiteral("eng")), track(QStringLiteral("2"), QStringLiteral("fre"))},
            {track(QStringLiteral("3"), QStringLiteral("eng"), true),
                track(QStringLiteral("4"), QStringLiteral("fre"), true)});
        // Here French audio exists and is picked, and the forced subtitle has to follow the new
        // audio: 4, not the English 3 that suited the track selected before.
        QTest::newRow("forced in the audio language")
            << withFrench << QStringLiteral("1") << QVariantMap {{QStringLiteral("audio"), QStringLiteral("fr")}}
            << QStringList {} << QStringLiteral("2") << QStringLiteral("4");
        const PlaybackTracks forcedGerman = tracksOf({track(QStringLiteral("1"), QStringLiteral("eng"))},
            {track(QStringLiteral("4"), QStringLiteral("fre"), true),
                track(QStringLiteral("5"), QStringLiteral("ger"), true)});
        // Neither forced track is in the language of the audio, so the preferred languages decide
        // and German gives 5. No German audio exists, so the audio is left alone.
        QTest::newRow("forced in a preferred language")
            << forcedGerman << QStringLiteral("1") << QVariantMap {} << QStringList {QStringLiteral("de")} << QString()
            << QStringLiteral("5");
        const PlaybackTracks english = tracksOf({track(QStringLiteral("1"), QStringLiteral("eng"))},
            {track(QStringLiteral("3"), QStringLiteral("eng"), true),
                track(QStringLiteral("6"), QStringLiteral("eng"))});
        // For a remembered subtitle language the full track 6 is taken before the forced 3,
        // although 3 comes first. The audio pick comes from the preferred code "en" and is made
        // even though that track is already selected.
        QTest::newRow("en with forced and full")
            << english << QStringLiteral("1") << QVariantMap {{QStringLiteral("sub"), QStringLiteral("en")}}
            << QStringList {QStringLiteral("en")} << QStringLiteral("1") << QStringLiteral("6");
        // Italian is not among the subtitles. The choice of the engine is then left as it is: no
        // other language is put in its place and nothing is turned off.
        QTest::newRow("remembered subtitle missing")
            << english << QStringLiteral("1") << QVariantMap {{QStringLiteral("sub"), QStringLiteral("it")}}
            << QStringList {} << QString() << QStringLiteral("-");
        const PlaybackTracks noForced = tracksOf(
            {track(QStringLiteral("1"), QStringLiteral("eng"))}, {track(QStringLiteral("6"), QStringLiteral("eng"))});
        // Subtitles were turned off and there is no forced track to show in spite of that, so the
        // engine is told "no" explicitly.
        QTest::newRow("no forced track: off")
            << noForced << QStringLiteral("1") << QVariantMap {{QStringLiteral("subOff"), true}}
            << QStringList {QStringLiteral("en")} << QStringLiteral("1") << QStringLiteral("no");
    }
    void preferredTracks()
    {
        QFETCH(PlaybackTracks, tracks);
        QFETCH(QString, selectedAudio);
        QFETCH(QVariantMap, remembered);
        QFETCH(QStringList, codes);
        QFETCH(QString, audioPick);
        QFETCH(QString, subtitlePick);
        FakePlaybackEngine engine({});
        PlaybackTrackSelection selection;
        for (const PlaybackTrack &t : tracks.audio) {
            // The selection is filled from the list itself, so it holds the complete track with
            // its language, which the forced subtitle rule needs.
            if (t.id == selectedAudio)
                selection.audio = t;
        }
        engine.setTracks(tracks, selection);
        _applyPreferredTracks(engine, tracks, preferredPlaybackTracksFromStored(remembered), codes);
        QCOMPARE(engine.audioPicks.isEmpty() ? QString() : engine.audioPicks.last().id, audioPick);
        // Three outcomes are turned into text: no call gives "-", a call without a track gives the
        // id of the off entry, and a call with a track gives that track's id.
        const QString subtitle = engine.subtitlePicks.isEmpty()
            ? QStringLiteral("-")
            : engine.subtitlePicks.last().value_or(PlaybackTrack::off()).id;
        QCOMPARE(subtitle, subtitlePick);
    }

    // Once per episode open, never for a movie, and once more for an engine a reopen puts in
    // place.
    void monitorAppliesOncePerEngine()
    {
        MenuFixture m;
        QVERIFY(m.open());
        // Remembered before anything opens, so the movie below would get its French track too if
        // the monitor did not look at the type.
        preferredPlaybackTracksProvider(m.f.scope())->rememberAudioLanguage(QStringLiteral("fr"));
        const PlaybackTracks tracks = tracksOf(
            {track(QStringLiteral("1"), QStringLiteral("eng")), track(QStringLiteral("2"), QStringLiteral("fre"))}, {});
        PreferredTracksMonitor monitor;
        monitor.setPlayer(m.f.player);

        QVERIFY(m.f.openMovie(812).ok());
        monitor._attachPreferredTracksMonitor(m.f.engine(), QStringLiteral("movie"));
        m.f.engine()->setTracks(tracks);
        QVERIFY(m.f.engine()->audioPicks.isEmpty());

        QVERIFY(m.openAs(QStringLiteral("series"), 101, {option(7)}, 7));
        FakePlaybackEngine *first = m.f.engine();
        monitor._attachPreferredTracksMonitor(first, QStringLiteral("series"));
        // The engine has not reported its real tracks yet. Applying now would use up the single
        // attempt on a list that holds no French track.
        QVERIFY(!monitor.applied()); // still only the automatic entries
        first->setTracks(tracks);
        QCOMPARE(first->audioPicks.size(), 1);
        QCOMPARE(first->audioPicks.last().id, QStringLiteral("2"));
        // The same list again must not cause a second pick, or a track the viewer chose meanwhile
        // would be overridden whenever the engine reports its tracks.
        first->setTracks(tracks);
        QCOMPARE(first->audioPicks.size(), 1);

        const qsizetype made = m.f.engines.made.size();
        QVERIFY(m.openAs(QStringLiteral("series"), 101, {option(7)}, 7));
        // Confirms that the second open really made a new engine; otherwise the pick counted below
        // could belong to the first one.
        QCOMPARE(m.f.engines.made.size(), made + 1);
        FakePlaybackEngine *second = m.f.engine();
        // The monitor is not attached again by hand: it has to notice the new engine through the
        // player it was given. The new engine counts its own picks, so 1 means that the languages
        // were applied to it once.
        second->setTracks(tracks);
        QCOMPARE(second->audioPicks.size(), 1);
    }
};

// The menus are plain objects without a window, so a core application is enough and the tests run
// without a display.
QTEST_GUILESS_MAIN(PlayerMenusTest)
#include "tst_player_menus.moc"
