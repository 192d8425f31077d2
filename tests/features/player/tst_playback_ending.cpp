// How the end of playback is decided, from orders of what libmpv tells: the film's own end, a
// copy cut short (its length stated by the container or read from its data), a seek that is
// slow, refused or lands at the end, and the viewer's play at the end.

#include "features/player/engine/playback_ending.h"

#include <QTest>

using namespace orvanel;

namespace {

PlaybackMicros at(double seconds)
{
    return PlaybackMicros(static_cast<qint64>(seconds * 1e6));
}

// "key=value" words of one step: read (bytes where the reader stands), stated (the stated size),
// eof (the cache reached the end of the data), cacheEnd (seconds), cached (bytes held), reader
// (seconds where playback reads), ahead (bytes cached ahead of it).
PlaybackDataSnapshot dataFrom(const QStringList &words)
{
    PlaybackDataSnapshot data;
    for (const QString &word : words) {
        const QString key = word.section(u'=', 0, 0);
        const QString value = word.section(u'=', 1);
        if (key == u"read")
            data.readAt = value.toLongLong();
        else if (key == u"stated")
            data.statedBytes = value.toLongLong();
        else if (key == u"eof")
            data.cacheAtEof = value == u"1";
        else if (key == u"cacheEnd")
            data.cacheEndSeconds = value.toDouble();
        else if (key == u"cached")
            data.cacheBytes = value.toLongLong();
        else if (key == u"reader")
            data.readerSeconds = value.toDouble();
        else if (key == u"ahead")
            data.aheadBytes = value.toLongLong();
    }
    return data;
}

// Runs the steps, separated by ';': "load [start]", "length S", "at S", "data ..." (what the
// cache tells from now on, also observed), "seek S", "restart", "refused", "end", "play".
PlaybackEnding run(const QString &script)
{
    PlaybackEnding ending;
    PlaybackDataSnapshot data;
    for (const QString &step : script.split(u';', Qt::SkipEmptyParts)) {
        QStringList words = step.split(u' ', Qt::SkipEmptyParts);
        const QString verb = words.takeFirst();
        if (verb == u"load")
            ending.load(words.isEmpty() ? std::nullopt : std::optional(at(words.first().toDouble())));
        else if (verb == u"length")
            ending.setDuration(at(words.first().toDouble()));
        else if (verb == u"at")
            ending.setPosition(at(words.first().toDouble()));
        else if (verb == u"data")
            ending.observeData(data = dataFrom(words));
        else if (verb == u"seek")
            ending.seekRequested(at(words.first().toDouble()));
        else if (verb == u"restart")
            ending.restarted();
        else if (verb == u"refused")
            ending.seekRefused();
        else if (verb == u"end")
            ending.dataEnded(data);
        else if (verb == u"play")
            ending.viewerPlayed();
        else
            qFatal("unknown step %s", qPrintable(verb));
    }
    return ending;
}

} // namespace

class TestPlaybackEnding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decides_data();
    void decides();
    void tellsACutCopyFromAnOverstatedLength_data();
    void tellsACutCopyFromAnOverstatedLength();
};

void TestPlaybackEnding::decides_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("playedToEnd");
    QTest::addColumn<bool>("cutLength");
    // The share stored for the place the script ends at; -1: none.
    QTest::addColumn<double>("share");

    const QString whole = QStringLiteral("data read=1000000 stated=1000000 eof=1 cacheEnd=10;");
    QTest::addRow("the film's own end") << "load; length 10; at 9.8;" + whole + "end"
                                        << "ended" << true << false << 1.0;
    QTest::addRow("a stream without a length stops: neither end nor short") << "load; at 5; end"
                                                                            << "ended" << false << false << -1.0;
    QTest::addRow("data ends mid-film, the container states the length")
        << "load; length 10; at 2; data read=200000 stated=1000000 eof=1 cacheEnd=2; end"
        << "short" << false << false << 0.2;
    QTest::addRow("the length read from data cut at three quarters")
        << "load; length 7.5; at 7.4; data read=750000 stated=1000000 eof=1 cacheEnd=7.5; end"
        << "short" << false << true << -1.0;
    // Known early, from the rate the data comes in: no share of the cut length is stored.
    QTest::addRow("a length far below what the stated size lasts, early")
        << "load; length 4; at 1; data read=100000 stated=1000000 eof=0 reader=1 cacheEnd=3.5 ahead=250000"
        << "playing" << false << true << -1.0;
    QTest::addRow("a whole film early on")
        << "load; length 15; at 1.5; data read=100000 stated=1000000 eof=0 reader=1.5 cacheEnd=4 ahead=150000"
        << "playing" << false << false << 0.1;
    // Playback reads a second before where the data ended, at the file's end: a tenth of a short
    // file is still ahead of it in the cache.
    QTest::addRow("a short film's own end, read a second before it")
        << "load; length 6; at 4.98; data read=352251 stated=391751 eof=1 reader=4.98 cacheEnd=6.016 ahead=40000; "
           "at 6; end"
        << "ended" << true << false << 1.0;
    // The whole file in the cache, its reader at the start: the stream's position is the reader's.
    QTest::addRow("a whole film cached at once")
        << "load; length 20; at 0.1; data read=72756 stated=3327036 eof=1 reader=0.1 cacheEnd=20 ahead=3900000"
        << "playing" << false << false << 0.005;
    // A downloaded file read to its last byte, stopped a frame past its length: mpv's step back to
    // the last frame reads the cache again, its reader taken back, and the rate looks like a cut's.
    const QString local = QStringLiteral(
        "load 18.5; length 20.021; at 20.021; data read=3325156 stated=3327036 eof=1 cached=3932480 reader=20 "
        "cacheEnd=20.02 ahead=2000; end; at 20.032;");
    QTest::addRow("a downloaded file's end stands when its cache is read again")
        << local + "data read=1500000 stated=3327036 eof=1 cached=3932480 reader=0 cacheEnd=20.02 ahead=500000"
        << "ended" << true << false << 1.0;
    QTest::addRow("a downloaded file read to its last byte at the length, after a rate that looked cut")
        << "load 16; length 20; at 16.5; data read=2700000 stated=3327036 eof=0 cached=900000 reader=16.5 "
           "cacheEnd=19 ahead=100000; at 20; data read=3325156 stated=3327036 eof=1 cached=3932480 reader=20 "
           "cacheEnd=20.02 ahead=2000; end"
        << "ended" << true << false << 1.0;
    QTest::addRow("an end from before a seek is stale") << "load; length 10; at 9.9;" + whole + "end; seek 2; end"
                                                        << "seeking" << true << false << 1.0;
    QTest::addRow("a slow seek back from the end, played at once, stays a seek")
        << "load; length 10; at 9.9;" + whole + "end; seek 2; play; end; end"
        << "seeking" << false << false << 0.99;
    QTest::addRow("a seek back from the end lands and plays on")
        << "load; length 10; at 9.9;" + whole + "end; seek 2; play; restart; at 3"
        << "playing" << false << false << 0.3;
    QTest::addRow("a seek that lands at the end ends there")
        << "load; length 10; at 3; seek 9.9; restart; at 9.95;" + whole + "end"
        << "ended" << true << false << 1.0;
    QTest::addRow("a refused seek at the end keeps the end")
        << "load; length 10; at 9.9;" + whole + "end; seek 2; refused"
        << "ended" << true << false << 1.0;
    QTest::addRow("a refused seek: the end met meanwhile is taken after")
        << "load; length 10; at 5; seek 9; at 9.9;" + whole + "end; refused; end"
        << "ended" << true << false << 1.0;
    QTest::addRow("play at the end leaves it")
        << "load; length 10; at 9.9;" + whole + "end; play; seek 0; restart; at 1"
        << "playing" << false << false << 0.1;
    QTest::addRow("a seek into bytes never sent stops at the length without data")
        << "load; length 10; at 3; seek 9.95; restart; at 10; data stated=1000000 eof=0 cached=0; end"
        << "short" << false << true << -1.0;
    QTest::addRow("played on to the length, the cache emptied by the step back")
        << "load; length 10; at 5; at 9.5; at 10; data stated=1000000 eof=0 cached=0; end"
        << "ended" << true << false << 1.0;
    QTest::addRow("a cut stop is left by a seek") << "load; length 10; at 2; data read=200000 stated=1000000 eof=1 "
                                                     "cacheEnd=2; end; seek 1; restart; at 1.5"
                                                  << "playing" << false << false << 0.15;
    QTest::addRow("a new load forgets the cut")
        << "load; length 7.5; at 7.4; data read=750000 stated=1000000 eof=1 cacheEnd=7.5; end; load 3; at 3.5"
        << "playing" << false << false << 0.47;
}

void TestPlaybackEnding::decides()
{
    QFETCH(QString, script);
    QFETCH(QString, state);
    QFETCH(bool, playedToEnd);
    QFETCH(bool, cutLength);
    QFETCH(double, share);

    const PlaybackEnding ending = run(script);
    static const QHash<PlaybackEnding::State, QString> names {
        {PlaybackEnding::State::Playing, QStringLiteral("playing")},
        {PlaybackEnding::State::Seeking, QStringLiteral("seeking")},
        {PlaybackEnding::State::Ended, QStringLiteral("ended")},
        {PlaybackEnding::State::StoppedShort, QStringLiteral("short")}};
    QCOMPARE(names.value(ending.state()), state);
    QCOMPARE(ending.playedToEnd(), playedToEnd);
    QCOMPARE(ending.endedShort(), state == u"short");
    QCOMPARE(ending.lengthFromCutData(), cutLength);
    const std::optional<double> stored = ending.progress(ending.position()).share;
    if (share < 0) {
        QVERIFY(!stored);
    } else {
        QVERIFY(stored);
        QVERIFY2(std::abs(*stored - share) < 0.01, qPrintable(QString::number(*stored)));
    }
}

// A stop short of the length is a cut copy's only when the data stopped before the stated size:
// a container that states more than its film holds stops there with all its bytes read.
void TestPlaybackEnding::tellsACutCopyFromAnOverstatedLength_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("cutShort");
    QTest::addRow("the stated size read, the length overstated")
        << "load; length 14; at 6; data read=990000 stated=1000000 eof=1 reader=6 cacheEnd=6; end" << false;
    QTest::addRow("data ends mid-film")
        << "load; length 10; at 2; data read=200000 stated=1000000 eof=1 cacheEnd=2; end" << true;
    // mpv stands at the target near the length, its reader where the data stopped long before.
    QTest::addRow("a seek past the cut, near the length")
        << "load; length 6; at 0.7; data read=49000 stated=392000 eof=1 reader=0.7 cacheEnd=0.72 ahead=1000; seek 5; "
           "restart; at 5; end"
        << true;
    // mpv stopped the moment the file loaded, before it read the length: judged again with it.
    QTest::addRow("a stop before the length was known")
        << "load; at 0.68; end; length 6; data read=48775 stated=392388 eof=1 reader=0.68 cacheEnd=0.72 ahead=1000; "
           "end"
        << true;
    // Sought a second before the length into bytes never sent: nothing read or cached there.
    QTest::addRow("a seek past the cut, nothing read or cached")
        << "load; length 6; at 2; seek 5; restart; at 5; data stated=392000 eof=1 cached=0; end" << true;
}

void TestPlaybackEnding::tellsACutCopyFromAnOverstatedLength()
{
    QFETCH(QString, script);
    QFETCH(bool, cutShort);
    const PlaybackEnding ending = run(script);
    QCOMPARE(ending.state(), PlaybackEnding::State::StoppedShort);
    QCOMPARE(ending.dataCutShort(), cutShort);
    QVERIFY(!ending.playedToEnd());
}

QTEST_GUILESS_MAIN(TestPlaybackEnding)
#include "tst_playback_ending.moc"
