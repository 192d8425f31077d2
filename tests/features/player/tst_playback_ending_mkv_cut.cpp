// How playback ends on mkv cut copies: a part of the table of playback_ending_table.h.

#include "cut_copy_walk.h"
#include "playback_ending_table.h"

using namespace orvanel::testing;

// Runs the shared ending tables and the cut-copy walk on mkv; the slots themselves add only the
// container name. Qt Test calls a _data slot before the slot it is named after, and a failed
// initTestCase skips the rest.
class TestPlaybackEndingMKVCut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void endsOnce_data() { addEndingRows(endingCutFaults()); }
    void endsOnce() { runEndingRow(QStringLiteral("mkv")); }
    void endsOnceAtALateCut_data() { addEndingRows(endingLateCutFaults()); }
    void endsOnceAtALateCut() { runEndingRow(QStringLiteral("mkv")); }
    void walksCutCopies_data() { addCutCopyWalkRows(); }
    void walksCutCopies() { runCutCopyWalk(QStringLiteral("mkv")); }
};

QTEST_GUILESS_MAIN(TestPlaybackEndingMKVCut)
#include "tst_playback_ending_mkv_cut.moc"
