// The numbers behind the cards: decode widths, the marquee's offsets over its cycle, the
// download badge's label.

#include "shared/widgets/cards/card_metrics.h"

#include <QtTest>

#include <limits>

using namespace orvanel;

// Checks plain functions against exact numbers; no window, storage or clock is involved.
class CardMetricsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The decode width is the card's width times the pixel ratio, rounded and kept within 1 to
    // 4096: 150 at 1.5 gives 225, and 3000 at 2 would give 6000 but stops at 4096.
    void decodeWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("pixels");
        QTest::addRow("150 at 1.5") << 150.0 << 1.5 << 225;
        QTest::addRow("rounded to the nearest") << 101.0 << 1.25 << 126;
        QTest::addRow("above 4096") << 3000.0 << 2.0 << 4096;
        QTest::addRow("zero width") << 0.0 << 2.0 << 1;
        QTest::addRow("negative width") << -20.0 << 1.0 << 1;
        QTest::addRow("infinite width") << std::numeric_limits<double>::infinity() << 1.0 << 4096;
        // Not-a-number compares false with everything, so an ordinary clamp cannot be relied on to
        // catch it; it has to end at the lower limit, while infinity ends at the upper one.
        QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 1;
    }

    void decodeWidth()
    {
        QFETCH(double, width);
        QFETCH(double, ratio);
        QFETCH(int, pixels);
        QCOMPARE(contentCardCacheWidth(width, ratio), pixels);
    }

    // A title 42 px too wide: rest 700 ms, 1 s left, rest 700 ms, 1 s back: 3.4 s.
    void marqueeOffsets_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("offset");
        QTest::addRow("start") << 0.0 << 0.0;
        QTest::addRow("end of the first rest") << 699.0 << 0.0;
        // 1200 ms is the 700 ms rest plus half of the 1000 ms travel, so half of the 42 px is
        // covered.
        QTest::addRow("half way left") << 1200.0 << -21.0;
        QTest::addRow("arrived left") << 1700.0 << -42.0;
        QTest::addRow("resting left") << 2399.0 << -42.0;
        // The way back starts at 700 + 1000 + 700 = 2400 ms, and 500 ms later the title is again
        // half way.
        QTest::addRow("half way back") << 2900.0 << -21.0;
        QTest::addRow("end of the cycle") << 3400.0 << 0.0;
    }

    void marqueeOffsets()
    {
        QFETCH(double, t);
        QFETCH(double, offset);
        const auto timing = MarqueeTiming::compute(42);
        // The full cycle is two rests and two travels: 2 × 700 + 2 × 1000 = 3400 ms.
        // marqueeCycleMs() must give the same length as a whole number.
        QCOMPARE(timing.travelMs, 1000.0);
        QCOMPARE(timing.totalMs, 3400.0);
        QCOMPARE(CardMetrics::marqueeCycleMs(42), 3400);
        // An absolute tolerance is used because QCOMPARE judges doubles by relative difference,
        // which is no help where the expected offset is 0.
        QVERIFY2(qAbs(timing.offset(t) - offset) < 1e-9, qPrintable(QString::number(timing.offset(t))));
    }

    // An overflow must exceed half a pixel before the title moves, so exactly 0.5 stays still and
    // rounding in text measurement does not set off a scroll.
    void marqueeThreshold_data()
    {
        QTest::addColumn<double>("overflow");
        QTest::addColumn<bool>("scrolls");
        QTest::addRow("fits") << 0.0 << false;
        QTest::addRow("half a pixel") << 0.5 << false;
        QTest::addRow("just over") << 0.51 << true;
        QTest::addRow("far over") << 300.0 << true;
    }

    void marqueeThreshold()
    {
        QFETCH(double, overflow);
        QFETCH(bool, scrolls);
        QCOMPARE(CardMetrics::marqueeScrolls(overflow), scrolls);
    }

    // Zero or less means the progress is not known and gets the text label. Anything above zero
    // gets a rounded percentage, so 0.001 already shows "0%", and values past the end stop at
    // "100%".
    void badgeLabel_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("label");
        QTest::addRow("not known yet") << 0.0 << QStringLiteral("Downloading…");
        QTest::addRow("negative") << -0.2 << QStringLiteral("Downloading…");
        QTest::addRow("rounded") << 0.456 << QStringLiteral("46%");
        QTest::addRow("tiny") << 0.001 << QStringLiteral("0%");
        QTest::addRow("over the end") << 1.3 << QStringLiteral("100%");
    }

    void badgeLabel()
    {
        QFETCH(double, progress);
        QFETCH(QString, label);
        QCOMPARE(downloadProgressBadgeLabel(progress), label);
    }

    // The strip's share is limited to 0 to 1, and a value already inside that range passes through
    // unchanged.
    void progressStripIsClamped()
    {
        QCOMPARE(CardMetrics::clampedProgress(1.3), 1.0);
        QCOMPARE(CardMetrics::clampedProgress(-1.0), 0.0);
        QCOMPARE(CardMetrics::clampedProgress(0.25), 0.25);
    }
};

QTEST_MAIN(CardMetricsTest)
#include "tst_card_metrics.moc"
