// The colour extractor against the TMDB image stand-in: the two caches, one decode per key,
// the decode gate with its priority keys, prefetch rules, time-outs and failures.

#include "core/api/tmdb/tmdb_config.h"
#include "core/color/color_extractor.h"
#include "core/preferences/color_extractor_switch.h"
#include "core/storage/local_storage.h"
#include "started_task.h"
#include "temp_local_storage.h"
#include "tmdb_stand_in.h"

#include <QNetworkAccessManager>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Polls the predicate and runs the event loop between checks, for at most 10 ms a pass. The
// predicate is tested first, so a condition that already holds returns true without handling any
// event. The limit is real time from QElapsedTimer, so a FakeClock standing still does not block
// it.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace

class ColorExtractorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TmdbStandIn> standIn;
    // The extractor is handed a plain pointer to a box in here, so cleanup takes that pointer back
    // before the storage goes.
    std::unique_ptr<TempLocalStorage> storage;
    // Outlives the decodes still running when a test function ends.
    std::unique_ptr<FakeClock> fakeClock;

    QString url(const QString &file, const QString &size = QStringLiteral("w500")) const
    {
        return standIn->baseUrl().toString(QUrl::StripTrailingSlash) + QStringLiteral("/t/p/") + size + u'/' + file;
    }
    Box &box() { return storage->box(box_names::paletteColorCache); }
    // Adds the prefix of the box keys but does not normalise, so callers must pass a w500 address
    // for TMDB images.
    static QString key(const QString &u) { return QStringLiteral("v8:") + u; }

private Q_SLOTS:
    void init()
    {
        standIn = std::make_unique<TmdbStandIn>();
        QVERIFY(standIn->listen());
        setTmdbOrigins(QString(), standIn->baseUrl().toString(QUrl::StripTrailingSlash));
        storage = std::make_unique<TempLocalStorage>();
        QVERIFY(storage->ok());
        // The argument leaves a single decode slot. Tests that count waiting jobs rely on it, as a
        // second image then has to queue behind the first.
        ColorExtractor::resetForTesting(1);
        ColorExtractor::setPersistentBox(&box());
        fakeClock = std::make_unique<FakeClock>();
        // Tests that control time install fakeClock themselves; the others run without it.
        ColorExtractor::setClock(nullptr);
        // prefetchRules turns the switch off for a while, so it is set again here in case a check
        // failed in between.
        ColorExtractorSwitch::setEnabled(true);
    }
    void cleanup()
    {
        QVERIFY(waitUntil([] { return ColorExtractor::activeJobs() == 0 && ColorExtractor::waitingJobs() == 0; }));
        ColorExtractor::setPersistentBox(nullptr);
        // Detaches the clock before it is destroyed on the next line, so that the extractor is not
        // left with a dangling pointer.
        ColorExtractor::setClock(nullptr);
        fakeClock.reset();
        ColorExtractor::resetForTesting();
        storage.reset();
        standIn.reset();
        setTmdbOrigins(QString(), QString());
    }

    // TMDB addresses are trimmed and moved to w500 from both a larger and a smaller size. Blank
    // input becomes an empty string.
    void normalizeUrl_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString tmdb = QStringLiteral("https://image.tmdb.org/t/p/");
        QTest::addRow("original size") << QStringLiteral(" %1original/p1.jpg ").arg(tmdb) << tmdb + "w500/p1.jpg";
        QTest::addRow("small size") << tmdb + "w185/p1.jpg" << tmdb + "w500/p1.jpg";
        // The path has the TMDB shape, but the host is not the image host, so only the space is
        // trimmed and w185 stays.
        QTest::addRow("another host") << QStringLiteral(" http://panel.example/t/p/w185/a.png")
                                      << QStringLiteral("http://panel.example/t/p/w185/a.png");
        QTest::addRow("blank") << QStringLiteral("   ") << QString();
    }
    void normalizeUrl()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        setTmdbOrigins(QString(), QString());
        QCOMPARE(ColorExtractor::normalizeUrl(input), expected);
        // Both functions have to agree, since a differing result would split one image over two
        // keys.
        QCOMPARE(tmdbImagePaletteUrl(input), expected);
    }

    // Checks that the key is built from the normalised address: w185 and w780 both lead to
    // /t/p/w500/p7.png, so the second request joins the first instead of downloading again.
    void sizesShareOneDecodeAndColour()
    {
        // A full and a low-cost request for two sizes of one poster, at the same time.
        StartedTask<std::optional<QColor>> full(ColorExtractor::fromUrl(url(QStringLiteral("p7.png"), "w185")));
        StartedTask<std::optional<QColor>> cheap(ColorExtractor::fromUrlLowCost(url(QStringLiteral("p7.png"), "w780")));
        QVERIFY(waitUntil([&] { return full.finished() && cheap.finished(); }));
        QVERIFY(full.result().value->has_value());
        QCOMPARE(*full.result().value, *cheap.result().value);
        // One decode and one request for two callers; separate work per size would give 2 here.
        QCOMPARE(ColorExtractor::decodeCount(), 1);
        QCOMPARE(standIn->requestCount(QStringLiteral("/t/p/w500/p7.png")), 1);
        // The box holds it: after the memory is gone, peek finds it without a decode.
        QVERIFY(waitUntil([&] { return box().contains(key(url(QStringLiteral("p7.png")))); }));
        const QColor colour = **full.result().value;
        // Clears the memory and the decode count but leaves the box attached, so the peek below
        // can only be answered from the box. This is why the test first waits for the box to hold
        // the key.
        ColorExtractor::resetForTesting(1);
        QCOMPARE(ColorExtractor::peek(url(QStringLiteral("p7.png"), "original")), colour);
        QCOMPARE(ColorExtractor::decodeCount(), 0);
        // Another kind of request keeps its own key.
        QVERIFY(!ColorExtractor::peekLiveLogo(url(QStringLiteral("p7.png"))));
    }

    // The rows pair each file with the kind of request to make and whether a colour is expected.
    void imagesYieldTheirColour_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("liveLogo");
        QTest::addColumn<bool>("found");
        QTest::addRow("portrait poster") << QStringLiteral("p42.png") << false << true;
        // The sampled square is clamped to a 320 × 180 backdrop instead of failing.
        QTest::addRow("landscape backdrop") << QStringLiteral("b42.png") << false << true;
        QTest::addRow("transparent logo") << QStringLiteral("l42.png") << true << true;
        // No colour is a valid outcome here: the image downloads and decodes, but the result is an
        // empty optional.
        QTest::addRow("grey logo") << QStringLiteral("g42.png") << true << false;
    }
    void imagesYieldTheirColour()
    {
        QFETCH(QString, file);
        QFETCH(bool, liveLogo);
        QFETCH(bool, found);
        // The result has two layers: ok() tells that the task ended without an error, and the
        // optional inside tells whether a colour was found.
        const TaskResult<std::optional<QColor>> result
            = runTask(liveLogo ? ColorExtractor::fromLiveLogoUrl(url(file)) : ColorExtractor::fromUrl(url(file)));
        QVERIFY(result.ok());
        QCOMPARE(result.value->has_value(), found);
        // Holds for the grey logo too, as a decode counts even when it yields nothing.
        QCOMPARE(ColorExtractor::decodeCount(), 1);
        if (found) {
            // An ambient tone: never brighter than the ceiling of its kind.
            QVERIFY(toHsl(**result.value).lightness <= 0.521);
            // The colour must be in the cache under its own kind of key, so the peek has to match
            // the request.
            QCOMPARE(
                liveLogo ? ColorExtractor::peekLiveLogo(url(file)) : ColorExtractor::peek(url(file)), *result.value);
        }
    }

    // A failed download ends as an empty optional rather than an error and leaves no cache entry,
    // so the next request for the address tries again.
    void failuresAreNotCached()
    {
        const QString poster = url(QStringLiteral("p404.png"));
        standIn->setFault(QStringLiteral("/t/p/w500/p404.png"), FaultSwitch::withStatus(404));
        TaskResult<std::optional<QColor>> first = runTask(ColorExtractor::fromUrl(poster));
        QVERIFY(first.ok());
        QVERIFY(!first.value->has_value());
        QVERIFY(!ColorExtractor::peek(poster));
        standIn->clearFaults();
        TaskResult<std::optional<QColor>> second = runTask(ColorExtractor::fromUrl(poster));
        QVERIFY(second.value->has_value());
        // A remembered failure would have answered the second call and left this at 1.
        QCOMPARE(standIn->requestCount(QStringLiteral("/t/p/w500/p404.png")), 2);
        // Not http(s): none without a request.
        TaskResult<std::optional<QColor>> file = runTask(ColorExtractor::fromUrl(QStringLiteral("file:///tmp/p.png")));
        QVERIFY(!file.value->has_value());
        // The count covers attempts: the 404 and the successful retry make 2, while the file
        // address is turned down before it takes a slot.
        QCOMPARE(ColorExtractor::decodeCount(), 2);
    }

    // Teardown: a download that ends after the decodes closed decodes nothing, so no decode
    // outlives the application object.
    void nothingDecodesOnceClosed()
    {
        // The delay leaves time to close the extractor between the arrival of the request and its
        // answer.
        standIn->setFault(QStringLiteral("/t/p/w500/plate.png"), FaultSwitch::delayed(1000));
        StartedTask<std::optional<QColor>> late(ColorExtractor::fromUrl(url(QStringLiteral("plate.png"))));
        // Closing earlier would end the request before its download began, which is a different
        // case.
        QVERIFY(waitUntil([&] { return standIn->requestCount(QStringLiteral("/t/p/w500/plate.png")) == 1; }));
        ColorExtractor::closeDecodes();
        QVERIFY(waitUntil([&] { return late.finished(); }));
        QVERIFY(!late.result().value->has_value());
        QVERIFY(!ColorExtractor::peek(url(QStringLiteral("plate.png"))));
        // The same image decodes once the extractor is open again.
        ColorExtractor::resetForTesting(1);
        TaskResult<std::optional<QColor>> reopened = runTask(ColorExtractor::fromUrl(url(QStringLiteral("plate.png"))));
        QVERIFY(reopened.value->has_value());
    }

    // A download left waiting would keep its waiter suspended for good (the time limit is on a
    // clock that never moves here): closing the extractor or deleting its manager ends it.
    void downloadsEndWhenTheirManagerGoes_data()
    {
        // Both rows start with the same stalled download and differ only in what ends it.
        QTest::addColumn<bool>("deleteManager");
        QTest::addRow("extractor closed") << false;
        QTest::addRow("manager deleted") << true;
    }
    void downloadsEndWhenTheirManagerGoes()
    {
        QFETCH(bool, deleteManager);
        ColorExtractor::setClock(fakeClock.get());
        auto manager = std::make_unique<QNetworkAccessManager>();
        // The test owns this manager so that it can delete it while the download is in flight.
        ColorExtractor::setNetworkAccessManager(manager.get());
        const QString path = QStringLiteral("/t/p/w500/pgone.png");
        standIn->setFault(path, FaultSwitch::stalled(0));
        StartedTask<std::optional<QColor>> stalled(ColorExtractor::fromUrl(url(QStringLiteral("pgone.png"))));
        QVERIFY(waitUntil([&] { return standIn->requestCount(path) == 1; }));
        // Closing also ends the requests queued for the one decode slot, without a download.
        std::optional<StartedTask<std::optional<QColor>>> queued;
        // Only the closing row queues a second image, so the optional stays empty in the other row
        // and is tested before each use below.
        if (!deleteManager) {
            queued.emplace(ColorExtractor::fromUrl(url(QStringLiteral("p2.png"))));
            QCOMPARE(ColorExtractor::waitingJobs(), 1);
        }
        if (deleteManager)
            manager.reset();
        else
            ColorExtractor::closeDecodes();
        QVERIFY(waitUntil([&] { return stalled.finished() && (!queued || queued->finished()); }));
        QVERIFY(!stalled.result().value->has_value());
        if (queued) {
            QVERIFY(!queued->result().value->has_value());
            // No request for p2.png shows that it was ended while waiting, not started and then
            // aborted.
            QCOMPARE(standIn->requestCount(QStringLiteral("/t/p/w500/p2.png")), 0);
        }
        // In the closing row the manager is still alive and is destroyed at the end of this
        // function, so the extractor has to let go of it first.
        ColorExtractor::setNetworkAccessManager(nullptr);
    }

    // The time limit is 6500 ms on the extractor's clock. A time-out must end the request with no
    // colour, hand the slot to the next waiter and leave nothing in the cache.
    void timeoutFreesTheSlot()
    {
        FakeClock &clock = *fakeClock;
        ColorExtractor::setClock(&clock);
        standIn->setFault(QStringLiteral("/t/p/w500/pstall.png"), FaultSwitch::stalled(0));
        StartedTask<std::optional<QColor>> stalled(ColorExtractor::fromUrl(url(QStringLiteral("pstall.png"))));
        StartedTask<std::optional<QColor>> next(ColorExtractor::fromUrl(url(QStringLiteral("p2.png"))));
        // The download has to be under way before the clock moves, so that the advances below
        // count against it.
        QVERIFY(waitUntil([&] { return standIn->requestCount(QStringLiteral("/t/p/w500/pstall.png")) == 1; }));
        QCOMPARE(ColorExtractor::waitingJobs(), 1);
        // One millisecond short of the limit: 6499 must change nothing, and the extra 1 below
        // reaches 6500. The events are processed in between so that an early time-out would show.
        clock.advance(Millis(6499));
        QCoreApplication::processEvents();
        QVERIFY(!stalled.finished());
        clock.advance(Millis(1));
        QVERIFY(waitUntil([&] { return stalled.finished() && next.finished(); }));
        QVERIFY(!stalled.result().value->has_value());
        QVERIFY(next.result().value->has_value());
        QVERIFY(!ColorExtractor::peek(url(QStringLiteral("pstall.png"))));
    }

    // Without a priority the oldest waiter, pA, goes first; with one, pC overtakes pA and pB.
    void priorityPicksTheNextWaiter_data()
    {
        QTest::addColumn<bool>("prioritize");
        QTest::addColumn<QString>("nextPath");
        QTest::addRow("first come") << false << QStringLiteral("/t/p/w500/pA.png");
        QTest::addRow("prioritised third prefetch") << true << QStringLiteral("/t/p/w500/pC.png");
    }
    void priorityPicksTheNextWaiter()
    {
        QFETCH(bool, prioritize);
        QFETCH(QString, nextPath);
        FakeClock &clock = *fakeClock;
        ColorExtractor::setClock(&clock);
        standIn->setFault(QStringLiteral("/t/p/w500/pbusy.png"), FaultSwitch::stalled(0));
        StartedTask<std::optional<QColor>> busy(ColorExtractor::fromUrl(url(QStringLiteral("pbusy.png"))));
        for (const char *name : {"pA.png", "pB.png", "pC.png"})
            ColorExtractor::prefetch(url(QString::fromLatin1(name)));
        QCOMPARE(ColorExtractor::waitingJobs(), 3);
        if (prioritize)
            ColorExtractor::prioritize(url(QStringLiteral("pC.png")));
        // The busy request must be in the log before the log is cleared, or it could arrive later
        // and be taken for the next waiter.
        QVERIFY(waitUntil([&] { return standIn->requestCount(QStringLiteral("/t/p/w500/pbusy.png")) == 1; }));
        standIn->clearLog();
        clock.advance(Millis(6500)); // the busy decode times out
        QVERIFY(waitUntil([&] { return !standIn->requests().isEmpty(); }));
        QCOMPARE(standIn->requests().first().path, nextPath);
        // pB was not favoured in either row, so its colour shows that the rest of the queue is
        // still served.
        QVERIFY(waitUntil([&] { return ColorExtractor::peek(url(QStringLiteral("pB.png"))).has_value(); }));
        QVERIFY(busy.finished());
    }

    // Walks through the rules in order: the switch, cache hits, the queue limit, and requests made
    // by a caller against prefetches.
    void prefetchRules()
    {
        FakeClock &clock = *fakeClock;
        ColorExtractor::setClock(&clock);
        // Off: nothing starts.
        ColorExtractorSwitch::setEnabled(false);
        ColorExtractor::prefetch(url(QStringLiteral("p1.png")));
        ColorExtractor::prioritize(url(QStringLiteral("p1.png")));
        QCOMPARE(ColorExtractor::activeJobs(), 0);
        ColorExtractorSwitch::setEnabled(true);
        // A box hit is copied into memory without a decode.
        const QColor stored = QColor::fromRgba(0xFF336699);
        // The box stores a colour as the integer form of its ARGB value, here 0xFF336699.
        QVERIFY(runTask(box().put(key(url(QStringLiteral("p1.png"))), qint64(stored.rgba()))).ok());
        // The missing and the blank address are skipped, and the first is a box hit, so no job
        // starts.
        ColorExtractor::prefetchAll({url(QStringLiteral("p1.png")), std::nullopt, QStringLiteral("  ")});
        QCOMPARE(ColorExtractor::activeJobs(), 0);
        // With the box entry gone, the peek below proves that the prefetch copied the colour into
        // memory.
        QVERIFY(runTask(box().remove(key(url(QStringLiteral("p1.png"))))).ok());
        QCOMPARE(ColorExtractor::peek(url(QStringLiteral("p1.png"))), stored);
        QCOMPARE(ColorExtractor::decodeCount(), 0);

        // With the slot busy, at most 24 prefetches queue; one already queued is not added twice.
        standIn->setFault(QStringLiteral("/t/p/w500/pbusy.png"), FaultSwitch::stalled(0));
        StartedTask<std::optional<QColor>> busy(ColorExtractor::fromUrl(url(QStringLiteral("pbusy.png"))));
        QCOMPARE(ColorExtractor::activeJobs(), 1);
        // The names run from pq0 to pq26, then repeat pq0 to pq2. The first 24, pq0 to pq23, fill
        // the queue; pq24 to pq26 are dropped at the limit, and the repeats add nothing.
        for (int i = 0; i < 30; ++i)
            ColorExtractor::prefetch(url(QStringLiteral("pq%1.png").arg(i % 27)));
        QCOMPARE(ColorExtractor::waitingJobs(), 24);
        // A request does not count against the prefetch limit.
        StartedTask<std::optional<QColor>> asked(ColorExtractor::fromUrl(url(QStringLiteral("pq26.png"))));
        // 24 prefetches plus the request for pq26, which had been dropped as a prefetch and so is
        // a new entry.
        QCOMPARE(ColorExtractor::waitingJobs(), 25);
        QVERIFY(waitUntil([&] { return standIn->requestCount(QStringLiteral("/t/p/w500/pbusy.png")) == 1; }));
        clock.advance(Millis(6500));
        QVERIFY(waitUntil([&] { return asked.finished(); }));
        QVERIFY(asked.result().value->has_value());
        // The asked colour jumped the queue of prefetches.
        QVERIFY(waitUntil([] { return ColorExtractor::waitingJobs() == 0 && ColorExtractor::activeJobs() == 0; }));
        // pq25 was dropped at the limit and not retried later, while pq23 was the last one
        // accepted.
        QVERIFY(!ColorExtractor::peek(url(QStringLiteral("pq25.png"))));
        QVERIFY(ColorExtractor::peek(url(QStringLiteral("pq23.png"))));
        Q_UNUSED(busy);
    }

    // The memory holds 96 colours and drops the least recently used one. A peek counts as a use,
    // also when it is answered from the box.
    void memoryKeepsTheRecentColours()
    {
        // 96 colours from the box fill the memory; the box is then emptied.
        QList<QPair<QString, QVariant>> entries;
        // 97 entries, one more than fits, named 000 to 096 with a colour that differs for each.
        for (int i = 0; i < 97; ++i)
            entries.append(
                {key(QStringLiteral("http://cdn.example/%1.png").arg(i, 3, 10, QChar(u'0'))), qint64(0xFF000000 + i)});
        QVERIFY(runTask(box().putAll(entries)).ok());
        for (int i = 0; i < 96; ++i)
            QVERIFY(ColorExtractor::peek(QStringLiteral("http://cdn.example/%1.png").arg(i, 3, 10, QChar(u'0'))));
        QVERIFY(ColorExtractor::peek(QStringLiteral("http://cdn.example/000.png"))); // now the most recent
        QVERIFY(ColorExtractor::peek(QStringLiteral("http://cdn.example/096.png"))); // the 97th
        // Emptying the box leaves memory as the only source. 000 was peeked again before 096 came
        // in, so 001 was the oldest and had to go.
        QStringList keys;
        for (const auto &e : entries)
            keys << e.first;
        QVERIFY(runTask(box().removeAll(keys)).ok());
        QVERIFY(ColorExtractor::peek(QStringLiteral("http://cdn.example/000.png")));
        QVERIFY(!ColorExtractor::peek(QStringLiteral("http://cdn.example/001.png")));
        QVERIFY(ColorExtractor::peek(QStringLiteral("http://cdn.example/002.png")));
    }

    // The box holds 512 colours and makes room by removing its lowest key, whatever its age.
    void boxKeepsAtMost512()
    {
        // Keys below the image host's in ascending order, so they go first.
        QList<QPair<QString, QVariant>> entries {{QStringLiteral("v7:http://old.example/a.png"), qint64(0xFF112233)}};
        // 511 entries plus the v7 one make 512, so the box is exactly full and the next colour
        // must push one out.
        for (int i = 0; i < 511; ++i)
            entries.append(
                {key(QStringLiteral("http://0.cdn.example/%1.png").arg(i, 3, 10, QChar(u'0'))), qint64(0xFF000000)});
        QVERIFY(runTask(box().putAll(entries)).ok());
        QCOMPARE(box().size(), 512);
        QVERIFY(runTask(ColorExtractor::fromUrl(url(QStringLiteral("p5.png")))).value->has_value());
        // The box may be written after the request has finished, so the size is checked only once
        // the new key is there.
        QVERIFY(waitUntil([&] { return box().contains(key(url(QStringLiteral("p5.png")))); }));
        QCOMPARE(box().size(), 512);
        QVERIFY(!box().contains(QStringLiteral("v7:http://old.example/a.png")));
        // The v7 key sorted first and is gone, so this second colour pushes out the lowest v8 key,
        // 000, and 001 stays.
        QVERIFY(runTask(ColorExtractor::fromUrl(url(QStringLiteral("p6.png")))).value->has_value());
        QVERIFY(waitUntil([&] { return box().contains(key(url(QStringLiteral("p6.png")))); }));
        QCOMPARE(box().size(), 512);
        QVERIFY(!box().contains(key(QStringLiteral("http://0.cdn.example/000.png"))));
        QVERIFY(box().contains(key(QStringLiteral("http://0.cdn.example/001.png"))));
    }
};

// Creates the application object before the test slots run, as the event loop and the network need
// it. The moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ColorExtractorTest)
#include "tst_color_extractor.moc"
