// A screen at rest draws nothing: with the pointer still and nothing loading, the window renders
// no frame. Spinners left running while hidden, endless animations and layers redrawn on a timer
// each keep the software rasteriser busy on every frame; this counts the frames the window swaps.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/storage/local_storage.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace orvanel;
using namespace orvanel::testing;

class IdleFramesGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({40, 60, 12, 20261216})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;
    QObject m_counting;
    std::atomic<int> m_frames {0};

    QQuickWindow *window() const { return appRuntime().window; }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    bool type(const QString &field, const QString &text) { return typeIntoAppItem(field, text); }

    // What still runs in the window (animations, animators, repeating timers): named in a
    // failure, as the likely reason a still screen keeps rendering.
    static void collectRunning(QObject *object, QStringList &found, QSet<QObject *> &seen)
    {
        if (seen.contains(object))
            return;
        seen.insert(object);
        const bool animation = object->inherits("QQuickAbstractAnimation");
        const bool timer = object->inherits("QQmlTimer");
        if ((animation || timer) && object->property("running").toBool()) {
            QStringList chain;
            for (QObject *p = object->parent(); p && chain.size() < 4; p = p->parent())
                chain << QString::fromLatin1(p->metaObject()->className()).section(QLatin1String("_QML"), 0, 0)
                        + (p->objectName().isEmpty() ? QString() : QLatin1Char('#') + p->objectName());
            found << QString::fromLatin1(object->metaObject()->className()) + QStringLiteral(" in ")
                    + chain.join(QStringLiteral(" < "));
        }
        for (QObject *child : object->children())
            collectRunning(child, found, seen);
        // A view's delegates have no object parent, only their visual one.
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                collectRunning(child, found, seen);
        }
    }
    QString running() const
    {
        QStringList found;
        QSet<QObject *> seen;
        if (window())
            collectRunning(window(), found, seen);
        return found.join(QStringLiteral("; "));
    }

    // Frames swapped over `ms` of waiting.
    int framesOver(int ms)
    {
        const int before = m_frames.load();
        QTest::qWait(ms);
        return m_frames.load() - before;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(launchAppWithStandIns(m_home, m_account, m_xtream, m_tmdb));
        // Counted on the thread that swaps, as the frames happen.
        connect(
            window(), &QQuickWindow::frameSwapped, &m_counting, [this] { ++m_frames; }, Qt::DirectConnection);

        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_xtream));
        QVERIFY(click(QStringLiteral("profilesBack")));
    }

    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    // Home's hero moves only when a viewer picks a card, so Home rests like the catalog tabs.
    // `opened`: a card to click once the screen shows, and `dialog` what it opens.
    void aScreenAtRestRendersNoFrame_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("home") << QStringLiteral("tab0") << QStringLiteral("homeHeroCard_") << QString() << QString();
        QTest::newRow("live") << QStringLiteral("tab1") << QStringLiteral("liveGrid") << QString() << QString();
        QTest::newRow("movies") << QStringLiteral("tab2") << QStringLiteral("vodDiscoveryCard_") << QString()
                                << QString();
        QTest::newRow("series") << QStringLiteral("tab3") << QStringLiteral("seriesDiscoveryCard_") << QString()
                                << QString();
        QTest::newRow("movie detail") << QStringLiteral("tab2") << QStringLiteral("vodDiscoveryCard_")
                                      << QStringLiteral("vodDiscoveryCard_") << QStringLiteral("vodDetailDialog");
    }

    void aScreenAtRestRendersNoFrame()
    {
        QFETCH(QString, tab);
        QFETCH(QString, shown);
        QFETCH(QString, opened);
        QFETCH(QString, dialog);
        QVERIFY(click(tab));
        QTRY_VERIFY_WITH_TIMEOUT(appItem(shown, true), 30000);
        if (!opened.isEmpty()) {
            QVERIFY(click(opened, true));
            QTRY_VERIFY_WITH_TIMEOUT(appItem(dialog), 20000);
        }
        // The pointer rests where nothing reacts to it.
        QTest::mouseMove(window(), QPoint(4, window()->height() - 4));

        // Loading, fading in, late images and hover effects end on their own: within 45 s the
        // screen must rest for three whole seconds. Anything that runs for ever never does.
        QElapsedTimer settling;
        settling.start();
        int last = -1;
        while (settling.elapsed() < 45000 && (last = framesOver(3000)) > 0) { }
        const QString runningNow = running();
        if (!dialog.isEmpty()) {
            QTest::keyClick(window(), Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!appItem(dialog), 10000);
        }
        QVERIFY2(last == 0,
            qPrintable(QStringLiteral("still rendering after 45 s: %1 frames in the last 3 s; running: %2")
                           .arg(last)
                           .arg(runningNow)));
    }
};

QTEST_MAIN(IdleFramesGuiTest)
#include "tst_gui_idle_frames.moc"
