#include "core/models/title_identity.h"

#include <QtTest>

using namespace orvanel;

Q_DECLARE_METATYPE(TitleIdentity)

namespace {
TitleIdentity title(std::optional<QString> playlist, TitleKind kind, std::int64_t id)
{
    return TitleIdentity {std::move(playlist), kind, id};
}
} // namespace

class TitleIdentityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void compare_data()
    {
        QTest::addColumn<TitleIdentity>("a");
        QTest::addColumn<TitleIdentity>("b");
        QTest::addColumn<int>("expected");
        const QString one = QStringLiteral("p1");
        const QString two = QStringLiteral("p2");
        QTest::addRow("same playlist, kind and id")
            << title(one, TitleKind::movie, 9) << title(one, TitleKind::movie, 9) << int(TitleMatch::same);
        QTest::addRow("another playlist reusing the id")
            << title(one, TitleKind::movie, 9) << title(two, TitleKind::movie, 9) << int(TitleMatch::different);
        QTest::addRow("a film and a show under one number")
            << title(one, TitleKind::movie, 9) << title(one, TitleKind::series, 9) << int(TitleMatch::different);
        QTest::addRow("another id") << title(one, TitleKind::movie, 9) << title(one, TitleKind::movie, 10)
                                    << int(TitleMatch::different);
        QTest::addRow("an old record without its playlist")
            << title(std::nullopt, TitleKind::movie, 9) << title(one, TitleKind::movie, 9) << int(TitleMatch::unknown);
        QTest::addRow("an empty playlist reads as none")
            << title(one, TitleKind::episode, 4) << title(QString(), TitleKind::episode, 4) << int(TitleMatch::unknown);
        QTest::addRow("neither knows, other ids")
            << title(std::nullopt, TitleKind::movie, 9) << title(std::nullopt, TitleKind::movie, 8)
            << int(TitleMatch::different);
    }

    void compare()
    {
        QFETCH(TitleIdentity, a);
        QFETCH(TitleIdentity, b);
        QFETCH(int, expected);
        QCOMPARE(int(compareTitles(a, b)), expected);
        QCOMPARE(int(compareTitles(b, a)), expected);
    }

    // Keys of two playlists' titles under one id never collide; a key without a playlist is
    // the old id-only key.
    void keysNameThePlaylist()
    {
        QCOMPARE(title(QStringLiteral("p1"), TitleKind::series, 7).key(), QStringLiteral("s7@p1"));
        QVERIFY(title(QStringLiteral("p1"), TitleKind::movie, 7).key()
            != title(QStringLiteral("p2"), TitleKind::movie, 7).key());
        QCOMPARE(title(std::nullopt, TitleKind::movie, 7).key(), QStringLiteral("m7"));
        QVERIFY(title(QStringLiteral("p1"), TitleKind::movie, 7).isOf(QStringLiteral("p1")));
        QVERIFY(!title(std::nullopt, TitleKind::movie, 7).isOf(QStringLiteral("p1")));
        QVERIFY(!title(QStringLiteral("p1"), TitleKind::movie, 7).isOf(std::nullopt));
    }

    void kindTexts()
    {
        for (const TitleKind kind : {TitleKind::movie, TitleKind::series, TitleKind::episode, TitleKind::live})
            QCOMPARE(titleKindFromText(titleKindText(kind)), std::optional(kind));
        QVERIFY(!titleKindFromText(QStringLiteral("vod")));
    }
};

QTEST_GUILESS_MAIN(TitleIdentityTest)
#include "tst_title_identity.moc"
