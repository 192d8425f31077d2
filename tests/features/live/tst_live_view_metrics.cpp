// The geometry and texts of the live views that need no window: tile heights of the logo
// grid, the guide row's width rules, the side-by-side rule of the programme blocks, a
// channel's player location and menu target, and the view-mode labels.

#include "features/live/live_view_metrics.h"

#include <QtTest>

using namespace orvanel;

// The functions under test take plain values and give plain values, so no scope, catalog or setup
// is needed. Each rule is a table of rows, and the rows sit right at the limits: moving a limit by
// one pixel breaks a row.
class TestLiveViewMetrics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // From 1000 to 1440 the height grows by 440 and the tile by 220/3, a sixth of that. Carried on
    // to 900 this slope gives about 96.7, which is raised to 100; at 2600 it gives 380, which is
    // held at 320. A height too small for any tile also ends at 100, never below zero.
    void gridTileHeights_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("tile");
        QTest::addRow("1000") << 1000.0 << 340.0 / 3.0;
        QTest::addRow("1440") << 1440.0 << 560.0 / 3.0;
        QTest::addRow("900 is the smallest tile") << 900.0 << 100.0;
        QTest::addRow("negative free height") << 100.0 << 100.0;
        QTest::addRow("2600 reaches the cap") << 2600.0 << 320.0;
        QTest::addRow("beyond the cap") << 5000.0 << 320.0;
    }

    void gridTileHeights()
    {
        QFETCH(double, available);
        QFETCH(double, tile);
        const LiveGridMetrics metrics = LiveGridMetrics::forLayout(available);
        // Thirds have no exact binary value, so a tiny difference is allowed; the message shows
        // the height that was computed.
        QVERIFY2(qAbs(metrics.tileHeight - tile) < 1e-9, qPrintable(QString::number(metrics.tileHeight)));
        // The columns never follow the width.
        QCOMPARE(metrics.columns, 6);
        QCOMPARE(metrics.spacing, 14.0);
        QCOMPARE(metrics.outerMargin, 28.0);
    }

    // Both limits belong to the upper side: 760 is the first wide row and 620 the first with a
    // favourite button. That leaves three bands, with 620 to 759 narrow but still showing the
    // button.
    void guideWidths_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("favorite");
        QTest::addRow("760") << 760.0 << true << true;
        QTest::addRow("759") << 759.0 << false << true;
        QTest::addRow("620") << 620.0 << false << true;
        QTest::addRow("619") << 619.0 << false << false;
    }

    void guideWidths()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QFETCH(bool, favorite);
        QCOMPARE(liveGuideRowIsWide(width), wide);
        QCOMPARE(liveGuideRowShowsFavorite(width), favorite);
    }

    // Two conditions have to hold: at least 380 of width and more than one block. At 900 a single
    // block is refused for want of a neighbour, not of room.
    void blocksSideBySide_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<bool>("sideBySide");
        QTest::addRow("two at 380") << 380.0 << 2 << true;
        QTest::addRow("two at 379") << 379.0 << 2 << false;
        QTest::addRow("one fills even wide rows") << 900.0 << 1 << false;
    }

    void blocksSideBySide()
    {
        QFETCH(double, width);
        QFETCH(int, blocks);
        QFETCH(bool, sideBySide);
        QCOMPARE(liveBlocksSideBySide(width, blocks), sideBySide);
    }

    // The title and the icon are encoded as single URI components. A space becomes %20 and not a
    // plus sign, and é becomes its two UTF-8 bytes, %C3%A9.
    void locations_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("location");
        QTest::addRow("space and ampersand")
            << qint64(7) << QStringLiteral("A & B") << QString() << QStringLiteral("/player/live/7?title=A%20%26%20B");
        // The icon address has its own ?, & and =. Left as they are, its "&y=2" would read as a
        // further parameter of the location and cut the poster short.
        QTest::addRow("icon encoded too")
            << qint64(12) << QStringLiteral("TF1") << QStringLiteral("http://i.test/l?x=1&y=2")
            << QStringLiteral("/player/live/12?title=TF1&poster=http%3A%2F%2Fi.test%2Fl%3Fx%3D1%26y%3D2");
        QTest::addRow("marks a URI component keeps")
            << qint64(3) << QStringLiteral("Ciné (HD)! *'~_.-") << QString()
            << QStringLiteral("/player/live/3?title=Cin%C3%A9%20(HD)!%20*'~_.-");
        // A bare + can be read as a space, # would start the fragment and / would look like part
        // of the path, so all three are encoded.
        QTest::addRow("plus, hash and slash") << qint64(4) << QStringLiteral("C+ #1/2") << QString()
                                              << QStringLiteral("/player/live/4?title=C%2B%20%231%2F2");
    }

    void locations()
    {
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QString, location);
        QCOMPARE(liveChannelLocation(id, name, icon), location);
    }

    // A channel fills only the kind, the id and the title's own fields. The series id is missing,
    // not zero, so the menu can tell a channel from an episode; the extension, poster and position
    // read as empty or 0.
    void menuTargetOfAChannel()
    {
        const QVariantMap target = liveChannelMenuTarget(42, QStringLiteral("News 24"), QString());
        QCOMPARE(target.value(QStringLiteral("kind")).toString(), QStringLiteral("live"));
        QCOMPARE(target.value(QStringLiteral("id")).toLongLong(), 42);
        QVERIFY(!target.value(QStringLiteral("seriesId")).isValid());
        QCOMPARE(target.value(QStringLiteral("containerExtension")).toString(), QString());
        QCOMPARE(target.value(QStringLiteral("poster")).toString(), QString());
        QCOMPARE(target.value(QStringLiteral("lastPositionMs")).toLongLong(), 0);
    }

    // Only the guide's label differs by language. "fr_CA" counts as French by its language part,
    // and Spanish, which has no label of its own, gets the same "Guide" as English.
    void modeLabels_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addRow("logos in French") << QStringLiteral("logos") << QStringLiteral("fr") << QStringLiteral("Logos");
        QTest::addRow("guide in French") << QStringLiteral("guide") << QStringLiteral("fr")
                                         << QStringLiteral("Guide TV");
        QTest::addRow("guide in fr-CA") << QStringLiteral("guide") << QStringLiteral("fr_CA")
                                        << QStringLiteral("Guide TV");
        QTest::addRow("guide in Spanish") << QStringLiteral("guide") << QStringLiteral("es") << QStringLiteral("Guide");
        QTest::addRow("guide in English") << QStringLiteral("guide") << QStringLiteral("en") << QStringLiteral("Guide");
    }

    void modeLabels()
    {
        QFETCH(QString, mode);
        QFETCH(QString, language);
        QFETCH(QString, label);
        QCOMPARE(liveModeLabel(mode, language), label);
    }
};

// No window or font is needed, so the application object comes without the GUI part and the test
// runs without a display.
QTEST_GUILESS_MAIN(TestLiveViewMetrics)
#include "tst_live_view_metrics.moc"
