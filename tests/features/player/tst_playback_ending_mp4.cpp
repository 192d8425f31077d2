// How playback ends on mp4 whole copies on a server without ranges or that drops the connection: a part of the table of
// playback_ending_table.h.

#include "playback_ending_table.h"
#include "playback_no_range_table.h"

using namespace orvanel::testing;

class TestPlaybackEndingMP4 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void endsOnce_data() { addEndingRows(endingServerFaults()); }
    void endsOnce() { runEndingRow(QStringLiteral("mp4")); }
    void withoutRanges_data() { addNoRangeRows(); }
    void withoutRanges() { runNoRangeRow(QStringLiteral("mp4")); }
    void downloadedFilmEndsOnce() { runDownloadedFilmEnds(QStringLiteral("mp4")); }
};

QTEST_GUILESS_MAIN(TestPlaybackEndingMP4)
#include "tst_playback_ending_mp4.moc"
