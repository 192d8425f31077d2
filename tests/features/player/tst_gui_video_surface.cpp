// The video surface in a real OpenGL window: libmpv's render API draws a moving picture into
// the item (pixels read back are not all black) and the surface shows the subtitle line.

#include "core/lifecycle/app_lifecycle_state.h"
#include "features/player/engine/mpv_playback_engine.h"
#include "features/player/engine/playback_video_item.h"
#include "player_media.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <clocale>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

// Pixels clearly brighter than black in the top half of `image` (the subtitle sits below).
int litPixels(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height() / 2; y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (qGray(image.pixel(x, y)) > 40)
                ++lit;
        }
    }
    return lit;
}

} // namespace

class TestGuiVideoSurface : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        serveMediaFolder(m_server, playerMediaDir());
        QVERIFY(m_server.listen());
    }

    void drawsPictureAndSubtitles()
    {
        QQmlEngine qml;
        // Qt 6.4 does not search the resource prefix of qt_add_qml_module on its own.
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        component.setData("import QtQuick\nimport Orvanel.Features.Player\n"
                          "Window { width: 640; height: 360; visible: true; color: \"black\"\n"
                          "  property alias surface: surface\n"
                          "  PlaybackSurface { id: surface; anchors.fill: parent } }",
            QUrl(QStringLiteral("qrc:/tst_gui_video_surface.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);

        MpvPlaybackEngineConfig config;
        config.audioOutput = QStringLiteral("null");
        MpvPlaybackEngine engine(config);
        auto *surface = root->property("surface").value<QQuickItem *>();
        QVERIFY(surface);
        surface->setProperty("engine", QVariant::fromValue<PlaybackEngine *>(&engine));
        auto *video = surface->findChild<PlaybackVideoItem *>();
        QVERIFY(video);

        const auto opened = runTask(engine.open(m_server.baseUrl().resolved(QUrl(QStringLiteral("/multitrack.mkv")))));
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
        QTRY_VERIFY_WITH_TIMEOUT(engine.tracks().subtitle.size() == 4, 10000);
        engine.setSubtitleTrack(engine.tracks().subtitle.at(2));

        QTRY_VERIFY_WITH_TIMEOUT(video->framesRendered() >= 10, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(window->grabWindow()) > 100, 10000);

        // The English line runs from 1 s to 4 s.
        QTRY_VERIFY_WITH_TIMEOUT(engine.subtitleText().contains(QLatin1String("English subtitle")), 10000);
        QQuickItem *line = nullptr;
        for (auto *item : surface->findChildren<QQuickItem *>()) {
            if (item->property("text").toString() == engine.subtitleText())
                line = item;
        }
        QVERIFY(line);
        QVERIFY(line->isVisible());
        QCOMPARE(line->property("color").value<QColor>(), QColor(Qt::white));

        // A hidden main window pauses playback, as the system pausing the application does.
        QVERIFY(engine.playing());
        appLifecycle().watchWindow(window);
        window->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!engine.playing(), 5000);
        QCOMPARE(appLifecycle().state(), AppLifecycleState::paused);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        appLifecycle().watchWindow(nullptr);
        engine.play();
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(window->grabWindow()) > 100, 10000);

        // A closed engine leaves black, never its last frame.
        engine.dispose();
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(window->grabWindow()) == 0, 5000);
    }
};

int main(int argc, char **argv)
{
    // The render API needs OpenGL, chosen before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses a numeric locale with decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    TestGuiVideoSurface test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gui_video_surface.moc"
