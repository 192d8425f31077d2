// Xtream decoding benchmark: a provider of 150,000 movies (the deterministic catalog generator)
// is served by the Xtream stand-in; a child process fetches get_vod_streams through the real
// XtreamService and reports the time to records, the longest stall of its event loop (a 1 ms
// timer probe that runs from the request until the records arrive) and its peak memory. The
// same answer, saved to a file, is then decoded by our decoder alone and by node's JSON.parse
// and python's json.loads for comparison (each best of 5, file already in memory), on one
// thread and on the threads a decoding job uses, and its records are checked against the
// earlier reader's (a digest of every record's JSON).
//
//   bench_xtream_decode [--movies N] [--runs N] [--keep FILE]
//                                                  everything (parent: stand-in and comparisons);
//                                                  FILE keeps the answer
//   bench_xtream_decode --client BASE_URL          one fetch and decode (the child's mode)
//   bench_xtream_decode --decode FILE [THREADS]    our decoder on a saved answer, best of 5, with
//                                                  the records checked against the earlier reader
//   bench_xtream_decode --profile FILE THREADS     our decoder 5 times (for a profiler)
//   bench_xtream_decode --fetch[-raw] BASE_URL     fetch only (plain HttpClient / getRawText)

#include "bench_support.h"
#include "catalog_generator.h"
#include "xtream_stand_in.h"

#include "core/api/xtream_client.h"
#include "core/api/xtream_service.h"
#include "core/models/catalog_json.h"
#include "core/utils/http_client.h"
#include "core/utils/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

using namespace orvanel;
using namespace orvanel::bench;

namespace {

QString g_gateLine;

void captureGate(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "orvanel.gate") == 0)
        g_gateLine = message;
}

int runClient(const QString &baseUrl)
{
    QTextStream out(stdout);
    qInstallMessageHandler(captureGate);
    const Credential credential
        = Credential::fromXtreamInput(baseUrl, QStringLiteral("demo"), QStringLiteral("orvanel"));
    const XtreamService service(std::make_shared<XtreamClient>(credential.baseUrl()), credential);
    const long baseKiB = currentRssKiB();

    // The same probe on an idle event loop: what the machine's scheduling alone costs.
    StallProbe idle;
    idle.start();
    QEventLoop pause;
    QTimer::singleShot(800, &pause, &QEventLoop::quit);
    pause.exec();
    idle.stop();

    StallProbe probe;
    probe.start();
    QElapsedTimer timer;
    timer.start();
    QString error;
    auto movies = await(service.getVodStreams(QString()), &error);
    const qint64 ms = timer.elapsed();
    probe.stop();
    if (!movies) {
        out << "failed: " << error << "\n";
        return 1;
    }
    const long peakKiB = peakRssKiB();
    static const QRegularExpression ran(QStringLiteral("ran=(\\d+)ms"));
    out << "RESULT records=" << movies->size() << " ms=" << ms << " stall_ms=" << probe.longestMs()
        << " stall_at_ms=" << probe.longestEndMs() << " over_frame=" << probe.overFrame()
        << " idle_stall_ms=" << idle.longestMs() << " decode_ms=" << ran.match(g_gateLine).captured(1)
        << " base_mib=" << baseKiB / 1024.0 << " peak_mib=" << peakKiB / 1024.0 << "\n";
    out.flush();
    // Freeing 150,000 records is the caller's business; time it apart.
    QElapsedTimer freeing;
    freeing.start();
    movies.reset();
    out << "FREE ms=" << freeing.elapsed() << "\n";
    return 0;
}

int fetchOnly(const QString &baseUrl, bool raw)
{
    QTextStream out(stdout);
    const Credential credential
        = Credential::fromXtreamInput(baseUrl, QStringLiteral("demo"), QStringLiteral("orvanel"));
    XtreamClient client(credential.baseUrl());
    HttpClient http;
    StallProbe probe;
    probe.start();
    QElapsedTimer timer;
    timer.start();
    qsizetype size = 0;
    if (raw) {
        auto text = await(client.getRawText({{QStringLiteral("username"), QStringLiteral("demo")},
            {QStringLiteral("password"), QStringLiteral("orvanel")},
            {QStringLiteral("action"), QStringLiteral("get_vod_streams")}}));
        size = text && *text ? (*text)->size() : -1;
    } else {
        auto r = await(http.get(QUrl(credential.playerApiUrl() + QStringLiteral("&action=get_vod_streams"))));
        size = r ? r->body.size() : -1;
    }
    const qint64 ms = timer.elapsed();
    probe.stop();
    out << "FETCH raw=" << raw << " size=" << size << " ms=" << ms << " stall_ms=" << probe.longestMs()
        << " stall_at_ms=" << probe.longestEndMs() << "\n";
    return 0;
}

// The movie reader as it was before list decoding was tuned: a DOM parse, one FindMember per
// key, every value through its display text. Kept here as the reference the fast decoder
// must match record for record.
Movie referenceMovie(const json::Value &obj)
{
    auto intOf = [&](const char *key) {
        const auto text = jsonText(obj, key);
        return text ? parseIntText(*text) : std::nullopt;
    };
    Movie m;
    m.streamId = intOf("stream_id").value_or(0);
    m.name = jsonText(obj, "name").value_or(QString());
    if (const auto text = jsonText(obj, "rating"))
        m.rating = parseDecimalText(*text);
    m.rating5based = jsonText(obj, "rating_5based");
    m.added = jsonText(obj, "added");
    m.categoryId = jsonText(obj, "category_id");
    m.genre = jsonText(obj, "genre");
    m.releaseDate = jsonText(obj, "releaseDate");
    m.year = jsonText(obj, "year");
    m.tmdbId = jsonTmdbId(obj);
    m.streamIcon = jsonText(obj, "stream_icon");
    m.containerExtension = jsonText(obj, "container_extension");
    m.plot = jsonText(obj, "plot");
    m.cast = jsonText(obj, "cast");
    m.director = jsonText(obj, "director");
    m.duration = jsonText(obj, "duration");
    m.backdrop = jsonBackdrop(obj, "backdrop_path");
    m.directUrl = jsonText(obj, "direct_url");
    return m;
}

QList<Movie> referenceMovies(const QByteArray &text)
{
    QList<Movie> movies;
    const auto document = json::parse(text);
    if (!document || !document->IsArray())
        return movies;
    for (const json::Value &element : document->GetArray()) {
        if (element.IsObject())
            movies.append(referenceMovie(element));
    }
    return movies;
}

// FNV-1a over every record's JSON, in order.
quint64 digest(const QList<Movie> &movies)
{
    quint64 hash = 1469598103934665603ULL;
    for (const Movie &movie : movies) {
        for (const char c : movie.toJson() + '\n') {
            hash ^= static_cast<uchar>(c);
            hash *= 1099511628211ULL;
        }
    }
    return hash;
}

// Best of 5 of our decoder on `threads` threads (the text copied fresh each time, as a job
// receives it).
qint64 bestDecodeMs(const QByteArray &text, int threads, qsizetype *count, quint64 *hash)
{
    qint64 best = -1;
    for (int i = 0; i < 5; ++i) {
        QByteArray copy = text;
        copy.detach();
        QElapsedTimer timer;
        timer.start();
        const QList<Movie> movies = decodeXtreamMovies(std::move(copy), threads);
        const qint64 ms = timer.elapsed();
        *count = movies.size();
        if (i == 0)
            *hash = digest(movies);
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

int decodeFile(const QString &path, int threads)
{
    QTextStream out(stdout);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray text = file.readAll();
    qint64 bestParse = -1;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto document = json::parse(text);
        const qint64 parseMs = timer.elapsed();
        bestParse = bestParse < 0 ? parseMs : std::min(bestParse, parseMs);
    }
    // The same parse in place (strings left in the text), as the decoder does it.
    qint64 bestInsitu = -1;
    for (int i = 0; i < 5; ++i) {
        QByteArray copy = text;
        copy.detach();
        QElapsedTimer timer;
        timer.start();
        json::Document document;
        document.ParseInsitu<rapidjson::kParseFullPrecisionFlag>(copy.data());
        const qint64 parseMs = timer.elapsed();
        bestInsitu = bestInsitu < 0 ? parseMs : std::min(bestInsitu, parseMs);
    }
    qint64 bestReference = -1;
    quint64 referenceHash = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QList<Movie> movies = referenceMovies(text);
        const qint64 ms = timer.elapsed();
        if (i == 0)
            referenceHash = digest(movies);
        bestReference = bestReference < 0 ? ms : std::min(bestReference, ms);
    }
    qsizetype count = 0;
    quint64 singleHash = 0;
    quint64 parallelHash = 0;
    const qint64 single = bestDecodeMs(text, 1, &count, &singleHash);
    const qint64 parallel = bestDecodeMs(text, threads, &count, &parallelHash);
    const bool same = singleHash == referenceHash && parallelHash == referenceHash;
    out << "DECODE ms=" << single << " parallel_ms=" << parallel << " threads=" << threads << " records=" << count
        << " parse_only_ms=" << bestParse << " insitu_parse_ms=" << bestInsitu << " reference_ms=" << bestReference
        << " same=" << (same ? "yes" : "NO") << " digest=" << Qt::hex << referenceHash << Qt::dec << "\n";
    return same ? 0 : 3;
}

// Our decoder alone, 5 times on `threads` threads: a quiet loop for a profiler.
int profileDecode(const QString &path, int threads)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray text = file.readAll();
    qsizetype count = 0;
    for (int i = 0; i < 5; ++i) {
        QByteArray copy = text;
        copy.detach();
        count += decodeXtreamMovies(std::move(copy), threads).size();
    }
    QTextStream(stdout) << "PROFILE records=" << count << "\n";
    return 0;
}

// Runs a program to its end while this event loop keeps serving.
QString runChild(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    child.start(program, arguments);
    if (child.state() != QProcess::NotRunning || !child.waitForFinished(0))
        loop.exec();
    return QString::fromUtf8(child.readAll()).trimmed();
}

QString field(const QString &line, const QString &key)
{
    const QRegularExpression re(key + QStringLiteral("=([^ ]+)"));
    return re.match(line).captured(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.first() == QLatin1String("--client"))
        return runClient(args.at(1));
    if (args.size() == 2 && args.first() == QLatin1String("--fetch"))
        return fetchOnly(args.at(1), false);
    if (args.size() == 2 && args.first() == QLatin1String("--fetch-raw"))
        return fetchOnly(args.at(1), true);
    if ((args.size() == 2 || args.size() == 3) && args.first() == QLatin1String("--decode"))
        return decodeFile(args.at(1), args.size() == 3 ? args.at(2).toInt() : xtreamDecodeThreads());
    if (args.size() == 3 && args.first() == QLatin1String("--profile"))
        return profileDecode(args.at(1), args.at(2).toInt());

    int movieCount = 150'000;
    int runs = 3;
    QString keep;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--movies"))
            movieCount = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--runs"))
            runs = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--keep"))
            keep = args.at(i + 1);
    }

    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    testing::CatalogGeneratorOptions options;
    options.channels = 20;
    options.movies = movieCount;
    options.series = 20;
    testing::XtreamStandIn standIn(testing::generateCatalog(options));
    if (!standIn.listen()) {
        out << "cannot listen\n";
        return 1;
    }
    out << "catalog of " << standIn.catalog().movies.size() << " movies generated in " << timer.elapsed() << " ms\n";
    out.flush();

    // The exact answer the client receives, saved for the decoder comparisons.
    HttpClient http;
    const auto answer = await(http.get(QUrl(standIn.playerApiUrl() + QStringLiteral("&action=get_vod_streams"))));
    if (!answer) {
        out << "cannot fetch the answer\n";
        return 1;
    }
    QTemporaryDir dir;
    const QString path = keep.isEmpty() ? dir.filePath(QStringLiteral("get_vod_streams.json")) : keep;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(answer->body) != answer->body.size()) {
            out << "cannot write " << path << "\n";
            return 1;
        }
    }
    const double answerMiB = answer->body.size() / 1048576.0;
    out << "answer: " << answer->body.size() << " bytes (" << answerMiB << " MiB)\n";
    out.flush();

    const QString self = QCoreApplication::applicationFilePath();
    QList<double> times;
    double worstStall = 0;
    // For reference: the same answer fetched by a plain HttpClient get (one growing buffer,
    // unbounded reads) and by XtreamClient::getRawText (chunks, bounded reads), no decoding.
    for (const QString &mode : {QStringLiteral("--fetch"), QStringLiteral("--fetch-raw")})
        out << runChild(self, {mode, standIn.serverUrl()}) << "\n";
    for (int run = 0; run < runs; ++run) {
        const QString result = runChild(self, {QStringLiteral("--client"), standIn.serverUrl()});
        out << "client run " << run + 1 << ": " << result << "\n";
        out.flush();
        times.append(field(result, QStringLiteral("ms")).toDouble());
        worstStall = std::max(worstStall, field(result, QStringLiteral("stall_ms")).toDouble());
    }

    const QString ours = runChild(self, {QStringLiteral("--decode"), path});
    const double oursMs = field(ours, QStringLiteral("ms")).toDouble();
    const double parallelMs = field(ours, QStringLiteral("parallel_ms")).toDouble();
    const QString threads = field(ours, QStringLiteral("threads"));
    const double oursParseMs = field(ours, QStringLiteral("parse_only_ms")).toDouble();
    const bool same = field(ours, QStringLiteral("same")) == u"yes";
    out << "our decoder (JSON to records; one thread, then the job's threads): " << ours << "\n";

    const QString nodeScript
        = QStringLiteral("const t=require('fs').readFileSync(process.argv[1],'utf8');let best=1e12,n=0;"
                         "for(let i=0;i<5;i++){const s=process.hrtime.bigint();const v=JSON.parse(t);"
                         "const e=Number(process.hrtime.bigint()-s)/1e6;n=v.length;if(e<best)best=e;}"
                         "console.log('PARSE ms='+best.toFixed(1)+' records='+n)");
    const QString pythonScript = QStringLiteral(
        "import json,sys,time\n"
        "t=open(sys.argv[1],encoding='utf-8').read()\n"
        "best=1e12\n"
        "for i in range(5):\n"
        "    s=time.perf_counter(); v=json.loads(t); e=(time.perf_counter()-s)*1000; n=len(v); best=min(best,e)\n"
        "print('PARSE ms=%.1f records=%d' % (best,n))\n");
    double nodeMs = 0;
    double pythonMs = 0;
    if (!QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
        const QString node = runChild(QStringLiteral("node"), {QStringLiteral("-e"), nodeScript, path});
        nodeMs = field(node, QStringLiteral("ms")).toDouble();
        out << "node JSON.parse: " << node << "\n";
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) {
        const QString python = runChild(QStringLiteral("python3"), {QStringLiteral("-c"), pythonScript, path});
        pythonMs = field(python, QStringLiteral("ms")).toDouble();
        out << "python json.loads: " << python << "\n";
    }

    std::sort(times.begin(), times.end());
    out << "\nsummary: " << movieCount << " movies, " << answerMiB << " MiB; time to records best " << times.value(0)
        << " ms, median " << times.value(times.size() / 2) << " ms; longest UI stall " << worstStall
        << " ms (target < 50 ms)\ndecoder on one thread " << oursMs << " ms, on " << threads << " threads "
        << parallelMs << " ms; records " << (same ? "equal" : "DIFFER FROM") << " the earlier reader's";
    for (const auto &[name, ms] : {std::pair {QStringLiteral("node"), nodeMs}, {QStringLiteral("python"), pythonMs}}) {
        if (ms > 0)
            out << "; " << name << " " << ms << " ms (" << ms / std::max(1.0, oursMs) << "x one thread, "
                << ms / std::max(1.0, parallelMs) << "x " << threads << " threads)";
    }
    out << "\nJSON parse alone (RapidJSON DOM, no records): " << oursParseMs << " ms";
    if (nodeMs > 0)
        out << ", " << nodeMs / std::max(1.0, oursParseMs) << "x faster than node";
    if (pythonMs > 0)
        out << ", " << pythonMs / std::max(1.0, oursParseMs) << "x faster than python";
    out << "\n";
    return same ? 0 : 3;
}
