// How playback ends on mp4 copies: the table of faults × actions (playback_ending_table.h).

#include "playback_ending_table.h"

using namespace orvanel::testing;

class TestPlaybackEndingMP4 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void endsOnce_data() { addEndingRows(); }
    void endsOnce()
    {
        QFETCH(QString, fault);
        QFETCH(QString, action);
        EndingRow(QStringLiteral("mp4"), fault, action).run();
    }
};

QTEST_GUILESS_MAIN(TestPlaybackEndingMP4)
#include "tst_playback_ending_mp4.moc"
