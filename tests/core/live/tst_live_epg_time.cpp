// The programme time rules of the short guide, in a zone one hour east of UTC (Paris in
// December), so that zoned and unzoned texts read differently.

#include "core/live/epg_time.h"

#include <QtTest>

#include <ctime>
#include <optional>

using namespace orvanel;

namespace {

using OptText = std::optional<QString>;

// A null pointer becomes an absent text, which keeps "no value" apart from a blank one; the tables
// hold rows for both.
OptText text(const char *value)
{
    return value ? OptText(QString::fromUtf8(value)) : std::nullopt;
}

// Names its zone outright, so the "now" of the progress rows does not depend on the TZ variable.
QDateTime paris(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(QByteArrayLiteral("Europe/Paris")));
}

} // namespace

Q_DECLARE_METATYPE(OptText)

class TestLiveEpgTime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Paris");
        tzset();
        // Checks that the zone took hold. When this fails Qt Test skips the test functions,
        // instead of reporting each label as an hour off.
        QCOMPARE(QDateTime(QDate(2026, 12, 14), QTime(12, 0)).offsetFromUtc(), 3600);
    }

    void clockLabels_data()
    {
        QTest::addColumn<OptText>("input");
        QTest::addColumn<QString>("label");
        // 1797274800 is 19:00 UTC on 14 December 2026, hence 20:00 in Paris. The next three rows
        // write the same instant in other ways.
        QTest::addRow("epoch seconds") << text("1797274800") << QStringLiteral("20:00");
        QTest::addRow("same instant in milliseconds") << text("1797274800000") << QStringLiteral("20:00");
        QTest::addRow("seconds with blanks and a plus sign") << text("  +1797274800 ") << QStringLiteral("20:00");
        QTest::addRow("hexadecimal seconds") << text("0x6b203cb0") << QStringLiteral("20:00");
        // This row and the next give the same label by coincidence, although one lies in the year
        // 5138 and the other in 1973: both fall on 09:46:40 UTC. The label cannot tell seconds
        // from milliseconds here; parsedInstants() compares the instants themselves.
        QTest::addRow("1e11 itself is seconds") << text("100000000000") << QStringLiteral("10:46");
        QTest::addRow("1e11 + 1 is milliseconds") << text("100000000001") << QStringLiteral("10:46");
        QTest::addRow("unzoned text is local time") << text("2026-12-14 19:00:00") << QStringLiteral("19:00");
        QTest::addRow("unzoned with T") << text("2026-12-14T07:05") << QStringLiteral("07:05");
        QTest::addRow("Z shown in local time") << text("2026-12-14T19:00:00Z") << QStringLiteral("20:00");
        QTest::addRow("space then Z") << text("2026-12-14 19:00:00 Z") << QStringLiteral("20:00");
        QTest::addRow("offset shown in local time") << text("2026-12-14T20:30:00+01:00") << QStringLiteral("20:30");
        // 15:00 at five hours behind UTC is 20:00 UTC, shown as 21:00.
        QTest::addRow("negative offset without colon") << text("2026-12-14 15:00:00-0500") << QStringLiteral("21:00");
        // The label cuts the time down to the minute: one millisecond before 20:00 still reads
        // 19:59.
        QTest::addRow("fraction with comma") << text("2026-12-14 19:59:59,999") << QStringLiteral("19:59");
        QTest::addRow("basic form") << text("20261214T190000Z") << QStringLiteral("20:00");
        QTest::addRow("date alone is midnight") << text("2026-12-14") << QStringLiteral("00:00");
        // Text with only a clock in it is shown as written, with the hour padded to two digits; PM
        // does not turn it into 20:05.
        QTest::addRow("clock with PM ignored") << text("8:05 PM") << QStringLiteral("08:05");
        QTest::addRow("clock inside words") << text("from 21:30 on") << QStringLiteral("21:30");
        // There is no 30 February, so the text fails as a date, but the clock found inside it is
        // still worth showing.
        QTest::addRow("impossible date falls back to its clock")
            << text("2026-02-30 10:15:00") << QStringLiteral("10:15");
        QTest::addRow("zero") << text("0") << QString();
        QTest::addRow("negative") << text("-1797274800") << QString();
        QTest::addRow("words") << text("tonight") << QString();
        QTest::addRow("blank") << text("   ") << QString();
        QTest::addRow("absent") << text(nullptr) << QString();
        // This number still fits a signed 64-bit integer and fails only as a date; the 24 digits
        // of the next row do not even fit. Both must give an empty label.
        QTest::addRow("beyond every calendar") << text("9000000000000000000") << QString();
        QTest::addRow("too long for an integer") << text("123456789012345678901234") << QString();
    }

    void clockLabels()
    {
        QFETCH(OptText, input);
        QFETCH(QString, label);
        QCOMPARE(clockLabel(input), label);
    }

    void timeLabels_data()
    {
        QTest::addColumn<OptText>("start");
        QTest::addColumn<OptText>("end");
        QTest::addColumn<QString>("label");
        QTest::addRow("both") << text("1797274800") << text("2026-12-14 20:45:00") << QStringLiteral("20:00 - 20:45");
        QTest::addRow("end missing: start alone") << text("1797274800") << text(nullptr) << QStringLiteral("20:00");
        QTest::addRow("end unreadable: start alone") << text("1797274800") << text("soon") << QStringLiteral("20:00");
        // The rule is not symmetric: a start can stand alone, an end cannot.
        QTest::addRow("start missing: nothing") << text(nullptr) << text("1797277500") << QString();
        QTest::addRow("start blank: nothing") << text(" ") << text("1797277500") << QString();
    }

    void timeLabels()
    {
        QFETCH(OptText, start);
        QFETCH(OptText, end);
        QFETCH(QString, label);
        QCOMPARE(programTimeLabel(start, end), label);
    }

    void progress_data()
    {
        QTest::addColumn<OptText>("start");
        QTest::addColumn<OptText>("end");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("expected"); // below 0: none
        // 20:15 in Paris, which is 19:15 UTC.
        const QDateTime quarterPast = paris(2026, 12, 14, 20, 15);
        QTest::addRow("on air, seconds") << text("1797274800") << text("1797278400") << quarterPast << 0.25;
        // Milliseconds for the start and UTC text for the end: 20:00 to 21:00 local, of which 15
        // of 60 minutes have passed.
        QTest::addRow("on air, mixed forms")
            << text("1797274800000") << text("2026-12-14T20:00:00Z") << quarterPast << 0.25;
        // The start is 20:00 local after conversion and the end, without a zone, is 22:00 local:
        // 15 of 120 minutes. Reading both texts in one zone would give another share.
        QTest::addRow("on air, zoned and unzoned")
            << text("2026-12-14T19:00:00Z") << text("2026-12-14 22:00:00") << quarterPast << 0.125;
        // Both ends belong to the programme: exactly at the start gives 0 and exactly at the end
        // gives 1, while a minute outside gives nothing.
        QTest::addRow("at the start") << text("1797274800") << text("1797278400") << paris(2026, 12, 14, 20, 0) << 0.0;
        QTest::addRow("at the end") << text("1797274800") << text("1797278400") << paris(2026, 12, 14, 21, 0) << 1.0;
        QTest::addRow("not yet on air") << text("1797274800") << text("1797278400") << paris(2026, 12, 14, 19, 59)
                                        << -1.0;
        QTest::addRow("over") << text("1797274800") << text("1797278400") << paris(2026, 12, 14, 21, 1) << -1.0;
        QTest::addRow("end before start") << text("1797278400") << text("1797274800") << quarterPast << -1.0;
        // The same instant written in seconds and in milliseconds. A programme of no length has no
        // share to compute, as the division would be by zero.
        QTest::addRow("end equals start") << text("1797274800") << text("1797274800000") << quarterPast << -1.0;
        QTest::addRow("start missing") << text(nullptr) << text("1797278400") << quarterPast << -1.0;
        QTest::addRow("end missing") << text("1797274800") << text(nullptr) << quarterPast << -1.0;
        // Such texts do have a clock label, but without a date they name no instant to measure
        // from.
        QTest::addRow("clock-only texts") << text("20:00") << text("21:00") << quarterPast << -1.0;
    }

    void progress()
    {
        QFETCH(OptText, start);
        QFETCH(OptText, end);
        QFETCH(QDateTime, now);
        QFETCH(double, expected);
        const auto result = programProgress(start, end, now);
        if (expected < 0) {
            QVERIFY2(!result, qPrintable(QString::number(result.value_or(-1))));
        } else {
            // Tests that there is a result, not that it differs from zero, so the row at the start
            // passes with 0.0.
            QVERIFY(result);
            QCOMPARE(*result, expected);
        }
    }

    void parsedInstants_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint64>("msSinceEpoch");
        // The same digits plus one change the unit: up to 1e11 the number is seconds and is
        // multiplied by 1000, above it the number is taken as milliseconds already.
        QTest::addRow("1e11 seconds") << QStringLiteral("100000000000") << qint64(100000000000) * 1000;
        QTest::addRow("1e11 + 1 milliseconds") << QStringLiteral("100000000001") << qint64(100000000001);
        // The fourth digit of the fraction is cut off, not rounded: .1239 gives 123 ms, not 124.
        QTest::addRow("fraction kept to the millisecond")
            << QStringLiteral("2026-12-14T19:00:00.1239Z") << qint64(1797274800123);
        QTest::addRow("six-digit year") << QStringLiteral("+002026-12-14T19:00:00Z") << qint64(1797274800000);
    }

    void parsedInstants()
    {
        QFETCH(QString, input);
        QFETCH(qint64, msSinceEpoch);
        const auto instant = parseProgramTime(QStringView(input));
        QVERIFY(instant);
        QCOMPARE(instant->toMSecsSinceEpoch(), msSinceEpoch);
        // Checked apart from the instant, because the milliseconds are the same in any zone and
        // would not show a result left in UTC.
        QCOMPARE(instant->timeSpec(), Qt::LocalTime);
    }
};

QTEST_GUILESS_MAIN(TestLiveEpgTime)
#include "tst_live_epg_time.moc"
