// Home's warm-up and image precaching step through the frames of a window nobody is looking at
// changing: each step waits for the end of a frame, but must not force one. A forced frame
// redraws the whole window (blurs included), so a still Home used to render one per step.

#include "shared/home/home_prefetch.h"
#include "shared/platform/window_frame_clock.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace orvanel;

namespace {

QCoro::Task<> steps(FrameClock &frames, int count, int *done)
{
    for (int i = 0; i < count; ++i) {
        co_await yieldUiFrame(frames);
        ++*done;
    }
}

} // namespace

class HomePrefetchFramesGuiTest : public QObject {
    Q_OBJECT

    QQmlEngine m_qml;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_window = nullptr;
    QObject m_counting;
    std::atomic<int> m_frames {0};

    // Frames swapped while `until` is false, up to `ms`.
    template<typename Until> int framesWhile(Until until, int ms = 5000)
    {
        const int before = m_frames.load();
        static_cast<void>(QTest::qWaitFor(until, ms));
        QTest::qWait(100); // a frame asked for at the very end is counted too
        return m_frames.load() - before;
    }

private Q_SLOTS:
    void init()
    {
        QQmlComponent component(&m_qml);
        component.setData("import QtQuick\n"
                          "Window { width: 200; height: 200; visible: true; color: 'white'\n"
                          "  Rectangle { width: 50; height: 50; color: 'red' } }",
            QUrl(QStringLiteral("qrc:/tst_gui_home_prefetch_frames.qml")));
        m_root.reset(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_frames = 0;
        connect(
            m_window, &QQuickWindow::frameSwapped, &m_counting, [this] { ++m_frames; }, Qt::DirectConnection);
        // The first frames of the window are out before the counting starts.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const int before = m_frames.load();
                QTest::qWait(300);
                return m_frames.load() == before;
            }(),
            10000);
    }

    void cleanup()
    {
        disconnect(m_window, nullptr, &m_counting, nullptr);
        m_root.reset();
        m_window = nullptr;
    }

    void stepsOverAStillWindowRenderNoFrame()
    {
        int done = 0;
        auto task = steps(WindowFrameClock::of(m_window), 12, &done);
        const int frames = framesWhile([&] { return done == 12; });
        QCOMPARE(done, 12);
        QCOMPARE(frames, 0);
    }

    // A callback that asks for the next frame still gets one on a still window.
    void afterNextFrameStillAsksForAFrame()
    {
        bool ran = false;
        WindowFrameClock::of(m_window).afterNextFrame([&] { ran = true; });
        QVERIFY(framesWhile([&] { return ran; }) >= 1);
        QVERIFY(ran);
    }
};

QTEST_MAIN(HomePrefetchFramesGuiTest)
#include "tst_gui_home_prefetch_frames.moc"
