// The libmpv engine against real media served over loopback, with null video and audio
// outputs: what it reports, which options each kind of open gets, and what it refuses.

#include "features/player/engine/mpv_node.h"
#include "features/player/engine/mpv_playback_engine.h"
#include "player_media.h"
#include "test_http_server.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <bit>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

class TestMpvPlaybackEngine : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    QString m_media;

    std::unique_ptr<MpvPlaybackEngine> makeEngine(bool live = false, std::optional<qint64> bufferBytes = {})
    {
        MpvPlaybackEngineConfig config;
        config.live = live;
        config.bufferBytes = bufferBytes;
        config.videoOutput = QStringLiteral("null");
        config.audioOutput = QStringLiteral("null");
        return std::make_unique<MpvPlaybackEngine>(config);
    }

    QUrl url(const QString &path) const { return m_server.baseUrl().resolved(QUrl(path)); }

    static QByteArray property(const MpvPlaybackEngine &engine, const char *name)
    {
        return mpvPropertyText(engine.handle().get(), name).value_or(QByteArray("<none>"));
    }

    static void open(MpvPlaybackEngine &engine, const QUrl &url, std::optional<PlaybackMicros> start = {},
        PlaybackSourceKind kind = PlaybackSourceKind::Network)
    {
        const auto result = runTask(engine.open(url, start, kind));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_media = playerMediaDir();
        serveMediaFolder(m_server, m_media);
        QVERIFY(m_server.listen());
    }

    void reportsPlaybackOfNetworkMedia_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("mpeg-ts") << "/movie.ts";
        QTest::addRow("hls") << "/hls/index.m3u8";
    }

    void reportsPlaybackOfNetworkMedia()
    {
        QFETCH(QString, path);
        auto engine = makeEngine();
        QList<PlaybackVideoParams> params;
        QStringList errors;
        connect(engine.get(), &PlaybackEngine::videoParamsChanged, this,
            [&](const PlaybackVideoParams &p) { params.append(p); });
        connect(engine.get(), &PlaybackEngine::errorOccurred, this, [&](const QString &e) { errors.append(e); });
        QSignalSpy playing(engine.get(), &PlaybackEngine::playingChanged);

        open(*engine, url(path));
        QTRY_VERIFY_WITH_TIMEOUT(engine->videoParams().hasVideo(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 300ms, 10000);

        QVERIFY(engine->playing());
        QVERIFY(!playing.isEmpty());
        QCOMPARE(engine->videoParams().width, 640);
        QCOMPARE(engine->videoParams().height, 360);
        QVERIFY(engine->videoParams().aspect.has_value());
        QVERIFY(qAbs(*engine->videoParams().aspect - 640.0 / 360.0) < 0.01);
        QVERIFY(!params.isEmpty());
        QVERIFY2(engine->duration() > 19s && engine->duration() < 21s,
            qPrintable(QString::number(engine->duration().count())));
        QVERIFY(!engine->hdrInfo().isHdr);

        const PlaybackTracks tracks = engine->tracks();
        QCOMPARE(tracks.audio.size(), 3);
        QCOMPARE(tracks.audio.at(0), PlaybackTrack::automatic());
        QCOMPARE(tracks.audio.at(1), PlaybackTrack::off());
        QCOMPARE(tracks.audio.at(2).id, QStringLiteral("1"));
        QCOMPARE(engine->selection().audio.id, QStringLiteral("1"));
        QCOMPARE(tracks.subtitle.size(), 2);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    }

    void startsAtPositionAndReportsEndOfFile_data()
    {
        QTest::addColumn<bool>("downloaded");
        QTest::addRow("network stream") << false;
        QTest::addRow("downloaded file") << true;
    }

    // A start position lands through the load hook; the end of the file stops playing and
    // leaves only the automatic and off entries.
    void startsAtPositionAndReportsEndOfFile()
    {
        QFETCH(bool, downloaded);
        auto engine = makeEngine();
        QList<PlaybackMicros> positions;
        connect(engine.get(), &PlaybackEngine::positionChanged, this, [&](PlaybackMicros p) { positions.append(p); });
        if (downloaded)
            open(*engine, QUrl::fromLocalFile(m_media + QStringLiteral("/movie.ts")), 18500ms,
                PlaybackSourceKind::DownloadedFile);
        else
            open(*engine, url(QStringLiteral("/movie.ts")), 18500ms);
        QTRY_VERIFY_WITH_TIMEOUT(engine->playing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(engine->tracks().audio.size() == 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing() && engine->position() > 19s, 15000);
        // mpv may report the pause at the end a turn before the end itself.
        QTRY_COMPARE_WITH_TIMEOUT(engine->tracks(), PlaybackTracks {}, 5000);

        QVERIFY(!positions.isEmpty());
        QVERIFY2(positions.first() >= 18s, qPrintable(QString::number(positions.first().count())));
        QVERIFY(!engine->buffering());
        QVERIFY(!engine->playing());
        // The end is a pause mpv agrees with: a toggle must not find it still playing.
        QCOMPARE(property(*engine, "pause"), QByteArray("yes"));
        QVERIFY(engine->playedToEnd());

        // Toggling after the end plays again from the start.
        engine->playOrPause();
        QVERIFY(!engine->playedToEnd());
        QTRY_VERIFY_WITH_TIMEOUT(engine->playing(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() < 5s, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->buffering(), 5000);

        // Played to the end again, taken back while stopped there at once, then played: it plays
        // on from where it was taken, with no buffering left over from the wait at the end.
        engine->seek(19500ms);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing(), 15000);
        engine->seek(5s);
        // Taken back from the end, it still tells the film's own end until played.
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() < 6s, 10000);
        QVERIFY(engine->playedToEnd());
        QVERIFY(!engine->playing());
        positions.clear();
        engine->playOrPause();
        QVERIFY(!engine->playedToEnd());
        QTRY_VERIFY_WITH_TIMEOUT(engine->playing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 5500ms, 10000);
        QVERIFY2(engine->position() < 15s, qPrintable(QString::number(engine->position().count())));
        // Not started over from 0 either.
        for (const PlaybackMicros p : std::as_const(positions))
            QVERIFY2(p > 4s, qPrintable(QString::number(p.count())));
        QCOMPARE(property(*engine, "pause"), QByteArray("no"));
        QTRY_VERIFY_WITH_TIMEOUT(!engine->buffering(), 5000);
        // Leaving the end offers the tracks again.
        QCOMPARE(engine->tracks().audio.size(), 3);
        QTest::qWait(500);
        QVERIFY(!engine->buffering());
        QVERIFY(engine->playing());
    }

    // A server slow to answer every range (3 s): Play at the end starts the film over, and a
    // seek made while paused is a wait only until mpv has restarted there, not for a fixed time.
    void slowServerReplaysAtTheEndAndSeeksAsMpvDoes()
    {
        XtreamStandIn xtream;
        xtream.setMediaDir(m_media);
        QVERIFY(xtream.listen());
        // The buffer a viewer's engine has: the film's end is in its cache, its start is not.
        auto engine = makeEngine(false, 32 * 1048576);
        open(*engine, QUrl(xtream.streamUrl(QStringLiteral("movie"), 201, QStringLiteral("ts"))), 12s);
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 12500ms, 10000);
        xtream.setFault(QStringLiteral("/movie/"), FaultSwitch::delayed(3000));

        // Paused and sought back outside the cache: mpv seeks while the server waits, then
        // restarts there; paused, the position does not move on.
        engine->pause();
        engine->seek(2s);
        QTest::qWait(500);
        QVERIFY(engine->seeking());
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() < 3s && !engine->seeking(), 15000);
        engine->play();

        engine->seek(18s);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing() && engine->playedToEnd(), 30000);
        QVERIFY(!engine->seeking());
        QList<PlaybackMicros> positions;
        connect(engine.get(), &PlaybackEngine::positionChanged, this, [&](PlaybackMicros p) { positions.append(p); });
        engine->playOrPause();
        QTRY_VERIFY_WITH_TIMEOUT(engine->playing() && engine->position() > 500ms && engine->position() < 5s, 20000);
        QVERIFY(!engine->playedToEnd());
        QTest::qWait(1000);
        QVERIFY(engine->playing());
        QVERIFY2(engine->position() > 1s && engine->position() < 6s,
            qPrintable(QString::number(engine->position().count())));
    }

    // A live stream that reports a length (a growing recording): a pause at how far it has come
    // is the viewer's, not the end, and Play goes on from there.
    void pauseAtALiveStreamsLengthIsNoEnd()
    {
        auto engine = makeEngine(true);
        bool paused = false;
        connect(engine.get(), &PlaybackEngine::positionChanged, this, [&](PlaybackMicros p) {
            if (!paused && engine->duration() > 0s && p >= engine->duration() - 700ms) {
                paused = true;
                engine->pause();
            }
        });
        open(*engine, url(QStringLiteral("/movie.ts")), 19s);
        QTRY_VERIFY_WITH_TIMEOUT(paused && !engine->playing(), 10000);
        QTest::qWait(500);
        QVERIFY(!engine->playedToEnd());
        QVERIFY(!engine->endedShort());
        QVERIFY(engine->tracks() != PlaybackTracks {});
        const PlaybackMicros pausedAt = engine->position();
        engine->playOrPause();
        QTRY_VERIFY_WITH_TIMEOUT(engine->playing(), 5000);
        QTest::qWait(200);
        QVERIFY2(engine->position() >= pausedAt - 500ms, qPrintable(QString::number(engine->position().count())));
    }

    // A seek to the very end of a whole film plays nothing on, and mpv's step back to the last
    // frame empties its cache there: still the film's own end, not a cut.
    void seekToTheVeryEndIsTheFilmsEnd_data()
    {
        QTest::addColumn<int>("beforeEndMs");
        QTest::addRow("at the length") << 0;
        QTest::addRow("a frame before it") << 40;
        QTest::addRow("past it") << -500;
    }

    void seekToTheVeryEndIsTheFilmsEnd()
    {
        QFETCH(int, beforeEndMs);
        auto engine = makeEngine(false, 16 * 1048576);
        open(*engine, url(QStringLiteral("/movie.ts")));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 1s, 10000);
        engine->seek(engine->duration() - std::chrono::milliseconds(beforeEndMs));
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing(), 10000);
        QTest::qWait(300);
        QVERIFY(engine->playedToEnd());
        QVERIFY(!engine->endedShort());
        QVERIFY(!engine->lengthFromCutData());
    }

    // The server closes the connection three quarters into the file and drops every request for
    // the rest (libmpv's reconnects): its data ends there, stopped, and that is not the film's end.
    void connectionClosedEarlyEndsShort()
    {
        QFile file(m_media + QStringLiteral("/movie.ts"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const qint64 cut = data.size() * 3 / 4;
        m_server.route(QStringLiteral("/cut.ts"), [data, cut](const HttpRequest &request) {
            const QByteArray range = request.header("range");
            if (range == "bytes=" + QByteArray::number(cut) + '-') {
                HttpReply dropped;
                dropped.dropConnection = true;
                return dropped;
            }
            HttpReply reply = HttpReply::ranged(request, data, "video/mp2t");
            const qint64 start = range.startsWith("bytes=") ? range.mid(6).split('-').value(0).toLongLong() : 0;
            if (start < cut)
                reply.closeAfterBytes = cut - start;
            return reply;
        });
        auto engine = makeEngine();
        open(*engine, url(QStringLiteral("/cut.ts")), 12s);
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 13s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing(), 20000);
        QVERIFY(engine->endedShort());
        QVERIFY(!engine->playedToEnd());
        QVERIFY2(engine->position() < 17s, qPrintable(QString::number(engine->position().count())));
        QVERIFY(engine->duration() > 19s);
        // A seek leaves it.
        engine->seek(5s);
        QVERIFY(!engine->endedShort());
    }

    // A server that knows no ranges: a seek outside what the engine holds cannot be made, and mpv
    // says so without restarting playback. The film plays on from where it was, and its end must
    // still be told. mpv's refusal is no error: its words never reach the viewer.
    void seekThatCannotBeMadeKeepsTheEnd_data()
    {
        QTest::addColumn<int>("playedMs"); // how far it plays before the seek
        QTest::addColumn<int>("targetMs");
        QTest::addRow("forward, past what is cached") << 1500 << 15000;
        QTest::addRow("back, before what is kept") << 8000 << 1000;
    }

    void seekThatCannotBeMadeKeepsTheEnd()
    {
        QFETCH(int, playedMs);
        QFETCH(int, targetMs);
        // Every request gets the whole file, and nothing says ranges are known.
        XtreamStandIn xtream;
        xtream.setMediaDir(m_media);
        QVERIFY(xtream.listen());
        xtream.setFault(QStringLiteral("/movie/"), FaultSwitch::rangeIgnored());
        QStringList errors;
        // A small cache: the target lies outside it either way.
        auto engine = makeEngine(false, 65536);
        connect(engine.get(), &PlaybackEngine::errorOccurred, this, [&](const QString &e) { errors.append(e); });
        open(*engine, QUrl(xtream.streamUrl(QStringLiteral("movie"), 201, QStringLiteral("ts"))));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > std::chrono::milliseconds(playedMs), 20000);
        engine->seek(std::chrono::milliseconds(targetMs));
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing() && engine->playedToEnd(), 30000);
        QVERIFY2(engine->position() > 19s, qPrintable(QString::number(engine->position().count())));
        QCOMPARE(engine->tracks(), PlaybackTracks {});
        QCOMPARE(property(*engine, "pause"), QByteArray("yes"));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    }

    // A start the source cannot seek to (a server without ranges, a cache that holds nothing yet):
    // the file plays from its start, says which place it could not reach, and tells no error.
    void startTheSourceCannotSeekTo_data()
    {
        QTest::addColumn<bool>("ranges");
        QTest::addRow("server with ranges") << true;
        QTest::addRow("server without ranges") << false;
    }

    void startTheSourceCannotSeekTo()
    {
        QFETCH(bool, ranges);
        XtreamStandIn xtream;
        xtream.setMediaDir(m_media);
        QVERIFY(xtream.listen());
        if (!ranges)
            xtream.setFault(QStringLiteral("/movie/"), FaultSwitch::rangeIgnored());
        QStringList errors;
        QList<PlaybackMicros> positions;
        auto engine = makeEngine(false, 65536);
        connect(engine.get(), &PlaybackEngine::errorOccurred, this, [&](const QString &e) { errors.append(e); });
        connect(engine.get(), &PlaybackEngine::positionChanged, this, [&](PlaybackMicros p) { positions.append(p); });
        open(*engine, QUrl(xtream.streamUrl(QStringLiteral("movie"), 201, QStringLiteral("ts"))), 12s);
        QTRY_VERIFY_WITH_TIMEOUT(engine->playing() && positions.size() > 3, 20000);
        QVERIFY(!positions.isEmpty());
        if (ranges) {
            QVERIFY2(positions.first() >= 11500ms, qPrintable(QString::number(positions.first().count())));
            QCOMPARE(engine->unreachableStart(), std::nullopt);
        } else {
            QVERIFY2(positions.first() < 1s, qPrintable(QString::number(positions.first().count())));
            QCOMPARE(engine->unreachableStart(), std::optional<PlaybackMicros>(12s));
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    }

    // A copy cut on the server, in a container whose length is read from its data: the engine
    // learns the cut as the length, and must not take its stop for the film's end, also when it
    // is opened where the data ends (a reopen at the cut reads nothing there). The server is
    // asked only a bounded number of times for the bytes it never sends.
    void lengthLearntFromCutDataIsNotTheFilms_data()
    {
        QTest::addColumn<int>("startMs"); // -1: none
        QTest::addColumn<int>("requests");
        QTest::addRow("played from its start") << -1 << 16;
        // Each seek searches the file backwards from its stated end.
        QTest::addRow("opened where its data ends") << 2600 << 44;
    }

    void lengthLearntFromCutDataIsNotTheFilms()
    {
        QFETCH(int, startMs);
        QFETCH(int, requests);
        XtreamStandIn xtream;
        xtream.setMediaDir(m_media);
        QVERIFY(xtream.listen());
        const qint64 size = QFileInfo(m_media + QStringLiteral("/movie.ts")).size();
        xtream.setFault(QStringLiteral("/movie/201"), FaultSwitch::cutAt(size / 8));
        auto engine = makeEngine(false, 16 * 1048576);
        QElapsedTimer opening;
        opening.start();
        const QUrl address(xtream.streamUrl(QStringLiteral("movie"), 201, QStringLiteral("ts")));
        if (startMs < 0)
            open(*engine, address);
        else
            open(*engine, address, std::chrono::milliseconds(startMs));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 1500ms, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing(), 20000);
        QVERIFY(engine->lengthFromCutData());
        QVERIFY(engine->endedShort());
        QVERIFY(!engine->playedToEnd());
        QVERIFY2(engine->duration() < 5s, qPrintable(QString::number(engine->duration().count())));
        // One immediate retry for each read past the cut, not a ladder of pauses.
        QVERIFY2(opening.elapsed() < 12000, qPrintable(QString::number(opening.elapsed())));
        QVERIFY2(xtream.requests().size() <= requests, qPrintable(QString::number(xtream.requests().size())));
    }

    // A container that states a longer length than its film (padded metadata): the film's own
    // end looks cut short, and an engine opened again where it stopped stops at the same place,
    // which is what tells recovery that it met the end.
    void statedLengthLongerThanTheFilm()
    {
        QFile file(m_media + QStringLiteral("/multitrack.mkv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray data = file.readAll();
        // The segment's Duration, an 8-byte float of milliseconds: 8 s more than the film.
        const qsizetype at = data.indexOf(QByteArray::fromHex("448988"));
        QVERIFY(at > 0);
        const quint64 bits = qFromBigEndian<quint64>(data.constData() + at + 3);
        const double statedMs = std::bit_cast<double>(bits) + 8000.0;
        qToBigEndian(std::bit_cast<quint64>(statedMs), data.data() + at + 3);
        m_server.route(QStringLiteral("/long.mkv"),
            [data](const HttpRequest &request) { return HttpReply::ranged(request, data, "video/x-matroska"); });

        auto engine = makeEngine();
        open(*engine, url(QStringLiteral("/long.mkv")), 6s);
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 7s, 10000);
        QVERIFY(engine->duration() > 17s);
        // The stop is judged once the server has told whether the file's last byte is there.
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing() && !engine->endPending(), 20000);
        QVERIFY(engine->endedShort());
        QVERIFY(!engine->playedToEnd());
        const PlaybackMicros stoppedAt = engine->position();
        QVERIFY2(stoppedAt > 9s && stoppedAt < 11s, qPrintable(QString::number(stoppedAt.count())));
        engine->dispose();

        auto again = makeEngine();
        open(*again, url(QStringLiteral("/long.mkv")), stoppedAt);
        QTRY_VERIFY_WITH_TIMEOUT(again->endedShort() && !again->playing(), 20000);
        const PlaybackMicros difference = again->position() - stoppedAt;
        QVERIFY2(difference < 2s && difference > -2s, qPrintable(QString::number(again->position().count())));
    }

    void reportsTracksWithForcedSubtitle()
    {
        auto engine = makeEngine();
        open(*engine, url(QStringLiteral("/multitrack.mkv")));
        QTRY_VERIFY_WITH_TIMEOUT(engine->tracks().subtitle.size() == 4, 10000);

        const PlaybackTracks tracks = engine->tracks();
        QCOMPARE(tracks.audio.size(), 4);
        QCOMPARE(tracks.audio.at(2).language, QStringLiteral("eng"));
        QCOMPARE(tracks.audio.at(3).language, QStringLiteral("fra"));
        QCOMPARE(tracks.audio.at(3).title, QStringLiteral("Français"));
        QVERIFY(!tracks.audio.at(3).forced);
        QCOMPARE(tracks.subtitle.at(2).language, QStringLiteral("eng"));
        QVERIFY(!tracks.subtitle.at(2).forced);
        QCOMPARE(tracks.subtitle.at(3).language, QStringLiteral("fra"));
        QVERIFY(tracks.subtitle.at(3).forced);

        engine->setAudioTrack(tracks.audio.at(3));
        QTRY_COMPARE_WITH_TIMEOUT(engine->selection().audio.id, QStringLiteral("2"), 5000);
        engine->setSubtitleTrack(tracks.subtitle.at(3));
        QTRY_COMPARE_WITH_TIMEOUT(engine->selection().subtitle.id, QStringLiteral("2"), 5000);
        QVERIFY(engine->selection().subtitle.forced);
        engine->setSubtitleTrack(std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(engine->selection().subtitle.isNone(), 5000);
        QCOMPARE(property(*engine, "sid"), QByteArray("no"));
        // libmpv never draws subtitles itself.
        QCOMPARE(property(*engine, "sub-visibility"), QByteArray("no"));
    }

    void setsLiveOptionsOnlyForLive_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<std::optional<qint64>>("bufferBytes");
        QTest::addColumn<QByteArray>("demuxerBytes");
        QTest::addRow("live") << true << std::optional<qint64>() << QByteArray("33554432");
        QTest::addRow("on demand") << false << std::optional<qint64>(64 * 1048576) << QByteArray("67108864");
    }

    void setsLiveOptionsOnlyForLive()
    {
        QFETCH(bool, live);
        QFETCH(std::optional<qint64>, bufferBytes);
        QFETCH(QByteArray, demuxerBytes);
        auto engine = makeEngine(live, bufferBytes);
        QCOMPARE(property(*engine, "network-timeout"), QByteArray("15.000000"));
        QCOMPARE(property(*engine, "demuxer-max-bytes"), demuxerBytes);
        QCOMPARE(property(*engine, "demuxer-max-back-bytes"), demuxerBytes);
        const QByteArray reconnect = property(*engine, "stream-lavf-o");
        QCOMPARE(reconnect.contains("reconnect=1"), live);
        QCOMPARE(reconnect.contains("reconnect_delay_max=5"), live);
        QCOMPARE(property(*engine, "vo"), QByteArray("null"));
        QCOMPARE(property(*engine, "hwdec"), QByteArray("auto-safe"));
    }

    // A provider's playlist that names local files must not make the player read them; the
    // same playlist downloaded to disk is read with the file protocol.
    void readsLocalFilesOnlyForDownloadedFiles_data()
    {
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<bool>("plays");
        QTest::addRow("network playlist naming local files") << false << false;
        QTest::addRow("downloaded playlist") << true << true;
    }

    void readsLocalFilesOnlyForDownloadedFiles()
    {
        QFETCH(bool, downloaded);
        QFETCH(bool, plays);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile source(m_media + QStringLiteral("/hls/index.m3u8"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray playlist;
        for (const QByteArray &line : source.readAll().split('\n')) {
            if (line.endsWith(".ts"))
                playlist += QUrl::fromLocalFile(m_media + QStringLiteral("/hls/") + QString::fromUtf8(line)).toEncoded()
                    + '\n';
            else
                playlist += line + '\n';
        }
        const QString localPlaylist = dir.filePath(QStringLiteral("local.m3u8"));
        QFile out(localPlaylist);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(playlist);
        out.close();
        m_server.route(QStringLiteral("/evil/index.m3u8"), [playlist](const HttpRequest &) {
            return HttpReply::text(playlist, 200, "application/vnd.apple.mpegurl");
        });

        auto engine = makeEngine();
        QStringList errors;
        connect(engine.get(), &PlaybackEngine::errorOccurred, this, [&](const QString &e) { errors.append(e); });
        const auto opened = downloaded ? runTask(engine->open(QUrl::fromLocalFile(localPlaylist), std::nullopt,
                                                     PlaybackSourceKind::DownloadedFile),
                                15000)
                                       : runTask(engine->open(url(QStringLiteral("/evil/index.m3u8"))), 15000);
        QVERIFY(opened.finished);
        // A playlist the engine may not follow fails the open itself.
        QCOMPARE(opened.ok(), plays);

        if (plays) {
            QTRY_VERIFY_WITH_TIMEOUT(engine->videoParams().hasVideo(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 300ms, 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 10000);
            QTest::qWait(1500);
            QVERIFY(!engine->videoParams().hasVideo());
            QCOMPARE(engine->position(), 0us);
        }
    }

    void refusesAddressesOutsideItsKind_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<PlaybackSourceKind>("kind");
        QTest::addRow("empty") << QUrl() << PlaybackSourceKind::Network;
        QTest::addRow("file as network source")
            << QUrl::fromLocalFile(QStringLiteral("/etc/hostname")) << PlaybackSourceKind::Network;
        QTest::addRow("data") << QUrl(QStringLiteral("data:video/mp2t;base64,AAAA")) << PlaybackSourceKind::Network;
        QTest::addRow("player pseudo-protocol")
            << QUrl(QStringLiteral("av://lavfi:testsrc")) << PlaybackSourceKind::Network;
        QTest::addRow("http without host") << QUrl(QStringLiteral("http:movie.ts")) << PlaybackSourceKind::Network;
        QTest::addRow("network as downloaded file")
            << QUrl(QStringLiteral("http://127.0.0.1/movie.ts")) << PlaybackSourceKind::DownloadedFile;
    }

    void refusesAddressesOutsideItsKind()
    {
        QFETCH(QUrl, address);
        QFETCH(PlaybackSourceKind, kind);
        auto engine = makeEngine();
        const auto result = runTask(engine->open(address, std::nullopt, kind));
        QVERIFY(result.finished);
        QVERIFY_THROWS_EXCEPTION(PlaybackEngineError, result.rethrow());
        QCOMPARE(property(*engine, "idle-active"), QByteArray("yes"));
    }

    void errorTextsCarryNoCredentials()
    {
        m_server.routePrefix(QStringLiteral("/live/"), [](const HttpRequest &) { return HttpReply::empty(404); });
        auto engine = makeEngine(true);
        QStringList errors;
        connect(engine.get(), &PlaybackEngine::errorOccurred, this, [&](const QString &e) { errors.append(e); });
        // The failed load fails the open, and says why.
        const auto result = runTask(engine->open(url(QStringLiteral("/live/viewer42/s3cretPass/1234.ts"))), 15000);
        QVERIFY(result.finished);
        QVERIFY_THROWS_EXCEPTION(PlaybackEngineError, result.rethrow());
        QVERIFY2(result.errorText().contains(QLatin1String("404")), qPrintable(result.errorText()));
        errors.append(result.errorText());
        QTRY_VERIFY_WITH_TIMEOUT(errors.size() > 1, 10000);
        QTest::qWait(300);
        const QString all = errors.join(u'\n');
        QVERIFY2(
            !all.contains(QLatin1String("s3cretPass")) && !all.contains(QLatin1String("viewer42")), qPrintable(all));
    }

    void disposeReleasesTheHandleOnce()
    {
        const int before = liveMpvHandleCount();
        auto engine = makeEngine();
        QCOMPARE(liveMpvHandleCount(), before + 1);
        QSignalSpy position(engine.get(), &PlaybackEngine::positionChanged);
        open(*engine, url(QStringLiteral("/movie.ts")));
        QTRY_VERIFY_WITH_TIMEOUT(!position.isEmpty(), 10000);

        engine->dispose();
        engine->dispose();
        QVERIFY(engine->isDisposed());
        QCOMPARE(liveMpvHandleCount(), before);
        const int afterDispose = position.count();
        QTest::qWait(300);
        QCOMPARE(position.count(), afterDispose);
        QVERIFY_THROWS_EXCEPTION(PlaybackEngineError, engine->play());
        QVERIFY_THROWS_EXCEPTION(PlaybackEngineError, engine->seek(1s));
        const auto reopen = runTask(engine->open(url(QStringLiteral("/movie.ts"))));
        QVERIFY_THROWS_EXCEPTION(PlaybackEngineError, reopen.rethrow());
    }

    void resyncToLiveEdgeAnswersFalse()
    {
        auto engine = makeEngine(true);
        const auto result = runTask(engine->resyncToLiveEdge());
        QVERIFY(result.ok());
        QCOMPARE(*result.value, false);
    }
};

QTEST_GUILESS_MAIN(TestMpvPlaybackEngine)
#include "tst_mpv_playback_engine.moc"
