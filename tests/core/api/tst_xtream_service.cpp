// The Xtream service against the Xtream stand-in: every call of the provider API decoded into
// records, the answers of the wrong kind, the fault switches, where large lists are decoded,
// and the providers that follow the active credential.

#include "core/api/xtream_service.h"
#include "core/models/credential_notifier.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/provider.h"
#include "log_capture.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// Lets a FaultSwitch travel through a test data column and QFETCH. The macro specializes a global
// template, so it stands outside the namespaces.
Q_DECLARE_METATYPE(orvanel::testing::FaultSwitch)

namespace {

// Sets the answer's body and leaves the other switches at their defaults. callOutlivesItsService
// adds a delay to the result.
FaultSwitch scripted(const QByteArray &body)
{
    FaultSwitch fault;
    fault.body = body;
    return fault;
}

// A list of `count` JSON objects made by `item(i)`.
QByteArray listOf(int count, const std::function<QByteArray(int)> &item)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += item(i);
    }
    return out + ']';
}

// Ids and names count from 1, so the last of `count` categories is named "Cat <count>".
// whereListsAreDecoded uses that to check the end of the list.
QByteArray categories(int count)
{
    return listOf(count, [](int i) {
        return "{\"category_id\":\"" + QByteArray::number(i + 1) + "\",\"category_name\":\"Cat "
            + QByteArray::number(i + 1) + "\",\"parent_id\":0}";
    });
}

// One movie whose name pads the answer to exactly `chars` characters.
QByteArray oneMovieOfLength(qsizetype chars)
{
    // Head and tail take 24 + 3 = 27 characters, so a length of 51,200 leaves a name of 51,173.
    // `chars` must be at least 27. The text is plain ASCII, so bytes and characters agree.
    const QByteArray head = "[{\"stream_id\":7,\"name\":\"";
    const QByteArray tail = "\"}]";
    return head + QByteArray(chars - head.size() - tail.size(), 'm') + tail;
}

// Which decoding path a call took, from the debug and gate lines.
struct Paths {
    int pauses = 0;
    int categoryJobs = 0;
    int answerJobs = 0;
    QStringList gateLines;
};

// Reads the path from the wording of the log lines, so a changed message in the service shows up
// here as a count of 0. The capture must have been running before the call was made.
Paths pathsOf(const LogCapture &log)
{
    Paths paths;
    paths.pauses = log.count(QStringLiteral("[XTREAM] decoding paused after element"));
    paths.categoryJobs = log.count(QStringLiteral("[XTREAM] categories decoded in the background"));
    paths.answerJobs = log.count(QStringLiteral("[XTREAM] answer decoded in the background"));
    for (const QString &line : log.lines()) {
        if (line.startsWith(QStringLiteral("[GATE] ")))
            paths.gateLines.append(line);
    }
    return paths;
}

QStringList ids(const QList<StreamItem> &items)
{
    QStringList out;
    for (const auto &item : items)
        out.append(QString::number(item.streamId));
    return out;
}

// Empty when the task holds no error, so exceptionText is not asked about a null exception.
template<typename T> QString failureText(const TaskResult<T> &result)
{
    return result.error ? exceptionText(result.error) : QString();
}

} // namespace

class TestXtreamService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<XtreamStandIn> m_standIn;
    // Services receive this as a plain pointer, so it has to stay alive while their calls run.
    // cleanup releases it after the test function has returned.
    std::unique_ptr<CatalogIsolateGate> m_gate;

    XtreamService service(
        const QString &user = QStringLiteral("demo"), const QString &password = QStringLiteral("orvanel"))
    {
        Credential credential = Credential::fromXtreamInput(m_standIn->serverUrl(), user, password);
        return XtreamService(
            std::make_shared<XtreamClient>(credential.baseUrl(), Millis(3000), Millis(3000)), credential, m_gate.get());
    }

private Q_SLOTS:
    void init()
    {
        m_standIn = std::make_unique<XtreamStandIn>();
        // A failure here makes Qt Test skip the test function, so no test runs against a server
        // that is not listening.
        QVERIFY(m_standIn->listen());
        m_gate = std::make_unique<CatalogIsolateGate>(8);
    }
    void cleanup()
    {
        m_standIn.reset();
        m_gate.reset();
    }

    // runTask finishes one call before the next starts, so the order of the recorded requests is
    // fixed. Whole targets are compared: the order of the query parameters counts too, with the
    // credentials first, then the action, then its arguments. The short guide adds a limit of 2
    // unasked, and the account call has no action at all.
    void everyCallIsSignedInOrder()
    {
        const XtreamService api = service();
        QVERIFY(runTask(api.getLiveCategories()).ok());
        QVERIFY(runTask(api.getVodStreams(QStringLiteral("10"))).ok());
        QVERIFY(runTask(api.getSeriesInfo(301)).ok());
        QVERIFY(runTask(api.getShortEpg(101)).ok());
        QVERIFY(runTask(api.getAccountInfo()).ok());

        const QList<QByteArray> expected = {
            "/player_api.php?username=demo&password=orvanel&action=get_live_categories",
            "/player_api.php?username=demo&password=orvanel&action=get_vod_streams&category_id=10",
            "/player_api.php?username=demo&password=orvanel&action=get_series_info&series_id=301",
            "/player_api.php?username=demo&password=orvanel&action=get_short_epg&stream_id=101&limit=2",
            "/player_api.php?username=demo&password=orvanel",
        };
        QList<QByteArray> sent;
        for (const auto &request : m_standIn->requests())
            sent.append(request.target);
        QCOMPARE(sent, expected);
    }

    void categoriesOfEveryKind()
    {
        const XtreamService api = service();
        const auto live = runTask(api.getLiveCategories());
        // This check also guards the lines below: `value` is read only once the call is known to
        // have succeeded.
        QVERIFY2(live.ok(), qPrintable(live.errorText()));
        QCOMPARE(live.value->size(), 4);
        QCOMPARE(live.value->at(1), (Category {QStringLiteral("2"), QStringLiteral("|EN| Sports"), 0}));
        // A category can have no parent at all, which is kept apart from the parent 0 of the
        // category before it.
        QCOMPARE(live.value->at(2).parentId, std::nullopt);

        const auto vod = runTask(api.getVodCategories());
        QVERIFY(vod.ok());
        QCOMPARE(vod.value->size(), 4);
        QCOMPARE(vod.value->at(3).categoryId, QStringLiteral("13"));

        const auto series = runTask(api.getSeriesCategories());
        QVERIFY(series.ok());
        QCOMPARE(series.value->size(), 2);
        QCOMPARE(series.value->at(0).categoryName, QStringLiteral("FR | Séries"));
    }

    void streamsOfEveryKind()
    {
        const XtreamService api = service();
        const auto live = runTask(api.getLiveStreams(QStringLiteral("2")));
        QVERIFY2(live.ok(), qPrintable(live.errorText()));
        QCOMPARE(ids(*live.value), QStringList({"104", "105"}));
        QCOMPARE(live.value->at(0).epgChannelId, QStringLiteral("arena1.uk"));
        QVERIFY(live.value->at(0).streamIcon->startsWith(m_standIn->serverUrl()));

        const auto movies = runTask(api.getVodStreams(QString()));
        QVERIFY(movies.ok());
        QCOMPARE(movies.value->size(), 8);
        QCOMPARE(movies.value->at(1).streamId, 202);
        QCOMPARE(movies.value->at(1).containerExtension, QStringLiteral("mp4"));
        QCOMPARE(movies.value->at(1).tmdbId, 811001);

        const auto series = runTask(api.getSeries(QStringLiteral("21")));
        QVERIFY(series.ok());
        QCOMPARE(series.value->size(), 2);
        QCOMPARE(series.value->at(0).seriesId, 302);
        QCOMPARE(series.value->at(1).name, QStringLiteral("|EN| Northern Signal"));
    }

    void details()
    {
        const XtreamService api = service();
        const auto series = runTask(api.getSeriesInfo(301));
        QVERIFY2(series.ok(), qPrintable(series.errorText()));
        QCOMPARE(series.value->series.seriesId, 301);
        QCOMPARE(series.value->seasons.size(), 2);
        QCOMPARE(series.value->seasons[1].episodes.size(), 2);

        // An unknown series answers "[]": an empty detail that keeps the requested id.
        const auto unknown = runTask(api.getSeriesInfo(999));
        QVERIFY(unknown.ok());
        QCOMPARE(unknown.value->series.seriesId, 999);
        QVERIFY(unknown.value->seasons.isEmpty());

        const auto nested = runTask(api.getVodInfo(201));
        // Two levels are checked before the detail is read: the task must have succeeded, and the
        // optional detail inside its value must be set.
        QVERIFY(nested.ok() && *nested.value);
        QCOMPARE((*nested.value)->plot, QStringLiteral("Deux frères traversent l'Europe en train."));
        // The detail fields at the top level (no "info") still make a detail.
        const auto flat = runTask(api.getVodInfo(202));
        QVERIFY(flat.ok() && *flat.value);
        QCOMPARE((*flat.value)->duration, QStringLiteral("01:45:00"));
        // "info" that is not an object: the answer itself is read.
        const auto listInfo = runTask(api.getVodInfo(203));
        QVERIFY(listInfo.ok() && *listInfo.value);
        QCOMPARE(**listInfo.value, MovieInfo {});
        const auto missing = runTask(api.getVodInfo(999));
        QVERIFY(missing.ok() && *missing.value);
        // An unknown movie gives a detail with default fields, not an unset optional, so callers
        // cannot tell it from a movie without any details.
        QCOMPARE(**missing.value, MovieInfo {});
    }

    void shortGuide_data()
    {
        QTest::addColumn<qint64>("streamId");
        QTest::addColumn<QStringList>("titles");
        // Base64 titles decoded, the blank one dropped.
        QTest::addRow("list of listings") << qint64(101) << QStringList({"Le Journal", "Météo", "Cinéma : Le Retour"});
        // The listings may come as an object instead of a list, and the titles must be read from
        // either form.
        QTest::addRow("object of listings") << qint64(104) << QStringList({"Live Football"});
        QTest::addRow("no listings") << qint64(105) << QStringList();
        // A channel the server does not know has an empty guide and is not an error.
        QTest::addRow("unknown channel") << qint64(999) << QStringList();
    }

    void shortGuide()
    {
        QFETCH(qint64, streamId);
        QFETCH(QStringList, titles);
        // The temporary service lives until the end of this full expression, so it is still there
        // while runTask runs the call.
        const auto result = runTask(service().getShortEpg(streamId));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QStringList got;
        for (const auto &listing : *result.value)
            got.append(listing.title);
        QCOMPARE(got, titles);
    }

    void accountExpiry_data()
    {
        using Form = XtreamStandIn::ExpiryForm;
        // The form is carried as an int, which needs no metatype declaration, and is cast back to
        // the enum in accountExpiry.
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("expires");
        QTest::addRow("seconds as text") << int(Form::SecondsText) << true;
        QTest::addRow("seconds") << int(Form::SecondsNumber) << true;
        QTest::addRow("milliseconds") << int(Form::Milliseconds) << true;
        QTest::addRow("local date-time text") << int(Form::DateTimeText) << true;
        QTest::addRow("null") << int(Form::Null) << false;
        QTest::addRow("unlimited") << int(Form::Unlimited) << false;
    }

    void accountExpiry()
    {
        QFETCH(int, form);
        QFETCH(bool, expires);
        // Whole seconds, so the forms that count in seconds lose nothing. Day, month, hour, minute
        // and second all differ, so swapped fields would show. QDateTime compares moments, so a
        // result held in local time can still equal this UTC value.
        const QDateTime at(QDate(2027, 2, 3), QTime(4, 5, 6), QTimeZone::utc());
        m_standIn->setExpiry(at, XtreamStandIn::ExpiryForm(form));
        const auto result = runTask(service().getAccountInfo());
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        // Compared first, so the expiry is dereferenced below only when it is set.
        QCOMPARE(result.value->expiresAt.has_value(), expires);
        if (expires)
            QCOMPARE(*result.value->expiresAt, at);
    }

    void authenticateAnswersAnObject()
    {
        const auto ok = runTask(service().authenticate());
        QVERIFY(ok.ok());
        QCOMPARE(json::integer(json::member(json::member(**ok.value, "user_info"), "auth")), 1);

        // The account request carries no action, so its fault key ends at the colon. The other
        // tests append the name of the action.
        m_standIn->setFault(QStringLiteral("action:"), scripted("[1,2]"));
        const auto list = runTask(service().authenticate());
        QVERIFY(list.ok());
        // An answer that is a list instead of an object becomes an empty object, so callers can
        // look up members without first checking the kind.
        QVERIFY((*list.value)->IsObject() && (*list.value)->ObjectEmpty());
    }

    void streamUrls()
    {
        const XtreamService api = service(QStringLiteral("demo"), QStringLiteral("orvanel"));
        const QString base = m_standIn->serverUrl();
        // Without an extension a live address ends in ".ts". These addresses are put together
        // locally, so there is no task to run.
        QCOMPARE(api.liveStreamUrl(101), base + QStringLiteral("/live/demo/orvanel/101.ts"));
        QCOMPARE(api.liveStreamUrl(101, u"m3u8"), base + QStringLiteral("/live/demo/orvanel/101.m3u8"));
        QCOMPARE(api.movieStreamUrl(201, u"mkv"), base + QStringLiteral("/movie/demo/orvanel/201.mkv"));
        QCOMPARE(api.seriesStreamUrl(3011, u"mp4"), base + QStringLiteral("/series/demo/orvanel/3011.mp4"));
    }

    // Six list calls times six faults make 36 rows, and five rows for single calls follow. The
    // lists share one rule: an answer without usable records is empty, while broken JSON and
    // transport failures are errors.
    void faultSwitches_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<FaultSwitch>("fault");
        QTest::addColumn<QString>("outcome"); // "empty", a failure message, or "format error"

        const QString empty = QStringLiteral("empty");
        const QString formatError = QStringLiteral("format error");
        for (const QString &call : {QStringLiteral("get_live_streams"), QStringLiteral("get_vod_streams"),
                 QStringLiteral("get_series"), QStringLiteral("get_live_categories"),
                 QStringLiteral("get_vod_categories"), QStringLiteral("get_series_categories")}) {
            // addRow formats its name as printf does, so the bytes behind constData must stay
            // alive through the rows below.
            const QByteArray name = call.toUtf8();
            QTest::addRow("%s: empty list", name.constData()) << call << scripted("[]") << empty;
            QTest::addRow("%s: blank", name.constData()) << call << FaultSwitch::blank() << empty;
            QTest::addRow("%s: error object", name.constData()) << call << FaultSwitch::objectInsteadOfList() << empty;
            QTest::addRow("%s: invalid JSON", name.constData()) << call << FaultSwitch::notJson() << formatError;
            QTest::addRow("%s: 500", name.constData())
                << call << FaultSwitch::withStatus(500) << QStringLiteral("Server error: 500");
            QTest::addRow("%s: dropped", name.constData())
                << call << FaultSwitch::dropped() << QStringLiteral("Network error: Connection closed by the server");
        }
        QTest::addRow("get_live_streams: list of non-objects")
            << QStringLiteral("get_live_streams") << scripted("[1,\"a\",null,[]]") << empty;
        // 59,999 characters without the closing bracket. That is above the 51,200 from which
        // whereListsAreDecoded expects the gate, so the format error has to come back out of the
        // background job.
        QTest::addRow("get_vod_streams: large and invalid")
            << QStringLiteral("get_vod_streams") << scripted(oneMovieOfLength(60'000).chopped(1)) << formatError;
        // Also long enough for the gate, but an object: the large path must treat it as an empty
        // list, just as the small one does.
        QTest::addRow("get_series: large error object")
            << QStringLiteral("get_series") << scripted("{\"error\":\"" + QByteArray(60'000, 'e') + "\"}") << empty;
        QTest::addRow("get_short_epg: not an object")
            << QStringLiteral("get_short_epg") << scripted("[{\"title\":\"x\"}]") << empty;
        QTest::addRow("get_short_epg: no epg_listings")
            << QStringLiteral("get_short_epg") << scripted("{\"listings\":[{\"title\":\"x\"}]}") << empty;
    }

    // One body serves seven calls with different record types, so only the error and the number of
    // records are kept for the checks at the end.
    void faultSwitches()
    {
        QFETCH(QString, call);
        QFETCH(FaultSwitch, fault);
        QFETCH(QString, outcome);

        // Set before the call is made, so the first request for this action already gets the
        // faulty answer.
        m_standIn->setFault(QStringLiteral("action:") + call, fault);
        const XtreamService api = service();
        std::exception_ptr error;
        // -1 means that no value came back. A call that neither failed nor delivered a list
        // therefore cannot pass as "empty".
        qsizetype size = -1;
        // Generic, because each call has its own result type. The QVERIFY leaves only the lambda,
        // but an unfinished task keeps the null error and the size of -1, so the checks below
        // still fail.
        const auto collect = [&](const auto &result) {
            QVERIFY(result.finished);
            error = result.error;
            if (result.ok())
                size = result.value->size();
        };
        if (call == u"get_live_streams")
            collect(runTask(api.getLiveStreams(QStringLiteral("1")), 8000));
        else if (call == u"get_vod_streams")
            collect(runTask(api.getVodStreams(QStringLiteral("10")), 8000));
        else if (call == u"get_series")
            collect(runTask(api.getSeries(QStringLiteral("20")), 8000));
        else if (call == u"get_live_categories")
            collect(runTask(api.getLiveCategories(), 8000));
        else if (call == u"get_vod_categories")
            collect(runTask(api.getVodCategories(), 8000));
        else if (call == u"get_series_categories")
            collect(runTask(api.getSeriesCategories(), 8000));
        else if (call == u"get_short_epg")
            collect(runTask(api.getShortEpg(101), 8000));
        else
            QFAIL("unknown call");

        // A row expects one of three outcomes. For a format error only the exception type is
        // checked, while any other text must equal the failure message exactly.
        if (outcome == u"empty") {
            QVERIFY2(!error, qPrintable(error ? exceptionText(error) : QString()));
            QCOMPARE(size, 0);
        } else if (outcome == u"format error") {
            QVERIFY(error);
            QVERIFY_THROWS_EXCEPTION(XtreamFormatError, std::rethrow_exception(error));
        } else {
            QVERIFY(error);
            QCOMPARE(exceptionText(error), outcome);
        }
        // Every job that went through the gate has freed its slot.
        QCOMPARE(m_gate->active(), 0);
    }

    // The rows sit on both sides of each limit. Small lists are decoded in place with a pause
    // after every 450 elements. Stream lists from 51,200 characters go through the gate, and
    // categories move to the background at 700. The last two paths log no pauses.
    void whereListsAreDecoded_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pauses");
        QTest::addColumn<bool>("categoryJob");
        QTest::addColumn<QString>("gateLabel"); // empty: not through the gate

        const auto streams = [](int n) {
            return listOf(n, [](int i) { return "{\"stream_id\":" + QByteArray::number(i + 1) + "}"; });
        };
        const QString vod = QStringLiteral("get_vod_streams");
        const QString live = QStringLiteral("get_live_streams");
        const QString cats = QStringLiteral("get_vod_categories");

        QTest::addRow("449 streams") << live << streams(449) << 449 << 0 << false << QString();
        QTest::addRow("450 streams") << live << streams(450) << 450 << 1 << false << QString();
        // 1,000 / 450 gives 2 pauses. The text is only 17,894 characters long, so the gate is not
        // used: length decides here, not the number of records.
        QTest::addRow("1,000 streams below the threshold") << live << streams(1000) << 1000 << 2 << false << QString();
        // The zeros at even positions make no record, which leaves 450 of 900. There are still 2
        // pauses, because elements are counted before they are kept or skipped, and the second
        // pause comes after the very last element.
        QTest::addRow("skipped elements count")
            << live << listOf(900, [](int i) { return i % 2 ? QByteArray("{}") : QByteArray("0"); }) << 450 << 2
            << false << QString();
        // This row and the next differ by one character. 51,199 is decoded in place and 51,200
        // goes through the gate, so the limit itself belongs to the gated side.
        QTest::addRow("51,199 characters") << vod << oneMovieOfLength(51'199) << 1 << 0 << false << QString();
        QTest::addRow("51,200 characters")
            << vod << oneMovieOfLength(51'200) << 1 << 0 << false << QStringLiteral("decodeVodStreams");
        // 93,894 characters, so the gate is used. Decoded in place, 5,000 elements would have
        // paused 11 times, hence the expected 0 shows that the other path was not taken as well.
        QTest::addRow("5,000 live streams above the threshold")
            << live << streams(5000) << 5000 << 0 << false << QStringLiteral("decodeLiveStreams");
        QTest::addRow("series above the threshold") << QStringLiteral("get_series") << listOf(3000, [](int i) {
            return "{\"series_id\":" + QByteArray::number(i + 1) + ",\"name\":\"S\"}";
        }) << 3000 << 0 << false << QStringLiteral("decodeSeries");
        // 699 / 450 gives 1 pause. One more category moves the whole list to the background job
        // and the pause disappears. Neither row passes the gate.
        QTest::addRow("699 categories") << cats << categories(699) << 699 << 1 << false << QString();
        QTest::addRow("700 categories") << cats << categories(700) << 700 << 0 << true << QString();
    }

    void whereListsAreDecoded()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, body);
        QFETCH(int, records);
        QFETCH(int, pauses);
        QFETCH(bool, categoryJob);
        QFETCH(QString, gateLabel);

        m_standIn->setFault(QStringLiteral("action:") + call, scripted(body));
        const XtreamService api = service();
        // Started after the setup and just before the call, so the lines it holds belong to this
        // one call. It listens to both categories that pathsOf reads.
        LogCapture log({"orvanel.xtream", "orvanel.gate"});
        qsizetype got = -1;
        if (call == u"get_live_streams") {
            const auto result = runTask(api.getLiveStreams(QStringLiteral("1")), 8000);
            QVERIFY2(result.ok(), qPrintable(failureText(result)));
            got = result.value->size();
        } else if (call == u"get_vod_streams") {
            const auto result = runTask(api.getVodStreams(QStringLiteral("10")), 8000);
            QVERIFY2(result.ok(), qPrintable(failureText(result)));
            got = result.value->size();
            // The rows for this call all use oneMovieOfLength, whose fixed text takes 27
            // characters. A name of the remaining length shows that the long string arrived whole.
            QCOMPARE(result.value->first().name.size(), body.size() - 27);
        } else if (call == u"get_series") {
            const auto result = runTask(api.getSeries(QStringLiteral("20")), 8000);
            QVERIFY2(result.ok(), qPrintable(failureText(result)));
            got = result.value->size();
        } else {
            const auto result = runTask(api.getVodCategories(), 8000);
            QVERIFY2(result.ok(), qPrintable(failureText(result)));
            got = result.value->size();
            // The last name carries the number of records, so a list cut short or out of order at
            // its end is noticed.
            QCOMPARE(result.value->last().categoryName, QStringLiteral("Cat %1").arg(records));
        }
        QCOMPARE(got, records);

        const Paths paths = pathsOf(log);
        QCOMPARE(paths.pauses, pauses);
        QCOMPARE(paths.categoryJobs, categoryJob ? 1 : 0);
        // Stream lists are fetched as text: the client never decodes them itself.
        if (call != u"get_vod_categories")
            QCOMPARE(paths.answerJobs, 0);
        // A list below the limit must leave no gate line at all. The lines found are joined into
        // the failure message.
        if (gateLabel.isEmpty()) {
            QVERIFY2(paths.gateLines.isEmpty(), qPrintable(paths.gateLines.join(u'\n')));
        } else {
            // Exactly one line, so the list was handed over as one job. Only the start is
            // compared, since the waiting time after "waited=" differs from run to run.
            QCOMPARE(paths.gateLines.size(), 1);
            QVERIFY2(
                paths.gateLines.first().startsWith(QStringLiteral("[GATE] ") + gateLabel + QStringLiteral(" waited=")),
                qPrintable(paths.gateLines.first()));
        }
    }

    // Follows one scope through four changes of credential: a first one, another one, an M3U one
    // and none. Each must lead to exactly one change signal from the service notifier.
    void providersFollowTheCredential()
    {
        Scope scope;
        CredentialNotifier *credential = credentialProvider(scope);
        XtreamClientNotifier *clients = xtreamClientProvider(scope);
        XtreamServiceNotifier *services = xtreamServiceProvider(scope);
        // Asking again in the same scope returns the same notifier, so the pointers taken above
        // stay the ones to watch.
        QCOMPARE(xtreamServiceProvider(scope), services);
        QVERIFY(!clients->client());
        QVERIFY(!services->service());

        // Attached before the first credential is set, so the counts below start from zero.
        QSignalSpy serviceChanges(services, &XtreamServiceNotifier::changed);
        const Credential first = Credential::fromXtreamInput(m_standIn->serverUrl(), "demo", "orvanel");
        credential->set(first);
        // Both the client and the service are renewed, yet listeners hear of it once. A second
        // signal would have them reload twice.
        QCOMPARE(serviceChanges.size(), 1);
        QVERIFY(clients->client());
        QCOMPARE(clients->client()->baseUrl(), first.baseUrl());
        QCOMPARE(clients->client()->connectTimeout(), Millis(15'000));
        QCOMPARE(clients->client()->receiveTimeout(), Millis(30'000));
        // Held on to while the credential is replaced: further down it is compared with its
        // successor, and its client is still read.
        const auto firstService = services->service();
        QVERIFY(firstService);
        QCOMPARE(firstService->client(), clients->client());
        QCOMPARE(firstService->credential(), first);
        // A real call shows that the service built by the provider reaches the server, beyond
        // having the right fields.
        const auto categories = runTask(firstService->getLiveCategories());
        QVERIFY2(categories.ok(), qPrintable(categories.errorText()));
        QCOMPARE(categories.value->size(), 4);

        // Another credential: a new client and one new service.
        credential->set(Credential::fromXtreamInput(m_standIn->serverUrl(), "other", "secret"));
        QCOMPARE(serviceChanges.size(), 2);
        QVERIFY(services->service() != firstService);
        QVERIFY(services->service()->client() != firstService->client());
        QCOMPARE(services->service()->credential().username, QStringLiteral("other"));

        // An M3U credential still has a service; callers look at isM3u first.
        credential->set(Credential::m3uList(m_standIn->serverUrl() + QStringLiteral("/get.php")));
        QCOMPARE(serviceChanges.size(), 3);
        QVERIFY(services->service());

        // Clearing the credential takes away both client and service and signals once more, so
        // listeners learn that there is nothing left to call.
        credential->set(std::nullopt);
        QCOMPARE(serviceChanges.size(), 4);
        QVERIFY(!clients->client());
        QVERIFY(!services->service());
    }

    void callOutlivesItsService()
    {
        // Held by pointer so that the test can destroy it while its call is still open.
        auto api = std::make_unique<XtreamService>(service());
        FaultSwitch slow = scripted(categories(3));
        // The delay keeps the answer back, so it cannot arrive before the service has been
        // destroyed.
        slow.delayMs = 100;
        m_standIn->setFault(QStringLiteral("action:get_live_categories"), slow);
        auto task = api->getLiveCategories();
        // The task exists but has not finished. It must therefore own or share whatever it still
        // needs, since a reference back to the service would now dangle.
        api.reset();
        // The task is moved into runTask, which carries it to its end. The three categories then
        // show that the answer was also decoded without the service.
        const auto result = runTask(std::move(task), 5000);
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(result.value->size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestXtreamService)
#include "tst_xtream_service.moc"
