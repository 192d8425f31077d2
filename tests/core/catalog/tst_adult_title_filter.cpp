/*
 * Checks a title test that looks for a leading xx or xxx marker, row by row and then for a missing
 * title.
 */
#include "core/catalog/adult_title_filter.h"

#include <QtTest>

using namespace orvanel;

class AdultTitleFilterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isLikelyAdult_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("adult");
        QTest::addRow("XXX Title") << QStringLiteral("XXX Title") << true;
        QTest::addRow("xx alone") << QStringLiteral("xx") << true;
        QTest::addRow("bracketed") << QStringLiteral("[XXX] Title") << true;
        QTest::addRow("dashes around") << QStringLiteral("--xxx-") << true;
        // The marker ends at a digit or at é, but the l of xxl or a fourth x makes it part of a
        // longer word.
        QTest::addRow("digit after") << QStringLiteral("xx2") << true;
        QTest::addRow("padded") << QStringLiteral("  xxx: Film ") << true;
        QTest::addRow("accented letter after") << QStringLiteral("xxé") << true;
        QTest::addRow("xxl") << QStringLiteral("xxl") << false;
        QTest::addRow("xxxx") << QStringLiteral("xxxx") << false;
        // Punctuation and spaces before the marker are skipped, letters are not, so Maxx and Titre
        // xxx stay unmarked.
        QTest::addRow("Maxx") << QStringLiteral("Maxx") << false;
        QTest::addRow("x") << QStringLiteral("x") << false;
        QTest::addRow("marker later") << QStringLiteral("Titre xxx") << false;
        QTest::addRow("blank") << QStringLiteral("   ") << false;
        QTest::addRow("empty") << QString() << false;
    }
    void isLikelyAdult()
    {
        QFETCH(QString, title);
        QFETCH(bool, adult);
        QCOMPARE(isLikelyAdultVodTitle(title), adult);
    }

    // No title at all is answered like an empty one, with false.
    void nullTitle() { QVERIFY(!isLikelyAdultVodTitle(std::nullopt)); }
};

QTEST_GUILESS_MAIN(AdultTitleFilterTest)
#include "tst_adult_title_filter.moc"
