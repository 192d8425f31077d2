/*
 * Checks how a layout is found through the item tree, the numbers behind the catalog's grid and
 * paddings, how a window is prepared and shown, and how its corners are cut. The window steps are
 * tested from two sides: a recording seam turns calls into text so that their order can be
 * compared, and a real QWindow behind QtAppWindow shows their effect. Each test function builds
 * its own objects, so none depends on what another left behind.
 */
#include "shared/platform/app_layout_scope.h"
#include "shared/platform/app_lifecycle.h"
#include "shared/platform/app_window.h"
#include "shared/platform/layout_helper.h"

#include <QtTest>

using namespace orvanel;

namespace {

// Stands in for a window by logging calls in order. The three flags are set by the test and merely
// reported: leaveFullScreen() adds a line but does not clear fullScreen. Setters with an empty
// body leave no trace, so the expected lists say nothing about them.
class RecordingWindow final : public AppWindowSeam {
public:
    bool fullScreen = false, maximized = false, minimized = false;
    QStringList calls;

    bool isFullScreen() const override { return fullScreen; }
    bool isMaximized() const override { return maximized; }
    bool isMinimized() const override { return minimized; }
    void setTitleBarNormal() override { calls << QStringLiteral("titleBar"); }
    void leaveFullScreen() override { calls << QStringLiteral("leaveFullScreen"); }
    void unmaximize() override { calls << QStringLiteral("unmaximize"); }
    void restore() override { calls << QStringLiteral("restore"); }
    void setMinimumSize(QSize size) override
    {
        calls << QStringLiteral("minimum %1x%2").arg(size.width()).arg(size.height());
    }
    void show() override { calls << QStringLiteral("show"); }
    void focus() override { calls << QStringLiteral("focus"); }
    void maximize() override { calls << QStringLiteral("maximize"); }
    void enterFullScreen() override { calls << QStringLiteral("enterFullScreen"); }
    void setTitleBarHidden() override { calls << QStringLiteral("titleBarHidden"); }
    void setAlwaysOnTop(bool) override { }
    void setBackgroundColor(const QColor &) override { }
    void setCornerRadius(int) override { }
    void setHasShadow(bool) override { }
    void setAspectRatio(double) override { }
    QSize size() const override { return {}; }
    QPoint position() const override { return {}; }
    void setSize(QSize) override { }
    void setPosition(QPoint) override { }
    QRect screenAreaUnderPointer() const override { return {}; }
    void startSystemMove() override { }
};

} // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutScope()
    {
        QQuickItem outside;
        // maybeOf() tells that no scope was found, while layoutFor() turns the same case, and a
        // null item, into desktop.
        QCOMPARE(AppLayoutScope::maybeOf(&outside), std::nullopt);
        QCOMPARE(AppLayoutScope::layoutFor(&outside), AppLayout::desktop);
        QCOMPARE(AppLayoutScope::layoutFor(nullptr), AppLayout::desktop);

        AppLayoutScope scope;
        scope.setLayout(AppLayout::tv);
        // The leaf sits two levels below the scope, so the lookup has to climb past a plain item.
        // The declaration order matters as well: locals are destroyed in reverse, so each child
        // goes before its parent, which would otherwise delete an object on the stack.
        QQuickItem middle(&scope);
        QQuickItem leaf(&middle);
        QCOMPARE(AppLayoutScope::maybeOf(&leaf), std::optional<AppLayout>(AppLayout::tv));
        // A scope counts as inside itself.
        QCOMPARE(AppLayoutScope::layoutFor(&scope), AppLayout::tv);
    }

    void gridColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // The expected counts fit one column per 132 of width, rounded down and held between 3 and
        // 7: 700 / 132 is 5.3 and gives 5, 923 falls just short of 7 x 132 = 924, and 395 would
        // give 2 but is raised to 3.
        QTest::newRow("zero") << 0.0 << 3;
        QTest::newRow("395") << 395.0 << 3;
        QTest::newRow("528") << 528.0 << 4;
        QTest::newRow("700") << 700.0 << 5;
        QTest::newRow("923") << 923.0 << 6;
        QTest::newRow("924") << 924.0 << 7;
        QTest::newRow("3000") << 3000.0 << 7;
    }

    void gridColumns()
    {
        QFETCH(double, width);
        QTEST(mobileCatalogGridColumns(width), "columns");
    }

    void layoutValues()
    {
        // QMarginsF takes left, top, right, bottom, so the 76 passed in comes back as the top
        // padding and the other sides stay at 28.
        QCOMPARE(catalogOuterPaddingFor(76), QMarginsF(28, 76, 28, 28));
        QCOMPARE(catalogStickyScrollTopInsetFor, 194.0);
        QCOMPARE(catalogDetailDialogInsetPadding(), QMarginsF(20, 24, 20, 24));
    }

    void windowIsNormalisedThenShownWithoutWaiting_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QStringList>("normalising");
        QTest::newRow("normal") << false << false << false << QStringList {"titleBar", "minimum 900x520"};
        // Each state the window was left in adds its own undo step, in this order, between the
        // title bar and the minimum size. A normal window gets neither of them.
        QTest::newRow("left in every state")
            << true << true << true
            << QStringList {"titleBar", "leaveFullScreen", "unmaximize", "restore", "minimum 900x520"};
        QTest::newRow("maximised") << false << true << false
                                   << QStringList {"titleBar", "unmaximize", "minimum 900x520"};
    }

    void windowIsNormalisedThenShownWithoutWaiting()
    {
        QFETCH(bool, fullScreen);
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        QFETCH(QStringList, normalising);
        RecordingWindow window;
        window.fullScreen = fullScreen;
        window.maximized = maximized;
        window.minimized = minimized;
        QObject context;
        prepareAppWindow(window, &context);
        // Compared before any event loop runs: only the normalising steps may have happened when
        // prepareAppWindow() returns. Showing follows in a later turn, so the context object has
        // to live until the polling below is done.
        QCOMPARE(window.calls, normalising);
        const QStringList shown = normalising + QStringList {"show", "focus", "maximize"};
        QTRY_COMPARE(window.calls, shown);
    }

    // The mini player's cut: a pixel the rounded shape touches at all stays, one it misses goes.
    void roundedWindowMaskKeepsEveryTouchedPixel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        const QSize size(200, 100);
        QTest::addRow("top-left corner") << size << 10 << QPoint(0, 0) << false;
        QTest::addRow("top-right corner") << size << 10 << QPoint(199, 0) << false;
        QTest::addRow("bottom-left corner") << size << 10 << QPoint(0, 99) << false;
        QTest::addRow("bottom-right corner") << size << 10 << QPoint(199, 99) << false;
        QTest::addRow("first row, where the curve starts") << size << 10 << QPoint(2, 0) << true;
        QTest::addRow("first row, just outside the curve") << size << 10 << QPoint(1, 0) << false;
        QTest::addRow("left edge below the corner") << size << 10 << QPoint(0, 10) << true;
        QTest::addRow("top edge past the corner") << size << 10 << QPoint(10, 0) << true;
        QTest::addRow("middle") << size << 10 << QPoint(100, 50) << true;
        QTest::addRow("no radius keeps the corner") << size << 0 << QPoint(0, 0) << true;
        // Half of the height of 20 is 10, so a radius of 50 acts as 10 and the pixel halfway down
        // the left edge stays.
        QTest::addRow("a radius above half the height is held") << QSize(200, 20) << 50 << QPoint(0, 10) << true;
    }
    void roundedWindowMaskKeepsEveryTouchedPixel()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        const QRegion mask = roundedWindowMask(size, radius);
        QCOMPARE(mask.contains(point), inside);
        // Cutting the corners never shrinks the bounds, since the straight parts still reach all
        // four sides.
        QCOMPARE(mask.boundingRect(), QRect(QPoint(0, 0), size));
    }

    // The cut follows the window's size, and any seam on the same window takes it away.
    void realWindowCornersFollowItsSize()
    {
        QWindow window;
        window.resize(400, 300);
        auto seam = std::make_unique<QtAppWindow>(window);
        seam->setCornerRadius(10);
        QVERIFY(!window.mask().contains(QPoint(399, 299)));
        QVERIFY(window.mask().contains(QPoint(200, 150)));
        // The seam is gone before the window grows, so the cut has to follow the size without it.
        // The old corner at 399,299 then lies inside, and 599,499 is the one cut away.
        seam.reset();
        window.resize(600, 500);
        QCOMPARE(window.mask().boundingRect(), QRect(0, 0, 600, 500));
        QVERIFY(!window.mask().contains(QPoint(599, 499)));
        QVERIFY(window.mask().contains(QPoint(399, 299)));
        // A different, temporary seam clears the cut. An empty mask on a QWindow means that no
        // mask is set, and the resize that follows must not bring the old one back.
        QtAppWindow(window).setCornerRadius(0);
        QVERIFY(window.mask().isEmpty());
        window.resize(300, 200);
        QVERIFY(window.mask().isEmpty());
    }

    void realWindowKeepsItsMinimumSize()
    {
        QWindow window;
        window.setWindowStates(Qt::WindowFullScreen);
        QtAppWindow seam(window);
        QVERIFY(seam.isFullScreen());
        QObject context;
        prepareAppWindow(seam, &context);
        // Leaving full screen and setting the minimum happen inside the call, so no polling is
        // needed; the show step is still pending and this test runs no event loop for it.
        QVERIFY(!seam.isFullScreen());
        QCOMPARE(window.minimumSize(), QSize(900, 520));
        window.resize(400, 300);
        QVERIFY(window.minimumSize() == QSize(900, 520));
    }
};

// QWindow and QQuickItem need a QGuiApplication, which this macro sets up.
QTEST_MAIN(PlatformTest)
#include "tst_platform.moc"
