// How libmpv's values become the engine's records: forced subtitles, track lists, video
// parameters, HDR, which log messages reach the error stream, and the demuxer options.

#include "features/player/engine/mpv_mapping.h"
#include "whole_number_cases.h"

#include <QTest>

#include <cmath>

using namespace orvanel;

namespace {

// Checks the conversions from mpv's values, handed in as variant maps, lists, JSON bytes or plain
// numbers, to playback records, without starting a player. Most tests are pairs: a _data slot
// fills a table, then its partner fetches one row at a time and compares. The track mapping and
// the demuxer options are compared directly instead. The shared whole-number cases feed the track
// id, width and time tables, so those three conversions are held to the same limits. The helper
// here builds one entry of mpv's track list.
QVariantMap track(qlonglong id, const char *type, std::optional<QString> title = {}, std::optional<QString> lang = {},
    bool selected = false)
{
    QVariantMap m {{QStringLiteral("id"), id}, {QStringLiteral("type"), QString::fromLatin1(type)},
        {QStringLiteral("selected"), selected}};
    // An absent title or language leaves its key out of the map instead of storing an empty
    // string, so the mapping meets a track that simply has no such tag.
    if (title)
        m.insert(QStringLiteral("title"), *title);
    if (lang)
        m.insert(QStringLiteral("lang"), *lang);
    return m;
}

} // namespace

class TestPlaybackMapping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows pin one rule: forced, or forcé with its feminine and plural endings, counts in
    // either case, but only when no letter touches it on either side.
    void titleLooksForced_data()
    {
        // Row values must have exactly the column's type, which is why even plain strings are
        // wrapped in std::optional below.
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("forced");
        QTest::addRow("french plural in brackets")
            << std::optional<QString>(QStringLiteral("Français (forcés)")) << true;
        QTest::addRow("capitals") << std::optional<QString>(QStringLiteral("FORCED")) << true;
        QTest::addRow("accented capitals") << std::optional<QString>(QStringLiteral("Sous-titres FORCÉES")) << true;
        QTest::addRow("feminine") << std::optional<QString>(QStringLiteral("VF forcée")) << true;
        QTest::addRow("runs on into letters") << std::optional<QString>(QStringLiteral("forcedly")) << false;
        QTest::addRow("preceded by a letter") << std::optional<QString>(QStringLiteral("reforced")) << false;
        // An accented letter blocks the match like a plain one; a word boundary that knows only
        // ASCII would see é as a gap and accept this title.
        QTest::addRow("preceded by an accented letter") << std::optional<QString>(QStringLiteral("éforced")) << false;
        // Digits do not block the match, so the usual regular expression word boundary, which
        // counts digits as word characters, would fail this row.
        QTest::addRow("digits around count as boundaries")
            << std::optional<QString>(QStringLiteral("2forced1")) << true;
        QTest::addRow("forcing") << std::optional<QString>(QStringLiteral("forcing")) << false;
        QTest::addRow("capital accented letter before") << std::optional<QString>(QStringLiteral("ÉFORCED")) << false;
        // Ÿ lies outside Latin-1 although its small form ÿ is inside, so a letter range that stops
        // at Latin-1 has to fold case to catch it.
        QTest::addRow("y with diaeresis after") << std::optional<QString>(QStringLiteral("forcedŸ")) << false;
        // Unicode case folding turns ſ into s. Folded, this would read forcés followed by the
        // letter x and be refused; the row expects forcé to end at ſ, which counts neither as the
        // plural s nor as a letter that blocks.
        QTest::addRow("long s is not s") << std::optional<QString>(QStringLiteral("forcéſx")) << true;
        QTest::addRow("empty") << std::optional<QString>(QString()) << false;
        QTest::addRow("absent") << std::optional<QString>() << false;
    }

    void titleLooksForced()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(bool, forced);
        QCOMPARE(PlaybackTrack::titleLooksForced(title), forced);
    }

    void forcedFlagsFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ForcedSubtitleFlags>("flags");
        // Keys carry the track type, since an audio and a subtitle track can share an id. Track 4
        // has no forced key yet gets an explicit false, and that matters: in the track mapping a
        // false flag overrules the title, while a missing one lets the title decide.
        QTest::addRow("subtitles only") << QByteArray(
            "[{\"id\":1,\"type\":\"audio\",\"forced\":true},{\"id\":2,\"type\":\"sub\",\"forced\":true},"
            "{\"id\":3,\"type\":\"sub\",\"forced\":false},{\"id\":4,\"type\":\"sub\"}]")
                                        << ForcedSubtitleFlags {{QStringLiteral("sub:2"), true},
                                               {QStringLiteral("sub:3"), false}, {QStringLiteral("sub:4"), false}};
        QTest::addRow("null id skipped") << QByteArray("[{\"id\":null,\"type\":\"sub\",\"forced\":true}]")
                                         << ForcedSubtitleFlags {};
        QTest::addRow("non-map entries skipped") << QByteArray("[1,\"x\",{\"id\":5,\"type\":\"sub\",\"forced\":true}]")
                                                 << ForcedSubtitleFlags {{QStringLiteral("sub:5"), true}};
        // Input of the wrong shape gives an empty map, not an error, which leaves the decision to
        // the titles.
        QTest::addRow("not a list") << QByteArray("{\"id\":1,\"type\":\"sub\"}") << ForcedSubtitleFlags {};
        QTest::addRow("not json") << QByteArray("[{") << ForcedSubtitleFlags {};
        // An id that no whole number holds names no track.
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases()) {
            // JSON has no way to write infinity or NaN, so those cases cannot become an id here.
            if (!std::isfinite(c.number))
                continue;
            ForcedSubtitleFlags flags;
            // Only a case with a whole value expects an entry; for the others the map stays empty.
            if (c.whole)
                flags.insert(QStringLiteral("sub:%1").arg(*c.whole), true);
            QTest::addRow("id %s", c.name)
                << "[{\"id\":" + testing::jsonNumber(c.number) + ",\"type\":\"sub\",\"forced\":true}]" << flags;
        }
        // This is one more than the largest qint64, 9223372036854775807. The entry must be
        // dropped, not wrapped round to a negative id or clamped to a neighbouring one.
        QTest::addRow("id integer 2^63") << QByteArray(
            "[{\"id\":9223372036854775808,\"type\":\"sub\",\"forced\":true}]")
                                         << ForcedSubtitleFlags {};
    }

    void forcedFlagsFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(ForcedSubtitleFlags, flags);
        QCOMPARE(forcedSubtitleFlagsFromJson(json), flags);
    }

    // libmpv's flag wins over the title; the title speaks only when no flag was read.
    void mapsTracksAndSelection()
    {
        const QVariantList list {track(1, "video", {}, {}, true),
            track(1, "audio", QStringLiteral("English"), QStringLiteral("eng"), true),
            track(2, "audio", QStringLiteral("Français (forcés)"), QStringLiteral("fra")),
            track(1, "sub", QStringLiteral("Français (forcés)"), QStringLiteral("fra")),
            track(2, "sub", QStringLiteral("Forced"), QStringLiteral("eng"), true),
            track(3, "sub", QStringLiteral("English"), QStringLiteral("eng"))};
        // Subtitle 2 is left out on purpose. Track 1 has a forced title but a false flag, track 3
        // a plain title but a true flag, so each of the two sources is seen deciding against the
        // other.
        const ForcedSubtitleFlags flags {{QStringLiteral("sub:1"), false}, {QStringLiteral("sub:3"), true}};

        const PlaybackTracks tracks = playbackTracksFrom(list, flags);
        // Automatic and off come before the real tracks, so two audio tracks make four entries and
        // mpv's track 2 sits at index 3.
        QCOMPARE(tracks.audio.size(), 4);
        QCOMPARE(tracks.audio.at(0), PlaybackTrack::automatic());
        QCOMPARE(tracks.audio.at(1), PlaybackTrack::off());
        // The title says forcés, yet an audio track is not marked forced: the title is consulted
        // for subtitles only.
        QCOMPARE(tracks.audio.at(3),
            (PlaybackTrack {QStringLiteral("2"), QStringLiteral("Français (forcés)"), QStringLiteral("fra"), false}));
        QCOMPARE(tracks.subtitle.size(), 5);
        QVERIFY(!tracks.subtitle.at(2).forced); // flag says no, whatever the title
        QVERIFY(tracks.subtitle.at(3).forced); // no flag: the title decides
        QVERIFY(tracks.subtitle.at(4).forced); // flag says yes

        // The selection goes through the same flag and title rule: subtitle 2 has no flag, so its
        // title Forced makes the selected track forced.
        const PlaybackTrackSelection selection = playbackSelectionFrom(list, flags);
        QCOMPARE(selection.audio.id, QStringLiteral("1"));
        QCOMPARE(selection.subtitle.id, QStringLiteral("2"));
        QVERIFY(selection.subtitle.forced);

        // A track that is listed but not selected does not count as chosen, and a type with no
        // tracks at all gives none as well.
        const PlaybackTrackSelection none = playbackSelectionFrom({track(1, "audio")}, {});
        QVERIFY(none.audio.isNone());
        QVERIFY(none.subtitle.isNone());
        QCOMPARE(playbackTracksFrom({}, {}), PlaybackTracks {});
    }

    void videoParams_data()
    {
        QTest::addColumn<std::optional<qint64>>("width");
        QTest::addColumn<std::optional<qint64>>("height");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<PlaybackVideoParams>("expected");
        // The numbers differ so that a result shows its source: coded width 720, display width
        // 1024, and an aspect of 1.75 where 1024 / 576 would give about 1.78.
        const QVariantMap full {{QStringLiteral("w"), 720LL}, {QStringLiteral("h"), 576LL},
            {QStringLiteral("dw"), 1024LL}, {QStringLiteral("dh"), 576LL}, {QStringLiteral("aspect"), 1.75}};
        // The separate width and height replace only the size; the aspect still comes from the
        // map, as 640 / 360 would not be 1.75.
        QTest::addRow("values win") << std::optional<qint64>(640) << std::optional<qint64>(360) << full
                                    << PlaybackVideoParams {640, 360, 1.75};
        QTest::addRow("display size next")
            << std::optional<qint64>() << std::optional<qint64>() << full << PlaybackVideoParams {1024, 576, 1.75};
        QVariantMap noDisplay = full;
        noDisplay.remove(QStringLiteral("dw"));
        noDisplay.remove(QStringLiteral("dh"));
        noDisplay.remove(QStringLiteral("aspect"));
        // The coded size never yields an aspect, since coded pixels need not be square: 720 / 576
        // is 1.25, while this picture is shown at 1024 by 576.
        QTest::addRow("coded size last, no aspect") << std::optional<qint64>() << std::optional<qint64>() << noDisplay
                                                    << PlaybackVideoParams {720, 576, std::nullopt};
        QVariantMap noAspect = full;
        noAspect.remove(QStringLiteral("aspect"));
        QTest::addRow("aspect from display size") << std::optional<qint64>() << std::optional<qint64>() << noAspect
                                                  << PlaybackVideoParams {1024, 576, 1024.0 / 576.0};
        // A height of 0 is kept as read, but no aspect is worked out from it, which would divide
        // by zero.
        QVariantMap zeroHeight {{QStringLiteral("dw"), 1024LL}, {QStringLiteral("dh"), 0LL}};
        QTest::addRow("zero display height") << std::optional<qint64>() << std::optional<qint64>() << zeroHeight
                                             << PlaybackVideoParams {1024, 0, std::nullopt};
        QTest::addRow("nothing yet") << std::optional<qint64>() << std::optional<qint64>() << QVariantMap()
                                     << PlaybackVideoParams {};
        // A real size that no whole number holds is no size.
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases()) {
            // Width and height are judged apart: the unusable width is dropped while 576 stays.
            if (!c.whole)
                QTest::addRow("coded width %s", c.name)
                    << std::optional<qint64>() << std::optional<qint64>()
                    << QVariantMap {{QStringLiteral("w"), c.number}, {QStringLiteral("h"), 576LL}}
                    << PlaybackVideoParams {std::nullopt, 576, std::nullopt};
        }
    }

    void videoParams()
    {
        QFETCH(std::optional<qint64>, width);
        QFETCH(std::optional<qint64>, height);
        QFETCH(QVariantMap, params);
        QFETCH(PlaybackVideoParams, expected);
        const PlaybackVideoParams actual = playbackVideoParamsFrom(width, height, params);
        QCOMPARE(actual, expected);
        // Both sides must be at least 1 for there to be video, so the 1024 by 0 row has a size but
        // no video.
        QCOMPARE(actual.hasVideo(), expected.width.value_or(0) >= 1 && expected.height.value_or(0) >= 1);
    }

    // A time that no whole number of microseconds holds reads as 0.
    void timeFromSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("micros");
        QTest::addRow("a minute and a half") << 90.5 << qint64(90500000);
        QTest::addRow("before the start") << -1.25 << qint64(-1250000);
        // 9.3e12 seconds fit a qint64 as they stand, but times a million they make 9.3e18, past
        // its limit of about 9.22e18.
        QTest::addRow("past the range in microseconds") << 9.3e12 << qint64(0);
        // Here 0 is expected even for a case that has a whole value, because the number is taken
        // as seconds and must still fit after being multiplied by a million.
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases())
            QTest::addRow("%s", c.name) << c.number << qint64(0);
    }
    void timeFromSeconds()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, micros);
        QCOMPARE(playbackMicrosFromSeconds(seconds).count(), micros);
    }

    void hdr_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<bool>("hdr");
        const auto p = [](std::initializer_list<std::pair<const char *, QVariant>> entries) {
            QVariantMap m;
            for (const auto &[k, v] : entries)
                m.insert(QString::fromLatin1(k), v);
            return m;
        };
        // Wide colour together with 10 bits is enough, even when the transfer curve is an SDR one.
        QTest::addRow("10-bit bt.2020 with sdr transfer") << p({{"primaries", QStringLiteral("bt.2020")},
            {"gamma", QStringLiteral("bt.1886")}, {"pixelformat", QStringLiteral("yuv420p10")}})
                                                          << true;
        // With hardware decoding the pixel format names only the surface type, so the bit depth
        // has to come from hw-pixelformat; the colour matrix stands in for the missing primaries.
        QTest::addRow("bt.2020 matrix with p010 hw format") << p({{"colormatrix", QStringLiteral("bt.2020-ncl")},
            {"pixelformat", QStringLiteral("vaapi")}, {"hw-pixelformat", QStringLiteral("p010")}})
                                                            << true;
        // This row and the next take away one half of that rule each, the depth and then the
        // colour space, and neither half is enough alone.
        QTest::addRow("8-bit bt.2020") << p(
            {{"primaries", QStringLiteral("bt.2020")}, {"pixelformat", QStringLiteral("yuv420p")}})
                                       << false;
        QTest::addRow("10-bit bt.709") << p(
            {{"primaries", QStringLiteral("bt.709")}, {"pixelformat", QStringLiteral("yuv420p10")}})
                                       << false;
        // A PQ or HLG curve decides by itself, whatever the bit depth. Names are matched loosely:
        // capitals are accepted, and so is ST 2084, the standard that defines PQ.
        QTest::addRow("pq in 8 bits") << p(
            {{"gamma", QStringLiteral("pq")}, {"pixelformat", QStringLiteral("yuv420p")}})
                                      << true;
        QTest::addRow("hlg") << p({{"gamma", QStringLiteral("HLG")}}) << true;
        QTest::addRow("smpte st 2084 spelled out") << p({{"gamma", QStringLiteral("SMPTE ST-2084")}}) << true;
        // The peak is relative to SDR white, so the comparison must be strict: exactly 1.0 is
        // ordinary SDR.
        QTest::addRow("peak above 1") << p({{"sig-peak", 1.5}}) << true;
        QTest::addRow("peak exactly 1") << p({{"sig-peak", 1.0}}) << false;
        QTest::addRow("hdr light") << p({{"light", QStringLiteral("scene-referred HDR")}}) << true;
        QTest::addRow("plain sdr") << p({{"gamma", QStringLiteral("bt.1886")}, {"primaries", QStringLiteral("bt.709")},
            {"pixelformat", QStringLiteral("yuv420p")}})
                                   << false;
        QTest::addRow("nothing known") << QVariantMap() << false;
    }

    void hdr()
    {
        QFETCH(QVariantMap, params);
        QFETCH(bool, hdr);
        QCOMPARE(playbackHdrInfoFrom(params).isHdr, hdr);
    }

    void reportedLogMessages_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reported");
        for (const char *prefix : {"file", "vd", "ad", "cplayer", "stream"})
            QTest::addRow("%s", prefix) << QString::fromLatin1(prefix) << QStringLiteral("failed") << true;
        // For the ffmpeg prefix the text must begin with tcp:, so a failed connection is reported,
        // while the same word further along, as two rows below, is not.
        QTest::addRow("ffmpeg tcp") << QStringLiteral("ffmpeg") << QStringLiteral("tcp: Connection refused") << true;
        QTest::addRow("ffmpeg other") << QStringLiteral("ffmpeg") << QStringLiteral("hls: skipping") << false;
        QTest::addRow("ffmpeg tcp later in text")
            << QStringLiteral("ffmpeg") << QStringLiteral("http: tcp: x") << false;
        QTest::addRow("video output") << QStringLiteral("vo") << QStringLiteral("failed") << false;
        // A seek mpv cannot make is answered by the engine, in neither of its two lines.
        QTest::addRow("seek refused") << QStringLiteral("cplayer") << QStringLiteral("Cannot seek in this stream.")
                                      << false;
        // mpv sends this advice as a message of its own, so silencing only the refusal would still
        // let it through.
        QTest::addRow("seek refused, its advice")
            << QStringLiteral("cplayer") << QStringLiteral("You can force it with '--force-seekable=yes'.") << false;
        // The seek lines are filtered by their text, not by prefix, so other cplayer errors must
        // still be reported.
        QTest::addRow("other player error") << QStringLiteral("cplayer") << QStringLiteral("Cannot open file") << true;
    }

    void reportedLogMessages()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, text);
        QFETCH(bool, reported);
        QCOMPARE(isReportedMpvLogMessage(prefix, text), reported);
    }

    void demuxerOptions()
    {
        const QString network = mpvDemuxerLavfOptions(false);
        // The square brackets are mpv's quoting: without them the commas inside the whitelist
        // would split it into separate options. With file missing from the list, FFmpeg refuses
        // local files that a playlist names.
        QCOMPARE(network,
            QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                           "protocol_whitelist=[udp,rtp,tcp,tls,http,https,crypto]"));
        // Passing true changes nothing but the added file protocol. The whole string is compared,
        // so a new or reordered option has to be updated in both places.
        QCOMPARE(mpvDemuxerLavfOptions(true),
            QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                           "protocol_whitelist=[udp,rtp,tcp,tls,http,https,crypto,file]"));
    }
};

// The guiless main creates a QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestPlaybackMapping)
#include "tst_playback_mapping.moc"
