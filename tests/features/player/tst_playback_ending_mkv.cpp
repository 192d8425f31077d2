// How playback ends on mkv whole copies on a server without ranges or that drops the connection: a part of the table of
// playback_ending_table.h.

#include "playback_ending_table.h"
#include "playback_no_range_table.h"

using namespace orvanel::testing;

class TestPlaybackEndingMKV : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void endsOnce_data() { addEndingRows(endingServerFaults()); }
    void endsOnce() { runEndingRow(QStringLiteral("mkv")); }
    void withoutRanges_data() { addNoRangeRows(); }
    void withoutRanges() { runNoRangeRow(QStringLiteral("mkv")); }
    void downloadedFilmEndsOnce() { runDownloadedFilmEnds(QStringLiteral("mkv")); }
};

QTEST_GUILESS_MAIN(TestPlaybackEndingMKV)
#include "tst_playback_ending_mkv.moc"
