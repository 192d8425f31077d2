// The real application at catalog scale: the stand-ins (`orvanel-standins`, a process of their
// own so their serving never counts against the application's UI thread) serve a generated
// catalog; the application runs in this process, as the main-road gui test starts it, and is
// driven through one road by clicks and keys. Per phase it prints the wall time, VmRSS at the
// end, the peak (VmHWM, reset at the phase start through /proc/self/clear_refs) and the longest
// lateness of a 5 ms heartbeat timer on the UI thread.
//
//   bench_app_scale [--scale small|medium|large] [--standins <path>] [--media <dir>]
//
// Needs a display (Xvfb) and, for the play phase, the test media (scripts/make-media.sh).

#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "core/catalog/search/search_query_state.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "features/live/live_channel_list_model.h"
#include "shared/router/app_router.h"
#include "shared/widgets/movie_grid_model.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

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

// The longest lateness of a 5 ms timer on the UI thread since the last reset.
class Heartbeat : public QObject {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last > 0)
                m_worst = std::max(m_worst, (now - m_last) / 1000000.0 - 5.0);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double takeWorst()
    {
        const double worst = m_worst;
        m_worst = 0;
        return std::max(0.0, worst);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_worst = 0;
};

// Thrown when the road reaches the phase it was asked to end after.
struct StopRoad { };

struct PhaseRow {
    QString name;
    double seconds;
    double rssMb;
    double peakMb;
    double worstLateMs;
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
    Road(Heartbeat &beat) : m_beat(beat) { }

    QQuickWindow *window() const { return appRuntime().window; }
    // The first visible item so named whose centre lies in the window (a grid's cache rows are
    // visible but off screen).
    QQuickItem *find(const QString &name, bool prefix = false) const
    {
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
        if (!QTest::qWaitFor([&] { return (item = find(name, prefix)) != nullptr; }, timeoutMs)) {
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
        if (!QTest::qWaitFor([&] { return (tile = clear()) != nullptr; }, timeoutMs)) {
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
        if (QTest::qWaitFor(condition, timeoutMs))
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
        resetPeak();
        m_started.start();
    }
    void end()
    {
        m_rows.append({m_phase, m_started.nsecsElapsed() / 1e9, statusKb("VmRSS:") / 1024.0,
            statusKb("VmHWM:") / 1024.0, m_beat.takeWorst(), heapInUseMb()});
        const PhaseRow &row = m_rows.last();
        QTextStream(stderr) << "bench_app_scale: " << row.name << " done in " << row.seconds << " s, RSS " << row.rssMb
                            << " MB, peak " << row.peakMb << " MB, heap " << row.heapMb << " MB, worst lateness "
                            << row.worstLateMs << " ms\n";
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
    QString m_phase;
    QElapsedTimer m_started;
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
            if (QTest::qWaitFor([&road] { return road.find(QStringLiteral("vodDetailPlay")) != nullptr; }, 6000))
                return true;
        }
        road.fail(QStringLiteral("no detail opened"));
        return false;
    };
    if (openDetail() && road.click(QStringLiteral("vodDetailPlay"), false, 8000)) {
        road.waitFor([&road] { return road.find(QStringLiteral("playerScreen")); }, 10000, QStringLiteral("player"));
        QTest::qWait(5000);
        road.click(QStringLiteral("playerBackButton"), false, 8000);
        road.waitFor([&road] { return road.find(QStringLiteral("vodScreen")); }, 10000, QStringLiteral("movies again"));
    }
    road.end();
}

bool switchProfile(Road &road, const QString &profileId)
{
    if (!road.click(QStringLiteral("avatarButton")))
        return false;
    if (!road.click(QStringLiteral("drawerTile_") + profileId))
        return false;
    // The refresh starts after the activation's delay, when one is due.
    (void)QTest::qWaitFor([&road] { return !road.refreshIdle(); }, 4000);
    return road.waitFor([&road] { return road.refreshIdle(); }, 300000, QStringLiteral("refresh"));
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
    parser.addOptions({scaleOption, standinsOption, mediaOption, untilOption});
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
    if (!QTest::qWaitFor([&] { return QFile(ready).size() > 0 || standins.state() == QProcess::NotRunning; }, 300000)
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

    Heartbeat beat;
    Road road(beat);
    road.stopAfter(parser.value(untilOption));
    road.begin(QStringLiteral("start-up"));
    QByteArray env;
    for (const char *key : {"ORVANEL_BACKEND_URL", "TMDB_API_URL", "TMDB_IMAGE_URL"})
        env += key + QByteArray("=") + values.value(QString::fromLatin1(key)).toUtf8() + '\n';
    if (!launchAppInProcess(home, env)) {
        QTextStream(stderr) << "bench_app_scale: the application did not open its window\n";
        return 1;
    }
    appRuntime().window->resize(1280, 800);
    road.end();

    try {
        road.begin(QStringLiteral("sign in, pick the profile"));
        road.type(QStringLiteral("emailField"), values.value(QStringLiteral("DEMO_EMAIL")));
        road.type(QStringLiteral("passwordField"), values.value(QStringLiteral("DEMO_PASSWORD")));
        road.click(QStringLiteral("primaryButton"));
        road.click(QStringLiteral("profileCircle_demo-profile"));
        road.waitFor([&road] { return road.find(QStringLiteral("avatarButton")); }, 60000, QStringLiteral("home"));
        road.end();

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
    standins.terminate();
    standins.waitForFinished(5000);

    int m3uDownloads = 0;
    int m3uProbes = 0;
    {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (line.contains("m3u GET /playlist.m3u"))
                    ++(line.contains("(Range)") ? m3uProbes : m3uDownloads);
            }
        }
    }
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    loadavg.open(QIODevice::ReadOnly);

    QTextStream out(stdout);
    out << "scale " << scale.name << ": " << scale.channels << " channels, " << scale.movies << " movies, "
        << scale.series << " series; load average " << loadavg.readAll().trimmed() << "\n\n";
    out << "| phase | wall s | RSS MB | peak MB | heap MB | worst UI lateness ms |\n|---|---|---|---|---|---|\n";
    double peak = 0;
    for (const PhaseRow &row : road.rows()) {
        out << "| " << row.name << " | " << QString::number(row.seconds, 'f', 1) << " | "
            << QString::number(row.rssMb, 'f', 0) << " | " << QString::number(row.peakMb, 'f', 0) << " | "
            << QString::number(row.heapMb, 'f', 0) << " | " << QString::number(row.worstLateMs, 'f', 0) << " |\n";
        peak = std::max(peak, row.peakMb);
    }
    out << "\npeak RSS over the road " << QString::number(peak, 'f', 0) << " MB; search results after the debounce:";
    for (const double ms : std::as_const(road.searchLatenciesMs))
        out << ' ' << QString::number(ms, 'f', 0) << " ms";
    out << "; downloads of the M3U file: " << m3uDownloads << " (and " << m3uProbes << " ranged health probes)\n";
    return road.failed() ? 2 : 0;
}
