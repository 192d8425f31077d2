// How playback ends on mp4 cut copies: a part of the table of playback_ending_table.h.

#include "cut_copy_walk.h"
#include "playback_ending_table.h"

using namespace orvanel::testing;

// Puts mp4 copies through the shared cut tables: both ending tables, ordinary and late cuts, go to
// the same row runner, and the walk has its own. Rows are added by the _data slots, which Qt Test
// calls before their tests.
class TestPlaybackEndingMP4Cut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void endsOnce_data() { addEndingRows(endingCutFaults()); }
    void endsOnce() { runEndingRow(QStringLiteral("mp4")); }
    void endsOnceAtALateCut_data() { addEndingRows(endingLateCutFaults()); }
    void endsOnceAtALateCut() { runEndingRow(QStringLiteral("mp4")); }
    void walksCutCopies_data() { addCutCopyWalkRows(); }
    void walksCutCopies() { runCutCopyWalk(QStringLiteral("mp4")); }
};

QTEST_GUILESS_MAIN(TestPlaybackEndingMP4Cut)
#include "tst_playback_ending_mp4_cut.moc"
