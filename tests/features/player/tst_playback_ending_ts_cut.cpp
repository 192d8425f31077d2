// How playback ends on ts cut copies: a part of the table of playback_ending_table.h.

#include "cut_copy_walk.h"
#include "playback_ending_table.h"

using namespace orvanel::testing;

// Feeds the shared cut tables to their runners with ts as the container, so a change to a table or
// runner reaches this test too. initTestCase comes first, and without media Qt Test skips the rows
// instead of running them.
class TestPlaybackEndingTSCut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void endsOnce_data() { addEndingRows(endingCutFaults()); }
    void endsOnce() { runEndingRow(QStringLiteral("ts")); }
    void endsOnceAtALateCut_data() { addEndingRows(endingLateCutFaults()); }
    void endsOnceAtALateCut() { runEndingRow(QStringLiteral("ts")); }
    void walksCutCopies_data() { addCutCopyWalkRows(); }
    void walksCutCopies() { runCutCopyWalk(QStringLiteral("ts")); }
};

QTEST_GUILESS_MAIN(TestPlaybackEndingTSCut)
#include "tst_playback_ending_ts_cut.moc"
