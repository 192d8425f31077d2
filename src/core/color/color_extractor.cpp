// Caches, the decode gate and the requests of ColorExtractor. Everything here runs on the UI
// thread; only the download (in the network stack) and decodePoster / decodeLiveLogo (on the
// thread pool) leave it. Every check-and-set between two waits runs uninterrupted.

#include "color_extractor.h"

#include "core/media/artwork/artwork_urls.h"
#include "core/preferences/color_extractor_switch.h"
#include "core/storage/boxes/box_store.h"
#include "core/utils/async.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QHash>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <list>
#include <memory>

namespace orvanel {

// The time limit applies to the download and to the decode separately, so a 6.5 s variant can take
// up to about 13 s, the wait for a slot not included. The two prefetch variants have no priority
// and the shortest limit.
const ColorExtractor::Variant ColorExtractor::kFull {320, 24, 280, true, Millis(6500)};
const ColorExtractor::Variant ColorExtractor::kLowCost {192, 16, 160, true, Millis(4500)};
const ColorExtractor::Variant ColorExtractor::kLiveLogoFull {256, 24, 220, true, Millis(6500)};
const ColorExtractor::Variant ColorExtractor::kLiveLogoLowCost {160, 18, 140, true, Millis(4500)};
const ColorExtractor::Variant ColorExtractor::kPrefetch {192, 16, 160, false, Millis(2500)};
const ColorExtractor::Variant ColorExtractor::kLiveLogoPrefetch {160, 18, 140, false, Millis(2500)};

namespace {

const QString kLiveLogoVariant = QStringLiteral("live-logo");

using Flight = SingleFlight<std::optional<QColor>>;

// One request waiting for a slot. The handle is null until the coroutine has suspended, so whoever
// wakes it tests the handle first.
struct _PaletteJobWaiter {
    QString key;
    bool priority = false;
    std::coroutine_handle<> handle;
};

struct State {
    std::list<std::pair<QString, QColor>> colorMemory; // least recent first
    Box *box = nullptr;
    QPointer<QNetworkAccessManager> network;
    std::unique_ptr<QNetworkAccessManager> ownNetwork;
    Clock *clock = nullptr;
    // One flight per cache key: a later request for the same key joins it instead of downloading
    // again.
    QHash<QString, std::shared_ptr<Flight>> inFlightPalette;
    // Kept apart from the waiters, so a request that was queued without priority can still be
    // moved ahead later.
    QSet<QString> priorityPaletteKeys;
    // A prefetch's key stays here from its start to its end, so running prefetches count as well
    // as waiting ones.
    QSet<QString> queuedPrefetchKeys;
    std::deque<std::shared_ptr<_PaletteJobWaiter>> paletteJobWaitQueue;
    int activePaletteJobs = 0;
    // Four or more threads give two jobs at a time, three or fewer give one.
    int maxPaletteDecodeJobs = QThread::idealThreadCount() > 3 ? 2 : 1;
    int decodes = 0;
    bool decodesClosed = false;
};

State &state()
{
    static State s;
    return s;
}

// Decodes run here rather than on the global pool so shutdown can wait for exactly them.
QThreadPool &decodePool()
{
    static QThreadPool pool;
    return pool;
}

Clock &clock()
{
    return state().clock ? *state().clock : Clock::system();
}

// A manager set from outside is used as long as it lives. The QPointer turns null when it is
// destroyed, and a private manager is then created on first need.
QNetworkAccessManager &network()
{
    State &s = state();
    if (s.network)
        return *s.network;
    if (!s.ownNetwork)
        s.ownNetwork = std::make_unique<QNetworkAccessManager>();
    return *s.ownNetwork;
}

bool _isHttpUrl(const QString &url)
{
    return url.startsWith(u"http://") || url.startsWith(u"https://");
}

// The live logo path can find another colour in the same image, so its keys carry the variant:
// "v8:live-logo:" plus the URL, against "v8:" plus the URL for a poster.
QString _cacheKey(const QString &url, const QString &variant)
{
    return variant.isEmpty() ? QStringLiteral("v8:") + url : QStringLiteral("v8:") + variant + u':' + url;
}

std::optional<QColor> _memoryGet(const QString &key)
{
    auto &memory = state().colorMemory;
    for (auto it = memory.begin(); it != memory.end(); ++it) {
        if (it->first == key) {
            // A hit becomes the most recent entry. The splice relinks the node without copying it,
            // so the entry found is now the last one.
            memory.splice(memory.end(), memory, it);
            return memory.back().second;
        }
    }
    return std::nullopt;
}

std::optional<QColor> _persistentGet(const QString &key)
{
    Box *box = state().box;
    if (!box || !box->isOpen())
        return std::nullopt;
    try {
        const std::optional<QVariant> value = box->get(key);
        if (!value || !value->isValid())
            return std::nullopt;
        bool ok = false;
        const qint64 argb = value->toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return QColor::fromRgba(static_cast<QRgb>(argb));
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<> _persistentPut(QString key, QColor color)
{
    Box *box = state().box;
    if (!box || !box->isOpen())
        co_return;
    try {
        // Stored as 64 bits because an opaque colour does not fit a signed 32-bit integer: opaque
        // red, 0xFFFF0000, is 4294901760. The cast in _persistentGet brings the same 32 bits back.
        auto write = box->put(key, QVariant::fromValue<qint64>(color.rgba()));
        co_await std::move(write);
        // Keys are kept in ascending order: older key versions, then the first URLs, go first.
        while (state().box == box && box->size() > ColorExtractor::kPersistentEntries) {
            // Another box may be set during each wait; the loop condition then ends the eviction
            // instead of going on with the old box.
            auto evict = box->remove(box->keys().first());
            co_await std::move(evict);
        }
    } catch (...) {
        // A failed write leaves the box as it was; the colour stays in memory.
    }
}

// The key's old entry is removed first, so a key occurs once and the size limit counts distinct
// colours. _colorGet passes persist as false, since its colour has just come from the box and need
// not be written back.
void _memoryPut(const QString &key, const QColor &color, bool persist = true)
{
    auto &memory = state().colorMemory;
    memory.remove_if([&key](const auto &entry) { return entry.first == key; });
    memory.emplace_back(key, color);
    while (memory.size() > static_cast<size_t>(ColorExtractor::kMemoryEntries))
        memory.pop_front();
    if (persist)
        runDetached(_persistentPut(key, color), QStringLiteral("palette colour cache"));
}

std::optional<QColor> _colorGet(const QString &key)
{
    if (auto color = _memoryGet(key))
        return color;
    if (auto color = _persistentGet(key)) {
        _memoryPut(key, *color, false);
        return color;
    }
    return std::nullopt;
}

// Resolved by whichever comes first: the awaited work or the time limit.
struct Race {
    bool done = false;
    bool timedOut = false;
    std::coroutine_handle<> handle;
    // The first call decides and later ones do nothing, so a reply that finishes and is then
    // destroyed counts once. When the race is settled before anyone waits, the handle is still
    // null and await_ready lets the awaiter straight through.
    void settle(bool timeout)
    {
        if (done)
            return;
        done = true;
        timedOut = timeout;
        if (handle)
            resumeLater(std::exchange(handle, nullptr));
    }
};

// Holds a plain pointer: the awaiting frame keeps the race alive.
struct RaceAwaiter {
    Race *race;
    bool await_ready() const noexcept { return race->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { race->handle = h; }
    void await_resume() const noexcept { }
};

// Can suspend without a check of its own: _acquirePaletteJob has just seen that no slot is free,
// and nothing else runs on this thread between that check and the suspension, so no release is
// missed.
struct WaiterAwaiter {
    _PaletteJobWaiter *waiter;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
    void await_resume() const noexcept { }
};

// The queue must not be empty. The first waiter with priority goes, otherwise the oldest: from A,
// B with priority, C the order is B, A, C. Priority keys are looked up at this moment, so a key
// marked while its request was waiting counts too.
std::shared_ptr<_PaletteJobWaiter> _takeNextPaletteWaiter()
{
    State &s = state();
    auto &queue = s.paletteJobWaitQueue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if ((*it)->priority || s.priorityPaletteKeys.contains((*it)->key)) {
            auto waiter = *it;
            queue.erase(it);
            return waiter;
        }
    }
    auto waiter = queue.front();
    queue.pop_front();
    return waiter;
}

// A plain function: g++ 12 mishandles braced temporaries inside coroutines.
std::shared_ptr<_PaletteJobWaiter> _queueWaiter(const QString &key, bool priority)
{
    auto waiter = std::make_shared<_PaletteJobWaiter>();
    waiter->key = key;
    waiter->priority = priority;
    state().paletteJobWaitQueue.push_back(waiter);
    return waiter;
}

// Once decodes are closed the loop lets everyone through, even above the limit; _decodeOnce then
// sees the flag and gives up.
QCoro::Task<> _acquirePaletteJob(QString key, bool priority)
{
    State &s = state();
    if (priority)
        s.priorityPaletteKeys.insert(key);
    // A woken waiter competes again: a slot taken meanwhile sends it to the back of the queue.
    while (!s.decodesClosed && s.activePaletteJobs >= s.maxPaletteDecodeJobs) {
        std::shared_ptr<_PaletteJobWaiter> waiter = _queueWaiter(key, priority);
        WaiterAwaiter wait {waiter.get()};
        co_await wait;
    }
    ++s.activePaletteJobs;
}

// Lowers the count and wakes one waiter, but does not hand the slot over: the waiter has to take
// it in its own loop. The floor of zero matters when resetForTesting has cleared the count while a
// job still held a slot.
void _releasePaletteJob()
{
    State &s = state();
    s.activePaletteJobs = std::max(0, s.activePaletteJobs - 1);
    if (!s.paletteJobWaitQueue.empty()) {
        auto waiter = _takeNextPaletteWaiter();
        if (waiter->handle)
            resumeLater(waiter->handle);
    }
}

// Releases the slot on every path out of a decode.
struct SlotGuard {
    ~SlotGuard() { _releasePaletteJob(); }
};

// The image's bytes through the shared (disk-cached) manager; none on an error or time-out.
QCoro::Task<std::optional<QByteArray>> _download(QString url, Millis limit)
{
    QNetworkRequest request {QUrl(url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply *reply = network().get(request);
    // Shared with the callbacks, since the reply can still finish after a time-out has ended this
    // coroutine.
    auto race = std::make_shared<Race>();
    QPointer<QNetworkReply> watched(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, [race] { race->settle(false); });
    // The manager deletes its replies without a finish when it goes.
    QObject::connect(reply, &QObject::destroyed, [race] { race->settle(false); });
    // A limit of zero means no timer, and the id 0 then tells the code below that there is nothing
    // to cancel.
    const Clock::TimerId timer = limit.count() > 0 ? clock().schedule(limit, [race] { race->settle(true); }) : 0;
    // The application's close drops the time limit: it ends the wait as the limit would.
    const ClosingWake closing([race] { race->settle(true); });
    RaceAwaiter wait {race.get()};
    co_await wait;
    if (timer)
        clock().cancel(timer);
    // Null when the manager deleted the reply during the wait; the lines below would otherwise use
    // a freed object.
    if (!watched)
        co_return std::nullopt;
    if (race->timedOut) {
        // The load is not stopped; the reply goes when it ends.
        if (watched->isFinished())
            watched->deleteLater();
        else
            QObject::connect(watched, &QNetworkReply::finished, watched, &QObject::deleteLater);
        co_return std::nullopt;
    }
    watched->deleteLater();
    if (watched->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    co_return watched->readAll();
}

// Runs `work` on the pool; none when the time limit passes first (the work still finishes).
QCoro::Task<std::optional<QColor>> _offThread(
    std::optional<QColor> (*work)(const QByteArray &, const ColorExtractor::Variant &), QByteArray bytes,
    ColorExtractor::Variant variant)
{
    if (state().decodesClosed)
        co_return std::nullopt;
    auto watcher = std::make_unique<QFutureWatcher<std::optional<QColor>>>();
    auto race = std::make_shared<Race>();
    QObject::connect(watcher.get(), &QFutureWatcherBase::finished, watcher.get(), [race] { race->settle(false); });
    // The bytes and the variant are copied into the task, so the work can go on after a time-out
    // has ended this coroutine and destroyed the watcher.
    watcher->setFuture(QtConcurrent::run(&decodePool(), work, bytes, variant));
    const Clock::TimerId timer
        = variant.timeLimit.count() > 0 ? clock().schedule(variant.timeLimit, [race] { race->settle(true); }) : 0;
    const ClosingWake closing([race] { race->settle(true); });
    RaceAwaiter wait {race.get()};
    co_await wait;
    if (timer)
        clock().cancel(timer);
    if (race->timedOut)
        co_return std::nullopt;
    // Does not block: this point is reached only after the watcher reported the finish.
    co_return watcher->future().result();
}

// One slot covers both the download and the decode, so the job limit also bounds how many images
// are being fetched. Every failure, exceptions included, ends as none.
QCoro::Task<std::optional<QColor>> _decodeOnce(QString url, QString key, ColorExtractor::Variant variant, bool liveLogo)
{
    auto acquire = _acquirePaletteJob(key, variant.priority);
    co_await std::move(acquire);
    // Created only after the slot is taken, because its destructor gives one back.
    SlotGuard slot;
    // Checked after the wait, since closing also ends the wait for a slot.
    if (state().decodesClosed)
        co_return std::nullopt;
    ++state().decodes;
    auto *work = liveLogo ? &ColorExtractor::decodeLiveLogo : &ColorExtractor::decodePoster;
    try {
        auto download = _download(url, variant.timeLimit);
        const std::optional<QByteArray> bytes = co_await std::move(download);
        if (!bytes)
            co_return std::nullopt;
        auto decode = _offThread(work, *bytes, variant);
        std::optional<QColor> color = co_await std::move(decode);
        if (color)
            color = QColor::fromRgba(color->rgba()); // the form the box keeps, for every waiter alike
        co_return color;
    } catch (...) {
        co_return std::nullopt;
    }
}

// Tries the caches, then a running flight, then starts its own. There is no wait between looking
// for a flight and storing a new one, so two requests for one key cannot both start. A request
// that joins gets the colour computed with the first one's variant, not its own.
QCoro::Task<std::optional<QColor>> _request(QString url, ColorExtractor::Variant variant, bool liveLogo)
{
    const QString normalized = ColorExtractor::normalizeUrl(url);
    if (normalized.isEmpty() || !_isHttpUrl(normalized))
        co_return std::nullopt;
    const QString key = _cacheKey(normalized, liveLogo ? kLiveLogoVariant : QString());
    if (auto cached = _colorGet(key))
        co_return cached;
    State &s = state();
    if (variant.priority)
        s.priorityPaletteKeys.insert(key);
    std::optional<QColor> result;
    if (auto flight = s.inFlightPalette.value(key)) {
        try {
            auto join = flight->run(Flight::Factory());
            result = co_await std::move(join);
        } catch (...) {
        }
        co_return result;
    }
    auto flight = std::make_shared<Flight>();
    s.inFlightPalette.insert(key, flight);
    Flight::Factory start
        = [normalized, key, variant, liveLogo] { return _decodeOnce(normalized, key, variant, liveLogo); };
    try {
        auto decode = flight->run(std::move(start));
        result = co_await std::move(decode);
    } catch (...) {
        result.reset();
    }
    // Compared before removal: after a reset, a newer flight may be stored under the same key and
    // has to stay.
    if (s.inFlightPalette.value(key) == flight)
        s.inFlightPalette.remove(key);
    s.priorityPaletteKeys.remove(key);
    // None is not cached, so a failed image is tried again on the next request.
    if (result)
        _memoryPut(key, *result);
    co_return result;
}

QCoro::Task<> _runPrefetch(QString url, QString key, ColorExtractor::Variant variant, bool liveLogo)
{
    try {
        auto request = _request(url, variant, liveLogo);
        co_await std::move(request);
    } catch (...) {
    }
    // Reached after a failure too; a key left behind would block later prefetches of the same
    // image and use up a place in the limit.
    state().queuedPrefetchKeys.remove(key);
}

void _prefetch(const std::optional<QString> &url, bool liveLogo)
{
    if (!ColorExtractorSwitch::enabled())
        return;
    const QString normalized = ColorExtractor::normalizeUrl(url.value_or(QString()));
    if (normalized.isEmpty() || !_isHttpUrl(normalized))
        return;
    const QString key = _cacheKey(normalized, liveLogo ? kLiveLogoVariant : QString());
    if (_colorGet(key))
        return;
    State &s = state();
    if (s.inFlightPalette.contains(key) || s.queuedPrefetchKeys.contains(key))
        return;
    // Dropped only when all slots are taken and the set of prefetches is full as well. A dropped
    // prefetch leaves no trace, so a later call can try it again.
    if (s.activePaletteJobs >= s.maxPaletteDecodeJobs
        && s.queuedPrefetchKeys.size() >= ColorExtractor::kMaxQueuedPrefetches)
        return;
    // Inserted before the start, since the coroutine removes the key itself and could do so before
    // runDetached returns.
    s.queuedPrefetchKeys.insert(key);
    runDetached(_runPrefetch(normalized, key, liveLogo ? ColorExtractor::kLiveLogoPrefetch : ColorExtractor::kPrefetch,
                    liveLogo),
        QStringLiteral("palette prefetch"));
}

// Starts nothing. Only keys in flight or queued are marked, because it is the end of their request
// that removes the mark; other keys would pile up in the set.
void _prioritize(const QString &url, bool liveLogo)
{
    if (!ColorExtractorSwitch::enabled())
        return;
    const QString normalized = ColorExtractor::normalizeUrl(url);
    if (normalized.isEmpty() || !_isHttpUrl(normalized))
        return;
    const QString key = _cacheKey(normalized, liveLogo ? kLiveLogoVariant : QString());
    if (_colorGet(key))
        return;
    State &s = state();
    if (s.inFlightPalette.contains(key) || s.queuedPrefetchKeys.contains(key))
        s.priorityPaletteKeys.insert(key);
}

// Never downloads, but a hit is not a pure read: it makes the colour the most recent one, and a
// colour found in the box is copied into memory.
std::optional<QColor> _peek(const QString &url, bool liveLogo)
{
    const QString normalized = ColorExtractor::normalizeUrl(url);
    if (normalized.isEmpty())
        return std::nullopt;
    return _colorGet(_cacheKey(normalized, liveLogo ? kLiveLogoVariant : QString()));
}

} // namespace

// Brings all sizes of one picture to a single URL, and so to a single cache key: a path with
// /t/p/original/a.jpg becomes /t/p/w500/a.jpg. Other URLs are only trimmed.
QString tmdbImagePaletteUrl(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty() || !isTmdbArtworkUrl(trimmed))
        return trimmed;
    static const QRegularExpression size(QStringLiteral("/t/p/[^/]+"));
    QString out = trimmed;
    const QRegularExpressionMatch match = size.match(out);
    if (match.hasMatch())
        out.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("/t/p/w500"));
    return out;
}

QString ColorExtractor::normalizeUrl(const QString &url)
{
    return tmdbImagePaletteUrl(url);
}

// Runs whether or not ColorExtractorSwitch is on; that switch is read by the prefetch and
// prioritize calls.
QCoro::Task<std::optional<QColor>> ColorExtractor::fromUrl(QString url)
{
    return _request(std::move(url), kFull, false);
}

QCoro::Task<std::optional<QColor>> ColorExtractor::fromUrlLowCost(QString url)
{
    return _request(std::move(url), kLowCost, false);
}

QCoro::Task<std::optional<QColor>> ColorExtractor::fromLiveLogoUrl(QString url)
{
    return _request(std::move(url), kLiveLogoFull, true);
}

QCoro::Task<std::optional<QColor>> ColorExtractor::fromLiveLogoUrlLowCost(QString url)
{
    return _request(std::move(url), kLiveLogoLowCost, true);
}

std::optional<QColor> ColorExtractor::peek(const QString &url)
{
    return _peek(url, false);
}

std::optional<QColor> ColorExtractor::peekLiveLogo(const QString &url)
{
    return _peek(url, true);
}

void ColorExtractor::prioritize(const QString &url)
{
    _prioritize(url, false);
}

void ColorExtractor::prioritizeLiveLogo(const QString &url)
{
    _prioritize(url, true);
}

void ColorExtractor::prefetch(const std::optional<QString> &url)
{
    _prefetch(url, false);
}

void ColorExtractor::prefetchLiveLogo(const std::optional<QString> &url)
{
    _prefetch(url, true);
}

void ColorExtractor::prefetchAll(const QList<std::optional<QString>> &urls)
{
    for (const auto &url : urls)
        prefetch(url);
}

// The box is not owned. Pass null before it is destroyed, since every lookup calls it through this
// pointer.
void ColorExtractor::setPersistentBox(Box *box)
{
    state().box = box;
}

void ColorExtractor::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    state().network = manager;
}

// Null brings the system clock back. The clock is not owned and has to outlive the timers
// scheduled on it.
void ColorExtractor::setClock(Clock *clock)
{
    state().clock = clock;
}

// The flag is set first, so no new decode can start while the wait for the pool blocks this
// thread.
void ColorExtractor::closeDecodes()
{
    State &s = state();
    s.decodesClosed = true;
    decodePool().waitForDone();
    // Downloads in flight end now, and the queued requests start none, so their waiters unwind
    // before the program ends.
    if (QNetworkAccessManager *manager = s.network ? s.network.data() : s.ownNetwork.get()) {
        // Replies are children of their manager, so this aborts all of its requests, not only
        // those for colours.
        for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>())
            reply->abort();
    }
    // The queue is emptied before anyone is resumed. A waiter still in it could be woken a second
    // time by a released slot, and a coroutine handle may be resumed only once per suspension.
    for (const std::shared_ptr<_PaletteJobWaiter> &waiter : std::exchange(s.paletteJobWaitQueue, {})) {
        if (waiter->handle)
            resumeLater(std::exchange(waiter->handle, nullptr));
    }
}

// A job count of zero or less restores the default taken from the thread count. The box, the
// network manager and the clock stay as they were set.
void ColorExtractor::resetForTesting(int maxJobs)
{
    State &s = state();
    s.colorMemory.clear();
    s.inFlightPalette.clear();
    s.priorityPaletteKeys.clear();
    s.queuedPrefetchKeys.clear();
    s.paletteJobWaitQueue.clear();
    s.activePaletteJobs = 0;
    s.decodes = 0;
    s.decodesClosed = false;
    s.maxPaletteDecodeJobs = maxJobs > 0 ? maxJobs : (QThread::idealThreadCount() > 3 ? 2 : 1);
}

int ColorExtractor::activeJobs()
{
    return state().activePaletteJobs;
}

int ColorExtractor::waitingJobs()
{
    return static_cast<int>(state().paletteJobWaitQueue.size());
}

int ColorExtractor::decodeCount()
{
    return state().decodes;
}

QImage ColorExtractor::decodeSmall(const QByteArray &encoded, int decodeWidth)
{
    QBuffer buffer;
    buffer.setData(encoded);
    QImageReader reader(&buffer);
    // Formats that give no size before decoding are read in full and scaled below. For a width of
    // 320, a 1000 by 1500 image is read as 320 by 480; a 2000 by 3 strip would come to height 0
    // and is raised to 1.
    const QSize size = reader.size();
    // Decoded straight at the small size where the format allows it; never enlarged.
    if (size.isValid() && size.width() > decodeWidth)
        reader.setScaledSize(QSize(decodeWidth, std::max(1, size.height() * decodeWidth / size.width())));
    QImage image = reader.read();
    if (!image.isNull() && image.width() > decodeWidth)
        image = image.scaledToWidth(decodeWidth, Qt::SmoothTransformation);
    return image;
}

std::optional<QColor> ColorExtractor::decodePoster(const QByteArray &encoded, const Variant &variant)
{
    const QImage image = decodeSmall(encoded, variant.decodeWidth);
    if (image.isNull())
        return std::nullopt;
    // The square of the decoded width at the top-left corner, clamped to the image so that a
    // landscape backdrop is sampled whole.
    const QRect region = QRect(0, 0, image.width(), image.width()).intersected(image.rect());
    // A 320 by 480 poster is sampled in its top 320 by 320, a 320 by 180 backdrop in full.
    const Palette palette = generatePalette(image, variant.paletteSize, region);
    const std::optional<QColor> picked = _pickRepresentativeColor(palette);
    return picked ? std::optional<QColor>(_ambientExtractedColor(*picked)) : std::nullopt;
}

// The pick from the raw pixels comes first; the filtered palette is built only when that finds no
// colour.
std::optional<QColor> ColorExtractor::decodeLiveLogo(const QByteArray &encoded, const Variant &variant)
{
    const QImage image = decodeSmall(encoded, variant.decodeWidth);
    if (image.isNull())
        return std::nullopt;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QByteArray raw;
    raw.reserve(static_cast<qsizetype>(rgba.width()) * rgba.height() * 4);
    // Copied line by line, so the buffer holds exactly four bytes per pixel with no padding,
    // whatever the image's line length in memory.
    for (int y = 0; y < rgba.height(); ++y)
        raw.append(reinterpret_cast<const char *>(rgba.constScanLine(y)), rgba.width() * 4);
    if (auto color = _pickLiveLogoColorFromRaw(raw, rgba.width(), rgba.height()))
        return _ambientExtractedColor(*color);
    const Palette palette = generatePalette(image, variant.paletteSize, {}, &_liveLogoPaletteFilter);
    const std::optional<QColor> picked = _pickRepresentativeColor(palette);
    return picked ? std::optional<QColor>(_ambientExtractedColor(*picked)) : std::nullopt;
}

} // namespace orvanel
