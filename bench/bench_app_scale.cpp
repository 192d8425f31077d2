// The real application at catalog scale: the stand-ins (`orvanel-standins`, a process of their
// own so their serving never counts against the application's UI thread) serve a generated
// catalog; the application runs in this process, as the main-road gui test starts it, and is
// driven through one road by clicks and keys. Per phase it prints the wall time, VmRSS at the
// end, the peak (VmHWM, reset at the phase start through /proc/self/clear_refs), the private
// (RssAnon) and mapped (RssFile) parts of RSS, the longest lateness of a 5 ms heartbeat timer on
// the UI thread and the part of it that was the UI thread's own work (the lateness minus the time
// it sat blocked waiting for the render thread), the frames rendered and the render thread's time
// per frame. Beside them, figures the machine's load does not stretch: the UI thread's processor
// time in the phase and its longest slice of work (the processor time it used between two
// heartbeat ticks). It also prints the start-up: from the launch to the window's first exposure
// and to its first frame.
//
//   bench_app_scale [--scale small|medium|large] [--standins <path>] [--media <dir>]
//                   [--until <phase>] [--frames-idle] [--perf-control <fifo> --perf-phase <phase>]
//
// --perf-control: perf's control FIFO (`perf record -D -1 --control fifo:<fifo>`); the profiler is
// enabled only during the phases whose names start with --perf-phase (prefixes split by '|').
//
// --frames-idle: after the Xtream refresh, the Home, Live and Movies screens are each shown with
// the pointer still, and the frames rendered over 5 s are counted; the road ends there.
//
// Needs a display (Xvfb) and, for the play phase, the test media (scripts/make-media.sh).

#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "core/catalog/search/search_query_state.h"
#include "core/catalog/title_key.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/provider.h"
#include "features/live/live_channel_list_model.h"
#include "features/player/engine/playback_engine.h"
#include "features/player/player_notifier.h"
#include "shared/router/app_router.h"
#include "shared/widgets/movie_grid_model.h"
#include "test_support.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <thread>
#include <time.h>
#include <unistd.h>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Under the address sanitizer the same road runs several times slower: each wait for the
// application gets that much more room, so a slow step is not taken for a broken one.
#ifdef __SANITIZE_ADDRESS__
constexpr int patienceFactor = 5;
#else
constexpr int patienceFactor = 1;
#endif

int patience(int timeoutMs)
{
    return timeoutMs * patienceFactor;
}

struct Scale {
    QString name;
    int channels;
    int movies;
    int series;
};

Scale scaleNamed(const QString &name)
{
    if (name == QLatin1String("large"))
        return {name, 212000, 60000, 15000};
    if (name == QLatin1String("small"))
        return {name, 3000, 2000, 500};
    return {QStringLiteral("medium"), 60000, 20000, 20000};
}

qint64 statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// A monotonic clock both threads read.
QElapsedTimer &clock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer;
}

// The calling thread's processor time, in ns.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Processor time the road spends on the UI thread walking the item tree and reading models, left
// out of the application's figures (a walk of a full grid's items costs milliseconds).
qint64 roadCpuNs = 0;
int roadDepth = 0;

class RoadWork {
public:
    RoadWork()
    {
        if (roadDepth++ == 0)
            m_started = threadCpuNs();
    }
    ~RoadWork()
    {
        if (--roadDepth == 0)
            roadCpuNs += threadCpuNs() - m_started;
    }
    RoadWork(const RoadWork &) = delete;
    RoadWork &operator=(const RoadWork &) = delete;

private:
    qint64 m_started = 0;
};

// The UI thread's processor time spent on the application (the road's own walks left out).
qint64 appCpuNs()
{
    return threadCpuNs() - roadCpuNs;
}

// The window's frames as its render loop runs them. With the threaded loop the UI thread waits
// in each frame's synchronisation from `afterAnimating` (its last signal before it blocks) until
// the render thread has synchronised (`afterSynchronizing`, after which it is woken): those
// spans are the waits on the render thread, the rest of a late heartbeat is the UI thread's own
// work. With the basic loop the whole frame runs on the UI thread and counts as the wait. The
// render thread's time per frame runs from `beforeSynchronizing` to `frameSwapped`.
class FrameProbe {
public:
    void attach(QQuickWindow *window)
    {
        QObject::connect(
            window, &QQuickWindow::afterAnimating, &m_context, [this] { m_syncAsked = clock().nsecsElapsed(); },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, &m_context, [this] { m_frameStarted = clock().nsecsElapsed(); },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::afterSynchronizing, &m_context,
            [this] {
                if (QThread::currentThread() == qApp->thread())
                    return;
                const qint64 asked = m_syncAsked.exchange(0);
                if (asked > 0)
                    addWait(asked, clock().nsecsElapsed());
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &m_context,
            [this] {
                const qint64 now = clock().nsecsElapsed();
                const qint64 started = m_frameStarted.load();
                if (QThread::currentThread() == qApp->thread() && started > 0)
                    addWait(started, now);
                QMutexLocker lock(&m_mutex);
                ++m_frames;
                if (started > 0)
                    m_renderMs.append((now - started) / 1e6);
            },
            Qt::DirectConnection);
    }
    // The time spent waiting on the render thread within [from, to], in ms.
    double waitedMs(qint64 from, qint64 to)
    {
        QMutexLocker lock(&m_mutex);
        qint64 waited = 0;
        while (!m_waits.isEmpty() && m_waits.first().second < from)
            m_waits.removeFirst();
        for (const auto &[start, end] : std::as_const(m_waits))
            waited += std::max<qint64>(0, std::min(end, to) - std::max(start, from));
        return waited / 1e6;
    }
    int frames()
    {
        QMutexLocker lock(&m_mutex);
        return m_frames;
    }
    struct Taken {
        int frames;
        double renderMedianMs;
        double renderWorstMs;
    };
    Taken take()
    {
        QMutexLocker lock(&m_mutex);
        Taken taken {m_frames, 0, 0};
        if (!m_renderMs.isEmpty()) {
            std::sort(m_renderMs.begin(), m_renderMs.end());
            taken.renderMedianMs = m_renderMs.at(m_renderMs.size() / 2);
            taken.renderWorstMs = m_renderMs.last();
        }
        m_frames = 0;
        m_renderMs.clear();
        return taken;
    }

private:
    void addWait(qint64 start, qint64 end)
    {
        QMutexLocker lock(&m_mutex);
        m_waits.append({start, end});
    }

    QObject m_context;
    std::atomic<qint64> m_syncAsked {0};
    std::atomic<qint64> m_frameStarted {0};
    QMutex m_mutex;
    QList<QPair<qint64, qint64>> m_waits;
    QList<double> m_renderMs;
    int m_frames = 0;
};

// The longest lateness of a 5 ms timer on the UI thread since the last reset, the longest part of
// a lateness that was not spent waiting on the render thread, and the most processor time the
// thread used between two ticks (its longest slice of work, which the load does not stretch).
class Heartbeat : public QObject {
public:
    explicit Heartbeat(FrameProbe &frames) : m_frames(frames)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = clock().nsecsElapsed();
            const qint64 cpu = appCpuNs();
            if (m_lastCpu > 0)
                m_worstSlice = std::max(m_worstSlice, (cpu - m_lastCpu) / 1e6);
            m_lastCpu = cpu;
            if (m_last > 0) {
                const double late = (now - m_last) / 1e6 - 5.0;
                m_worst = std::max(m_worst, late);
                if (late > 1.0)
                    m_worstOwn = std::max(m_worstOwn, late - m_frames.waitedMs(m_last, now));
            }
            m_last = now;
        });
        m_timer.start();
    }
    struct Worst {
        double lateMs;
        double ownLateMs;
        double sliceCpuMs;
    };
    Worst takeWorst()
    {
        const Worst worst {std::max(0.0, m_worst), std::max(0.0, m_worstOwn), m_worstSlice};
        m_worst = 0;
        m_worstOwn = 0;
        m_worstSlice = 0;
        return worst;
    }

private:
    FrameProbe &m_frames;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    double m_worst = 0;
    double m_worstOwn = 0;
    double m_worstSlice = 0;
};

// The peaks of RssAnon and RssFile since the last reset, read every 20 ms on a thread of its
// own (VmHWM holds only their sum's peak).
class MemorySampler {
public:
    MemorySampler()
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                const qint64 anon = statusKb("RssAnon:");
                const qint64 file = statusKb("RssFile:");
                qint64 seen = m_anonPeak.load();
                while (anon > seen && !m_anonPeak.compare_exchange_weak(seen, anon)) { }
                seen = m_filePeak.load();
                while (file > seen && !m_filePeak.compare_exchange_weak(seen, file)) { }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~MemorySampler()
    {
        m_stop = true;
        m_thread.join();
    }
    void reset()
    {
        m_anonPeak = statusKb("RssAnon:");
        m_filePeak = statusKb("RssFile:");
    }
    double anonPeakMb() const { return std::max(m_anonPeak.load(), statusKb("RssAnon:")) / 1024.0; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::atomic<qint64> m_anonPeak {0};
    std::atomic<qint64> m_filePeak {0};
};

// Thrown when the road reaches the phase it was asked to end after.
struct StopRoad { };

struct PhaseRow {
    QString name;
    double seconds;
    double rssMb;
    double peakMb;
    double anonMb;
    double anonPeakMb;
    double fileMb;
    double worstLateMs;
    double worstOwnLateMs;
    double cpuMs;
    double worstSliceCpuMs;
    int frames;
    double renderMedianMs;
    double renderWorstMs;
    double heapMb;
};

// Bytes the allocator hands out (arenas and large blocks): what RSS holds beyond it is code,
// fonts, mapped files and the graphics driver's own mappings.
double heapInUseMb()
{
    const struct mallinfo2 info = mallinfo2();
    return (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

class Road {
public:
    Road(Heartbeat &beat, FrameProbe &frames, MemorySampler &memory) : m_beat(beat), m_frames(frames), m_memory(memory)
    {
    }

    QQuickWindow *window() const { return appRuntime().window; }
    // The first visible item so named whose centre lies in the window (a grid's cache rows are
    // visible but off screen).
    QQuickItem *find(const QString &name, bool prefix = false) const
    {
        const RoadWork work;
        return window() ? onScreen(window()->contentItem(), name, prefix) : nullptr;
    }
    QQuickItem *onScreen(QQuickItem *item, const QString &name, bool prefix) const
    {
        if (!item || !item->isVisible())
            return nullptr;
        if (prefix ? item->objectName().startsWith(name) : item->objectName() == name) {
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            if (QRectF(0, 0, window()->width(), window()->height()).contains(centre))
                return item;
        }
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = onScreen(child, name, prefix))
                return found;
        }
        return nullptr;
    }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        QQuickItem *item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = find(name, prefix)) != nullptr; }, patience(timeoutMs))) {
            fail(QStringLiteral("no visible item ") + name);
            return false;
        }
        QTest::qWait(150);
        item = find(name, prefix);
        if (!item)
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }
    // Clicks the first tile of `view` that lies in its clear part: below its top margin, where
    // the sticky header does not cover it, and inside the window.
    bool clickTileIn(const QString &view, const QString &prefix, int timeoutMs)
    {
        const auto clear = [this, &view, &prefix]() -> QQuickItem * {
            const RoadWork work;
            QQuickItem *grid = find(view);
            QQuickItem *content = grid ? grid->property("contentItem").value<QQuickItem *>() : nullptr;
            if (!content)
                return nullptr;
            const double top = grid->property("topMargin").toDouble();
            QQuickItem *best = nullptr;
            double bestY = 0;
            for (QQuickItem *tile : content->childItems()) {
                if (!tile->isVisible() || !tile->objectName().startsWith(prefix))
                    continue;
                const QPointF centre = tile->mapToItem(grid, QPointF(tile->width() / 2, tile->height() / 2));
                const QPointF inWindow = grid->mapToScene(centre);
                if (centre.y() < top + tile->height() / 2 || centre.y() > grid->height()
                    || !QRectF(0, 0, window()->width(), window()->height()).contains(inWindow))
                    continue;
                if (!best || centre.y() < bestY) {
                    best = tile;
                    bestY = centre.y();
                }
            }
            return best;
        };
        QQuickItem *tile = nullptr;
        if (!QTest::qWaitFor([&] { return (tile = clear()) != nullptr; }, patience(timeoutMs))) {
            fail(QStringLiteral("no tile ") + prefix + QStringLiteral(" clear of the header in ") + view);
            return false;
        }
        QTest::qWait(150);
        if (!(tile = clear()))
            return false;
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
            tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
        return true;
    }
    bool type(const QString &field, const QString &text, int pauseMs = 0)
    {
        if (!click(field))
            return false;
        for (const QChar c : text) {
            QTest::keyClick(window(), c.toLatin1());
            if (pauseMs > 0)
                QTest::qWait(pauseMs);
        }
        return true;
    }
    bool waitFor(const std::function<bool()> &condition, int timeoutMs, const QString &what)
    {
        if (QTest::qWaitFor(condition, patience(timeoutMs)))
            return true;
        fail(QStringLiteral("timed out waiting for ") + what);
        return false;
    }
    void fail(const QString &why)
    {
        m_failed = true;
        QTextStream(stderr) << "bench_app_scale: " << why << " (phase " << m_phase << ")\n";
    }
    bool failed() const { return m_failed; }

    void begin(const QString &phase)
    {
        m_phase = phase;
        QCoreApplication::processEvents();
        m_beat.takeWorst();
        m_frames.take();
        resetPeak();
        m_memory.reset();
        m_started.start();
        m_cpuAtStart = appCpuNs();
        if (profiled(phase))
            perfControl("enable\n");
    }
    // Opened at the first profiled phase, so perf may attach to the running benchmark; without a
    // reader (perf not running) the FIFO does not open and nothing is profiled.
    void profile(const QString &fifo, const QString &phase)
    {
        m_perfFifoPath = fifo;
        if (!fifo.isEmpty())
            m_profiledPhase = phase;
    }
    bool profiled(const QString &phase) const
    {
        for (const QString &prefix : m_profiledPhase.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            if (phase.startsWith(prefix))
                return true;
        }
        return false;
    }
    void perfControl(const char *command)
    {
        if (m_perfFifo < 0) {
            m_perfFifo = ::open(QFile::encodeName(m_perfFifoPath).constData(), O_WRONLY | O_NONBLOCK);
            if (m_perfFifo < 0) {
                QTextStream(stderr) << "bench_app_scale: perf's control FIFO " << m_perfFifoPath << " does not open\n";
                return;
            }
        }
        if (::write(m_perfFifo, command, qstrlen(command)) < 0)
            QTextStream(stderr) << "bench_app_scale: perf's control FIFO refused a command\n";
    }
    void end()
    {
        if (profiled(m_phase))
            perfControl("disable\n");
        const Heartbeat::Worst late = m_beat.takeWorst();
        const double cpuMs = (appCpuNs() - m_cpuAtStart) / 1e6;
        const FrameProbe::Taken frames = m_frames.take();
        m_rows.append({m_phase, m_started.nsecsElapsed() / 1e9, statusKb("VmRSS:") / 1024.0,
            statusKb("VmHWM:") / 1024.0, statusKb("RssAnon:") / 1024.0, m_memory.anonPeakMb(),
            statusKb("RssFile:") / 1024.0, late.lateMs, late.ownLateMs, cpuMs, late.sliceCpuMs, frames.frames,
            frames.renderMedianMs, frames.renderWorstMs, heapInUseMb()});
        const PhaseRow &row = m_rows.last();
        QTextStream(stderr) << "bench_app_scale: " << row.name << " done in " << row.seconds << " s, RSS " << row.rssMb
                            << " MB, peak " << row.peakMb << " MB, anon " << row.anonMb << " MB (peak "
                            << row.anonPeakMb << "), file " << row.fileMb << " MB, heap " << row.heapMb
                            << " MB, worst lateness " << row.worstLateMs << " ms (own " << row.worstOwnLateMs
                            << "), UI CPU " << row.cpuMs << " ms (longest slice " << row.worstSliceCpuMs << "), "
                            << row.frames << " frames, render " << row.renderMedianMs << " / " << row.renderWorstMs
                            << " ms\n";
        if (!m_until.isEmpty() && row.name.startsWith(m_until))
            throw StopRoad {};
    }
    const QList<PhaseRow> &rows() const { return m_rows; }
    void stopAfter(const QString &phase) { m_until = phase; }

    // Scrolls a Flickable to its end and back (or only to the end) in page-sized steps, one
    // step a frame or two, as a held key or a dragged scroll bar would.
    void scroll(QQuickItem *view, bool andBack, int steps = 30)
    {
        if (!view)
            return;
        const double top = view->property("originY").toDouble() - view->property("topMargin").toDouble();
        const auto bottom = [view] {
            return view->property("originY").toDouble() + view->property("contentHeight").toDouble()
                + view->property("bottomMargin").toDouble() - view->height();
        };
        for (int i = 1; i <= steps; ++i) {
            view->setProperty("contentY", top + (bottom() - top) * i / steps);
            QTest::qWait(10);
        }
        if (!andBack)
            return;
        for (int i = steps - 1; i >= 0; --i) {
            view->setProperty("contentY", top + (bottom() - top) * i / steps);
            QTest::qWait(10);
        }
    }
    void scrollToTop(QQuickItem *view)
    {
        if (view)
            QMetaObject::invokeMethod(view, "positionViewAtBeginning");
        QTest::qWait(200);
    }

    LiveChannelListModel *liveModel() const
    {
        QQuickItem *grid = find(QStringLiteral("liveGrid"));
        return grid ? qobject_cast<LiveChannelListModel *>(grid->property("model").value<QObject *>()) : nullptr;
    }
    MovieGridModel *movieModel() const
    {
        QQuickItem *grid = find(QStringLiteral("vodMovieGrid"));
        return grid ? qobject_cast<MovieGridModel *>(grid->property("model").value<QObject *>()) : nullptr;
    }
    bool refreshIdle() const
    {
        Scope *scope = appRuntime().scope;
        return scope && playlistBackgroundRefreshProvider(*scope)->state().phase != PlaylistRefreshPhase::refreshing;
    }

    QList<double> searchLatenciesMs;

private:
    Heartbeat &m_beat;
    FrameProbe &m_frames;
    MemorySampler &m_memory;
    QString m_phase;
    QElapsedTimer m_started;
    qint64 m_cpuAtStart = 0;
    QString m_perfFifoPath;
    int m_perfFifo = -1;
    QString m_profiledPhase;
    QList<PhaseRow> m_rows;
    QString m_until;
    bool m_failed = false;
};

QByteArray httpJson(QNetworkAccessManager &nam, const QByteArray &method, const QUrl &url, const QByteArray &token,
    const QByteArray &body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply *reply = nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

// A second profile on the demo account, holding the stand-ins' M3U playlist.
QString addM3uProfile(const QMap<QString, QString> &values)
{
    QNetworkAccessManager nam;
    const QString base = values.value(QStringLiteral("ORVANEL_BACKEND_URL"));
    const QJsonObject login {{QStringLiteral("email"), values.value(QStringLiteral("DEMO_EMAIL"))},
        {QStringLiteral("password"), values.value(QStringLiteral("DEMO_PASSWORD"))}};
    const QByteArray tokens = httpJson(nam, "POST", QUrl(base + QStringLiteral("/auth/login")), {},
        QJsonDocument(login).toJson(QJsonDocument::Compact));
    const QByteArray token
        = QJsonDocument::fromJson(tokens).object().value(QStringLiteral("access_token")).toString().toUtf8();
    const QByteArray made = httpJson(nam, "POST", QUrl(base + QStringLiteral("/profiles")), token,
        QJsonDocument(QJsonObject {{QStringLiteral("name"), QStringLiteral("Second")}}).toJson(QJsonDocument::Compact));
    const QString id = QJsonDocument::fromJson(made).object().value(QStringLiteral("id")).toString();
    const QJsonObject playlist {{QStringLiteral("kind"), QStringLiteral("m3u")},
        {QStringLiteral("m3u_url"), values.value(QStringLiteral("M3U_URL"))}};
    httpJson(nam, "PATCH", QUrl(base + QStringLiteral("/profiles/") + id), token,
        QJsonDocument(playlist).toJson(QJsonDocument::Compact));
    return id;
}

// One entry of the first profile's seeded watch history.
struct SeededEntry {
    QString type;
    qint64 id = 0;
    std::optional<qint64> seriesId;
    QString name;
    QString ext;
};

// The first profile's history: 15 entries, 8 of titles the Xtream catalog holds (the first films
// and shows of its first categories) and 7 invented ones, some under ids the catalog gives other
// titles, some under ids it does not have, named with words of its own titles so a lookup by
// name has candidates to compare. The names come from the stand-in's answers, so they follow
// whatever catalog the scale generates.
QList<SeededEntry> continueWatchingSeed(const QMap<QString, QString> &values)
{
    QNetworkAccessManager nam;
    const auto ask = [&](const QString &action, const QString &categoryId) {
        QUrl url(values.value(QStringLiteral("XTREAM_SERVER")) + QStringLiteral("/player_api.php"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("username"), values.value(QStringLiteral("XTREAM_USER")));
        query.addQueryItem(QStringLiteral("password"), values.value(QStringLiteral("XTREAM_PASSWORD")));
        query.addQueryItem(QStringLiteral("action"), action);
        if (!categoryId.isEmpty())
            query.addQueryItem(QStringLiteral("category_id"), categoryId);
        url.setQuery(query);
        return QJsonDocument::fromJson(httpJson(nam, "GET", url, {}, {})).array();
    };
    const auto firstCategory = [&](const QString &action) {
        const QJsonArray categories = ask(action, {});
        return categories.isEmpty()
            ? QString()
            : categories.first().toObject().value(QStringLiteral("category_id")).toVariant().toString();
    };
    const QJsonArray movies
        = ask(QStringLiteral("get_vod_streams"), firstCategory(QStringLiteral("get_vod_categories")));
    const QJsonArray shows = ask(QStringLiteral("get_series"), firstCategory(QStringLiteral("get_series_categories")));
    const auto idOf = [](const QJsonValue &item, const char *key) {
        return item.toObject().value(QLatin1String(key)).toVariant().toLongLong();
    };
    const auto nameOf = [](const QJsonValue &item) { return item.toObject().value(QStringLiteral("name")).toString(); };
    // The longest word of a catalog name, for the invented names.
    const auto wordOf = [](const QString &name) {
        QString best;
        for (const QString &word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word.size() > best.size()
                && std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetter(); }))
                best = word;
        }
        return best.isEmpty() ? QStringLiteral("Night") : best;
    };
    // One title of each work: copies of one film fold into one card.
    const auto distinct = [&](const QJsonArray &items, int count) {
        QList<QJsonObject> out;
        QSet<QString> keys;
        for (const QJsonValue &item : items) {
            const QString key = titleComparisonKey(nameOf(item)).key;
            if (key.isEmpty() || keys.contains(key))
                continue;
            keys.insert(key);
            out.append(item.toObject());
            if (out.size() == count)
                break;
        }
        return out;
    };
    const QList<QJsonObject> films = distinct(movies, 10);
    const QList<QJsonObject> series = distinct(shows, 7);
    QList<SeededEntry> out;
    if (films.size() < 10 || series.size() < 7)
        return out;
    for (int i = 0; i < 5; ++i) {
        out.append({QStringLiteral("movie"), idOf(films.at(i), "stream_id"), std::nullopt, nameOf(films.at(i)),
            films.at(i).value(QStringLiteral("container_extension")).toString()});
    }
    for (int i = 0; i < 3; ++i) {
        const qint64 seriesId = idOf(series.at(i), "series_id");
        out.append({QStringLiteral("series"), seriesId * 100 + 1, seriesId,
            nameOf(series.at(i)) + QStringLiteral(" - S01E01"), QStringLiteral("mkv")});
    }
    // Ids the catalog gives other titles.
    for (int i = 5; i < 8; ++i)
        out.append({QStringLiteral("movie"), idOf(films.at(i), "stream_id"), std::nullopt,
            QStringLiteral("The %1 Returns (1971)").arg(wordOf(nameOf(films.at(i + 2)))), QStringLiteral("mp4")});
    const qint64 reusedSeries = idOf(series.at(4), "series_id");
    out.append({QStringLiteral("series"), reusedSeries * 100 + 2, reusedSeries,
        QStringLiteral("Chronicles of %1 - S02E03").arg(wordOf(nameOf(series.at(5)))), QStringLiteral("mkv")});
    // Ids the catalog does not have.
    for (int i = 0; i < 2; ++i)
        out.append({QStringLiteral("movie"), 990001 + i, std::nullopt,
            QStringLiteral("%1 at Dawn").arg(wordOf(nameOf(films.at(i + 3)))), QStringLiteral("mp4")});
    out.append({QStringLiteral("series"), 99000101, 990001,
        QStringLiteral("%1 Street - S01E04").arg(wordOf(nameOf(series.at(6)))), QStringLiteral("mkv")});
    return out;
}

// Writes the seeded entries into the open profile's history (oldest first, so the first entry is
// the newest) and has the history read again.
bool seedHistory(const QList<SeededEntry> &entries)
{
    Scope *scope = appRuntime().scope;
    if (!scope || entries.isEmpty())
        return false;
    WatchHistoryStore history(*localStorageProvider(*scope));
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const SeededEntry &entry = entries.at(i);
        if (!runTask(history.addToHistory(entry.type, entry.id, entry.name, std::nullopt, entry.ext, entry.seriesId))
                 .ok()
            || !runTask(history.updateProgress(entry.type, entry.id, 0.3 + 0.03 * i, 900000, 3000000)).ok())
            return false;
        QTest::qWait(5);
    }
    watchHistoryProvider(*scope)->invalidate();
    return true;
}

// The continue-watching cards on Home: how many, how many say their title is not in this
// playlist, and how many still wait for the catalog (a card resolved to a title of the open
// catalog has a menu that plays it; a waiting one shows its progress over a menu that does not).
struct ContinueWatchingCards {
    int cards = 0;
    int absent = 0;
    int waiting = 0;
    bool resolved() const { return cards > 0 && waiting == 0; }
};

ContinueWatchingCards continueWatchingCards(Road &road)
{
    const RoadWork work;
    const std::function<QQuickItem *(QQuickItem *)> walk = [&walk](QQuickItem *item) -> QQuickItem * {
        if (item->objectName() == u"homeContinueWatching")
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = walk(child))
                return found;
        }
        return nullptr;
    };
    QQuickItem *rail = road.window() ? walk(road.window()->contentItem()) : nullptr;
    QObject *section = rail ? rail->findChild<QObject *>(QStringLiteral("continueWatchingSection")) : nullptr;
    ContinueWatchingCards out;
    if (!section)
        return out;
    for (const QVariant &card : section->property("cards").toList()) {
        const QVariantMap map = card.toMap();
        ++out.cards;
        if (map.value(QStringLiteral("subtitle")).toString() == u"Not in this playlist")
            ++out.absent;
        else if (!map.value(QStringLiteral("menuTarget")).toMap().value(QStringLiteral("playable"), true).toBool())
            ++out.waiting;
    }
    return out;
}

// The playing movie's position in milliseconds, -1 before the engine is made.
qint64 playerPositionMs()
{
    const PlaybackEngine *engine = playerProvider(*appRuntime().scope)->engine();
    return engine ? std::chrono::duration_cast<std::chrono::milliseconds>(engine->position()).count() : -1;
}

// From an open detail: plays its movie for 5 s (the player shows and its position moves on over
// them), then goes back to Movies.
void playFiveSeconds(Road &road)
{
    if (!road.click(QStringLiteral("vodDetailPlay"), false, 8000))
        return;
    road.waitFor([&road] { return road.find(QStringLiteral("playerScreen")); }, 10000, QStringLiteral("player"));
    if (road.waitFor([] { return playerPositionMs() > 0; }, 20000, QStringLiteral("the movie to play"))) {
        const qint64 fromMs = playerPositionMs();
        QTest::qWait(5000);
        const qint64 toMs = playerPositionMs();
        if (toMs <= fromMs)
            road.fail(QStringLiteral("the position stayed at %1 ms over 5 s (now %2 ms)").arg(fromMs).arg(toMs));
    }
    road.click(QStringLiteral("playerBackButton"), false, 8000);
    road.waitFor([&road] { return road.find(QStringLiteral("vodScreen")); }, 10000, QStringLiteral("movies again"));
}

// Live, Movies, a search, a detail and 5 s of a movie: the road one profile takes.
void browse(Road &road)
{
    road.begin(QStringLiteral("open Live"));
    road.click(QStringLiteral("tab1"));
    road.waitFor(
        [&road] { return road.liveModel() && road.liveModel()->count() > 0; }, 120000, QStringLiteral("live channels"));
    road.end();

    road.begin(QStringLiteral("scroll Live to the end and back"));
    road.scroll(road.find(QStringLiteral("liveGrid")), true);
    road.end();

    road.begin(QStringLiteral("open Movies"));
    road.click(QStringLiteral("tab2"));
    road.waitFor([&road] { return road.find(QStringLiteral("vodDiscoveryLoader")) || road.movieModel(); }, 120000,
        QStringLiteral("movies discovery"));
    road.end();

    // Movies opens on its discovery rails; the grid shows a category's movies.
    road.begin(QStringLiteral("open a Movies category"));
    road.click(QStringLiteral("vodPill_3"));
    road.waitFor(
        [&road] { return road.movieModel() && road.movieModel()->count() > 0; }, 120000, QStringLiteral("movies"));
    road.end();

    road.begin(QStringLiteral("scroll Movies to the end"));
    road.scroll(road.find(QStringLiteral("vodMovieGrid")), false);
    road.end();

    road.begin(QStringLiteral("search (six letters)"));
    {
        // From the debounced query's change to the grid's next change.
        Scope *scope = appRuntime().scope;
        auto *debounced = debouncedCatalogSearchQueryProvider(*scope);
        QElapsedTimer since;
        bool waiting = false;
        double last = -1;
        QObject guard;
        // The grid's content before the first key: the results have reached the grid when the
        // shown list differs from it. The screen's own handler of the debounced query runs
        // before ours, so a search answered in the same turn is seen at once (0 ms); a later
        // answer is polled (within about 10 ms).
        const auto shownList = [&road] {
            const RoadWork work;
            MovieGridModel *grid = road.movieModel();
            return grid ? QPair<int, int>(grid->count(), grid->count() > 0 ? grid->movies().first().streamId : -1)
                        : QPair<int, int>(-1, -1);
        };
        const QPair<int, int> before = shownList();
        const auto seen = [&] {
            if (waiting && shownList() != before) {
                last = since.nsecsElapsed() / 1e6;
                waiting = false;
            }
            return last >= 0 && !waiting;
        };
        QObject::connect(debounced, &DebouncedCatalogSearchQueryNotifier::changed, &guard, [&] {
            since.start();
            waiting = true;
            last = -1;
            seen();
        });
        // Six letters of the longest word of a title the catalog holds.
        QString search;
        if (MovieGridModel *shown = road.movieModel(); shown && shown->count() > 0) {
            QString word;
            for (const QString &part : shown->movies().at(shown->count() / 2).name.toLower().split(QLatin1Char(' '))) {
                QString letters;
                for (const QChar c : part) {
                    if (c.isLetter() && c.unicode() < 128)
                        letters += c;
                }
                if (letters.size() > word.size())
                    word = letters;
            }
            search = word.left(6);
        }
        road.click(QStringLiteral("searchControl"));
        // The opened field holds the focus: keys go straight to it.
        QTest::qWait(400);
        for (const QChar c : std::as_const(search)) {
            QTest::keyClick(road.window(), c.toLatin1());
            QTest::qWait(120);
        }
        if (!road.waitFor(seen, 30000, QStringLiteral("search results")))
            QTextStream(stderr) << "bench_app_scale: typed \"" << search << "\", the query is \"" << debounced->state()
                                << "\"\n";
        QTest::qWait(300);
        if (last >= 0)
            road.searchLatenciesMs.append(last);
    }
    road.end();

    road.begin(QStringLiteral("detail, play 5 s, back"));
    road.click(QStringLiteral("searchClear"), false, 3000);
    road.scrollToTop(road.find(QStringLiteral("vodMovieGrid")));
    // The cleared search refills the grid: the tile is clicked once it settled, and again
    // when the first click landed while it moved.
    QTest::qWait(1000);
    const auto openDetail = [&road] {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!road.clickTileIn(QStringLiteral("vodMovieGrid"), QStringLiteral("movieTile_"), 8000))
                return false;
            if (QTest::qWaitFor(
                    [&road] { return road.find(QStringLiteral("vodDetailPlay")) != nullptr; }, patience(6000)))
                return true;
        }
        road.fail(QStringLiteral("no detail opened"));
        return false;
    };
    if (openDetail())
        playFiveSeconds(road);
    road.end();
}

// The runs every provider of the application's scope has started so far.
qint64 providerRuns()
{
    qint64 runs = 0;
    for (const ProviderBase *provider : appRuntime().scope->findChildren<ProviderBase *>(Qt::FindDirectChildrenOnly))
        runs += provider->generation();
    return runs;
}

// Waits until no provider starts a run for 1.5 s and the catalog gate is idle; the time from
// `since` to the last run or gated job seen, or -1 when it never settled.
double settledMs(const QElapsedTimer &since)
{
    qint64 last = providerRuns();
    double lastWorkMs = since.nsecsElapsed() / 1e6;
    QElapsedTimer quiet;
    quiet.start();
    const bool settled = QTest::qWaitFor(
        [&] {
            const qint64 now = providerRuns();
            if (now != last || catalogIsolateGate().active() > 0 || catalogIsolateGate().queued() > 0) {
                last = now;
                lastWorkMs = since.nsecsElapsed() / 1e6;
                quiet.start();
            }
            return quiet.elapsed() >= 1500;
        },
        900000);
    return settled ? lastWorkMs : -1;
}

struct SwitchFigure {
    QString step;
    double answeredMs;
    double settledMs;
    qint64 runs;
};

// A movie opened and played, five switches of the language from the appearance panel, then the
// removal of the playlist from the profiles panel: the time each step takes to show and to
// settle, and the provider runs it set off.
QList<SwitchFigure> languageRoad(Road &road)
{
    QList<SwitchFigure> figures;
    road.begin(QStringLiteral("open a movie, play 5 s"));
    road.click(QStringLiteral("tab2"));
    if (road.click(QStringLiteral("vodDiscoveryCard_"), true, 60000)
        && road.waitFor(
            [&road] { return road.find(QStringLiteral("vodDetailPlay")); }, 15000, QStringLiteral("detail"))) {
        playFiveSeconds(road);
        if (road.find(QStringLiteral("vodDetailDialog")))
            QTest::keyClick(road.window(), Qt::Key_Escape);
    }
    road.click(QStringLiteral("settingsButton"));
    road.click(QStringLiteral("settingsCategory_appearance"));
    QElapsedTimer before;
    before.start();
    settledMs(before);
    road.end();

    QQuickItem *panel = road.find(QStringLiteral("appearancePanel"));
    QObject *model = panel ? panel->property("model").value<QObject *>() : nullptr;
    if (!model) {
        road.fail(QStringLiteral("no appearance panel"));
        return figures;
    }
    for (int i = 0; i < 5; ++i) {
        const bool french = i % 2 == 0;
        const QString step = QStringLiteral("language switch %1 to %2")
                                 .arg(i + 1)
                                 .arg(french ? QStringLiteral("French") : QStringLiteral("English"));
        road.begin(step);
        const qint64 runs = providerRuns();
        const QString expected = french ? QStringLiteral("Automatique") : QStringLiteral("Automatic");
        QElapsedTimer since;
        since.start();
        QMetaObject::invokeMethod(model, "setLanguage", Q_ARG(int, french ? 1 : 2));
        road.waitFor([&] { return model->property("languageLabels").toStringList().value(0) == expected; }, 900000,
            QStringLiteral("the panel in the new language"));
        const double answered = since.nsecsElapsed() / 1e6;
        figures.append({step, answered, settledMs(since), providerRuns() - runs});
        road.end();
    }

    road.begin(QStringLiteral("remove the playlist"));
    road.click(QStringLiteral("settingsCategory_subscription"));
    road.waitFor([] { return appItem(QStringLiteral("subscriptionPanel")); }, 10000, QStringLiteral("the panel"));
    // What the panel's remove row and its confirmation do (the row sits below the fold).
    QQuickItem *subscription = appItem(QStringLiteral("subscriptionPanel"));
    QObject *panelModel = subscription ? subscription->property("model").value<QObject *>() : nullptr;
    if (panelModel) {
        QMetaObject::invokeMethod(panelModel, "removePlaylist");
        QTest::qWait(500);
        const qint64 runs = providerRuns();
        QElapsedTimer since;
        since.start();
        QMetaObject::invokeMethod(panelModel, "answerRemoval", Q_ARG(bool, true));
        road.waitFor([] { return appItem(QStringLiteral("missingPlaylistCard")); }, 900000,
            QStringLiteral("the panel without the playlist"));
        const double answered = since.nsecsElapsed() / 1e6;
        figures.append({QStringLiteral("remove the playlist"), answered, settledMs(since), providerRuns() - runs});
    }
    road.end();
    return figures;
}

bool switchProfile(Road &road, const QString &profileId)
{
    if (!road.click(QStringLiteral("avatarButton")))
        return false;
    if (!road.click(QStringLiteral("drawerTile_") + profileId))
        return false;
    // The refresh starts after the activation's delay, when one is due.
    (void)QTest::qWaitFor([&road] { return !road.refreshIdle(); }, patience(4000));
    return road.waitFor([&road] { return road.refreshIdle(); }, 300000, QStringLiteral("refresh"));
}

// The UI thread's processor time: unlike wall time, not stretched by other processes' load.
double uiThreadCpuMs()
{
    return threadCpuNs() / 1e6;
}

// The start-up as a viewer sees it: from the launch to the window's first exposure (mapped and
// visible on the display) and to its first frame, and the UI thread's processor time until the
// exposure. Watches the application's events until then.
class StartupWatch : public QObject {
public:
    explicit StartupWatch(FrameProbe &frames) : m_frames(frames)
    {
        m_launched = clock().nsecsElapsed();
        m_cpuAtLaunch = uiThreadCpuMs();
        qApp->installEventFilter(this);
    }
    double exposedCpuMs() const { return m_cpuAtExposure - m_cpuAtLaunch; }
    double exposedMs() const { return m_exposed > 0 ? (m_exposed - m_launched) / 1e6 : -1; }
    double firstFrameMs() const
    {
        const qint64 frame = m_firstFrame.load();
        return frame > 0 ? (frame - m_launched) / 1e6 : -1;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (window && event->type() == QEvent::Expose && m_exposed == 0) {
            m_exposed = clock().nsecsElapsed();
            m_cpuAtExposure = uiThreadCpuMs();
            // Before the window handles its exposure, so its first frame is seen.
            m_frames.attach(window);
            QObject::connect(
                window, &QQuickWindow::frameSwapped, this,
                [this] {
                    qint64 none = 0;
                    m_firstFrame.compare_exchange_strong(none, clock().nsecsElapsed());
                },
                Qt::DirectConnection);
            qApp->removeEventFilter(this);
        }
        return false;
    }

private:
    FrameProbe &m_frames;
    qint64 m_launched = 0;
    qint64 m_exposed = 0;
    double m_cpuAtLaunch = 0;
    double m_cpuAtExposure = 0;
    std::atomic<qint64> m_firstFrame {0};
};

// Frames rendered over 5 s on Home, Live and Movies, each shown and settled with the pointer
// parked in a corner and still.
QList<QPair<QString, int>> idleFrames(Road &road, FrameProbe &frames)
{
    QList<QPair<QString, int>> counts;
    const QList<QPair<QString, QString>> screens {{QStringLiteral("Home"), QStringLiteral("tab0")},
        {QStringLiteral("Live"), QStringLiteral("tab1")}, {QStringLiteral("Movies"), QStringLiteral("tab2")}};
    for (const auto &[screen, tab] : screens) {
        road.begin(QStringLiteral("idle ") + screen);
        road.click(tab);
        QTest::mouseMove(road.window(), QPoint(4, road.window()->height() - 4));
        QTest::qWait(4000);
        const int before = frames.frames();
        QTest::qWait(5000);
        counts.append({screen, frames.frames() - before});
        road.end();
    }
    return counts;
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption scaleOption(QStringLiteral("scale"), QStringLiteral("small, medium or large."),
        QStringLiteral("name"), QStringLiteral("medium"));
    const QCommandLineOption standinsOption(QStringLiteral("standins"), QStringLiteral("orvanel-standins binary."),
        QStringLiteral("path"), QStringLiteral(ORVANEL_BENCH_BINARY_DIR "/bin/orvanel-standins"));
    const QCommandLineOption mediaOption(QStringLiteral("media"), QStringLiteral("Test media folder."),
        QStringLiteral("dir"), QStringLiteral(ORVANEL_BENCH_BINARY_DIR "/media"));
    // For an investigation under a heap profiler: the road ends after the first phase whose name
    // starts with this text.
    const QCommandLineOption untilOption(
        QStringLiteral("until"), QStringLiteral("Last phase (name prefix)."), QStringLiteral("phase"));
    const QCommandLineOption idleOption(QStringLiteral("frames-idle"),
        QStringLiteral("After the Xtream refresh, count the frames of 5 still seconds on Home, Live and Movies."));
    const QCommandLineOption languageOption(QStringLiteral("language-switches"),
        QStringLiteral("After the Xtream refresh, play a movie, switch the language five times and remove the "
                       "playlist; the road ends there."));
    const QCommandLineOption perfControlOption(QStringLiteral("perf-control"),
        QStringLiteral("perf record's control FIFO (perf record -D -1 --control fifo:FIFO)."), QStringLiteral("fifo"));
    const QCommandLineOption perfPhaseOption(QStringLiteral("perf-phase"),
        QStringLiteral("Profile only the phases whose names start with this ('|' between several)."),
        QStringLiteral("phase"));
    parser.addOptions({scaleOption, standinsOption, mediaOption, untilOption, idleOption, languageOption,
        perfControlOption, perfPhaseOption});
    parser.process(app);
    const Scale scale = scaleNamed(parser.value(scaleOption));

    QTemporaryDir home;
    const QString ready = home.filePath(QStringLiteral("standins.ready"));
    const QString log = home.filePath(QStringLiteral("standins.log"));
    const int base = 20000 + static_cast<int>(QRandomGenerator::system()->bounded(2500)) * 16;
    QProcess standins;
    standins.setStandardOutputFile(log);
    standins.setStandardErrorFile(log, QIODevice::Append);
    standins.start(parser.value(standinsOption),
        {QStringLiteral("--channels"), QString::number(scale.channels), QStringLiteral("--movies"),
            QString::number(scale.movies), QStringLiteral("--series"), QString::number(scale.series),
            QStringLiteral("--media"), parser.value(mediaOption), QStringLiteral("--log-requests"),
            QStringLiteral("--ready-file"), ready, QStringLiteral("--xtream-port"), QString::number(base),
            QStringLiteral("--m3u-port"), QString::number(base + 1), QStringLiteral("--account-port"),
            QString::number(base + 2), QStringLiteral("--crash-port"), QString::number(base + 3),
            QStringLiteral("--google-port"), QString::number(base + 4), QStringLiteral("--tmdb-port"),
            QString::number(base + 5), QStringLiteral("--video-site-port"), QString::number(base + 6),
            QStringLiteral("--cast-port"), QString::number(base + 7), QStringLiteral("--cast-description-port"),
            QString::number(base + 8), QStringLiteral("--ssdp-port"), QString::number(base + 9),
            QStringLiteral("--mdns-port"), QString::number(base + 10)});
    if (!QTest::qWaitFor(
            [&] { return QFile(ready).size() > 0 || standins.state() == QProcess::NotRunning; }, patience(300000))
        || standins.state() == QProcess::NotRunning) {
        QTextStream(stderr) << "bench_app_scale: the stand-ins did not start (see " << log << ")\n";
        return 1;
    }
    QMap<QString, QString> values;
    {
        QFile file(ready);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                const int eq = line.indexOf('=');
                if (eq > 0)
                    values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
            }
        }
    }
    const QString secondProfile = addM3uProfile(values);
    const QList<SeededEntry> seededHistory = continueWatchingSeed(values);
    if (seededHistory.size() != 15) {
        QTextStream(stderr) << "bench_app_scale: the catalog gave no titles for the seeded history\n";
        return 1;
    }

    FrameProbe frames;
    Heartbeat beat(frames);
    MemorySampler memory;
    Road road(beat, frames, memory);
    road.stopAfter(parser.value(untilOption));
    road.profile(parser.value(perfControlOption), parser.value(perfPhaseOption));
    road.begin(QStringLiteral("start-up"));
    QByteArray env;
    for (const char *key : {"ORVANEL_BACKEND_URL", "TMDB_API_URL", "TMDB_IMAGE_URL"})
        env += key + QByteArray("=") + values.value(QString::fromLatin1(key)).toUtf8() + '\n';
    StartupWatch startup(frames);
    if (!launchAppInProcess(home, env)) {
        QTextStream(stderr) << "bench_app_scale: the application did not open its window\n";
        return 1;
    }
    appRuntime().window->resize(1280, 800);
    road.end();

    QList<QPair<QString, int>> idle;
    QList<SwitchFigure> switches;
    ContinueWatchingCards continueWatching;
    try {
        road.begin(QStringLiteral("sign in, pick the profile"));
        road.type(QStringLiteral("emailField"), values.value(QStringLiteral("DEMO_EMAIL")));
        road.type(QStringLiteral("passwordField"), values.value(QStringLiteral("DEMO_PASSWORD")));
        road.click(QStringLiteral("primaryButton"));
        road.click(QStringLiteral("profileCircle_demo-profile"));
        road.waitFor([&road] { return road.find(QStringLiteral("avatarButton")); }, 60000, QStringLiteral("home"));
        road.end();
        // Between the phases, so the writes count in none.
        if (!seedHistory(seededHistory))
            road.fail(QStringLiteral("the history was not seeded"));

        road.begin(QStringLiteral("attach Xtream, refresh"));
        road.click(QStringLiteral("avatarButton"));
        road.click(QStringLiteral("drawerManage"));
        road.click(QStringLiteral("actionPlaylist"));
        road.type(QStringLiteral("providerServerField"), values.value(QStringLiteral("XTREAM_SERVER")));
        road.type(QStringLiteral("providerUsernameField"), values.value(QStringLiteral("XTREAM_USER")));
        road.type(QStringLiteral("providerPasswordField"), values.value(QStringLiteral("XTREAM_PASSWORD")));
        road.click(QStringLiteral("providerDialogSave"));
        road.waitFor([&road] { return !road.find(QStringLiteral("editProviderDialog")) && road.refreshIdle(); }, 600000,
            QStringLiteral("the Xtream refresh"));
        road.click(QStringLiteral("profilesBack"));
        road.end();

        // Home with its continue-watching rail resolved against the catalog: 8 of the 15 entries
        // play here, 7 are not in this playlist (copies of one film fold into one card).
        road.begin(QStringLiteral("Home, continue watching"));
        road.click(QStringLiteral("tab0"));
        road.waitFor([&road] { return continueWatchingCards(road).resolved(); }, 120000,
            QStringLiteral("the continue-watching cards"));
        QTest::qWait(1000);
        continueWatching = continueWatchingCards(road);
        road.end();

        if (parser.isSet(idleOption)) {
            idle = idleFrames(road, frames);
            throw StopRoad {};
        }
        if (parser.isSet(languageOption)) {
            switches = languageRoad(road);
            throw StopRoad {};
        }

        browse(road);

        road.begin(QStringLiteral("second profile (M3U), refresh"));
        switchProfile(road, secondProfile);
        road.end();

        browse(road);

        for (int i = 0; i < 3; ++i) {
            road.begin(QStringLiteral("switch %1 to %2")
                           .arg(i + 1)
                           .arg(i % 2 == 0 ? QStringLiteral("Demo") : QStringLiteral("Second")));
            switchProfile(road, i % 2 == 0 ? QStringLiteral("demo-profile") : secondProfile);
            road.click(QStringLiteral("tab1"));
            road.waitFor([&road] { return road.liveModel() && road.liveModel()->count() > 0; }, 120000,
                QStringLiteral("live channels"));
            road.click(QStringLiteral("tab2"));
            road.waitFor([&road] { return road.find(QStringLiteral("vodDiscoveryLoader")) || road.movieModel(); },
                120000, QStringLiteral("movies"));
            QTest::qWait(2000);
            road.end();
        }
    } catch (const StopRoad &) {
    }

    stopApplication();
    LocalStorage::closeSharedStore();
    // The stand-ins end through their main's return on SIGTERM, so the leak checker of a
    // sanitizer build runs for them too: anything but a clean end fails the road.
    standins.terminate();
    QString standinsEnd; // how they ended when not cleanly
    if (!standins.waitForFinished(patience(30000))) {
        standinsEnd = QStringLiteral("still running");
        standins.kill();
        standins.waitForFinished(5000);
    } else if (standins.exitStatus() == QProcess::CrashExit) {
        standinsEnd = QStringLiteral("killed by a signal");
    } else if (standins.exitCode() != 0) {
        standinsEnd = QStringLiteral("exit code %1").arg(standins.exitCode());
    }
    if (!standinsEnd.isEmpty())
        QTextStream(stderr) << "bench_app_scale: the stand-ins did not end cleanly on SIGTERM (" << standinsEnd
                            << ")\n";

    int m3uDownloads = 0;
    int m3uProbes = 0;
    // The stand-ins' log goes with the temporary folder: a sanitizer's report of theirs is
    // passed on and fails the road.
    bool standinsReported = false;
    {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (line.contains("m3u GET /playlist.m3u"))
                    ++(line.contains("(Range)") ? m3uProbes : m3uDownloads);
                if (standinsReported || line.contains("Sanitizer") || line.contains("runtime error:")) {
                    standinsReported = true;
                    QTextStream(stderr) << "stand-ins: " << line << '\n';
                }
            }
        }
    }
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    loadavg.open(QIODevice::ReadOnly);

    QTextStream out(stdout);
    out << "scale " << scale.name << ": " << scale.channels << " channels, " << scale.movies << " movies, "
        << scale.series << " series; load average " << loadavg.readAll().trimmed() << "\n\n";
    out << "start-up: the window shown " << QString::number(startup.exposedMs(), 'f', 0)
        << " ms after the launch (UI thread processor time " << QString::number(startup.exposedCpuMs(), 'f', 0)
        << " ms), its first frame " << QString::number(startup.firstFrameMs(), 'f', 0) << " ms\n\n";
    out << "| phase | wall s | RSS MB | peak MB | anon MB | anon peak MB | file MB | heap MB | worst UI lateness ms "
           "| own-work lateness ms | UI CPU ms | longest CPU slice ms | frames | render ms median / worst |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    double peak = 0;
    double anonPeak = 0;
    for (const PhaseRow &row : road.rows()) {
        const auto mb = [](double value) { return QString::number(value, 'f', 0); };
        out << "| " << row.name << " | " << QString::number(row.seconds, 'f', 1) << " | " << mb(row.rssMb) << " | "
            << mb(row.peakMb) << " | " << mb(row.anonMb) << " | " << mb(row.anonPeakMb) << " | " << mb(row.fileMb)
            << " | " << mb(row.heapMb) << " | " << mb(row.worstLateMs) << " | " << mb(row.worstOwnLateMs) << " | "
            << mb(row.cpuMs) << " | " << mb(row.worstSliceCpuMs) << " | " << row.frames << " | "
            << QString::number(row.renderMedianMs, 'f', 1) << " / " << mb(row.renderWorstMs) << " |\n";
        peak = std::max(peak, row.peakMb);
        anonPeak = std::max(anonPeak, row.anonPeakMb);
    }
    if (!idle.isEmpty()) {
        out << "\nframes over 5 still seconds:";
        for (const auto &[screen, count] : std::as_const(idle))
            out << ' ' << screen << ' ' << count;
        out << '\n';
    }
    if (!switches.isEmpty()) {
        out << "\n| step | shown ms | settled ms | provider runs |\n|---|---|---|---|\n";
        for (const SwitchFigure &figure : std::as_const(switches))
            out << "| " << figure.step << " | " << QString::number(figure.answeredMs, 'f', 0) << " | "
                << QString::number(figure.settledMs, 'f', 0) << " | " << figure.runs << " |\n";
    }
    out << "\npeak RSS over the road " << QString::number(peak, 'f', 0) << " MB, RssAnon "
        << QString::number(anonPeak, 'f', 0) << " MB; search results after the debounce:";
    for (const double ms : std::as_const(road.searchLatenciesMs))
        out << ' ' << QString::number(ms, 'f', 0) << " ms";
    out << "; continue watching on Home: " << continueWatching.cards << " cards, " << continueWatching.absent
        << " not in this playlist, " << continueWatching.waiting << " waiting";
    out << "; downloads of the M3U file: " << m3uDownloads << " (and " << m3uProbes << " ranged health probes)\n";
    return road.failed() || standinsReported || !standinsEnd.isEmpty() ? 2 : 0;
}
