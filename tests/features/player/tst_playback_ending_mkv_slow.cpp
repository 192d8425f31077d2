// How playback ends on mkv whole copies on a server slower than the seek bound: a part of the table of
// playback_ending_table.h.

#include "playback_ending_table.h"

using namespace orvanel::testing;

class TestPlaybackEndingMKVSlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void endsOnce_data() { addEndingRows(endingSlowServerFaults()); }
    void endsOnce() { runEndingRow(QStringLiteral("mkv")); }
};

QTEST_GUILESS_MAIN(TestPlaybackEndingMKVSlow)
#include "tst_playback_ending_mkv_slow.moc"
