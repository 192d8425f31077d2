// The ids read from a variant group, as both alternative-source lookups use them.

#include "core/catalog_providers/variant_group_members.h"
#include "core/utils/json.h"

#include <QtTest>

using namespace orvanel;

class VariantGroupMembersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memberIds_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QList<std::int64_t>>("ids");
        // 7, 3, 9 is not sorted, so the row fails if the ids are reordered.
        QTest::addRow("in order") << QByteArray(R"([{"id":7},{"id":3},{"id":9}])") << QList<std::int64_t> {7, 3, 9};
        // Truncation goes towards zero: -2.5 becomes -2, where rounding down would give -3.
        QTest::addRow("fractions truncated")
            << QByteArray(R"([{"id":7.9},{"id":-2.5}])") << QList<std::int64_t> {7, -2};
        // A cast of a double beyond the int64 range is undefined; such a member is skipped.
        QTest::addRow("beyond int64 skipped") << QByteArray(R"([{"id":1e30},{"id":4}])") << QList<std::int64_t> {4};
        // The string "5" is not converted to a number. A member without an id, a bare 6 and a null
        // id are dropped as well, and reading goes on to 8.
        QTest::addRow("no usable id skipped")
            << QByteArray(R"([{"id":"5"},{"name":"x"},6,{"id":null},{"id":8}])") << QList<std::int64_t> {8};
        QTest::addRow("not an array") << QByteArray(R"({"id":1})") << QList<std::int64_t> {};
    }
    void memberIds()
    {
        QFETCH(QByteArray, group);
        QFETCH(QList<std::int64_t>, ids);
        std::optional<json::Document> document = json::parse(group);
        // QVERIFY leaves the test when parsing fails, so the dereference below has a document.
        QVERIFY(document);
        const CatalogVariantGroup shared = std::make_shared<const json::Document>(std::move(*document));
        QCOMPARE(variantGroupMemberIds(shared), ids);
    }

    // A null group is valid input and yields an empty list.
    void noGroup() { QVERIFY(variantGroupMemberIds(nullptr).isEmpty()); }
};

QTEST_GUILESS_MAIN(VariantGroupMembersTest)
#include "tst_variant_group_members.moc"
