// The channel list over a large catalog: a refresh of the list reaches a grid scrolled deep into
// it as ranges (rows changed, inserted or removed), so the grid keeps the channel it shows at its
// top; a list sharing no end with the old one resets the grid as before. The model's signals are
// checked by QAbstractItemModelTester on every change.

#include "catalog_test_records.h"
#include "qml_test_support.h"
#include "test_support.h"

#include "features/live/live_channel_list_model.h"

#include <QAbstractItemModelTester>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

constexpr int kChannels = 100'000;
constexpr int kTopRow = 50'000;

QList<StreamItem> channels(int count, int firstId = 1)
{
    QList<StreamItem> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(channel(firstId + i, QStringLiteral("Channel %1").arg(firstId + i)));
    return out;
}

// A grid of six columns, 40 px rows, 400 px high: 60 channels in view.
const QByteArray kGrid = "import QtQuick\n"
                         "GridView { width: 600; height: 400; cellWidth: 100; cellHeight: 40;\n"
                         "  delegate: Item { width: 100; height: 40 } }\n";

} // namespace

class LiveChannelListModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refreshKeepsTheGridPosition_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("expectedCount");
        QTest::newRow("names changed in place") << "rename" << false << kChannels;
        QTest::newRow("channels added at the end") << "append" << false << kChannels + 120;
        QTest::newRow("channels gone below the view") << "removeBelow" << false << kChannels - 300;
        QTest::newRow("channels added below the view") << "insertBelow" << false << kChannels + 300;
        QTest::newRow("channels gone above the view") << "removeAbove" << false << kChannels - 12;
        QTest::newRow("another list (a category)") << "other" << true << 2'000;
    }

    void refreshKeepsTheGridPosition()
    {
        QFETCH(QString, change);
        QFETCH(bool, reset);
        QFETCH(int, expectedCount);

        LiveChannelListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<StreamItem> before = channels(kChannels);
        model.setChannels(before);

        QQmlEngine engine;
        QString error;
        std::unique_ptr<QObject> root = createQml(engine, kGrid, &error);
        auto *grid = qobject_cast<QQuickItem *>(root.get());
        QVERIFY2(grid, qPrintable(error));
        grid->setProperty("model", QVariant::fromValue<QObject *>(&model));
        grid->ensurePolished();
        QVERIFY(QMetaObject::invokeMethod(
            grid, "positionViewAtIndex", Q_ARG(int, kTopRow), Q_ARG(int, 1 /* GridView.Beginning */)));
        grid->ensurePolished();
        const auto topRow = [grid] {
            int row = -1;
            QMetaObject::invokeMethod(grid, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, 1.0),
                Q_ARG(qreal, grid->property("contentY").toReal() + 1.0));
            return row;
        };
        const int firstRow = topRow();
        QVERIFY2(firstRow > kTopRow - 100 && firstRow <= kTopRow, qPrintable(QString::number(firstRow)));
        const std::int64_t topId = model.channels().at(firstRow).streamId;

        QList<StreamItem> after = before;
        if (change == QLatin1String("rename")) {
            for (int i = 0; i < after.size(); i += 7)
                after[i].name += QStringLiteral(" HD");
        } else if (change == QLatin1String("append")) {
            after += channels(120, kChannels + 1);
        } else if (change == QLatin1String("removeBelow")) {
            after.remove(kTopRow + 2'000, 300);
        } else if (change == QLatin1String("insertBelow")) {
            const QList<StreamItem> added = channels(300, kChannels + 1);
            for (int i = 0; i < added.size(); ++i)
                after.insert(kTopRow + 2'000 + i, added.at(i));
        } else if (change == QLatin1String("removeAbove")) {
            after.remove(1'000, 12); // two rows of the grid
        } else {
            after = channels(2'000, kChannels * 2);
        }

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &LiveChannelListModel::countChanged);
        model.setChannels(after);
        grid->ensurePolished();

        QCOMPARE(model.count(), expectedCount);
        QCOMPARE(counts.size(), expectedCount == kChannels ? 0 : 1);
        QCOMPARE(resets.size(), reset ? 1 : 0);
        QCOMPARE(grid->property("count").toInt(), expectedCount);
        if (reset) {
            QCOMPARE(topRow(), 0);
            return;
        }
        // The same channel still opens the view, and the look-up by id follows the new rows.
        const int row = topRow();
        QVERIFY(row >= 0);
        QCOMPARE(model.channels().at(row).streamId, topId);
        QCOMPARE(model.rowOf(topId), row);
        const QModelIndex index = model.index(row);
        QCOMPARE(model.data(index, int(LiveChannelListModel::Role::Name)).toString(), after.at(row).name);
    }

    void rowOfAnswersTheFirstRowOfAnId()
    {
        LiveChannelListModel model;
        QList<StreamItem> list = channels(5);
        list.append(channel(3, QStringLiteral("Channel 3 again")));
        model.setChannels(list);
        QCOMPARE(model.rowOf(3), 2);
        QCOMPARE(model.rowOf(42), -1);
        // A new list answers from its own rows.
        model.setChannels(channels(3, 10));
        QCOMPARE(model.rowOf(3), -1);
        QCOMPARE(model.rowOf(11), 1);
    }
};

QTEST_MAIN(LiveChannelListModelTest)
#include "tst_live_channel_list_model.moc"
