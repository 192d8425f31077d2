#include "shared/platform/app_layout_scope.h"
#include "shared/platform/app_lifecycle.h"
#include "shared/platform/app_window.h"
#include "shared/platform/layout_helper.h"

#include <QtTest>

using namespace orvanel;

namespace {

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
        QCOMPARE(AppLayoutScope::maybeOf(&outside), std::nullopt);
        QCOMPARE(AppLayoutScope::layoutFor(&outside), AppLayout::desktop);
        QCOMPARE(AppLayoutScope::layoutFor(nullptr), AppLayout::desktop);

        AppLayoutScope scope;
        scope.setLayout(AppLayout::tv);
        QQuickItem middle(&scope);
        QQuickItem leaf(&middle);
        QCOMPARE(AppLayoutScope::maybeOf(&leaf), std::optional<AppLayout>(AppLayout::tv));
        QCOMPARE(AppLayoutScope::layoutFor(&scope), AppLayout::tv);
    }

    void gridColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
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
        QCOMPARE(window.calls, normalising);
        const QStringList shown = normalising + QStringList {"show", "focus", "maximize"};
        QTRY_COMPARE(window.calls, shown);
    }

    void realWindowKeepsItsMinimumSize()
    {
        QWindow window;
        window.setWindowStates(Qt::WindowFullScreen);
        QtAppWindow seam(window);
        QVERIFY(seam.isFullScreen());
        QObject context;
        prepareAppWindow(seam, &context);
        QVERIFY(!seam.isFullScreen());
        QCOMPARE(window.minimumSize(), QSize(900, 520));
        window.resize(400, 300);
        QVERIFY(window.minimumSize() == QSize(900, 520));
    }
};

QTEST_MAIN(PlatformTest)
#include "tst_platform.moc"
