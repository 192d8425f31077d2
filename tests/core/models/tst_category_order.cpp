/*
 * Checks how a saved list of category ids is cleaned and then used to arrange categories. The
 * cleaning is tested for both JSON and string lists, and the ordering runs from a table, with one
 * further test passing JSON straight in. Expected results are written as "id/position", where the
 * position is that of the category in the input.
 */
#include "core/models/category_order.h"

#include <QtTest>

using namespace orvanel;

namespace {
// The input position goes into the name, which lets `describe` tell apart categories with equal
// ids.
QList<Category> categories(const QStringList &ids)
{
    QList<Category> out;
    for (qsizetype i = 0; i < ids.size(); ++i)
        out.append(Category {ids[i], QStringLiteral("name %1").arg(i), std::nullopt});
    return out;
}

// Ids and names, so that two categories sharing an id stay apart.
QStringList describe(const QList<Category> &list)
{
    QStringList out;
    // mid(5) skips "name ", so "name 2" leaves "2".
    for (const Category &c : list)
        out.append(c.categoryId + QLatin1Char('/') + c.categoryName.mid(5));
    return out;
}
} // namespace

class CategoryOrderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalizeIds()
    {
        const auto doc = json::parse(QByteArrayView("[\" 12 \", 12, null, \"\", \"7\", 7.5, true]"));
        QVERIFY(doc);
        // " 12 " and 12 become the same text and are kept once; null and the empty text are
        // dropped.
        QCOMPARE(normalizeCategoryOrderIds(&*doc), (QStringList {"12", "7", "7.5", "true"}));
        QCOMPARE(normalizeCategoryOrderIds(QStringList {" 3", "3 ", "", "4"}), (QStringList {"3", "4"}));
        const auto notList = json::parse(QByteArrayView("{\"a\":\"1\"}"));
        QVERIFY(normalizeCategoryOrderIds(&*notList).isEmpty());
        // The cast picks the JSON overload; a null pointer must give an empty list.
        QVERIFY(normalizeCategoryOrderIds(static_cast<const json::Value *>(nullptr)).isEmpty());
    }

    void order_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("placed first, rest in input order")
            << QStringList {"1", "2", "3"} << QStringList {"3", "1"} << QStringList {"3/2", "1/0", "2/1"};
        QTest::addRow("unknown ids only")
            << QStringList {"1", "2", "3"} << QStringList {"9", "8"} << QStringList {"1/0", "2/1", "3/2"};
        QTest::addRow("empty order") << QStringList {"2", "1"} << QStringList {} << QStringList {"2/0", "1/1"};
        QTest::addRow("blank ids in order")
            << QStringList {"2", "1"} << QStringList {" ", ""} << QStringList {"2/0", "1/1"};
        // Ids are compared trimmed, but the categories come back with their spaces unchanged.
        QTest::addRow("trimmed on both sides")
            << QStringList {" 1", "2 "} << QStringList {"2", " 1 "} << QStringList {"2 /1", " 1/0"};
        // The empty entry in the order places nothing, so the category without an id stays among
        // the rest.
        QTest::addRow("empty id keeps its place at the end")
            << QStringList {"", "1", "2"} << QStringList {"2", ""} << QStringList {"2/2", "/0", "1/1"};
        // The second category with id 5, at position 2, is absent from the result.
        QTest::addRow("shared id placed once")
            << QStringList {"5", "1", "5"} << QStringList {"5"} << QStringList {"5/0", "1/1"};
        QTest::addRow("single category") << QStringList {"1"} << QStringList {"9"} << QStringList {"1/0"};
    }
    void order()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, order);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(orderCategoriesByIds(categories(ids), order)), expected);
    }

    void orderFromJson()
    {
        // The null is skipped, leaving 3 and then 1 as the order.
        const auto order = json::parse(QByteArrayView("[3, null, \"1\"]"));
        QVERIFY(order);
        QCOMPARE(
            describe(orderCategoriesByIds(categories({"1", "2", "3"}), &*order)), (QStringList {"3/2", "1/0", "2/1"}));
    }
};

QTEST_GUILESS_MAIN(CategoryOrderTest)
#include "tst_category_order.moc"
