#include "core/observability/telemetry_scrubber.h"

#include <QTest>

using namespace orvanel;

class TelemetryScrubberTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scrubsText_data();
    void scrubsText();
    void scrubbingTwiceChangesNothing_data() { scrubsText_data(); }
    void scrubbingTwiceChangesNothing();
    void scrubsEveryTextFieldOfAnEvent();
    void carriesAbsentFieldsOfAnEventOver();
    void scrubsBreadcrumbDataTextsOnly();
};

void TelemetryScrubberTest::scrubsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Texts left alone.
    QTest::addRow("empty") << QString() << QString();
    QTest::addRow("nothing secret") << "GET /player_api.php?action=get_live_streams failed"
                                    << "GET /player_api.php?action=get_live_streams failed";

    // A provider's live stream URL keeps scheme, host, port, kind and file name.
    QTest::addRow("live stream url") << "http://provider.example:8080/live/john.doe/s3cr3t/12345.ts"
                                     << "http://provider.example:8080/live/***/***/12345.ts";
    QTest::addRow("movie stream path") << "open /movie/alice/pa55/991.mkv"
                                       << "open /movie/***/***/991.mkv";
    QTest::addRow("series stream path, upper case kind") << "/SERIES/bob/pw/77.mp4"
                                                         << "/SERIES/***/***/77.mp4";
    QTest::addRow("kind path without numeric id") << "/live/news/sports/hd"
                                                  << "/live/news/sports/hd";

    // Secret query parameters: the further parameter stays.
    QTest::addRow("query with user, password and action")
        << "http://provider.example:8080/player_api.php?username=john&password=s3cr3t&action=get_live_streams"
        << "http://provider.example:8080/player_api.php?username=***&password=***&action=get_live_streams";
    QTest::addRow("parameter at the very start") << "password=hunter2&lang=en"
                                                 << "password=***&lang=en";
    QTest::addRow("api keys and tokens")
        << "/3/movie/1?api_key=abc123&x=1&apikey=def&token=t0k&access_token=at&refresh_token=rt"
        << "/3/movie/1?api_key=***&x=1&apikey=***&token=***&access_token=***&refresh_token=***";
    QTest::addRow("parameter name in another case") << "?USERNAME=John&PassWord=X"
                                                    << "?USERNAME=***&PassWord=***";
    QTest::addRow("value ends at a blank") << "?token=abc def"
                                           << "?token=*** def";
    QTest::addRow("value ends at quotes") << "{\"u\":\"/x?token=abc\",'/y?password=z'}"
                                          << "{\"u\":\"/x?token=***\",'/y?password=***'}";
    QTest::addRow("value ends at a no-break space")
        << QString::fromUtf8("?token=abc\u00A0tail") << QString::fromUtf8("?token=***\u00A0tail");
    QTest::addRow("name only as a suffix") << "?mytoken=abc&xpassword=1"
                                           << "?mytoken=abc&xpassword=1";
    QTest::addRow("empty value") << "?password=&a=1"
                                 << "?password=***&a=1";
    QTest::addRow("long value becomes three stars") << "?token=" + QString(500, QLatin1Char('z')) << "?token=***";

    // Bare stream URLs with a media extension.
    QTest::addRow("bare m3u8 url") << "http://cdn.example.com:25461/user1/pass1/555.m3u8"
                                   << "http://cdn.example.com:25461/***/***/555.m3u8";
    QTest::addRow("bare https url, upper case") << "HTTPS://cdn.example/U/P/1.TS"
                                                << "HTTPS://cdn.example/***/***/1.TS";
    QTest::addRow("bare url in a sentence") << "could not open http://h.example/u/p/9.avi (timeout)"
                                            << "could not open http://h.example/***/***/9.avi (timeout)";

    // Bearer tokens.
    QTest::addRow("authorisation header") << "Authorization: Bearer eyJhbGciOi.J9-x_y~z+a/b=="
                                          << "Authorization: Bearer ***";
    QTest::addRow("bearer in lower case with two blanks") << "bearer  abc.def rest"
                                                          << "bearer  *** rest";
    QTest::addRow("bearer after an ideographic space")
        << QString::fromUtf8("Bearer\u3000tok") << QString::fromUtf8("Bearer\u3000***");

    // Secret JSON fields.
    QTest::addRow("json refresh token") << "{\"refresh_token\":\"r3fr3sh.t0k\",\"user\":\"kim\"}"
                                        << "{\"refresh_token\":\"***\",\"user\":\"kim\"}";
    QTest::addRow("json field in another case") << "{\"Refresh_Token\": \"abc\"}"
                                                << "{\"Refresh_Token\": \"***\"}";
    QTest::addRow("json password, access token and tmdb keys")
        << "{\"password\" : \"p\", \"access_token\":\"a\", \"tmdbApiKey\":\"k1\", \"tmdb_api_key\":\"k2\"}"
        << "{\"password\" : \"***\", \"access_token\":\"***\", \"tmdbApiKey\":\"***\", \"tmdb_api_key\":\"***\"}";
    QTest::addRow("json empty value") << "{\"password\":\"\"}"
                                      << "{\"password\":\"***\"}";
    QTest::addRow("json other field") << "{\"name\":\"x\",\"password_hint\":\"y\"}"
                                      << "{\"name\":\"x\",\"password_hint\":\"y\"}";

    // Further secrets of the same kinds.
    QTest::addRow("json xtream password and client secret")
        << "{\"xtream_password\":\"xp\",\"client_secret\":\"cs\",\"xtream_username\":\"u\"}"
        << "{\"xtream_password\":\"***\",\"client_secret\":\"***\",\"xtream_username\":\"u\"}";
    QTest::addRow("json value with an escaped quote") << "{\"password\":\"ab\\\"cd\",\"x\":1}"
                                                      << "{\"password\":\"***\",\"x\":1}";
    QTest::addRow("bare m3u url without extension") << "http://iptv.example:8080/alice/wonder/12345"
                                                    << "http://iptv.example:8080/***/***/12345";
    QTest::addRow("bare m3u url without extension, then a query")
        << "GET http://iptv.example:8080/alice/wonder/12345?x=1 failed"
        << "GET http://iptv.example:8080/***/***/12345?x=1 failed";
    QTest::addRow("bare m3u url with another extension") << "http://h.example/a/b/42.flv"
                                                         << "http://h.example/***/***/42.flv";
    QTest::addRow("bare url whose last segment is not numeric") << "http://h.example/a/b/c"
                                                                << "http://h.example/a/b/c";
    QTest::addRow("bare url whose last segment only starts with digits") << "http://h.example/a/b/42abc"
                                                                         << "http://h.example/a/b/42abc";
    QTest::addRow("user info in an address") << "Failed to open rtsp://cam:s3cret@10.0.0.2:554/stream (403)"
                                             << "Failed to open rtsp://***@10.0.0.2:554/stream (403)";
    QTest::addRow("user info and a stream path") << "http://u:p@h.example/live/u/p/7.ts"
                                                 << "http://***@h.example/live/***/***/7.ts";
    QTest::addRow("an at sign in the path is no user info") << "http://h.example/a@b/c"
                                                            << "http://h.example/a@b/c";
}

void TelemetryScrubberTest::scrubsText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(scrubSensitiveText(text), expected);
}

void TelemetryScrubberTest::scrubbingTwiceChangesNothing()
{
    // Breadcrumbs are scrubbed when kept and again inside the event.
    QFETCH(QString, expected);
    QCOMPARE(scrubSensitiveText(expected), expected);
}

void TelemetryScrubberTest::scrubsEveryTextFieldOfAnEvent()
{
    CrashEvent event;
    event.eventId = QStringLiteral("0123456789abcdef0123456789abcdef");
    event.level = QStringLiteral("error");
    event.transaction = QStringLiteral("/live?token=kept");
    event.tags = StringMap {{QStringLiteral("report_context"), QStringLiteral("login ?password=pw")},
        {QStringLiteral("plain"), QStringLiteral("x")}};
    CrashException exception;
    exception.type = QStringLiteral("XtreamException");
    exception.value = QStringLiteral("failed: http://p.example:80/live/u/pw/1.ts");
    exception.stackTrace = QStringLiteral("frame one\nframe two");
    exception.mechanism = QStringLiteral("report");
    event.exceptions = QList<CrashException> {exception};
    Breadcrumb crumb;
    crumb.message = QStringLiteral("Authorization: Bearer abc");
    event.breadcrumbs = QList<Breadcrumb> {crumb};
    CrashRequest request;
    request.url = QStringLiteral("http://p.example/player_api.php?username=u&password=pw");
    request.queryString = QStringLiteral("username=u&password=pw&action=x");
    request.headers = StringMap {{QStringLiteral("Authorization"), QStringLiteral("Bearer abc.def")}};
    event.request = request;

    const CrashEvent out = scrubEvent(event);

    QCOMPARE(out.exceptions->at(0).value, QStringLiteral("failed: http://p.example:80/live/***/***/1.ts"));
    QCOMPARE(out.exceptions->at(0).type, exception.type);
    QCOMPARE(out.exceptions->at(0).stackTrace, exception.stackTrace);
    QCOMPARE(out.breadcrumbs->at(0).message, QStringLiteral("Authorization: Bearer ***"));
    QCOMPARE(out.request->url, QStringLiteral("http://p.example/player_api.php?username=***&password=***"));
    QCOMPARE(out.request->queryString, QStringLiteral("username=***&password=***&action=x"));
    QCOMPARE(out.request->headers->value(QStringLiteral("Authorization")), QStringLiteral("Bearer ***"));
    QCOMPARE(out.tags->value(QStringLiteral("report_context")), QStringLiteral("login ?password=***"));
    QCOMPARE(out.tags->value(QStringLiteral("plain")), QStringLiteral("x"));
    // Fields outside the scrubbed set travel unchanged.
    QCOMPARE(out.eventId, event.eventId);
    QCOMPARE(out.transaction, event.transaction);
}

void TelemetryScrubberTest::carriesAbsentFieldsOfAnEventOver()
{
    CrashEvent bare;
    const CrashEvent out = scrubEvent(bare);
    QVERIFY(!out.tags);
    QVERIFY(!out.exceptions);
    QVERIFY(!out.breadcrumbs);
    QVERIFY(!out.request);

    CrashEvent partial;
    CrashException noValue;
    noValue.type = QStringLiteral("std::bad_alloc");
    partial.exceptions = QList<CrashException> {noValue};
    partial.request = CrashRequest {};
    partial.tags = StringMap {};
    const CrashEvent partialOut = scrubEvent(partial);
    QVERIFY(!partialOut.exceptions->at(0).value);
    QVERIFY(!partialOut.request->url);
    QVERIFY(!partialOut.request->queryString);
    QVERIFY(!partialOut.request->headers);
    QVERIFY(partialOut.tags && partialOut.tags->isEmpty());

    const Breadcrumb crumbOut = scrubBreadcrumb(Breadcrumb {});
    QVERIFY(!crumbOut.message);
    QVERIFY(!crumbOut.data);
}

void TelemetryScrubberTest::scrubsBreadcrumbDataTextsOnly()
{
    Breadcrumb crumb;
    crumb.category = QStringLiteral("http?token=category-is-not-scrubbed");
    crumb.data = QVariantMap {
        {QStringLiteral("url"), QStringLiteral("http://h.example/u/p/5.ts")},
        {QStringLiteral("status_code"), 500},
        {QStringLiteral("?password=key"), true},
        {QStringLiteral("nested"), QVariantMap {{QStringLiteral("k"), QStringLiteral("v")}}},
    };
    const Breadcrumb out = scrubBreadcrumb(crumb);
    QCOMPARE(out.data->value(QStringLiteral("url")).toString(), QStringLiteral("http://h.example/***/***/5.ts"));
    QCOMPARE(out.data->value(QStringLiteral("status_code")).typeId(), QMetaType::Int);
    QCOMPARE(out.data->value(QStringLiteral("status_code")).toInt(), 500);
    QVERIFY(out.data->contains(QStringLiteral("?password=key")));
    QCOMPARE(out.data->value(QStringLiteral("nested")), crumb.data->value(QStringLiteral("nested")));
    QCOMPARE(out.category, crumb.category);
}

QTEST_GUILESS_MAIN(TelemetryScrubberTest)
#include "tst_telemetry_scrubber.moc"
