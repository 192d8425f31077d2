/*
 * Tests how viewer profiles are read from stored JSON, written back, copied with changes and given
 * new ids, and how generated avatars are recognised. Reading drops an entry without a usable id
 * but repairs the other fields with defaults, so a damaged field does not cost the user the
 * profile. Accent colours get the closest look, because a JSON number may be fractional or too
 * large for the 64-bit integer that holds them.
 */
#include "core/values/viewer_profile.h"
#include "whole_number_cases.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>

using namespace orvanel;
using namespace orvanel::testing;

class ViewerProfileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTolerantly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("accent");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("remoteId"); // empty: none
        QTest::addColumn<bool>("remoteHasCredentials");
        // The baseline for the rows that follow: with nothing but an id, these defaults fill the
        // other fields, and each later row changes one of them.
        QTest::addRow("only the id") << QByteArray("{\"id\":\"x1\"}") << "Profile" << qint64(0xffe57373) << "a01"
                                     << "" << false;
        QTest::addRow("name trimmed") << QByteArray("{\"id\":\"x1\",\"name\":\"  Ann  \"}") << "Ann"
                                      << qint64(0xffe57373) << "a01"
                                      << "" << false;
        QTest::addRow("blank name") << QByteArray("{\"id\":\"x1\",\"name\":\"   \"}") << "Profile" << qint64(0xffe57373)
                                    << "a01"
                                    << "" << false;
        // Ten characters go in and the first eight stay; the text is shortened rather than
        // replaced by the default.
        QTest::addRow("avatar cut to 8") << QByteArray("{\"id\":\"x1\",\"emoji\":\"abcdefghij\"}") << "Profile"
                                         << qint64(0xffe57373) << "abcdefgh"
                                         << "" << false;
        QTest::addRow("avatar not text") << QByteArray("{\"id\":\"x1\",\"emoji\":5}") << "Profile" << qint64(0xffe57373)
                                         << "a01"
                                         << "" << false;
        // The fraction is cut off, not rounded: 4286141890.9 gives 4286141890, where rounding
        // would give 4286141891.
        QTest::addRow("real accent truncated")
            << QByteArray("{\"id\":\"x1\",\"accentColor\":4286141890.9}") << "Profile" << qint64(4286141890) << "a01"
            << "" << false;
        QTest::addRow("text accent") << QByteArray("{\"id\":\"x1\",\"accentColor\":\"red\"}") << "Profile"
                                     << qint64(0xffe57373) << "a01"
                                     << "" << false;
        QTest::addRow("remote id trimmed")
            << QByteArray("{\"id\":\"x1\",\"remoteId\":\" r9 \"}") << "Profile" << qint64(0xffe57373) << "a01"
            << "r9" << false;
        QTest::addRow("blank remote id") << QByteArray("{\"id\":\"x1\",\"remoteId\":\" \"}") << "Profile"
                                         << qint64(0xffe57373) << "a01"
                                         << "" << false;
        // Only the JSON literal true sets this flag; the text "true" leaves it false.
        QTest::addRow("credentials text true") << QByteArray("{\"id\":\"x1\",\"remoteHasCredentials\":\"true\"}")
                                               << "Profile" << qint64(0xffe57373) << "a01"
                                               << "" << false;
        QTest::addRow("credentials true")
            << QByteArray("{\"id\":\"x1\",\"remoteHasCredentials\":true}") << "Profile" << qint64(0xffe57373) << "a01"
            << "" << true;
        // A colour no int64 holds is no colour.
        for (const WholeNumberCase &c : wholeNumberCases()) {
            // JSON has no way to write infinity or NaN, so those shared cases cannot be turned
            // into a row.
            if (!std::isfinite(c.number))
                continue;
            // A case without a whole value is one that cannot be held, and the default colour is
            // expected for it.
            QTest::addRow("accent %s", c.name) << "{\"id\":\"x1\",\"accentColor\":" + jsonNumber(c.number) + "}"
                                               << "Profile" << c.whole.value_or(0xffe57373) << "a01"
                                               << "" << false;
        }
        // Written as an integer, 9223372036854775808 is one more than the largest int64. It must
        // give the default and not wrap to a negative colour.
        QTest::addRow("accent integer 2^63") << QByteArray("{\"id\":\"x1\",\"accentColor\":9223372036854775808}")
                                             << "Profile" << qint64(0xffe57373) << "a01"
                                             << "" << false;
    }
    void readsTolerantly()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(qint64, accent);
        QFETCH(QString, emoji);
        QFETCH(QString, remoteId);
        QFETCH(bool, remoteHasCredentials);
        // The row holds one object, and the brackets make it the one-element array that the list
        // reader expects.
        const auto list = ViewerProfile::listFromJsonString(QString::fromUtf8("[" + json + "]"));
        // Has to come before the accesses to list[0]: QCOMPARE leaves the test function when it
        // fails, so an empty list is not indexed.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].id, QStringLiteral("x1"));
        QCOMPARE(list[0].name, name);
        QCOMPARE(list[0].accentColor, accent);
        QCOMPARE(list[0].emoji, emoji);
        // A profile without a remote id is compared as empty text, in line with the column.
        QCOMPARE(list[0].remoteId.value_or(QString()), remoteId);
        QCOMPARE(list[0].remoteHasCredentials, remoteHasCredentials);
    }

    void listDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::addRow("empty id dropped") << "[{\"id\":\"\"},{\"id\":\"b\"}]" << QStringList {"b"};
        QTest::addRow("non-objects dropped") << "[1,\"a\",{\"id\":\"c\"}]" << QStringList {"c"};
        // The number 5 is not converted to text; the entry is dropped and its neighbour is kept.
        QTest::addRow("numeric id dropped, others kept") << "[{\"id\":5},{\"id\":\"d\"}]" << QStringList {"d"};
        // A single profile object is not taken as a list of one.
        QTest::addRow("not an array") << "{\"id\":\"x\"}" << QStringList {};
        QTest::addRow("not JSON") << "[{" << QStringList {};
        QTest::addRow("empty text") << "" << QStringList {};
    }
    void listDecoding()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        QStringList got;
        for (const auto &p : ViewerProfile::listFromJsonString(text))
            got.append(p.id);
        QCOMPARE(got, ids);
        // Having no stored text at all is a separate input from empty text, and it gives an empty
        // list as well.
        QVERIFY(ViewerProfile::listFromJsonString(std::nullopt).isEmpty());
    }

    void writesKeysInOrder()
    {
        ViewerProfile p;
        p.id = QStringLiteral("i");
        p.name = QStringLiteral("N");
        // As a decimal this is 4286470082, which is too large for a signed 32-bit integer, so the
        // field is a 64-bit one.
        p.accentColor = 0xff7e57c2;
        // The avatar was not set and still appears as "a01", so the default is part of a new
        // profile. A missing remote id is written as null and its key is not left out.
        QCOMPARE(ViewerProfile::listToJsonString({p}),
            QByteArray("[{\"id\":\"i\",\"name\":\"N\",\"accentColor\":4286470082,\"emoji\":\"a01\","
                       "\"remoteId\":null,\"remoteHasCredentials\":false}]"));
        // Set for the way back, so that the round trip covers a remote id that is present.
        p.remoteId = QStringLiteral("r");
        const auto back = ViewerProfile::listFromJsonString(QString::fromUtf8(ViewerProfile::listToJsonString({p})));
        QCOMPARE(back, QList<ViewerProfile> {p});
    }

    void newIdIsAVersion4Uuid()
    {
        // The fixed 4 marks the version and [89ab] the variant bits. The anchors refuse anything
        // before or after the id, braces included.
        static const QRegularExpression uuid(
            QStringLiteral("\\A[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\z"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = ViewerProfile::newId();
            QVERIFY2(uuid.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // The set merges equal ids, so a size of 200 means that there was no repeat.
        QCOMPARE(seen.size(), 200);
    }

    void copyWith()
    {
        ViewerProfile p;
        p.id = QStringLiteral("i");
        p.remoteId = QStringLiteral("r");
        p.accentColor = 7;
        // A field of Changes that is not set leaves the profile's own value alone, as the remote
        // id and the accent colour show below.
        ViewerProfile::Changes rename;
        rename.name = QStringLiteral("New");
        rename.remoteHasCredentials = true;
        const auto renamed = p.copyWith(rename);
        QCOMPARE(renamed.name, QStringLiteral("New"));
        QCOMPARE(renamed.remoteId, std::optional<QString>(QStringLiteral("r")));
        QVERIFY(renamed.remoteHasCredentials);
        QCOMPARE(renamed.accentColor, qint64(7));
        ViewerProfile::Changes unlink;
        // Assigning an empty optional is a change in its own right: it says "set to none", which
        // differs from leaving the field untouched as the rename did.
        unlink.remoteId = std::optional<QString>();
        const auto unlinked = renamed.copyWith(unlink);
        QVERIFY(!unlinked.remoteId);
        // The change did not mention the credentials flag, yet it drops from true to false,
        // because it goes with the remote id that was removed.
        QVERIFY(!unlinked.remoteHasCredentials);
        QCOMPARE(unlinked.name, QStringLiteral("New"));
    }

    void avatars()
    {
        // Blanks around the name are ignored, both in this check and when the asset path is built
        // below.
        QVERIFY(isGeneratedProfileAvatar(QStringLiteral(" a07 ")));
        // The right shape is not enough: "a13" looks like the others but is refused.
        QVERIFY(!isGeneratedProfileAvatar(QStringLiteral("a13")));
        QVERIFY(!isGeneratedProfileAvatar(std::nullopt));
        QCOMPARE(profileAvatarAssetPath(QStringLiteral(" a03 ")), QStringLiteral("assets/profile_avatars/a03.webp"));
    }
};

QTEST_GUILESS_MAIN(ViewerProfileTest)
#include "tst_viewer_profile.moc"
