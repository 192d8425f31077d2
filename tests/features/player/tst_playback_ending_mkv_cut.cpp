// How playback ends on mkv cut copies: a part of the table of playback_ending_table.h.

#include "playback_ending_table.h"

using namespace orvanel::testing;

class TestPlaybackEndingMKVCut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void endsOnce_data() { addEndingRows(endingCutFaults()); }
    void endsOnce() { runEndingRow(QStringLiteral("mkv")); }
};

QTEST_GUILESS_MAIN(TestPlaybackEndingMKVCut)
#include "tst_playback_ending_mkv_cut.moc"
