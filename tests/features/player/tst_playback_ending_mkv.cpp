// How playback ends on mkv copies: the table of faults × actions (playback_ending_table.h).

#include "playback_ending_table.h"

using namespace orvanel::testing;

class TestPlaybackEndingMKV : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void endsOnce_data() { addEndingRows(); }
    void endsOnce()
    {
        QFETCH(QString, fault);
        QFETCH(QString, action);
        EndingRow(QStringLiteral("mkv"), fault, action).run();
    }
};

QTEST_GUILESS_MAIN(TestPlaybackEndingMKV)
#include "tst_playback_ending_mkv.moc"
