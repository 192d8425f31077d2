// The Xtream client against the Xtream stand-in: transport failures and their messages, the
// decoding of answers (blank, wrong kind, invalid) and the off-thread threshold.

#include "core/api/xtream_client.h"
#include "log_capture.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvanel;
using namespace orvanel::testing;

// Makes the type usable as a test table column through QVariant; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(orvanel::testing::FaultSwitch)

namespace {

// A listening socket whose accept queue is full: connection attempts to it never complete,
// so the connect time-out is met for real on loopback.
class BlackHole {
public:
    // Plain socket calls are used because QTcpServer accepts incoming connections by itself, which
    // would keep emptying the queue.
    BlackHole()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The structure is zeroed, so the port is 0 and the system picks a free one.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The order matters: the port is known after bind(), and getsockname() then writes it back
        // into the same structure.
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_fd, 0) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("cannot open the black hole socket");
        // The port comes back in network byte order.
        m_port = ntohs(address.sin_port);
        // Never accepted: these fill the queue.
        for (int i = 0; i < 2; ++i) {
            auto *filler = new QTcpSocket;
            filler->connectToHost(QHostAddress::LocalHost, m_port);
            // The result is deliberately not checked: a filler that cannot connect within the 200
            // ms just finds the queue full already.
            filler->waitForConnected(200);
            // The fillers must stay alive as long as the object, since closing one could free a
            // place in the queue.
            m_fillers.append(filler);
        }
    }
    // The fillers have no parent object, so they are deleted here, before the listening socket is
    // closed.
    ~BlackHole()
    {
        qDeleteAll(m_fillers);
        ::close(m_fd);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QList<QTcpSocket *> m_fillers;
};

// A loopback port with nothing listening.
QString closedPortUrl()
{
    // Port 0 lets the system choose a free port. Once the probe is closed the number has no
    // listener, so a connection to it is refused at once instead of timing out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

FaultSwitch scripted(const QByteArray &body)
{
    FaultSwitch fault;
    fault.body = body;
    return fault;
}

// A JSON list of `chars` UTF-16 characters: ["xxx…"], the filler made of `unit` repeated.
QByteArray listOfLength(qsizetype chars, const QString &unit = QStringLiteral("x"))
{
    // The brackets and quotes take four characters. For 51,200 the filler is therefore 51,196
    // characters long; a `unit` of several characters that does not divide this evenly is topped
    // up with y. `chars` must be at least 4.
    const qsizetype fill = chars - 4;
    QString text = unit.repeated(fill / unit.size()) + QString(fill % unit.size(), u'y');
    return "[\"" + text.toUtf8() + "\"]";
}

// The credentials come first and the action is added when there is one, so a call without it is
// the plain login query.
XtreamQuery demoQuery(const QString &action = {})
{
    XtreamQuery query {
        {QStringLiteral("username"), QStringLiteral("demo")}, {QStringLiteral("password"), QStringLiteral("orvanel")}};
    if (!action.isEmpty())
        query.append({QStringLiteral("action"), action});
    return query;
}

} // namespace

class TestXtreamClient : public QObject {
    Q_OBJECT

private:
    // Replaced for each test and each table row, so faults and recorded requests do not carry
    // over.
    std::unique_ptr<XtreamStandIn> m_standIn;

private Q_SLOTS:
    // Qt Test runs this before every row, not just once per test function.
    void init()
    {
        m_standIn = std::make_unique<XtreamStandIn>();
        QVERIFY(m_standIn->listen());
    }
    void cleanup() { m_standIn.reset(); }

    // Each row names a target, a fault and both time limits, then the one message, kind and status
    // that must come out. The limits are chosen so that just one of them can be the cause.
    void failuresCarryOneShortMessage_data()
    {
        QTest::addColumn<QString>("target"); // "stand-in", "closed" or "black hole"
        QTest::addColumn<FaultSwitch>("fault");
        QTest::addColumn<int>("connectMs");
        QTest::addColumn<int>("receiveMs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status"); // -1: none

        const int badStatus = int(HttpErrorKind::BadStatus);
        const int connection = int(HttpErrorKind::Connection);
        const int connectTimeout = int(HttpErrorKind::ConnectTimeout);
        const int receiveTimeout = int(HttpErrorKind::ReceiveTimeout);
        const QString standIn = QStringLiteral("stand-in");

        QTest::addRow("404") << standIn << FaultSwitch::withStatus(404) << 2000 << 2000
                             << QStringLiteral("Server error: 404") << badStatus << 404;
        // The body the server sends along must not find its way into the message.
        QTest::addRow("503 with a body") << standIn << FaultSwitch::withStatus(503, "maintenance") << 2000 << 2000
                                         << QStringLiteral("Server error: 503") << badStatus << 503;
        // Connected at once, then nothing: the wait for the answer is the receive limit's,
        // even though the connect limit is the shorter one.
        QTest::addRow("accepts, then silence") << standIn << FaultSwitch::delayed(4000) << 300 << 1000
                                               << QStringLiteral("Server response timeout") << receiveTimeout << -1;
        // The answer has begun here, yet a body that stops arriving counts as a receive time-out
        // like complete silence does.
        QTest::addRow("body stalls") << standIn << FaultSwitch::stalled(20) << 2000 << 300
                                     << QStringLiteral("Server response timeout") << receiveTimeout << -1;
        // The receive limit is far longer, so a quick failure can come from the connect limit
        // alone.
        QTest::addRow("connection never completes") << QStringLiteral("black hole") << FaultSwitch() << 300 << 5000
                                                    << QStringLiteral("Connection timeout") << connectTimeout << -1;
        // Refused and dropped connections share one kind but have different messages: in the first
        // case the server was never reached.
        QTest::addRow("refused") << QStringLiteral("closed") << FaultSwitch() << 2000 << 2000
                                 << QStringLiteral("Cannot reach server") << connection << -1;
        QTest::addRow("dropped") << standIn << FaultSwitch::dropped() << 2000 << 2000
                                 << QStringLiteral("Network error: Connection closed by the server") << connection
                                 << -1;
        // The target of the redirect is refused by its scheme. The failure carries no status,
        // although a redirect answer has one.
        QTest::addRow("redirect to another scheme")
            << standIn << FaultSwitch::redirect("ftp://127.0.0.1/player_api.php") << 2000 << 2000
            << QStringLiteral("Network error: Redirect to an unsupported address refused")
            << int(HttpErrorKind::Redirect) << -1;
    }

    void failuresCarryOneShortMessage()
    {
        QFETCH(QString, target);
        QFETCH(FaultSwitch, fault);
        QFETCH(int, connectMs);
        QFETCH(int, receiveMs);
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFETCH(int, status);

        // Declared outside the branch because the socket has to stay open until both requests
        // below have ended.
        std::unique_ptr<BlackHole> blackHole;
        QString base = m_standIn->serverUrl();
        if (target == u"closed") {
            base = closedPortUrl();
        } else if (target == u"black hole") {
            blackHole = std::make_unique<BlackHole>();
            base = blackHole->url();
        }
        m_standIn->setFault(QStringLiteral("/player_api.php"), fault);

        XtreamClient client(base, Millis(connectMs), Millis(receiveMs));
        // Both calls share the transport; the JSON call and the raw one fail alike.
        const auto json = runTask(client.get(demoQuery(), XtreamJsonType::Object), 8000);
        const auto raw = runTask(client.getRawText(demoQuery(QStringLiteral("get_live_streams"))), 8000);
        // The same checks run on both errors, so the two calls cannot drift apart in how they
        // report a failure.
        for (const std::exception_ptr &error : {json.error, raw.error}) {
            QVERIFY(error);
            // An exception_ptr cannot be inspected directly; throwing it again is the way to reach
            // the typed error.
            try {
                std::rethrow_exception(error);
            } catch (const HttpError &e) {
                QCOMPARE(e.message(), message);
                QCOMPARE(int(e.kind()), kind);
                // An absent status is mapped to -1 to match the table.
                QCOMPARE(e.httpStatus().value_or(-1), status);
                if (status > 0)
                    QCOMPARE(e.response()->status, status);
            } catch (...) {
                QFAIL(qPrintable(QStringLiteral("unexpected failure: ") + exceptionText(std::current_exception())));
            }
            // The query carries the credentials: no error text may show them.
            const QString text = exceptionText(error);
            // The first word is the password from demoQuery(), the second is part of the request
            // path, so an address copied into the message is caught even if its query was cut off.
            QVERIFY2(!text.contains(QStringLiteral("orvanel")) && !text.contains(QStringLiteral("player_api")),
                qPrintable(text));
        }
    }

    // Runs the real default limits on a fake clock, so 30 seconds pass in a fraction of one.
    void defaultTimeoutsOnTheClock()
    {
        // Connected at once, then silence: nothing happens at 15 s (the connect limit ended
        // with the connection), the answer times out at 30 s.
        m_standIn->setFault(QStringLiteral("/player_api.php"), FaultSwitch::delayed(10'000));
        FakeClock clock;
        XtreamClient client(m_standIn->serverUrl(), XtreamClient::kDefaultConnectTimeout,
            XtreamClient::kDefaultReceiveTimeout, nullptr, clock);
        std::optional<QString> failure;
        // The coroutine reaches its variables through the closure, so `watch` must live until the
        // task has ended; both are locals of this function and `task` goes first.
        auto watch = [&]() -> QCoro::Task<> {
            auto request = client.get(demoQuery(), XtreamJsonType::Object);
            try {
                co_await std::move(request);
                // Success sets the variable as well, so the check after 29,999 ms catches an early
                // answer and not just an early error.
                failure = QString();
            } catch (const HttpError &e) {
                failure = e.message();
            }
        };
        auto task = watch();
        // The clock may not move before the request has arrived. Advanced too soon, it would run
        // into the connect limit instead.
        QTRY_COMPARE(m_standIn->requests().size(), 1);
        // Real time for the client to notice the connection and start waiting for the answer.
        QTest::qWait(50);
        // Well past the 15 seconds of the connect limit and one millisecond short of the receive
        // limit.
        clock.advance(Millis(29'999));
        // Gives a time-out that fired too early the chance to be delivered before the check.
        QTest::qWait(50);
        QVERIFY(!failure);
        // Reaches 30,000 ms exactly, so the limit itself already counts as expired.
        clock.advance(Millis(1));
        QTRY_VERIFY(failure.has_value());
        QCOMPARE(*failure, QStringLiteral("Server response timeout"));
    }

    // Three outcomes are kept apart: data of the wanted kind, no data, and a format error. Valid
    // JSON of the wrong kind and blank text are "none"; text that is not JSON is an error.
    void answersAreDecodedByKind_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected"); // XtreamJsonType
        QTest::addColumn<QString>("outcome"); // "none", "object", "list", "format error"

        const int object = int(XtreamJsonType::Object);
        const int list = int(XtreamJsonType::List);
        QTest::addRow("object") << QByteArray("{\"user_info\":{}}") << object << QStringLiteral("object");
        QTest::addRow("list") << QByteArray("[{\"a\":1}]") << list << QStringLiteral("list");
        // An empty list is what some servers send in place of an object, so it must not be
        // reported as a failure.
        QTest::addRow("empty list for an object") << QByteArray("[]") << object << QStringLiteral("none");
        QTest::addRow("object for a list") << QByteArray("{\"error\":1}") << list << QStringLiteral("none");
        QTest::addRow("text for an object") << QByteArray("\"ok\"") << object << QStringLiteral("none");
        QTest::addRow("empty") << QByteArray() << object << QStringLiteral("none");
        QTest::addRow("blank") << QByteArray("  \r\n\t ") << list << QStringLiteral("none");
        // A no-break space, a byte order mark, a plain space and an ideographic space: all of it
        // counts as blank.
        QTest::addRow("blank with no-break space and BOM")
            << QByteArray("\xC2\xA0\xEF\xBB\xBF \xE3\x80\x80") << list << QStringLiteral("none");
        // JSON itself allows just space, tab, carriage return and line feed around a value. The
        // byte order mark and the line separator U+2028 at the end must be removed before parsing.
        QTest::addRow("padded with BOM and white space")
            << QByteArray("\xEF\xBB\xBF\n [1,2] \xE2\x80\xA8") << list << QStringLiteral("list");
        QTest::addRow("html error page") << QByteArray("<html>Bad gateway</html>") << object
                                         << QStringLiteral("format error");
        QTest::addRow("truncated") << QByteArray("[{\"a\":1},") << list << QStringLiteral("format error");
        // Cutting off the closing quote and bracket leaves 59,998 characters, still above the
        // threshold, so the error has to travel back from the background thread.
        QTest::addRow("large and truncated")
            << listOfLength(60'000).chopped(2) << list << QStringLiteral("format error");
    }

    void answersAreDecodedByKind()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        QFETCH(QString, outcome);

        m_standIn->setFault(QStringLiteral("/player_api.php"), scripted(body));
        XtreamClient client(m_standIn->serverUrl());
        const auto result = runTask(client.get(demoQuery(), XtreamJsonType(expected)), 8000);
        if (outcome == u"format error") {
            // Tells a request that ended with an error from one that was still running when the
            // wait was over.
            QVERIFY(result.finished);
            QVERIFY_THROWS_EXCEPTION(XtreamFormatError, result.rethrow());
            return;
        }
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(result.value->status, 200);
        const auto &data = result.value->data;
        if (outcome == u"none") {
            // The call succeeded with status 200 and simply has nothing to offer, which callers
            // must handle apart from errors.
            QVERIFY(!data);
        } else {
            QVERIFY(data);
            // Both kinds are compared, so data that is neither an object nor a list would fail
            // too.
            QCOMPARE(data->IsObject(), outcome == u"object");
            QCOMPARE(data->IsArray(), outcome == u"list");
        }
    }

    // The threshold is 51,200 characters and includes that number. It is measured on the trimmed
    // text in UTF-16 characters, so neither padding nor multi-byte encoding may push an answer
    // over it.
    void largeAnswersAreDecodedOffTheCallingThread_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("background");

        QTest::addRow("51,199 characters") << listOfLength(51'199) << false;
        QTest::addRow("51,200 characters") << listOfLength(51'200) << true;
        // With its padding the body has 51,204 characters; without it, it stays one below the
        // threshold.
        QTest::addRow("51,199 after trimming") << QByteArray("   ") + listOfLength(51'199) + "\n\n" << false;
        // "é" takes two bytes: the count is of characters, not bytes.
        QTest::addRow("51,199 characters in 76,000 bytes") << listOfLength(51'199, QStringLiteral("é")) << false;
        QTest::addRow("51,200 characters in 76,000 bytes") << listOfLength(51'200, QStringLiteral("é")) << true;
        // Three bytes for each filler character: 51,195 x 3 + 4 = 153,589 bytes, and still not
        // large.
        QTest::addRow("51,199 characters in 153,000 bytes") << listOfLength(51'199, QStringLiteral("€")) << false;
        QTest::addRow("160,000 bytes") << listOfLength(160'000) << true;
    }

    void largeAnswersAreDecodedOffTheCallingThread()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, background);

        m_standIn->setFault(QStringLiteral("/player_api.php"), scripted(body));
        // Has to exist before the request so that the message is recorded.
        LogCapture log({"orvanel.xtream"});
        XtreamClient client(m_standIn->serverUrl());
        const auto result = runTask(client.get(demoQuery(), XtreamJsonType::List), 8000);
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QVERIFY(result.value->data && result.value->data->IsArray());
        // The four characters of brackets and quotes added back give the length of the trimmed
        // body, which shows that the text survived the decoding in full length.
        QCOMPARE(json::toQString((*result.value->data)[0]).size() + 4, QString::fromUtf8(body.trimmed()).size());
        // The result looks the same on either path, so the log line is what tells them apart.
        QCOMPARE(log.count(QStringLiteral("answer decoded in the background")), background ? 1 : 0);
    }

    // A null QByteArray in the second column means that no text is expected at all, not an empty
    // one.
    void rawTextIsTrimmed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("text"); // null: none

        QTest::addRow("list") << QByteArray("[{\"stream_id\":1}]") << QByteArray("[{\"stream_id\":1}]");
        // The same characters are trimmed as in the decoding call, so both treat a blank answer
        // alike.
        QTest::addRow("padded") << QByteArray("\xEF\xBB\xBF \n[]\t\xC2\xA0") << QByteArray("[]");
        QTest::addRow("inner spaces kept") << QByteArray(" [ 1 , 2 ] ") << QByteArray("[ 1 , 2 ]");
        QTest::addRow("blank") << QByteArray(" \n ") << QByteArray();
        QTest::addRow("empty") << QByteArray() << QByteArray();
        // The raw call does not parse, so text that is not JSON is handed on and any error shows
        // up when the caller decodes it.
        QTest::addRow("not JSON, passed as is") << QByteArray(" oops ") << QByteArray("oops");
    }

    void rawTextIsTrimmed()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, text);

        m_standIn->setFault(QStringLiteral("/player_api.php"), scripted(body));
        XtreamClient client(m_standIn->serverUrl());
        const auto result = runTask(client.getRawText(demoQuery(QStringLiteral("get_live_streams"))), 8000);
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        if (text.isNull()) {
            // Two levels: the request gave a result, and that result holds no text.
            QVERIFY(!*result.value);
        } else {
            QVERIFY(*result.value);
            QCOMPARE((*result.value)->toByteArray(), text);
        }
    }

    // The text is kept as the chunks in which it came in, so a multi-byte space may be cut in two.
    // Trimming has to look across chunk borders in both directions.
    void rawTextTrimsAcrossChunks_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QByteArray>("text");

        // U+3000 (E3 80 80), U+00A0 (C2 A0) and U+FEFF (EF BB BF) split between chunks.
        QTest::addRow("one chunk") << QList<QByteArray>({" [1] "}) << QByteArray("[1]");
        // The first chunk is just the lead byte E3. Whether it belongs to a space is known once
        // the next chunk has been read.
        QTest::addRow("ideographic space split at the start")
            << QList<QByteArray>({"\xE3", "\x80\x80[", "1]"}) << QByteArray("[1]");
        // Seen from the end, A0 is a space when C2 comes before it, and that byte sits in the
        // previous chunk.
        QTest::addRow("no-break space split at the end")
            << QList<QByteArray>({"[1", "]\xC2", "\xA0"}) << QByteArray("[1]");
        QTest::addRow("BOM split over three chunks")
            << QList<QByteArray>({"\xEF", "\xBB", "\xBF{}"}) << QByteArray("{}");
        // Whole chunks drop out at both ends, and the empty one in the middle must not stop the
        // scan or count as an end.
        QTest::addRow("white space chunks on both ends")
            << QList<QByteArray>({"  ", "\n", "[", "", "1,2", "]", "\t", " "}) << QByteArray("[1,2]");
        QTest::addRow("all blank") << QList<QByteArray>({" ", "\xC2", "\xA0", "\n"}) << QByteArray();
        // A lone A0 byte is not a no-break space, nor is a stray continuation byte.
        QTest::addRow("invalid bytes kept") << QList<QByteArray>({"\xA0[]", "\x80"}) << QByteArray("\xA0[]\x80");
        // The cuts fall inside letters here; their bytes must not be mistaken for parts of a
        // space.
        QTest::addRow("multi-byte text kept")
            << QList<QByteArray>({"\xC3", "\xA9t\xC3", "\xA9"}) << QByteArray("\xC3\xA9t\xC3\xA9");
    }

    void rawTextTrimsAcrossChunks()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QByteArray, text);
        XtreamRawText raw(chunks);
        // Size and emptiness refer to the trimmed text, not to the sum of the chunks.
        QCOMPARE(raw.size(), text.size());
        QCOMPARE(raw.isEmpty(), text.isEmpty());
        QCOMPARE(raw.toByteArray(), text);
        // This comes last because it moves the text out: the checks before it need the content,
        // and afterwards the object must be empty.
        QCOMPARE(raw.takeByteArray(), text);
        QVERIFY(raw.isEmpty());
    }

    // The same threshold as above, tested directly on the chunked text, where characters have to
    // be counted without joining the chunks first.
    void largeTextCountsCharactersAcrossChunks()
    {
        // 51,200 characters, "é" split between chunks everywhere.
        const QByteArray whole = listOfLength(51'200, QStringLiteral("é"));
        QList<QByteArray> chunks;
        // The step is odd on purpose. After the two opening bytes every "é" starts at an even
        // offset, so the first cut, at 4095, splits the one that starts at 4094.
        for (qsizetype i = 0; i < whole.size(); i += 4095)
            chunks.append(whole.mid(i, 4095));
        XtreamRawText raw(chunks);
        QVERIFY(raw.isLarge());
        QCOMPARE(raw.takeByteArray(), whole);
        // Four bytes off the end remove one "é" and the closing quote and bracket; with these two
        // put back the text has 51,199 characters, one below the threshold.
        XtreamRawText shorter({whole.left(whole.size() - 4) + "\"]"});
        QVERIFY(!shorter.isLarge());
    }

    // The password holds characters that have a meaning in an address: + & = # / ? as well as a
    // space and a non-ASCII letter. Each must arrive unchanged, or the login fails.
    void queryKeepsItsOrderAndEveryCharacter()
    {
        const QString password = QStringLiteral("p+ss&w=rd#1 é/?");
        m_standIn->setCredentials(QStringLiteral("jo hn"), password);
        // The extra slash at the end of the server address must not double the one before the
        // path, which the path check below confirms.
        XtreamClient client(m_standIn->serverUrl() + QStringLiteral("/"));
        const XtreamQuery query {{QStringLiteral("username"), QStringLiteral("jo hn")},
            {QStringLiteral("password"), password}, {QStringLiteral("action"), QStringLiteral("get_vod_info")},
            {QStringLiteral("vod_id"), QStringLiteral("201")}};
        const auto result = runTask(client.get(query, XtreamJsonType::Object), 8000);
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        // The stand-in only answers the detail to the right account.
        QVERIFY(result.value->data && json::member(*result.value->data, "info"));

        const HttpRequest &request = m_standIn->requests().last();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QStringLiteral("/player_api.php"));
        QCOMPARE(request.queryValue(QStringLiteral("password")), password);
        QCOMPARE(request.queryValue(QStringLiteral("username")), QStringLiteral("jo hn"));
        QStringList keys;
        for (const auto &item : request.query.queryItems())
            keys.append(item.first);
        // The parameters are sent in the order in which the caller listed them, neither sorted nor
        // regrouped.
        QCOMPARE(keys, QStringList({"username", "password", "action", "vod_id"}));
    }
};

QTEST_GUILESS_MAIN(TestXtreamClient)
#include "tst_xtream_client.moc"
