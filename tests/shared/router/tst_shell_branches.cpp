#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// The shell's branch wrappers: lazy branches are built the first time they are current and
// stay built; hidden branches never hold keyboard focus.
class ShellBranchesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lazyBranchBuildsOnceAndHiddenBranchesTakeNoFocus()
    {
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { width: 200; height: 100; visible: true\n"
                          "  property int current: 0\n"
                          "  property alias home: home\n"
                          "  property alias live: live\n"
                          "  property int liveBuilds: 0\n"
                          "  ShellBranchExcludeInactiveFocus { id: home; anchors.fill: parent; branchIndex: 0;"
                          "    activeIndex: current\n"
                          "    TextInput { objectName: 'homeField'; focus: true; text: 'home' } }\n"
                          "  LazyShellBranchScreen { id: live; anchors.fill: parent; branchIndex: 1;"
                          "    activeIndex: current\n"
                          "    sourceComponent: TextInput { objectName: 'liveField'; text: 'live';"
                          "      Component.onCompleted: liveBuilds += 1 } } }",
            QUrl(QStringLiteral("qrc:/tst_shell_branches.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *live = root->property("live").value<QQuickItem *>();
        auto *home = root->property("home").value<QQuickItem *>();

        // Not built before it is first opened.
        QCOMPARE(root->property("liveBuilds").toInt(), 0);
        QVERIFY(!live->property("item").value<QQuickItem *>());
        auto *homeField = root->findChild<QQuickItem *>(QStringLiteral("homeField"));
        QVERIFY(homeField);
        homeField->forceActiveFocus();
        QVERIFY(homeField->hasActiveFocus());
        QVERIFY(!live->isEnabled());

        root->setProperty("current", 1);
        QTRY_COMPARE(root->property("liveBuilds").toInt(), 1);
        QVERIFY(live->isEnabled());
        QVERIFY(!home->isEnabled());
        // The hidden branch let go of its focus and cannot take it back.
        QVERIFY(!homeField->hasActiveFocus());
        homeField->forceActiveFocus();
        QVERIFY(!homeField->hasActiveFocus());

        // Switching away keeps the built branch.
        root->setProperty("current", 0);
        root->setProperty("current", 1);
        QCOMPARE(root->property("liveBuilds").toInt(), 1);
        QVERIFY(live->property("item").value<QQuickItem *>());
    }
};

QTEST_MAIN(ShellBranchesTest)
#include "tst_shell_branches.moc"
