/*
 * Checks how the expiry of an Xtream account is read from a login answer and turned into a number
 * of days. Raw values go first through the date parser alone, then inside whole answers where the
 * right object and key must be found, and last through the day count. Dates without a zone and the
 * day count both depend on local time, so initTestCase() fixes the time zone before any row is
 * built. An invalid QDateTime in a table stands for "no expiry expected".
 */
#include "core/api/xtream_account_info.h"
#include "core/utils/json.h"

#include <QTimeZone>
#include <QtTest>

#include <ctime>

using namespace orvanel;

namespace {

// 2026-01-01T00:00:00Z
constexpr qint64 kNewYearSeconds = 1767225600;

// Wraps the value in an object so that any JSON value, even a bare number or null, reaches the
// parser the way a real member does. Malformed test input aborts the run; otherwise a typing
// mistake in a row could pass as "no date".
std::optional<QDateTime> parseJson(const QByteArray &rawValue)
{
    const auto doc = json::parse("{\"v\":" + rawValue + "}");
    if (!doc)
        qFatal("bad test JSON: %s", rawValue.constData());
    return XtreamAccountInfo::parseExpirationDate(json::member(*doc, "v"));
}

// Builds an instant whose spec is UTC, the form in which the parser has to return its result.
QDateTime utc(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, QTimeZone::utc());
}

// Interprets the fields in the process time zone, so results are meaningful once initTestCase()
// has run.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

class TestXtreamAccountInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the data slots, which matters because those slots call local()
    // while building their rows.
    void initTestCase()
    {
        // A zone with daylight-saving changes, so calendar-day rules are tested across them.
        qputenv("TZ", "Europe/Paris");
        // The C library keeps the zone it has already read until tzset() makes it look at TZ
        // again.
        tzset();
        // Summer and winter offsets are both checked: if the zone data were missing, times would
        // fall back to UTC and the daylight-saving rows would prove nothing.
        QCOMPARE(local(2026, 7, 1).offsetFromUtc(), 7200);
        QCOMPARE(local(2026, 1, 1).offsetFromUtc(), 3600);
    }

    void parseExpirationDate_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QDateTime>("expected"); // invalid: none

        const QDateTime newYear = utc(kNewYearSeconds * 1000);
        const QDateTime none;
        QTest::addRow("seconds") << QByteArray::number(kNewYearSeconds) << newYear;
        // Servers send either unit; the size of the number tells them apart.
        QTest::addRow("milliseconds") << QByteArray::number(kNewYearSeconds * 1000) << newYear;
        QTest::addRow("seconds as text") << "\"" + QByteArray::number(kNewYearSeconds) + "\"" << newYear;
        QTest::addRow("seconds as padded text") << "\"  " + QByteArray::number(kNewYearSeconds) + " \"" << newYear;
        QTest::addRow("milliseconds as text") << "\"" + QByteArray::number(kNewYearSeconds * 1000) + "\"" << newYear;
        // Fractions of a second are cut off for numbers and numeric text alike.
        QTest::addRow("seconds with fraction") << QByteArray::number(kNewYearSeconds) + ".75" << newYear;
        QTest::addRow("decimal text") << "\"" + QByteArray::number(kNewYearSeconds) + ".5\"" << newYear;
        // The limit between the units is ten digits. 9999999999 is still seconds, a date in 2286,
        // while one more is read as milliseconds and falls in April 1970.
        QTest::addRow("largest seconds value") << QByteArray("9999999999") << utc(9999999999LL * 1000);
        QTest::addRow("smallest milliseconds value") << QByteArray("10000000000") << utc(10000000000LL);
        // Text without a zone is local time: midnight in Paris on 1 January is 23:00 UTC on 31
        // December.
        QTest::addRow("space date-time is local") << QByteArray("\"2026-01-01 00:00:00\"") << local(2026, 1, 1).toUTC();
        // In July the offset is two hours, so 12:30 becomes 10:30 UTC.
        QTest::addRow("T date-time is local")
            << QByteArray("\"2026-07-01T12:30:00\"") << local(2026, 7, 1, 12, 30).toUTC();
        // The clocks change later on this very day, so its midnight still has the winter offset.
        QTest::addRow("date only is local midnight") << QByteArray("\"2026-03-29\"") << local(2026, 3, 29).toUTC();
        QTest::addRow("UTC designator") << QByteArray("\"2026-01-01T00:00:00Z\"") << newYear;
        QTest::addRow("offset") << QByteArray("\"2026-01-01 02:00:00+02:00\"") << newYear;
        // Unlike the fraction of a numeric value, milliseconds in a date text are kept.
        QTest::addRow("milliseconds in text") << QByteArray("\"2026-01-01T00:00:00.250Z\"") << newYear.addMSecs(250);

        QTest::addRow("null") << QByteArray("null") << none;
        // Zero and negative numbers mean no expiry; read as instants they would show an account
        // that ended around 1970.
        QTest::addRow("zero") << QByteArray("0") << none;
        QTest::addRow("negative") << QByteArray("-5") << none;
        QTest::addRow("zero as text") << QByteArray("\"0\"") << none;
        // Cut down to whole seconds this is 0, and so it counts as zero.
        QTest::addRow("fraction below one") << QByteArray("0.9") << none;
        // The words for "no limit" are matched without regard to case or surrounding spaces.
        QTest::addRow("Unlimited") << QByteArray("\"Unlimited\"") << none;
        QTest::addRow("NULL") << QByteArray("\"NULL\"") << none;
        QTest::addRow("none") << QByteArray("\" None \"") << none;
        QTest::addRow("never") << QByteArray("\"NEVER\"") << none;
        QTest::addRow("blank") << QByteArray("\"  \"") << none;
        // Some number parsers accept these words, and neither can be turned into an instant.
        QTest::addRow("NaN text") << QByteArray("\"NaN\"") << none;
        QTest::addRow("Infinity text") << QByteArray("\"Infinity\"") << none;
        // One above 8,640,000,000,000,000 ms, which is 100,000,000 days after the epoch and the
        // last instant accepted.
        QTest::addRow("beyond the last instant") << QByteArray("8640000000000001") << none;
        QTest::addRow("beyond the last instant as text") << QByteArray("\"99999999999999999999\"") << none;
        // This is 2^64 - 1, which a signed 64-bit integer cannot hold.
        QTest::addRow("beyond int64") << QByteArray("18446744073709551615") << none;
        // Converting a double this large to an integer is undefined in C++, so the range has to be
        // tested before the conversion.
        QTest::addRow("huge real") << QByteArray("1e300") << none;
        QTest::addRow("garbage") << QByteArray("\"soon\"") << none;
        QTest::addRow("boolean") << QByteArray("true") << none;
        // A nested object is not searched for a date, even if it holds a plausible one.
        QTest::addRow("object") << QByteArray("{\"date\":1767225600}") << none;
        // The text has the right shape but 30 February does not exist; it must not roll over into
        // March.
        QTest::addRow("invalid date") << QByteArray("\"2026-02-30 00:00:00\"") << none;
    }

    void parseExpirationDate()
    {
        QFETCH(QByteArray, value);
        QFETCH(QDateTime, expected);
        const auto parsed = parseJson(value);
        if (!expected.isValid()) {
            // On failure the message shows the date that was read by mistake.
            QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString(Qt::ISODateWithMs) : QString()));
            return;
        }
        QVERIFY(parsed);
        // QDateTime compares instants, so an equal local time would pass the next check; the spec
        // needs its own.
        QCOMPARE(parsed->timeSpec(), Qt::UTC);
        QCOMPARE(*parsed, expected);
    }

    // A null pointer is how a missing JSON member is passed on.
    void absentValueGivesNone() { QVERIFY(!XtreamAccountInfo::parseExpirationDate(nullptr)); }

    void fromAuthenticatePayload_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QDateTime>("expected");

        const QDateTime newYear = utc(kNewYearSeconds * 1000);
        const QByteArray s = QByteArray::number(kNewYearSeconds);
        QTest::addRow("user_info") << "{\"user_info\":{\"auth\":1,\"exp_date\":\"" + s + "\"}}" << newYear;
        QTest::addRow("userInfo") << "{\"userInfo\":{\"exp_date\":" + s + "}}" << newYear;
        // A null object counts as absent, so the other spelling is tried.
        QTest::addRow("null user_info falls to userInfo")
            << "{\"user_info\":null,\"userInfo\":{\"exp_date\":" + s + "}}" << newYear;
        // The losing object holds 1, a readable value of its own, so taking the wrong object would
        // change the result.
        QTest::addRow("user_info wins over userInfo")
            << "{\"user_info\":{\"exp_date\":" + s + "},\"userInfo\":{\"exp_date\":1}}" << newYear;
        QTest::addRow("account at the top level") << "{\"exp_date\":\"" + s + "\"}" << newYear;
        // A user_info that is present but of the wrong kind ends the search; the top-level
        // exp_date is not used as a substitute.
        QTest::addRow("user_info not an object") << "{\"user_info\":\"x\",\"exp_date\":" + s + "}" << QDateTime();
        QTest::addRow("expiration") << "{\"user_info\":{\"expiration\":" + s + "}}" << newYear;
        QTest::addRow("expires_at") << QByteArray("{\"user_info\":{\"expires_at\":\"2026-01-01T00:00:00Z\"}}")
                                    << newYear;
        // Three zeros appended turn the seconds into milliseconds, so the unit is detected under
        // this key too.
        QTest::addRow("expiry_date") << "{\"user_info\":{\"expiry_date\":" + s + "000}}" << newYear;
        QTest::addRow("null exp_date falls to the next key")
            << "{\"user_info\":{\"exp_date\":null,\"expiration\":" + s + "}}" << newYear;
        // The first key that is not null decides. "Unlimited" is therefore an answer of its own
        // and the later date must not replace it.
        QTest::addRow("first present key wins even when unreadable")
            << "{\"user_info\":{\"exp_date\":\"Unlimited\",\"expiration\":" + s + "}}" << QDateTime();
        QTest::addRow("no expiry") << QByteArray("{\"user_info\":{\"auth\":1}}") << QDateTime();
        QTest::addRow("list answer") << QByteArray("[]") << QDateTime();
    }

    void fromAuthenticatePayload()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QDateTime, expected);
        const auto doc = json::parse(answer);
        QVERIFY(doc);
        const XtreamAccountInfo info = XtreamAccountInfo::fromAuthenticatePayload(*doc);
        if (!expected.isValid()) {
            QVERIFY(!info.expiresAt);
            return;
        }
        QVERIFY(info.expiresAt);
        QCOMPARE(*info.expiresAt, expected);
    }

    // Days are counted between calendar dates, not as elapsed time divided by 24 hours.
    void daysUntilExpiration_data()
    {
        QTest::addColumn<QDateTime>("expiry"); // local time
        QTest::addColumn<QDate>("today");
        QTest::addColumn<qint64>("days");

        QTest::addRow("expiry day") << local(2026, 5, 10, 23, 30) << QDate(2026, 5, 10) << qint64(0);
        // Five minutes past midnight already counts as tomorrow, whatever the hour is today.
        QTest::addRow("day before") << local(2026, 5, 10, 0, 5) << QDate(2026, 5, 9) << qint64(1);
        QTest::addRow("day after") << local(2026, 5, 10, 23, 59) << QDate(2026, 5, 11) << qint64(-1);
        QTest::addRow("eight days") << local(2026, 5, 18, 12) << QDate(2026, 5, 10) << qint64(8);
        // No leap day lies between the two dates, hence 365.
        QTest::addRow("last year") << local(2025, 5, 10, 12) << QDate(2026, 5, 10) << qint64(-365);
        // The night of 28 to 29 March has 23 hours, that of 24 to 25 October 25 in Paris:
        // elapsed time between midnights would say 0 days and still 1 day.
        QTest::addRow("tomorrow across spring forward") << local(2026, 3, 29, 0, 30) << QDate(2026, 3, 28) << qint64(1);
        // These seven days hold 167 hours because of the lost one; dividing by 24 and cutting off
        // would give 6.
        QTest::addRow("week across spring forward") << local(2026, 4, 2, 9) << QDate(2026, 3, 26) << qint64(7);
        QTest::addRow("tomorrow across fall back") << local(2026, 10, 25, 23) << QDate(2026, 10, 24) << qint64(1);
        QTest::addRow("yesterday across spring forward") << local(2026, 3, 28, 1) << QDate(2026, 3, 29) << qint64(-1);
    }

    void daysUntilExpiration()
    {
        QFETCH(QDateTime, expiry);
        QFETCH(QDate, today);
        QFETCH(qint64, days);
        // The expiry is stored in UTC as the parser delivers it, so the count has to convert it
        // back to local time before taking the date.
        const XtreamAccountInfo info {expiry.toUTC()};
        QCOMPARE(info.daysUntilExpiration(today), std::optional<std::int64_t>(days));

        // The same through a clock standing at noon of `today`.
        FakeClock clock(QDateTime(today, QTime(12, 0)));
        // Noon is far from either midnight, so the clock's local date is plainly `today`.
        QCOMPARE(info.daysUntilExpiration(clock), std::optional<std::int64_t>(days));
    }

    void noExpiryHasNoDays() { QVERIFY(!XtreamAccountInfo {}.daysUntilExpiration(QDate(2026, 1, 1))); }

    // Taking the UTC date here would give -1 and show the account as expired a day early.
    void expiryInUtcCountsItsLocalDay()
    {
        // 23:30 UTC on 9 May is already 10 May in Paris.
        const XtreamAccountInfo info {QDateTime(QDate(2026, 5, 9), QTime(23, 30), QTimeZone::utc())};
        QCOMPARE(info.daysUntilExpiration(QDate(2026, 5, 10)), std::optional<std::int64_t>(0));
    }
};

QTEST_GUILESS_MAIN(TestXtreamAccountInfo)
#include "tst_xtream_account_info.moc"
