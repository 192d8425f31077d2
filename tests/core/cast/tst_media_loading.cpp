#include "core/cast/cast_session.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/utils/json.h"

#include "cast_receiver_stand_in.h"
#include "started_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel::testing;

namespace orvanel {

namespace {

using Rung = QStringList; // content id, content type, stream type

// Compared with the session's error text character by character, so a change of wording there has
// to be repeated here.
const QString kFfmpegMessage = QStringLiteral(
    "Cast audio needs FFmpeg on this computer. Install FFmpeg or place the ffmpeg program next to the app, then cast "
    "again.");

// Moves the fake clock until the task ends, because timeouts counted on that clock do not pass by
// themselves. A step of 250 ms per wait of about 10 ms lets fake time run up to 25 times faster
// than real time. After 20 s of real time the loop simply returns without failing the test, so a
// caller must check the task afterwards.
template<typename T> void drive(FakeClock &clock, const StartedTask<T> &task, Millis step = Millis(250))
{
    QElapsedTimer timer;
    timer.start();
    while (!task.finished() && timer.elapsed() < 20000) {
        clock.advance(step);
        // Runs the event loop between two steps. Without it the sockets of session and receiver
        // would not be served, and only time would move.
        QTest::qWait(10);
    }
}

} // namespace

class CastSessionTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled once by initTestCase(); connected() hands it to every receiver that listens.
    SelfSignedIdentity m_identity;

    // One session with its own clock and receiver. The clock is declared before the session, which
    // is built on it, and so also outlives it on destruction. The transcode settings and the reply
    // handler keep pointers into the rig, so it lives on the heap and must stay at its address.
    struct Rig {
        FakeClock clock;
        CastReceiverStandIn receiver;
        CastSession session {clock};
        // Replies to the LOAD requests in order; an empty one leaves the LOAD unanswered.
        QList<QByteArray> loadReplies;
        // Index of the next reply. It also grows for LOADs beyond the end of loadReplies, and
        // those stay unanswered.
        int loads = 0;
    };

    // A fake ffmpeg that writes a playlist with one segment into its output folder, then stays.
    QString fakeFfmpeg()
    {
        const QString path = m_dir.filePath(QStringLiteral("ffmpeg.sh"));
        QFile f(path);
        // Written on the first call only; later rigs find the script in the folder, which lasts as
        // long as the test object.
        if (!f.exists() && f.open(QIODevice::WriteOnly)) {
            // The empty loop leaves the last argument in $last, and its folder is taken as the
            // output folder, so the command line has to end with an output path. The segment is
            // written before the playlist that names it, so a reader of the playlist finds it
            // there. With exec the sleep takes over the shell's process, so stopping that process
            // leaves no child behind.
            f.write("#!/bin/sh\nfor last; do :; done\ndir=$(dirname \"$last\")\n"
                    "printf 'x' > \"$dir/seg0.ts\"\n"
                    "printf '#EXTM3U\\n#EXT-X-TARGETDURATION:2\\n#EXTINF:2.0,\\nseg0.ts\\n' > \"$dir/index.m3u8\"\n"
                    "exec sleep 30\n");
            // Closing writes out the buffered text before anything runs the script; the execute
            // bit then lets it start as a program.
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        return path;
    }

    // Builds a rig and connects its session, or returns null when listening or connecting fails,
    // so callers check the pointer first. With scripted set, LOADs are answered from loadReplies.
    // The list is read only when a LOAD arrives, so a test can fill it after this call and before
    // loadMedia().
    std::unique_ptr<Rig> connected(bool withFfmpeg, bool scripted)
    {
        auto rig = std::make_unique<Rig>();
        if (!rig->receiver.listen(m_identity))
            return nullptr;
        CastTranscodeSettings settings;
        // The transcode gets the rig's clock, so drive() moves its time together with the
        // session's.
        settings.clock = &rig->clock;
        // The transcode is offered on a LAN address; the stand-in never fetches it.
        settings.interfaceAddresses = [] {
            return QList<QHostAddress> {QHostAddress::LocalHost, QHostAddress("10.0.0.5")};
        };
        // Without ffmpeg this path points to a file that is not created. The environment function
        // returns it for whatever variable is asked, and the application folder and the search
        // path also lie inside the temporary folder, so a row does not depend on an ffmpeg
        // installed on the computer.
        const QString ffmpeg = withFfmpeg ? fakeFfmpeg() : m_dir.filePath("missing/ffmpeg");
        settings.environment = [ffmpeg](const char *) { return ffmpeg; };
        settings.applicationDir = m_dir.filePath("app");
        settings.searchPaths = QStringList {m_dir.filePath("nowhere")};
        rig->session.setTranscodeSettings(settings);
        if (scripted) {
            rig->receiver.options().answerLoads = false;
            QObject::connect(&rig->receiver, &CastReceiverStandIn::messageReceived, &rig->receiver,
                [r = rig.get()](const CastMessage &m) {
                    // Other media messages, such as SET_VOLUME or PLAY, must not use up a reply.
                    if (m.namespaceName != cast_ns::kMedia || m.payloadType() != QLatin1String("LOAD"))
                        return;
                    // With {failed, playing} the first LOAD takes index 0 and fails, the second
                    // takes index 1 and plays, and a third would find index 2 past the end and get
                    // nothing.
                    const int index = r->loads++;
                    // Source and destination change places in the reply, so it goes from the
                    // addressed receiver back to whoever sent the LOAD.
                    if (index < r->loadReplies.size() && !r->loadReplies[index].isEmpty())
                        r->receiver.send(m.destinationId, m.sourceId, cast_ns::kMedia, r->loadReplies[index]);
                });
        }
        // The port comes from the receiver, which is why it has to listen before the session
        // connects.
        const auto result = runTask(rig->session.connect({"Stand-in", "127.0.0.1", rig->receiver.port()}));
        if (!result.ok())
            return nullptr;
        return rig;
    }

    // Turns the LOADs recorded by the receiver into rungs, in the order received, so that they
    // compare directly with the ladder of a row.
    static QList<Rung> loadsSent(const CastReceiverStandIn &receiver)
    {
        QList<Rung> out;
        for (const CastMessage &m : receiver.receivedOn(cast_ns::kMedia)) {
            if (m.payloadType() != QLatin1String("LOAD"))
                continue;
            const auto doc = m.payloadJson();
            const json::Value *media = json::member(*doc, "media");
            out.append({json::string(json::member(media, "contentId")),
                json::string(json::member(media, "contentType")), json::string(json::member(media, "streamType"))});
        }
        return out;
    }

    // Gathers the types of all media messages that are not LOADs, without looking at where they
    // stand. The result is what followed the LOAD only because afterSuccess() triggers a single
    // one.
    static QStringList mediaTypesAfterLoad(const CastReceiverStandIn &receiver)
    {
        QStringList out;
        for (const CastMessage &m : receiver.receivedOn(cast_ns::kMedia)) {
            if (m.payloadType() != QLatin1String("LOAD"))
                out << m.payloadType();
        }
        return out;
    }

private Q_SLOTS:
    // Qt Test runs this slot before the others and skips them when a check in it fails, so no
    // later slot works with an invalid folder or identity.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Gives applicationDir a folder that exists but holds no ffmpeg.
        QDir(m_dir.path()).mkpath("app");
        QString error;
        m_identity = makeSelfSignedIdentity(m_dir.path(), &error);
        QVERIFY2(m_identity.isValid(), qPrintable(error));
    }

    // A ladder is the ordered list of attempts for a URL. For an mkv the ending is first replaced
    // by .m3u8, then by .mp4, and the URL as given comes last.
    void ladders_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QList<Rung>>("ladder");
        QTest::addColumn<bool>("needsTranscode");

        const QString hls = "application/x-mpegURL";
        QTest::addRow("movie mkv") << "http://h/movie/u/p/1.mkv"
                                   << QList<Rung> {{"http://h/movie/u/p/1.m3u8", hls, "BUFFERED"},
                                          {"http://h/movie/u/p/1.mp4", "video/mp4", "BUFFERED"},
                                          {"http://h/movie/u/p/1.mkv", "video/x-matroska", "BUFFERED"}}
                                   << true;
        // An mp4 is tried as it stands first, with HLS as the fallback. The rows whose URL ends in
        // .mp4 are the ones that expect no transcode.
        QTest::addRow("movie mp4") << "http://h/movie/u/p/2.mp4"
                                   << QList<Rung> {{"http://h/movie/u/p/2.mp4", "video/mp4", "BUFFERED"},
                                          {"http://h/movie/u/p/2.m3u8", hls, "BUFFERED"}}
                                   << false;
        // The HLS address appears twice: first as LIVE and, after the .ts itself, once more as
        // BUFFERED.
        QTest::addRow("live ts") << "http://h/live/u/p/3.ts"
                                 << QList<Rung> {{"http://h/live/u/p/3.m3u8", hls, "LIVE"},
                                        {"http://h/live/u/p/3.ts", "video/mp2t", "LIVE"},
                                        {"http://h/live/u/p/3.m3u8", hls, "BUFFERED"}}
                                 << true;
        // A live URL that is already HLS gets a single rung, without the BUFFERED retry of the row
        // above.
        QTest::addRow("live m3u8") << "http://h/live/u/p/4.m3u8"
                                   << QList<Rung> {{"http://h/live/u/p/4.m3u8", hls, "LIVE"}} << true;
        // The ending is found regardless of case and the query is kept behind the new one:
        // 5.MKV?token=a becomes 5.m3u8?token=a. The last rung keeps the URL with its capitals.
        QTest::addRow("mkv with query") << "http://h/movie/u/p/5.MKV?token=a"
                                        << QList<Rung> {{"http://h/movie/u/p/5.m3u8?token=a", hls, "BUFFERED"},
                                               {"http://h/movie/u/p/5.mp4?token=a", "video/mp4", "BUFFERED"},
                                               {"http://h/movie/u/p/5.MKV?token=a", "video/x-matroska", "BUFFERED"}}
                                        << true;
        // Live by its query: no mp4 rewrite, a final HLS attempt on the URL itself.
        QTest::addRow("type=live") << "http://h/play?id=9&type=live"
                                   << QList<Rung> {{"http://h/play?id=9&type=live", "video/mp4", "LIVE"},
                                          {"http://h/play?id=9&type=live", hls, "BUFFERED"}}
                                   << true;
        // Unlike mkv, avi has no content type of its own here: its last rung offers the original
        // URL as video/mp4.
        QTest::addRow("avi") << "http://h/movie/6.avi"
                             << QList<Rung> {{"http://h/movie/6.m3u8", hls, "BUFFERED"},
                                    {"http://h/movie/6.mp4", "video/mp4", "BUFFERED"},
                                    {"http://h/movie/6.avi", "video/mp4", "BUFFERED"}}
                             << true;
        // The ending must close the URL or stand before its query.
        QTest::addRow("ending mid path") << "http://h/a.mkv/b.mp4"
                                         << QList<Rung> {{"http://h/a.mkv/b.mp4", "video/mp4", "BUFFERED"},
                                                {"http://h/a.mkv/b.m3u8", hls, "BUFFERED"}}
                                         << false;
    }

    void ladders()
    {
        QFETCH(QString, url);
        QFETCH(QList<Rung>, ladder);
        QFETCH(bool, needsTranscode);
        QList<Rung> built;
        for (const auto &a : CastSession::_buildLoadAttempts(url)) {
            // The ladder never holds the transcode itself; loadMedia() sends that one ahead of
            // these rungs, as transcodeFirstThenStopped() shows.
            QVERIFY(!a.transcoded);
            built.append({a.contentId, a.contentType, a.streamType});
        }
        QCOMPARE(built, ladder);
        QCOMPARE(CastSession::_shouldRequireAudioTranscode(url), needsTranscode);
    }

    void describeError_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("text");
        QTest::addRow("timeout") << "timeout"
                                 << "Chromecast did not respond. The stream URL may be unreachable from your TV (check "
                                    "HTTPS, CORS, or the network).";
        // The expected text comes from _describeIdleReason(), so this row checks that the part
        // after "IDLE:" is passed on, not how it is worded.
        QTest::addRow("idle error") << "IDLE:ERROR" << CastSession::_describeIdleReason("ERROR");
        // An outcome that is neither the timeout nor an idle one is quoted in the text as it is.
        QTest::addRow("rejected") << "LOAD_FAILED"
                                  << "Chromecast rejected the media: LOAD_FAILED. The format or URL may not be "
                                     "supported.";
    }

    void describeError()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, text);
        QCOMPARE(CastSession::_describeError(outcome), text);
    }

    // The ladder against the stand-in receiver: which LOADs go out and how the call ends.
    void loadMedia_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ffmpeg");
        // A list that is not empty also makes loadMedia() ask for a scripted rig.
        QTest::addColumn<QList<QByteArray>>("replies"); // empty list: the stand-in answers itself
        QTest::addColumn<QList<Rung>>("loads");
        QTest::addColumn<QString>("error");

        // The same text answers a first and a second LOAD, whatever request id they carried.
        const QByteArray failed = R"({"type":"LOAD_FAILED","requestId":1})";
        // This state ends an attempt with success.
        const QByteArray playing = R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":3,"playerState":"PLAYING"}]})";
        const QByteArray idleError
            = R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":3,"playerState":"IDLE","idleReason":"ERROR"}]})";
        // PAUSED counts neither as playing nor as a failure, so the attempt waits on until it
        // times out.
        const QByteArray paused = R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":3,"playerState":"PAUSED"}]})";
        // Idle with a reason would look like a failure, but the extended status says the receiver
        // is still loading, so the wait must go on.
        const QByteArray idleLoading = R"({"type":"MEDIA_STATUS","status":[{"playerState":"IDLE","idleReason":"X",)"
                                       R"("extendedStatus":{"playerState":"LOADING"}}]})";
        const QString hls = "application/x-mpegURL";

        QTest::addRow("file url, ffmpeg")
            << "file:///home/v/1.mkv" << true << QList<QByteArray> {} << QList<Rung> {} << kFfmpegMessage;
        // This URL has a ladder of three rungs, yet none is sent: it needs a transcode, and
        // without ffmpeg the call ends before the first LOAD.
        QTest::addRow("mkv without ffmpeg")
            << "http://h/movie/u/p/1.mkv" << false << QList<QByteArray> {} << QList<Rung> {} << kFfmpegMessage;
        QTest::addRow("live with type=live, no ffmpeg")
            << "http://h/play?id=9&type=live" << false << QList<QByteArray> {} << QList<Rung> {} << kFfmpegMessage;
        // No receiver plays these and the relay reads only http(s): the message says so.
        QTest::addRow("rtmp live, ffmpeg")
            << "rtmp://h/live/u/p/3" << true << QList<QByteArray> {} << QList<Rung> {}
            << "Cast receivers cannot play rtmp: streams, and only http and https streams can be relayed to them.";
        // The scheme is recognised in capitals and appears in small letters in the message. The
        // answer does not depend on ffmpeg, which is absent here and present in the row above.
        QTest::addRow("rtsp camera")
            << "RTSP://h/stream1" << false << QList<QByteArray> {} << QList<Rung> {}
            << "Cast receivers cannot play rtsp: streams, and only http and https streams can be relayed to them.";
        QTest::addRow("mp4 direct") << "http://h/movie/u/p/2.mp4" << false << QList<QByteArray> {}
                                    << QList<Rung> {{"http://h/movie/u/p/2.mp4", "video/mp4", "BUFFERED"}} << "";
        QTest::addRow("load failed without reason")
            << "http://h/movie/u/p/2.mp4" << false << QList<QByteArray> {failed, failed}
            << QList<Rung> {{"http://h/movie/u/p/2.mp4", "video/mp4", "BUFFERED"},
                   {"http://h/movie/u/p/2.m3u8", hls, "BUFFERED"}}
            << "Chromecast rejected the media: LOAD_FAILED. The format or URL may not be supported.";
        // The two attempts fail in different ways, and the text has to come from the last one.
        QTest::addRow("idle error on the last attempt")
            << "http://h/movie/u/p/2.mp4" << false << QList<QByteArray> {failed, idleError}
            << QList<Rung> {{"http://h/movie/u/p/2.mp4", "video/mp4", "BUFFERED"},
                   {"http://h/movie/u/p/2.m3u8", hls, "BUFFERED"}}
            << CastSession::_describeIdleReason("ERROR");
        // Neither reply settles its attempt, so both run into the timeout. The row can end only
        // because drive() moves the clock past both waits.
        QTest::addRow("paused times out, loading idle waits")
            << "http://h/movie/u/p/2.mp4" << false << QList<QByteArray> {paused, idleLoading}
            << QList<Rung> {{"http://h/movie/u/p/2.mp4", "video/mp4", "BUFFERED"},
                   {"http://h/movie/u/p/2.m3u8", hls, "BUFFERED"}}
            << CastSession::_describeError("timeout");
        // A success on a later rung wipes out the earlier failure: the expected error is empty.
        QTest::addRow("second attempt plays")
            << "http://h/movie/u/p/2.mp4" << false << QList<QByteArray> {failed, playing}
            << QList<Rung> {{"http://h/movie/u/p/2.mp4", "video/mp4", "BUFFERED"},
                   {"http://h/movie/u/p/2.m3u8", hls, "BUFFERED"}}
            << "";
    }

    void loadMedia()
    {
        QFETCH(QString, url);
        QFETCH(bool, ffmpeg);
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QList<Rung>, loads);
        QFETCH(QString, error);

        auto rig = connected(ffmpeg, !replies.isEmpty());
        QVERIFY(rig);
        // Set before the task starts, since its first LOAD already looks for a reply.
        rig->loadReplies = replies;
        // The task is started and then driven, not handed to runTask(), because its timeouts need
        // the clock to move meanwhile.
        StartedTask<void> task(rig->session.loadMedia(url, "Title", std::nullopt));
        drive(rig->clock, task);
        // drive() may have given up, so this comes before any look at the result.
        QVERIFY(task.finished());
        QCOMPARE(task.result().errorText(), error);
        // A failure has to show both ways: as text and as a CastException when rethrown.
        if (!error.isEmpty())
            QVERIFY_THROWS_EXCEPTION(CastException, task.result().rethrow());
        QCOMPARE(loadsSent(rig->receiver), loads);
        QCOMPARE(rig->session.mediaLoaded(), error.isEmpty());
        const QStringList log = rig->session.diagnostics();
        // Every rung sent must also be in the log. The expected line goes through the same
        // scrubber as the log, because a plain URL would not match a masked one; endsWith() allows
        // for whatever stands before the text. Rows without LOADs skip the loop.
        for (const Rung &rung : loads) {
            QVERIFY(std::any_of(log.begin(), log.end(), [&](const QString &l) {
                return l.endsWith(scrubSensitiveText(
                    "LOAD attempt: url=" + rung[0] + " contentType=" + rung[1] + " streamType=" + rung[2]));
            }));
        }
    }

    // After a successful LOAD: media volume, the advertised audio track, PLAY; every load
    // starts at 0 and carries the poster only when one is given.
    void afterSuccess_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("after");
        // BUFFERING is accepted as a started playback too. The text track with id 1 is passed over
        // and the audio track with id 2 is the one to activate.
        QTest::addRow("session and audio track")
            << QByteArray(R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":3,"playerState":"BUFFERING",)"
                          R"("media":{"tracks":[{"trackId":1,"type":"TEXT"},{"trackId":2,"type":"AUDIO"}]}}]})")
            << QStringList {"SET_VOLUME", "EDIT_TRACKS_INFO", "PLAY"};
        // SET_VOLUME and EDIT_TRACKS_INFO name the media session, so without an id they are left
        // out while PLAY still goes out.
        QTest::addRow("no media session id")
            << QByteArray(R"({"type":"MEDIA_STATUS","status":[{"playerState":"PLAYING"}]})") << QStringList {"PLAY"};
    }

    void afterSuccess()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, after);
        auto rig = connected(false, true);
        QVERIFY(rig);
        rig->loadReplies = {reply};
        // The mp4 needs no transcode, so a rig without ffmpeg will do. The poster given here is
        // what puts "images" into the expected LOAD.
        StartedTask<void> task(rig->session.loadMedia("http://h/movie/1.mp4", "Up", QString("http://i/p.jpg")));
        drive(rig->clock, task);
        QVERIFY(task.result().ok());
        // The last messages can reach the receiver after the task has ended, so the check waits
        // for them. It also makes the indexes used below valid.
        QTRY_COMPARE(mediaTypesAfterLoad(rig->receiver), after);
        const QList<CastMessage> media = rig->receiver.receivedOn(cast_ns::kMedia);
        // The payload is compared as text, so the order of its members matters too. Only the
        // request id is taken over from the message itself, as it is not known beforehand.
        const QString load = QStringLiteral(
            R"({"type":"LOAD","requestId":%1,"media":{"contentId":"http://h/movie/1.mp4","contentType":"video/mp4",)"
            R"("streamType":"BUFFERED","metadata":{"metadataType":0,"title":"Up","images":[{"url":"http://i/p.jpg"}]}},)"
            R"("autoplay":true,"currentTime":0})")
                                 .arg(json::integer(json::member(*media.first().payloadJson(), "requestId")));
        QCOMPARE(media.first().payload, load);
        if (after.contains("EDIT_TRACKS_INFO")) {
            const QString volume = QStringLiteral(R"("mediaSessionId":3,"volume":{"level":0.75,"muted":false}})");
            const QString tracks = QStringLiteral(R"("mediaSessionId":3,"activeTrackIds":[2]})");
            // Cuts at the commas and keeps everything from the third piece on, which drops the
            // type and the changing request id.
            QCOMPARE(media[1].payload.section(',', 2), volume);
            QVERIFY(media[2].payload.endsWith(tracks));
        }
        const QString play = QStringLiteral(R"({"type":"PLAY","requestId":)");
        // Only the beginning is compared, as the request id follows it.
        QVERIFY(media.last().payload.startsWith(play));
        // The session must remember the track it activated, and none when the status named none.
        QCOMPARE(
            rig->session.audioTrackId(), after.contains("EDIT_TRACKS_INFO") ? std::optional<qint64>(2) : std::nullopt);
    }

    // With FFmpeg the transcode is the first rung; when it fails it is stopped before the next.
    void transcodeFirstThenStopped()
    {
        auto rig = connected(true, true);
        QVERIFY(rig);
        const QByteArray failed = R"({"type":"LOAD_FAILED","requestId":1,"reason":"BAD"})";
        // Without a media session id, so that the playback is followed by no volume or track
        // requests.
        const QByteArray playing = R"({"type":"MEDIA_STATUS","status":[{"playerState":"PLAYING"}]})";
        rig->loadReplies = {failed, playing};
        // The fake ffmpeg does not open its input, so nothing has to answer at this address.
        StartedTask<void> task(rig->session.loadMedia("http://127.0.0.1:9/movie/u/p/1.mkv", "T", std::nullopt));
        // Smaller steps give the script more real time per fake second to start and write its
        // playlist: about 10 to 1 instead of 25 to 1.
        drive(rig->clock, task, Millis(100));
        QVERIFY2(task.result().ok(), qPrintable(task.result().errorText()));
        const QList<Rung> sent = loadsSent(rig->receiver);
        // The second attempt plays, so the .mp4 and .mkv rungs stay unsent. The size is checked
        // before the entries are indexed.
        QCOMPARE(sent.size(), 2);
        // The port is not known beforehand, so only the parts of the URL before and after it are
        // compared.
        QVERIFY(sent[0][0].startsWith("http://10.0.0.5:"));
        QVERIFY(sent[0][0].endsWith("/index.m3u8"));
        QCOMPARE(sent[0][1], QStringLiteral("application/x-mpegURL"));
        // After the transcode the ladder goes on with its usual first rung, the .m3u8 form of the
        // mkv.
        QCOMPARE(sent[1], (Rung {"http://127.0.0.1:9/movie/u/p/1.m3u8", "application/x-mpegURL", "BUFFERED"}));

        const QStringList log = rig->session.diagnostics();
        // Index of the first log line that contains the text, or -1 when there is none.
        const auto at = [&](const QString &text) {
            for (int i = 0; i < log.size(); ++i) {
                if (log[i].contains(text))
                    return i;
            }
            return -1;
        };
        QVERIFY(at("Starting local Cast audio transcode") >= 0);
        // Has to hold before the comparison below: a missing line gives -1, and any line found
        // would then count as later.
        QVERIFY(at("LOAD failed: BAD") >= 0);
        QVERIFY(at("Stopping local Cast audio transcode") > at("LOAD failed: BAD"));
        QVERIFY(at("/1.m3u8 contentType=") > at("Stopping local Cast audio transcode"));
        // Provider credentials in the LOAD lines are masked.
        QVERIFY(!log.join('\n').contains("/u/p/"));
    }

    // Status payloads of any shape are read without harm.
    void captureMediaStatusTolerant_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<std::optional<qint64>>("session");
        QTest::addColumn<std::optional<qint64>>("track");
        QTest::addRow("empty") << QByteArray("{}") << std::optional<qint64>() << std::optional<qint64>();
        // An id given as text is not converted, and tracks given as an object instead of a list
        // are ignored.
        QTest::addRow("wrong types") << QByteArray(R"({"mediaSessionId":"3","media":{"tracks":{"a":1}}})")
                                     << std::optional<qint64>() << std::optional<qint64>();
        // A real without a fraction is a valid id: 4.0 is read as 4.
        QTest::addRow("tracks not objects") << QByteArray(R"({"mediaSessionId":4.0,"media":{"tracks":[1,"x",null]}})")
                                            << std::optional<qint64>(4) << std::optional<qint64>();
        // An audio track without an id does not end the search; the next one supplies 7.
        QTest::addRow("audio without id")
            << QByteArray(R"({"media":{"tracks":[{"type":"AUDIO"},{"type":"AUDIO","trackId":7}]}})")
            << std::optional<qint64>() << std::optional<qint64>(7);
        // Reals no 64-bit integer holds are no ids.
        QTest::addRow("ids beyond 64 bits")
            << QByteArray(R"({"mediaSessionId":1e300,"media":{"tracks":[{"type":"AUDIO","trackId":-1e300},)"
                          R"({"type":"AUDIO","trackId":2}]}})")
            << std::optional<qint64>() << std::optional<qint64>(2);
    }

    void captureMediaStatusTolerant()
    {
        QFETCH(QByteArray, entry);
        QFETCH(std::optional<qint64>, session);
        QFETCH(std::optional<qint64>, track);
        FakeClock clock;
        // A new session without a connection holds no ids, so whatever it reports afterwards came
        // from this entry.
        CastSession s(clock);
        const auto doc = json::parse(entry);
        QVERIFY(doc);
        s._captureMediaStatus(*doc);
        QCOMPARE(s.mediaSessionId(), session);
        QCOMPARE(s.audioTrackId(), track);
    }
};

} // namespace orvanel

// Defines main() for the test class. The .moc file included after it is needed because a class
// with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(orvanel::CastSessionTest)
#include "tst_media_loading.moc"
