// Resumable media transfers against the Xtream stand-in's stream paths, the poster fetch, the
// HLS check and the offline folders.

#include "core/offline/offline_paths.h"
#include "core/offline/offline_transfer.h"

#include "test_support.h"
#include "xtream_stand_in.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <map>
#include <set>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Rows in transfers_data() spell this length out by hand ("10000", "bytes=10000-") and pick their
// cut points 5000 and 6000 below it, so changing it means changing them too.
constexpr qint64 kSize = 10000;

// Fires every timer on the next turn of the loop and keeps the delays asked for.
class InstantClock final : public Clock {
public:
    std::int64_t monotonicMs() const override { return 0; }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    TimerId schedule(Millis delay, std::function<void()> fn) override
    {
        delays.push_back(static_cast<int>(delay.count()));
        const TimerId id = m_next++;
        // Going through the event loop means fn never runs inside schedule(), so the caller holds
        // the id before the callback can fire. Cancellation is looked up at firing time, and since
        // ids only count up, a cancelled one cannot silence a later timer.
        QTimer::singleShot(0, [this, id, fn = std::move(fn)] {
            if (!m_cancelled.count(id))
                fn();
        });
        return id;
    }
    void cancel(TimerId id) override { m_cancelled.insert(id); }

    std::vector<int> delays;

private:
    TimerId m_next = 1;
    std::set<TimerId> m_cancelled;
};

QByteArray movieBytes()
{
    QByteArray data(kSize, Qt::Uninitialized);
    // The pattern starts 3, 10, 17 and repeats every 251 bytes. Byte 5000 is 114 while byte 0 is
    // 3, so a resumed body written at the wrong offset fails the content comparison instead of
    // matching by chance.
    for (qint64 i = 0; i < kSize; ++i)
        data[i] = static_cast<char>((i * 7 + 3) % 251);
    return data;
}

// The parent folder must already exist, because opening a QFile does not create it. A short write
// counts as failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// A file that cannot be opened reads as empty, so callers compare against non-empty content to
// tell the two apart.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DownloadTransferTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_media;
    std::unique_ptr<XtreamStandIn> m_xtream;
    QByteArray m_data = movieBytes();

    // Lists the Range header of each logged request in order of arrival. A request for the whole
    // file appears as an empty string, which is how the rows write it.
    QStringList rangesSent() const
    {
        QStringList ranges;
        for (const HttpRequest &r : m_xtream->requests())
            ranges.append(QString::fromLatin1(r.header("range")));
        return ranges;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(writeFile(m_media.filePath("movie.mp4"), m_data));
        QVERIFY(QDir(m_media.path()).mkpath("hls"));
        // The playlist is 9 + 17 + 14 = 40 bytes long, counting the leading newline, and the "HLS
        // playlist answer" row expects exactly that length.
        QVERIFY(writeFile(m_media.filePath("hls/index.m3u8"), "\n#EXTM3U\n#EXT-X-VERSION:3\nsegment000.ts\n"));
    }
    void init()
    {
        // Qt Test calls init() before every data row, so faults and the request log never carry
        // over from one row to the next.
        m_xtream = std::make_unique<XtreamStandIn>();
        m_xtream->setMediaDir(m_media.path());
        QVERIFY(m_xtream->listen());
        // An answer without a length: the body simply ends when the connection closes.
        m_xtream->server().route("/plain/movie.mp4", [this](const HttpRequest &) {
            HttpReply reply = HttpReply::text(m_data, 200, "video/mp4");
            reply.omitContentLength = true;
            return reply;
        });
    }
    void cleanup() { m_xtream.reset(); }

    void transfers_data()
    {
        QTest::addColumn<qint64>("partial"); // bytes on disk before the call (-1: no file)
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fault"); // switch on /movie/, for one request
        QTest::addColumn<QString>("outcome"); // final length, or the failure text
        QTest::addColumn<QStringList>("ranges");
        // Delays in milliseconds that the transfer asked the clock for, one per retry it made
        // itself.
        QTest::addColumn<QList<int>>("waits");
        // Lower bound for the first progress report, since chunk sizes are not fixed; 0 means that
        // no report may arrive at all.
        QTest::addColumn<qint64>("firstProgress");
        QTest::addColumn<qint64>("reportedTotal");

        const QString movie = "/movie/demo/orvanel/812.mp4";
        QTest::addRow("fresh") << -1LL << movie << ""
                               << "10000" << QStringList {""} << QList<int> {} << 1LL << kSize;
        // Progress counts the bytes already on disk, so the first report is at least 5001, and the
        // total is the whole 10000, not the 5000 still to come.
        QTest::addRow("resume at 5000") << 5000LL << movie << ""
                                        << "10000" << QStringList {"bytes=5000-"} << QList<int> {} << 5001LL << kSize;
        // A 200 answer carries the file from byte 0, so appending it to the 5000 bytes on disk
        // would corrupt the result. The transfer asks again without a range and counts from the
        // start.
        QTest::addRow("200 to a range request restarts")
            << 5000LL << movie << "no-range"
            << "10000" << QStringList {"bytes=5000-", ""} << QList<int> {600} << 1LL << kSize;
        // The last byte is number 9999, so a range from 10000 cannot be satisfied. The file on
        // disk is then taken as complete, and success comes without a progress report.
        QTest::addRow("416 with the file complete")
            << kSize << movie << ""
            << "10000" << QStringList {"bytes=10000-"} << QList<int> {} << 0LL << 0LL;
        QTest::addRow("truncated at 6000 resumes")
            << -1LL << movie << "close:6000"
            << "10000" << QStringList {"", "bytes=6000-"} << QList<int> {600} << 1LL << kSize;
        // With no answer at all the transfer fails at once and asks for no delay, unlike the next
        // row, where the head arrived and a retry follows.
        QTest::addRow("connection error before any byte")
            << -1LL << movie << "drop"
            << "Connection failed" << QStringList {""} << QList<int> {} << 0LL << 0LL;
        QTest::addRow("connection broken after the head")
            << 5000LL << movie << "close:0"
            << "10000" << QStringList {"bytes=5000-", "bytes=5000-"} << QList<int> {600} << 5001LL << kSize;
        // Without a length the total is reported as 0 while the received count still grows to the
        // file size.
        QTest::addRow("no content-length") << -1LL << "/plain/movie.mp4"
                                           << ""
                                           << "10000" << QStringList {""} << QList<int> {} << 1LL << 0LL;
        QTest::addRow("HLS playlist answer") << -1LL << "/movie/demo/orvanel/812.m3u8"
                                             << ""
                                             << "40" << QStringList {""} << QList<int> {} << 1LL << 40LL;
        QTest::addRow("redirect to another scheme")
            << -1LL << movie << "redirect:file"
            << "Redirect refused" << QStringList {""} << QList<int> {} << 0LL << 0LL;
        QTest::addRow("bad status without a file") << -1LL << movie << "status:404"
                                                   << "HTTP 404" << QStringList {""} << QList<int> {} << 0LL << 0LL;
        // A successful status with no body is an error, not a finished download of 0 bytes.
        QTest::addRow("empty body") << -1LL << movie << "blank"
                                    << "Empty response body" << QStringList {""} << QList<int> {} << 0LL << 0LL;
    }
    void transfers()
    {
        QFETCH(qint64, partial);
        QFETCH(QString, path);
        QFETCH(QString, fault);
        QFETCH(QString, outcome);
        QFETCH(QStringList, ranges);
        QFETCH(QList<int>, waits);
        QFETCH(qint64, firstProgress);
        QFETCH(qint64, reportedTotal);

        // times(1) limits a fault to one request, so a retry meets a healthy server. Rows with an
        // empty fault set none.
        if (fault == "no-range")
            m_xtream->setFault("/movie/", FaultSwitch::rangeIgnored().times(1));
        else if (fault == "close:6000")
            m_xtream->setFault("/movie/", FaultSwitch::closedAfter(6000).times(1));
        else if (fault == "close:0")
            m_xtream->setFault("/movie/", FaultSwitch::closedAfter(0).times(1));
        else if (fault == "drop") // every time: the network stack itself resends once
            m_xtream->setFault("/movie/", FaultSwitch::dropped());
        else if (fault == "redirect:file")
            m_xtream->setFault("/movie/", FaultSwitch::redirect("file:///etc/passwd").times(1));
        else if (fault == "status:404")
            m_xtream->setFault("/movie/", FaultSwitch::withStatus(404).times(1));
        else if (fault == "blank")
            m_xtream->setFault("/movie/", FaultSwitch::blank().times(1));

        QTemporaryDir dir;
        const QString target = dir.filePath("offline/vod_812.mp4");
        // With -1 the "offline" folder is missing too, so the download has to create it.
        if (partial >= 0) {
            QVERIFY(QDir().mkpath(dir.filePath("offline")));
            QVERIFY(writeFile(target, m_data.left(partial)));
        }
        InstantClock clock;
        StreamDownloadOptions options;
        options.clock = &clock;
        std::vector<std::pair<qint64, qint64>> progress;
        const QUrl url = m_xtream->baseUrl().resolved(QUrl(path));
        auto result = runTask(
            downloadStreamToFile(
                CancelToken(), target,
                [&progress](std::int64_t received, std::int64_t total) { progress.emplace_back(received, total); }, url,
                options),
            10000);
        QVERIFY(result.finished);

        // The network stack itself resends a request whose connection closed before it saw an
        // answer: repeats count once where the row expects none.
        QStringList sent = rangesSent();
        // With distinct ranges, {"", "", "bytes=6000-"} shrinks to {"", "bytes=6000-"}. The
        // "connection broken after the head" row expects the same range twice, so removing
        // duplicates would destroy its evidence; there only one surplus leading request is
        // dropped. Retries made by the transfer itself still show in the waits.
        if (QSet<QString>(ranges.begin(), ranges.end()).size() == ranges.size())
            sent.removeDuplicates();
        else if (sent.size() == ranges.size() + 1 && sent.at(0) == sent.at(1))
            sent.removeFirst(); // a connection closed before its head reached the stack
        QCOMPARE(sent, ranges);
        QCOMPARE(QList<int>(clock.delays.begin(), clock.delays.end()), waits);
        if (result.ok()) {
            QCOMPARE(QString::number(*result.value), outcome);
            // The returned value is the full length on disk, including bytes kept from an earlier
            // attempt.
            QCOMPARE(QFileInfo(target).size(), *result.value);
            if (path.endsWith(".mp4"))
                QCOMPARE(readFile(target), m_data);
        } else {
            QCOMPARE(result.errorText(), outcome);
            // The text alone does not prove the type: any exception other than DownloadError fails
            // the row.
            try {
                result.rethrow();
            } catch (const DownloadError &) {
            } catch (...) {
                QFAIL("not a download error");
            }
        }
        if (firstProgress > 0) {
            QVERIFY(!progress.empty());
            QCOMPARE(progress.front().first >= firstProgress, true);
            QCOMPARE(progress.back().second, reportedTotal);
            QCOMPARE(progress.back().first, QFileInfo(target).size());
        } else {
            QVERIFY(progress.empty());
        }
    }

    // Cancelling between chunks stops reading and leaves the partial file for a later resume.
    void cancellationStopsBetweenChunks()
    {
        // At most 3000 of the 10000 bytes arrive, so the transfer cannot finish before the
        // callback cancels it.
        m_xtream->setFault("/movie/", FaultSwitch::stalled(3000));
        QTemporaryDir dir;
        const QString target = dir.filePath("vod_812.mp4");
        CancelToken cancel;
        qint64 seen = 0;
        auto result = runTask(downloadStreamToFile(
                                  cancel, target,
                                  [&](std::int64_t received, std::int64_t) {
                                      seen = received;
                                      cancel.cancel();
                                  },
                                  m_xtream->baseUrl().resolved(QUrl("/movie/demo/orvanel/812.mp4"))),
            10000);
        QVERIFY(result.finished);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, result.rethrow());
        QVERIFY(seen > 0 && seen <= 3000);
        // A chunk is on disk by the time it is reported, so the file size equals the last count
        // seen.
        QCOMPARE(QFileInfo(target).size(), seen);
        // A single request shows that cancellation is not treated as a broken connection to be
        // retried.
        QCOMPARE(m_xtream->requests().size(), 1);

        // The token stays cancelled, so a new call with it ends the same way.
        auto again = runTask(downloadStreamToFile(cancel, target, {}, m_xtream->baseUrl()));
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, again.rethrow());
    }

    void onlyNetworkAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("file") << "file:///etc/passwd";
        QTest::addRow("data") << "data:text/plain,hi";
        // The scheme is acceptable here, but the host is empty.
        QTest::addRow("no host") << "http:///x";
    }
    void onlyNetworkAddressesAreFetched()
    {
        QFETCH(QString, url);
        QTemporaryDir dir;
        auto media = runTask(downloadStreamToFile(CancelToken(), dir.filePath("a.mp4"), {}, QUrl(url)));
        QCOMPARE(media.errorText(), QStringLiteral("Unsupported address"));
        // The same address makes the media download fail with an error, while the poster fetch
        // just returns false. Neither leaves a file behind.
        QCOMPARE(*runTask(downloadImageToFile(dir.filePath("a.poster"), QUrl(url))).value, false);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void postersAreFetchedOrSkipped()
    {
        QTemporaryDir dir;
        // The "nested" folder does not exist yet, so the fetch has to create it.
        const QString target = dir.filePath("nested/vod_812.poster");
        const QUrl poster = m_xtream->baseUrl().resolved(QUrl("/images/poster/812.svg"));
        QCOMPARE(*runTask(downloadImageToFile(target, poster)).value, true);
        QVERIFY(readFile(target).contains("<svg"));
        QVERIFY(!QFile::exists(target + ".tmp"));
        QCOMPARE(m_xtream->requests().last().header("user-agent"), kDownloadUserAgent);

        // A poster is optional: a server error or an empty address yields false rather than an
        // exception, and no file is left under the target name.
        m_xtream->setFault("/images/", FaultSwitch::withStatus(500));
        QCOMPARE(*runTask(downloadImageToFile(dir.filePath("b.poster"), poster)).value, false);
        QVERIFY(!QFile::exists(dir.filePath("b.poster")));
        QCOMPARE(*runTask(downloadImageToFile(dir.filePath("c.poster"), QUrl())).value, false);
    }

    void hlsManifestCheck_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("hls");
        QTest::addRow("playlist") << QByteArray("#EXTM3U\n#EXT-X-VERSION:3") << true;
        QTest::addRow("newline first") << QByteArray("\n#EXTM3U\n") << true;
        QTest::addRow("spaces and tabs first") << QByteArray(" \t\r\n#EXTM3U") << true;
        // Sixteen spaces put the marker at offset 16, too late to count, whereas the four blanks
        // in the row above still leave it in reach.
        QTest::addRow("marker past 16 bytes") << QByteArray("                #EXTM3U") << false;
        QTest::addRow("byte-order mark first") << QByteArray("\xEF\xBB\xBF#EXTM3U\n") << false;
        QTest::addRow("empty") << QByteArray() << false;
        // The explicit length 12 keeps the zero bytes, which would otherwise end the string at
        // once. The literal is split because the f of "ftyp" would be read as another hex digit of
        // \x18.
        QTest::addRow("media") << QByteArray("\x00\x00\x00\x18"
                                             "ftypmp42",
            12) << false;
    }
    void hlsManifestCheck()
    {
        QFETCH(QByteArray, head);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("f"), head));
        QTEST(fileLooksLikeHlsManifest(dir.filePath("f")), "hls");
        QCOMPARE(fileLooksLikeHlsManifest(dir.filePath("missing")), false);
    }

    void sizeHeaders_data()
    {
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<qint64>("total"); // -1: none
        QTest::addRow("full") << QByteArray("bytes 5000-9999/10000") << 10000LL;
        QTest::addRow("blanks") << QByteArray("bytes 0-1/ 42 ") << 42LL;
        QTest::addRow("unknown total") << QByteArray("bytes 0-1/*") << -1LL;
        QTest::addRow("no slash") << QByteArray("bytes 0-1") << -1LL;
        QTest::addRow("nothing after slash") << QByteArray("bytes 0-1/") << -1LL;
        QTest::addRow("last slash wins") << QByteArray("a/b/77") << 77LL;
    }
    void sizeHeaders()
    {
        QFETCH(QByteArray, contentRange);
        QFETCH(qint64, total);
        // An absent total becomes -1, matching the rows that expect none.
        QCOMPARE(_totalFromContentRange(contentRange).value_or(-1), total);
    }

    void offlineFolders_data()
    {
        QTest::addColumn<QString>("path"); // relative to the temporary folder
        QTest::addColumn<bool>("within");
        QTest::addRow("the root itself") << "Films" << true;
        QTest::addRow("a file inside") << "Films/vod_1.mp4" << true;
        QTest::addRow("a missing file inside") << "Films/sub/../vod_2.mp4" << true;
        // A plain prefix comparison would accept this path, since "Films2" begins with "Films".
        QTest::addRow("look-alike sibling") << "Films2/vod_1.mp4" << false;
        QTest::addRow("dot-dot escape") << "Films/../Films2/vod_1.mp4" << false;
        // The text of this path lies inside the root, but the link leads to Films2, so links must
        // be resolved before comparing.
        QTest::addRow("symlink out") << "Films/link/vod_1.mp4" << false;
        QTest::addRow("empty") << "" << false;
    }
    void offlineFolders()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        // The padding must be trimmed from the configured path. The call also creates the folder,
        // which the link made below needs as its parent.
        const QString root = offlineMediaRootPath(QStringLiteral("  ") + dir.filePath("Films") + QStringLiteral(" \n"));
        QVERIFY(QFileInfo(root).isDir());
        QVERIFY(QDir().mkpath(dir.filePath("Films2")));
        QVERIFY(QFile::link(dir.filePath("Films2"), dir.filePath("Films/link")));
        // An empty path is passed on as a null string, because joining it to the temporary folder
        // would test that folder instead.
        QTEST(isPathWithinOfflineRoot(path.isEmpty() ? QString() : dir.filePath(path), root), "within");
    }
};

QTEST_GUILESS_MAIN(DownloadTransferTest)
#include "tst_download_transfer.moc"
