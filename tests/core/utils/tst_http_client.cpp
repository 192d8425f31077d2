/*
 * Runs HttpClient against two local servers and checks what callers observe: answers, error kinds,
 * timeouts, cancellation, streaming, redirects and hooks. A test sets a route or an override, runs
 * the request through runTask, and compares the result with what the server logged. The helpers at
 * the top reduce a finished task to an error kind or an optional HttpError, so data rows can state
 * their expected outcome as a value. The servers live as long as the test object, so an override
 * is taken away before the checks, as a failed check returns at once.
 */
#include "core/utils/http_client.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

using namespace orvanel;
using orvanel::testing::HttpReply;
using orvanel::testing::HttpRequest;
using orvanel::testing::runTask;
using orvanel::testing::TaskResult;
using orvanel::testing::TestHttpServer;

// Needed for addColumn and QFETCH to carry these two types through the test data tables.
Q_DECLARE_METATYPE(orvanel::testing::HttpReply)
Q_DECLARE_METATYPE(orvanel::RedirectPolicy)

namespace {

// Outcomes that are not an HttpError, kept negative so that they can share one int column with the
// error kinds cast to int.
constexpr int kNoError = -1;
constexpr int kOtherFailure = -2;
constexpr int kUnfinished = -3;

// The kind of HttpError the task failed with, kNoError when it succeeded.
template<typename T> int failureKind(const TaskResult<T> &result)
{
    // Tested before the error, so a task that did not finish in time is not taken for a success
    // merely because it has no error yet.
    if (!result.finished)
        return kUnfinished;
    if (!result.error)
        return kNoError;
    try {
        std::rethrow_exception(result.error);
    } catch (const HttpError &e) {
        return static_cast<int>(e.kind());
    } catch (...) {
        return kOtherFailure;
    }
}

// Gives nullopt both when the task did not fail and when it failed with another type, so callers
// check the optional before using it.
template<typename T> std::optional<HttpError> httpError(const TaskResult<T> &result)
{
    try {
        result.rethrow();
    } catch (const HttpError &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// Matches the exception type alone; a failure of another kind gives false, just as success does.
template<typename T> bool wasCancelled(const TaskResult<T> &result)
{
    try {
        result.rethrow();
    } catch (const OperationCancelled &) {
        return true;
    } catch (...) {
    }
    return false;
}

// Gives a body of exact length with recognisable content: digits(12) is "012345678901", and 0 or
// less gives an empty array.
QByteArray digits(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += char('0' + i % 10);
    return out;
}

} // namespace

class HttpClientTest : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    TestHttpServer m_other; // a second origin (another port)

    QUrl url(const QString &pathAndQuery, const TestHttpServer *server = nullptr) const
    {
        // Resolves against the server's base address, which brings in the port; the first server
        // is used when none is named.
        return (server ? server : &m_server)->baseUrl().resolved(QUrl(pathAndQuery));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        QVERIFY(m_other.listen());
    }

    // Qt Test calls this before each data row as well, so the request counts checked in a row do
    // not include those of the row before.
    void init()
    {
        m_server.clearLog();
        m_other.clearLog();
    }

    void sendsMethodHeadersAndBodyAndReadsTheAnswer()
    {
        // Puts method and body into the answer, so one comparison of the body covers both as they
        // arrived at the server.
        m_server.route(QStringLiteral("/echo"), [](const HttpRequest &request) {
            return HttpReply::text(request.method + ' ' + request.body, 201).header("X-Trace", "abc");
        });
        HttpClient client;
        HttpRequestOptions options;
        options.method = "PUT";
        options.url = url(QStringLiteral("/echo?a=1"));
        options.body = "payload";
        options.headers = {{"x-token", "old"}, {"Accept", "text/plain"}};
        options.setHeader("X-Token", "new"); // replaces whatever the case
        const auto result = runTask(client.send(options));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(result.value->status, 201);
        QCOMPARE(result.value->body, QByteArray("PUT payload"));
        QCOMPARE(result.value->header("x-trace"), QByteArray("abc"));
        // Asks for the header in another case than before, since header names are matched without
        // regard to case.
        QCOMPARE(result.value->header("CONTENT-TYPE"), QByteArray("text/plain"));
        QCOMPARE(result.value->finalUrl, options.url);
        // The last logged request is the one just sent. The reference is used before the next
        // request adds to the log.
        const HttpRequest &seen = m_server.requests().constLast();
        QCOMPARE(seen.header("x-token"), QByteArray("new"));
        QCOMPARE(seen.header("accept"), QByteArray("text/plain"));
        QCOMPARE(seen.queryValue(QStringLiteral("a")), QStringLiteral("1"));

        // No content type is given here, so the one the server sees comes from postJson itself.
        const auto json = runTask(client.postJson(url(QStringLiteral("/echo")), "{\"k\":1}"));
        QVERIFY(json.ok());
        QCOMPARE(json.value->body, QByteArray("POST {\"k\":1}"));
        QCOMPARE(m_server.requests().constLast().header("content-type"), QByteArray("application/json"));
    }

    void statusDecidesTheOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("throwOnErrorStatus");
        QTest::addColumn<bool>("throws");

        QTest::addRow("200") << 200 << true << false;
        QTest::addRow("204 no body") << 204 << true << false;
        QTest::addRow("304 is no error") << 304 << true << false;
        QTest::addRow("400 throws") << 400 << true << true;
        QTest::addRow("404 throws") << 404 << true << true;
        QTest::addRow("503 throws") << 503 << true << true;
        // The same status as the row above, but a caller that turns throwing off gets an ordinary
        // response.
        QTest::addRow("404 returned when asked") << 404 << false << false;
        QTest::addRow("500 returned when asked") << 500 << false << false;
    }

    void statusDecidesTheOutcome()
    {
        QFETCH(int, status);
        QFETCH(bool, throwOnErrorStatus);
        QFETCH(bool, throws);
        // HTTP allows no body with 204 and 304. For the others the status is part of the text, for
        // example "detail-404".
        const QByteArray body = status == 204 || status == 304 ? QByteArray() : "detail-" + QByteArray::number(status);
        m_server.setOverride(QStringLiteral("/status"), HttpReply::text(body, status));
        HttpClient client;
        HttpRequestOptions options;
        options.throwOnErrorStatus = throwOnErrorStatus;
        const auto result = runTask(client.get(url(QStringLiteral("/status")), options));
        // Removed before the first check, because a failing check would return and leave the
        // override in place for later tests.
        m_server.setOverride(QStringLiteral("/status"), std::nullopt);

        QVERIFY(result.finished);
        if (throws) {
            const auto error = httpError(result);
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpErrorKind::BadStatus);
            QCOMPARE(error->httpStatus(), std::optional<int>(status));
            // The error carries the whole response, so a caller can still read the server's
            // explanation in the body.
            QVERIFY(error->response());
            QCOMPARE(error->response()->body, body);
        } else {
            QVERIFY2(result.ok(), qPrintable(result.errorText()));
            QCOMPARE(result.value->status, status);
            QCOMPARE(result.value->body, body);
        }
    }

    void connectAndReceiveTimeoutsAreToldApart_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<int>("connectMs");
        QTest::addColumn<int>("receiveMs");
        QTest::addColumn<bool>("asDefaults");
        QTest::addColumn<int>("expected");

        const QByteArray body = digits(100);
        HttpReply late = HttpReply::text(body);
        // 400 ms is well above the 100 ms connect limit used with it, and 60 ms well below 300, so
        // a slow machine does not change the outcome.
        late.delayMs = 400;
        HttpReply slowButInTime = late;
        slowButInTime.delayMs = 60;
        HttpReply stalled = HttpReply::text(body);
        // Sends 10 of the 100 bytes and then nothing more, so the head arrives and only the
        // receive limit can end the wait.
        stalled.stallAfterBytes = 10;
        HttpReply trickled = HttpReply::text(body);
        trickled.chunkSize = 10;
        trickled.chunkDelayMs = 40; // ~400 ms in all, never 150 ms of silence
        HttpReply gapped = trickled;
        // Each pause of 300 ms is longer than the 100 ms receive limit of its row, so the second
        // chunk already comes too late.
        gapped.chunkDelayMs = 300;

        const int connect = static_cast<int>(HttpErrorKind::ConnectTimeout);
        const int receive = static_cast<int>(HttpErrorKind::ReceiveTimeout);
        QTest::addRow("head too late") << late << 100 << 5000 << false << connect;
        // The head takes 400 ms against a receive limit of 100 ms and still succeeds, so the
        // receive timer must not run while the head is awaited.
        QTest::addRow("head late, no connect limit") << late << 0 << 100 << false << kNoError;
        QTest::addRow("head in time") << slowButInTime << 300 << 300 << false << kNoError;
        QTest::addRow("body stalls") << stalled << 1000 << 150 << false << receive;
        // Neither limit applies to the stalled body, so the request lasts until the token is
        // cancelled. That ends in OperationCancelled, which failureKind reports as kOtherFailure.
        QTest::addRow("body stalls, no receive limit") << stalled << 1000 << 0 << false << kOtherFailure;
        QTest::addRow("trickle restarts the receive timer") << trickled << 1000 << 150 << false << kNoError;
        QTest::addRow("gap between chunks") << gapped << 1000 << 100 << false << receive;
        QTest::addRow("client defaults: head too late") << late << 100 << 5000 << true << connect;
        QTest::addRow("client defaults: body stalls") << stalled << 1000 << 150 << true << receive;
    }

    void connectAndReceiveTimeoutsAreToldApart()
    {
        QFETCH(HttpReply, reply);
        QFETCH(int, connectMs);
        QFETCH(int, receiveMs);
        QFETCH(bool, asDefaults);
        QFETCH(int, expected);

        m_server.setOverride(QStringLiteral("/slow"), reply);
        HttpClient client;
        HttpRequestOptions options;
        // Zero in the table means no limit and becomes nullopt, not a timeout of zero length.
        const auto limit = [](int ms) { return ms > 0 ? std::optional<Millis>(ms) : std::nullopt; };
        if (asDefaults) {
            // Leaves the request's own limits unset, so these rows show that the client's defaults
            // are used in their place.
            client.setDefaultTimeouts(limit(connectMs), limit(receiveMs));
        } else {
            options.connectTimeout = limit(connectMs);
            options.receiveTimeout = limit(receiveMs);
        }
        // A stall with no receive limit is still waiting when the test cancels it.
        CancelToken giveUp;
        options.cancel = giveUp;
        QTimer cancelTimer;
        cancelTimer.setSingleShot(true);
        connect(&cancelTimer, &QTimer::timeout, this, [&giveUp] { giveUp.cancel(); });
        // Later than the timeouts in the failing rows and earlier than the 3000 ms given to
        // runTask, so it only decides the row without a receive limit.
        cancelTimer.start(1000);
        const auto result = runTask(client.get(url(QStringLiteral("/slow")), options), 3000);
        m_server.setOverride(QStringLiteral("/slow"), std::nullopt);
        QCOMPARE(failureKind(result), expected);
        if (expected == kNoError)
            QCOMPARE(result.value->body, reply.body);
    }

    void timeoutsRunOnTheInjectedClock()
    {
        HttpReply late = HttpReply::text("late");
        // Longer than the 2000 ms that runTask waits in real time, so the answer cannot arrive
        // first and only the fake clock can end the request.
        late.delayMs = 3000;
        m_server.setOverride(QStringLiteral("/fake"), late);
        FakeClock clock;
        HttpClient client(nullptr, nullptr, clock);
        HttpRequestOptions options;
        options.connectTimeout = Millis(60'000);
        auto task = client.get(url(QStringLiteral("/fake")), options);
        // A minute on the fake clock passes in an instant of real time.
        QTimer::singleShot(50, [&clock] { clock.advance(Millis(60'000)); });
        const auto result = runTask(std::move(task), 2000);
        m_server.setOverride(QStringLiteral("/fake"), std::nullopt);
        QCOMPARE(failureKind(result), static_cast<int>(HttpErrorKind::ConnectTimeout));
        // The request must not leave a timer behind on a clock that it shares with others.
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void cancellationAbortsTheRequest_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addRow("before sending") << QStringLiteral("before");
        QTest::addRow("waiting for the head") << QStringLiteral("head");
        QTest::addRow("while the body streams") << QStringLiteral("body");
    }

    void cancellationAbortsTheRequest()
    {
        QFETCH(QString, when);
        HttpReply reply;
        if (when == u"head") {
            reply = HttpReply::text("never");
            // The head would come after 5 seconds, beyond the 3000 ms allowed for the task, so
            // only the cancellation can end this row in time.
            reply.delayMs = 5000;
        } else {
            // An endless body, so the request cannot complete before the cancellation takes
            // effect. The "before" row uses it too but never gets as far as reading it.
            reply.stream = [](qint64) { return QByteArray("tick"); };
            reply.streamIntervalMs = 10;
        }
        m_server.setOverride(QStringLiteral("/cancel"), reply);

        HttpClient client;
        CancelToken token;
        HttpRequestOptions options;
        options.cancel = token;
        int chunksAfterCancel = 0;
        // In the "body" row the first chunk cancels from within the callback. Any chunk delivered
        // after that is counted, and the count has to stay zero.
        options.onChunk = [&](QByteArrayView) {
            if (token.isCancelled())
                ++chunksAfterCancel;
            else if (when == u"body")
                token.cancel();
        };
        if (when == u"before")
            token.cancel();
        else if (when == u"head")
            QTimer::singleShot(50, [&token] { token.cancel(); });
        QElapsedTimer elapsed;
        elapsed.start();
        const auto result = runTask(client.get(url(QStringLiteral("/cancel")), options), 3000);
        m_server.setOverride(QStringLiteral("/cancel"), std::nullopt);
        QVERIFY(result.finished);
        QVERIFY2(wasCancelled(result), qPrintable(result.errorText()));
        // Sets a bound well below the 3000 ms limit, so a cancellation that takes effect only
        // after a long wait fails too.
        QVERIFY(elapsed.elapsed() < 2000);
        QCOMPARE(chunksAfterCancel, 0);
        // A token that is already cancelled must keep the request from reaching the server at all.
        QCOMPARE(m_server.requestCount(QStringLiteral("/cancel")), when == u"before" ? 0 : 1);
    }

    void streamedBodyGoesToTheCallback_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("streamed");
        QTest::addRow("200 streamed") << 200 << true;
        QTest::addRow("206 streamed") << 206 << true;
        QTest::addRow("404 body kept for the error") << 404 << false;
    }

    void streamedBodyGoesToTheCallback()
    {
        QFETCH(int, status);
        QFETCH(bool, streamed);
        const QByteArray body = digits(64 * 1024);
        HttpReply reply = HttpReply::text(body, status);
        // Splits the 64 KiB body into eight pieces with pauses, so that the client sees it arrive
        // in more than one part.
        reply.chunkSize = 8 * 1024;
        reply.chunkDelayMs = 5;
        m_server.setOverride(QStringLiteral("/stream"), reply);
        HttpClient client;
        HttpRequestOptions options;
        // Lets the 404 row return a response instead of throwing, so all rows can be checked in
        // the same way.
        options.throwOnErrorStatus = false;
        QByteArray received;
        int chunks = 0;
        options.onChunk = [&](QByteArrayView chunk) {
            received += chunk.toByteArray();
            ++chunks;
        };
        const auto result = runTask(client.get(url(QStringLiteral("/stream")), options));
        m_server.setOverride(QStringLiteral("/stream"), std::nullopt);
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(result.value->status, status);
        if (streamed) {
            QCOMPARE(received, body);
            // The exact number is left open because the network may join or split the pieces the
            // server writes.
            QVERIFY(chunks > 1);
            // A streamed body is handed over only once: what went to the callback is not also
            // collected in the response.
            QVERIFY(result.value->body.isEmpty());
        } else {
            // An error body bypasses the callback, so a receiver that writes chunks to a file,
            // say, does not store an error page as content.
            QCOMPARE(chunks, 0);
            QCOMPARE(result.value->body, body);
        }
    }

    void headOnlyExchangeNeverReadsTheBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addRow("endless 200") << 200;
        QTest::addRow("endless 404 without throwing") << 404;
    }

    void headOnlyExchangeNeverReadsTheBody()
    {
        QFETCH(int, status);
        HttpReply reply;
        reply.status = status;
        reply.stream = [](qint64) { return QByteArray(16 * 1024, 'x'); }; // never ends
        reply.streamIntervalMs = 10;
        m_server.setOverride(QStringLiteral("/endless"), reply);
        HttpClient client;
        HttpRequestOptions options;
        options.throwOnErrorStatus = false;
        int heads = 0;
        int chunks = 0;
        // Returning false ends the exchange after the head. Neither 200 nor 404 equals 0, so this
        // stops in both rows.
        options.onHead = [&](const HttpResponse &head) {
            ++heads;
            return head.status == 0; // never: stop at every head
        };
        options.onChunk = [&](QByteArrayView) { ++chunks; };
        const auto result = runTask(client.get(url(QStringLiteral("/endless")), options));
        m_server.setOverride(QStringLiteral("/endless"), std::nullopt);
        // Stopping at the head counts as success with an empty body, not as a cancellation or a
        // broken connection.
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(result.value->status, status);
        QCOMPARE(heads, 1);
        QCOMPARE(chunks, 0);
        QVERIFY(result.value->body.isEmpty());
    }

    void redirectsFollowThePolicy_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<RedirectPolicy>("policy");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("finalPath");
        QTest::addColumn<QByteArray>("finalBody");

        const int redirect = static_cast<int>(HttpErrorKind::Redirect);
        QTest::addRow("relative 302") << "/r/relative" << RedirectPolicy::Follow << QByteArray("GET") << kNoError
                                      << "/target" << QByteArray("GET target");
        // The target is on the same server, so the stricter policy has to allow it.
        QTest::addRow("relative 302 same origin") << "/r/relative" << RedirectPolicy::SameOrigin << QByteArray("GET")
                                                  << kNoError << "/target" << QByteArray("GET target");
        QTest::addRow("none keeps the 302")
            << "/r/relative" << RedirectPolicy::None << QByteArray("GET") << kNoError << "/r/relative" << QByteArray();
        // The POST arrives as "GET target", without the body, which shows that both the method and
        // the payload were dropped.
        QTest::addRow("303 turns POST into GET") << "/r/see-other" << RedirectPolicy::Follow << QByteArray("POST")
                                                 << kNoError << "/target" << QByteArray("GET target");
        // A 307 keeps method and body, so the echo is "POST target body".
        QTest::addRow("307 repeats the POST") << "/r/temporary" << RedirectPolicy::Follow << QByteArray("POST")
                                              << kNoError << "/target" << QByteArray("POST target body");
        QTest::addRow("cross origin followed") << "/r/other" << RedirectPolicy::Follow << QByteArray("GET") << kNoError
                                               << "/elsewhere" << QByteArray("GET elsewhere");
        QTest::addRow("cross origin refused")
            << "/r/other" << RedirectPolicy::SameOrigin << QByteArray("GET") << redirect << "" << QByteArray();
        QTest::addRow("loop past the limit")
            << "/r/loop" << RedirectPolicy::Follow << QByteArray("GET") << redirect << "" << QByteArray();
        QTest::addRow("to a file address")
            << "/r/file" << RedirectPolicy::Follow << QByteArray("GET") << redirect << "" << QByteArray();
    }

    void redirectsFollowThePolicy()
    {
        QFETCH(QString, start);
        QFETCH(RedirectPolicy, policy);
        QFETCH(QByteArray, method);
        QFETCH(int, expected);
        QFETCH(QString, finalPath);
        QFETCH(QByteArray, finalBody);

        // Builds a route handler for a name. The inner lambda copies the name, because it is
        // called after the reference parameter has gone. A request with a body has it appended
        // after a space.
        const auto echo = [](const QByteArray &name) {
            return [name](const HttpRequest &r) {
                return HttpReply::text(r.method + ' ' + name + (r.body.isEmpty() ? "" : " " + r.body));
            };
        };
        m_server.route(QStringLiteral("/target"), echo("target"));
        // Takes echo by value, since the route belongs to a server that outlives this function.
        m_other.route(QStringLiteral("/elsewhere"), [echo](const HttpRequest &r) {
            // Credentials of the first origin must not travel along.
            if (!r.header("authorization").isEmpty())
                return HttpReply::text("leaked", 500);
            return echo("elsewhere")(r);
        });
        // Resolved against "/r/relative", "../target" becomes "/target"; comparing the final path
        // shows that the client did this.
        m_server.route(
            QStringLiteral("/r/relative"), [](const HttpRequest &) { return HttpReply::redirect("../target"); });
        m_server.route(
            QStringLiteral("/r/see-other"), [](const HttpRequest &) { return HttpReply::redirect("/target", 303); });
        m_server.route(
            QStringLiteral("/r/temporary"), [](const HttpRequest &) { return HttpReply::redirect("/target", 307); });
        // An absolute address with the other server's port, which alone makes it a different
        // origin, as the host is the same.
        const QByteArray elsewhere = url(QStringLiteral("/elsewhere"), &m_other).toEncoded();
        m_server.route(
            QStringLiteral("/r/other"), [elsewhere](const HttpRequest &) { return HttpReply::redirect(elsewhere); });
        m_server.route(QStringLiteral("/r/loop"), [](const HttpRequest &) { return HttpReply::redirect("/r/loop"); });
        m_server.route(
            QStringLiteral("/r/file"), [](const HttpRequest &) { return HttpReply::redirect("file:///etc/passwd"); });

        HttpClient client;
        HttpRequestOptions options;
        options.method = method;
        options.url = url(start);
        options.redirects = policy;
        // Small enough that the loop row ends quickly, and enough for the single hop of the other
        // rows.
        options.maxRedirects = 3;
        if (method == "POST") {
            options.body = "body";
            options.setHeader("Content-Type", "text/plain");
        }
        // Set in every row, so the handler for "/elsewhere" can notice whether it was carried to
        // the second origin.
        options.setHeader("Authorization", "Bearer secret");
        const auto result = runTask(client.send(options));
        QCOMPARE(failureKind(result), expected);
        if (expected == kNoError) {
            QCOMPARE(result.value->finalUrl.path(), finalPath);
            QCOMPARE(result.value->body, finalBody);
            // Without following, the 302 itself is the answer, and it is not treated as an error.
            if (policy == RedirectPolicy::None)
                QCOMPARE(result.value->status, 302);
        } else {
            const auto error = httpError(result);
            QVERIFY(error && error->response());
            QVERIFY(!error->httpStatus()); // a refused redirect is not a 4xx for the retry policy
            // A refused redirect must be refused before anything is sent to the new address.
            QCOMPARE(m_other.requestCount(QStringLiteral("/elsewhere")), 0);
        }
        // The first request plus three followed redirects makes four requests; the fourth redirect
        // exceeds the limit and fails.
        if (start == u"/r/loop")
            QCOMPARE(m_server.requestCount(QStringLiteral("/r/loop")), options.maxRedirects + 1);
    }

    void connectionFailures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addRow("dropped") << QStringLiteral("drop");
        QTest::addRow("refused") << QStringLiteral("refused");
        QTest::addRow("closed mid-body") << QStringLiteral("truncated");
        QTest::addRow("not an http address") << QStringLiteral("file");
    }

    void connectionFailures()
    {
        QFETCH(QString, what);
        QUrl target = url(QStringLiteral("/fail"));
        HttpReply reply;
        if (what == u"drop") {
            reply.dropConnection = true;
        } else if (what == u"truncated") {
            // Promises more than it sends, then closes.
            reply = HttpReply::text("short");
            // Announces 1000 bytes for a body of 5. The server's own length header is left out so
            // that it does not contradict this one.
            reply.header("Content-Length", "1000").omitContentLength = true;
        } else if (what == u"refused") {
            // Listening first yields a port that was really free, and closing the server makes a
            // connection to it fail at once.
            auto closed = std::make_unique<TestHttpServer>();
            QVERIFY(closed->listen());
            target = url(QStringLiteral("/fail"), closed.get());
            closed.reset(); // nobody listens on that port any more
        } else {
            target = QUrl::fromLocalFile(QStringLiteral("/etc/hostname"));
        }
        // Set in every row, but the "refused" and "file" rows aim at another address and do not
        // meet it.
        m_server.setOverride(QStringLiteral("/fail"), reply);
        HttpClient client;
        const auto result = runTask(client.get(target));
        m_server.setOverride(QStringLiteral("/fail"), std::nullopt);
        QCOMPARE(failureKind(result), static_cast<int>(HttpErrorKind::Connection));
        // The comparison above has already returned unless the failure is an HttpError, so the
        // optional is filled here.
        QVERIFY(!httpError(result)->httpStatus());
    }

    void errorTextNeverNamesTheAddress_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<int>("kind");
        HttpReply late = HttpReply::text("x");
        // Beyond the connect limit of 100 ms that every row uses, so this reply fails before its
        // head arrives.
        late.delayMs = 500;
        HttpReply stalled = HttpReply::text(digits(50));
        stalled.stallAfterBytes = 5;
        HttpReply dropped;
        dropped.dropConnection = true;
        QTest::addRow("status") << HttpReply::text("no", 403) << static_cast<int>(HttpErrorKind::BadStatus);
        QTest::addRow("connect") << late << static_cast<int>(HttpErrorKind::ConnectTimeout);
        QTest::addRow("receive") << stalled << static_cast<int>(HttpErrorKind::ReceiveTimeout);
        QTest::addRow("connection") << dropped << static_cast<int>(HttpErrorKind::Connection);
        // The target has a scheme the client does not follow, and carries a password in its query,
        // so the text must not quote the redirect address either.
        QTest::addRow("redirect") << HttpReply::redirect("ftp://host/get.php?password=hunter2")
                                  << static_cast<int>(HttpErrorKind::Redirect);
    }

    void errorTextNeverNamesTheAddress()
    {
        QFETCH(HttpReply, reply);
        QFETCH(int, kind);
        m_server.setOverride(QStringLiteral("/get.php"), reply);
        HttpClient client;
        HttpRequestOptions options;
        options.connectTimeout = Millis(100);
        options.receiveTimeout = Millis(100);
        const QUrl target = url(QStringLiteral("/get.php?username=alice&password=hunter2"));
        const auto result = runTask(client.get(target, options));
        m_server.setOverride(QStringLiteral("/get.php"), std::nullopt);
        QCOMPARE(failureKind(result), kind);
        const QString text = result.errorText();
        QVERIFY(!text.isEmpty());
        // Looks for the user name, password, path, host and port separately, as a message with
        // only part of the address would also give it away.
        for (const QString &part : {QStringLiteral("hunter2"), QStringLiteral("alice"), QStringLiteral("get.php"),
                 QStringLiteral("127.0.0.1"), QString::number(m_server.port())})
            QVERIFY2(!text.contains(part), qPrintable(text));
    }

    void requestHooksRunInOrderBeforeEverySend()
    {
        // Answers with both headers joined by '|', so the body shows what the hooks had set when
        // the request was sent.
        m_server.route(QStringLiteral("/hooked"), [](const HttpRequest &r) {
            return HttpReply::text(r.header("authorization") + '|' + r.header("x-order"));
        });
        HttpClient client;
        int runs = 0;
        // Suspends before it changes anything, so the request must wait for a hook to end and not
        // merely start it. The options come by reference, and the changes made here are what gets
        // sent.
        client.addRequestHook([&runs](HttpRequestOptions &o) -> QCoro::Task<> {
            co_await sleepFor(Clock::system(), Millis(5)); // e.g. reading a stored token
            ++runs;
            // A missing entry reads as false, so requests are authorised unless the caller opts
            // out through extra.
            if (!o.extra.value(QStringLiteral("skipAuth")).toBool())
                o.setHeader("Authorization", "Bearer t1");
            o.setHeader("X-Order", "first");
        });
        client.addRequestHook([](HttpRequestOptions &o) -> QCoro::Task<> {
            // Appends to the value the first hook set. In the reverse order, or with both running
            // at once, the result would not be "first,second".
            o.setHeader("X-Order", o.header("X-Order") + ",second");
            co_return;
        });
        const auto authed = runTask(client.get(url(QStringLiteral("/hooked"))));
        QVERIFY2(authed.ok(), qPrintable(authed.errorText()));
        QCOMPARE(authed.value->body, QByteArray("Bearer t1|first,second"));

        HttpRequestOptions skip;
        skip.extra.insert(QStringLiteral("skipAuth"), true);
        const auto anonymous = runTask(client.get(url(QStringLiteral("/hooked")), skip));
        QVERIFY(anonymous.ok());
        // Nothing before the '|' means that no Authorization header was sent, while the rest of
        // the hook still ran.
        QCOMPARE(anonymous.value->body, QByteArray("|first,second"));
        // One run for each of the two requests.
        QCOMPARE(runs, 2);
    }

    void errorHookReplaysA401Once_data()
    {
        QTest::addColumn<bool>("refreshWorks");
        QTest::addColumn<bool>("throwOnErrorStatus");
        QTest::addRow("refreshed and replayed") << true << true;
        QTest::addRow("replayed for a caller reading statuses") << true << false;
        QTest::addRow("refresh rejected: the replayed 401 stands") << false << true;
    }

    void errorHookReplaysA401Once()
    {
        QFETCH(bool, refreshWorks);
        QFETCH(bool, throwOnErrorStatus);
        m_server.route(QStringLiteral("/private"), [](const HttpRequest &r) {
            return r.header("authorization") == "Bearer fresh" ? HttpReply::text("secret data")
                                                               : HttpReply::text("expired", 401);
        });
        HttpClient client;
        QByteArray token = "stale";
        int hookCalls = 0;
        // Refers to the token instead of copying it, so the replay passes through this hook again
        // and picks up the refreshed value.
        client.addRequestHook([&token](HttpRequestOptions &o) -> QCoro::Task<> {
            o.setHeader("Authorization", "Bearer " + token);
            co_return;
        });
        client.addErrorHook(
            [&](const HttpRequestOptions &o, const HttpError &error) -> QCoro::Task<std::optional<HttpResponse>> {
                ++hookCalls;
                // nullopt lets the error stand. The "replayed" mark ends the recursion: the replay
                // goes through the same client, and a second 401 would otherwise start another
                // replay, and so on.
                if (error.httpStatus() != 401 || o.extra.value(QStringLiteral("replayed")).toBool())
                    co_return std::nullopt;
                co_await sleepFor(Clock::system(), Millis(5)); // the refresh round trip
                if (refreshWorks)
                    token = "fresh";
                // A copy, because the options are passed as const, and the mark belongs to the
                // replay alone.
                HttpRequestOptions replay = o;
                replay.extra.insert(QStringLiteral("replayed"), true);
                // The replay's response takes the place of the failed one. If the replay throws,
                // its error leaves the hook and reaches the original caller.
                co_return co_await client.send(replay);
            });
        HttpRequestOptions options;
        options.throwOnErrorStatus = throwOnErrorStatus;
        const auto result = runTask(client.get(url(QStringLiteral("/private")), options));
        // The original request and one replay in every row, whether or not the refresh worked.
        QCOMPARE(m_server.requestCount(QStringLiteral("/private")), 2);
        if (refreshWorks) {
            QVERIFY2(result.ok(), qPrintable(result.errorText()));
            QCOMPARE(result.value->body, QByteArray("secret data"));
            // Also holds for the caller with throwOnErrorStatus off: the hook is asked about the
            // 401 although that caller would have received it as a response.
            QCOMPARE(hookCalls, 1);
        } else {
            QCOMPARE(hookCalls, 2); // the replay's own failure reached the hook, which let it pass
            const auto error = httpError(result);
            QVERIFY(error);
            QCOMPARE(error->httpStatus(), std::optional<int>(401));
        }
    }

    void clientDestroyedMidRequestFailsCleanly()
    {
        HttpReply late = HttpReply::text("late");
        late.delayMs = 300;
        m_server.setOverride(QStringLiteral("/gone"), late);
        auto client = std::make_unique<HttpClient>();
        auto task = client->get(url(QStringLiteral("/gone")));
        // Fires while runTask is turning the loop, long before the answer due at 300 ms, so the
        // client goes while its request is open. The task holds on after its client and must end
        // with an error instead of waiting for good.
        QTimer::singleShot(30, [&client] { client.reset(); });
        const auto result = runTask(std::move(task), 2000);
        m_server.setOverride(QStringLiteral("/gone"), std::nullopt);
        QCOMPARE(failureKind(result), static_cast<int>(HttpErrorKind::Connection));
    }
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_http_client.moc"
