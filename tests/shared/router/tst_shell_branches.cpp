/*
 * Builds small QML and C++ item trees to pin how branch wrappers react to the current branch
 * index. The first test goes through a real window, because focus and lazy loading depend on it;
 * the second builds bare items and checks how wrappers and static lookups find their scope from
 * further down the tree. In both, the index is changed from outside, through a QML property, the
 * index scope or the router, and the wrappers' enabled state is read back.
 */
#include "core/backend/backend_client.h"
#include "core/profiles/profile_providers.h"
#include "shared/router/app_router.h"
#include "shared/router/shell_scopes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// The shell's branch wrappers: lazy branches are built the first time they are current and
// stay built; hidden branches never hold keyboard focus.
using namespace orvanel;

class ShellBranchesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Starts on branch 0, opens branch 1, then goes back and forth once, reading the build counter
    // and the focus after each move.
    void lazyBranchBuildsOnceAndHiddenBranchesTakeNoFocus()
    {
        QQmlEngine qml;
        // The inline QML imports Orvanel.Shared, which the engine looks up under this resource
        // path; without it the component may fail to load and the root stays null.
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        // Branch 0 is an ordinary wrapper and branch 1 a lazy one under the same index scope. The
        // counter lives on the window, outside the lazy content, so it survives any rebuild, and
        // the aliases let C++ reach both wrappers by property name.
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { width: 200; height: 100; visible: true\n"
                          "  property int current: 0\n"
                          "  property alias home: home\n"
                          "  property alias live: live\n"
                          "  property int liveBuilds: 0\n"
                          "  ShellBranchActiveIndexScope { anchors.fill: parent; activeBranchIndex: current\n"
                          "  ShellBranchExcludeInactiveFocus { id: home; anchors.fill: parent; branchIndex: 0\n"
                          "    TextInput { objectName: 'homeField'; focus: true; text: 'home' } }\n"
                          "  LazyShellBranchScreen { id: live; anchors.fill: parent; branchIndex: 1\n"
                          "    sourceComponent: TextInput { objectName: 'liveField'; text: 'live';"
                          "      Component.onCompleted: liveBuilds += 1 } } } }",
            QUrl(QStringLiteral("qrc:/tst_shell_branches.qml")));
        // Declared after the engine and the component, so the window is destroyed before the
        // engine that created it.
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
        // The current index is 0 and this wrapper's is 1, so it is disabled even while it has no
        // content.
        QVERIFY(!live->isEnabled());

        root->setProperty("current", 1);
        QTRY_COMPARE(root->property("liveBuilds").toInt(), 1);
        QVERIFY(live->isEnabled());
        QVERIFY(!home->isEnabled());
        // The hidden branch let go of its focus and cannot take it back.
        QVERIFY(!homeField->hasActiveFocus());
        // Qt gives no active focus to an item inside a disabled parent, so even an explicit
        // request has to fail here.
        homeField->forceActiveFocus();
        QVERIFY(!homeField->hasActiveFocus());

        // Switching away keeps the built branch.
        root->setProperty("current", 0);
        root->setProperty("current", 1);
        // A branch dropped on leaving would be built again on return and bring the counter to 2.
        QCOMPARE(root->property("liveBuilds").toInt(), 1);
        QVERIFY(live->property("item").value<QQuickItem *>());
    }

    // The leaf sits two levels under the navigation context and three under the index scope, so
    // both lookups have to reach past the direct parent.
    void scopesAreFoundFromBelow()
    {
        // The session flag and both notifiers are declared before the router that refers to them,
        // so they outlive it.
        bool session = true;
        ProfileSessionNotifier gate;
        gate.confirmSession();
        BackendSessionRevocationNotifier revoked;
        AppRouter router([&] { return session; }, [] { return QStringLiteral("ts"); }, gate, revoked);
        router.go(QStringLiteral("/"));

        // Parents are declared before their children: locals die in reverse order, so no parent's
        // destructor gets to delete a child that lives on the stack.
        ShellBranchActiveIndexScope indexScope;
        ShellNavigationContext context(&indexScope);
        context.setShell(&router);
        QQuickItem middle(&context);
        QQuickItem leaf(&middle);
        QCOMPARE(ShellNavigationContext::maybeOf(&leaf), &router);
        // No index has been set yet: a fresh scope reports 0, which differs from the empty
        // optional returned where there is no scope.
        QCOMPARE(ShellBranchActiveIndexScope::maybeActiveBranchIndexOf(&leaf), std::optional<int>(0));
        indexScope.setActiveBranchIndex(2);
        QCOMPARE(ShellBranchActiveIndexScope::maybeActiveBranchIndexOf(&leaf), std::optional<int>(2));
        QQuickItem outside;
        QCOMPARE(ShellNavigationContext::maybeOf(&outside), nullptr);
        QCOMPARE(ShellBranchActiveIndexScope::maybeActiveBranchIndexOf(&outside), std::nullopt);

        // Without an index scope the wrapper follows the shell's current branch.
        ShellNavigationContext onlyShell;
        onlyShell.setShell(&router);
        ShellBranchExcludeInactiveFocus series;
        series.setBranchIndex(3);
        series.setParentItem(&onlyShell);
        QVERIFY(!series.isEnabled());
        // The wrapper's own index stays 3 and nothing is reparented, so it has to follow the
        // router's change by itself: 3 matches and enables it, 1 disables it again.
        router.goBranch(3);
        QVERIFY(series.isEnabled());
        router.goBranch(1);
        QVERIFY(!series.isEnabled());

        // With neither scope nothing is excluded.
        ShellBranchExcludeInactiveFocus alone;
        alone.setBranchIndex(2);
        QVERIFY(alone.isEnabled());
    }
};

QTEST_MAIN(ShellBranchesTest)
#include "tst_shell_branches.moc"
