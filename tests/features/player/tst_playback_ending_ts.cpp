// How playback ends on ts whole copies on a server without ranges or that drops the connection: a part of the table of
// playback_ending_table.h.

#include "playback_ending_table.h"
#include "playback_no_range_table.h"

using namespace orvanel::testing;

class TestPlaybackEndingTS : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void endsOnce_data() { addEndingRows(endingServerFaults()); }
    void endsOnce() { runEndingRow(QStringLiteral("ts")); }
    void withoutRanges_data() { addNoRangeRows(); }
    void withoutRanges() { runNoRangeRow(QStringLiteral("ts")); }
    void downloadedFilmEndsOnce() { runDownloadedFilmEnds(QStringLiteral("ts")); }
};

QTEST_GUILESS_MAIN(TestPlaybackEndingTS)
#include "tst_playback_ending_ts.moc"
