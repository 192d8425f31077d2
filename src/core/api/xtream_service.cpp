#include "core/api/xtream_service.h"

#include "core/models/catalog_json.h"
#include "core/models/credential_notifier.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/json_parse.h"
#include "core/utils/provider.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

namespace orvanel {

namespace {

template<typename R> using Reader = R (*)(const json::Value &);

// The records of the list's object elements, in order; other elements are skipped.
template<typename R> QList<R> _decodeXtreamListSync(const json::Value *list, Reader<R> reader)
{
    QList<R> records;
    if (!list || !list->IsArray())
        return records;
    records.reserve(list->Size());
    for (const json::Value &element : list->GetArray()) {
        if (element.IsObject())
            records.append(reader(element));
    }
    return records;
}

// The same on the UI thread, giving the event loop a turn after every 450th element
// (skipped ones count). `owner` keeps the list's document alive across the pauses.
template<typename R>
QCoro::Task<QList<R>> _decodeXtreamList(
    std::shared_ptr<const json::Document> owner, const json::Value *list, Reader<R> reader)
{
    QList<R> records;
    if (!list || !list->IsArray())
        co_return records;
    records.reserve(list->Size());
    qsizetype position = 0;
    for (const json::Value &element : list->GetArray()) {
        if (element.IsObject())
            records.append(reader(element));
        if (++position % kXtreamDecodeSlice == 0) {
            qCDebug(lcXtream).noquote() << "[XTREAM] decoding paused after element" << position;
            co_await yieldToEventLoop();
        }
    }
    Q_UNUSED(owner);
    co_return records;
}

QList<Category> _decodeCategoriesInBackground(std::shared_ptr<const json::Document> list)
{
    return _decodeXtreamListSync<Category>(list.get(), &Category::fromJson);
}

QCoro::Task<QList<Category>> _decodeCategories(std::shared_ptr<const json::Document> list)
{
    if (!list || !list->IsArray())
        co_return QList<Category> {};
    if (list->Size() >= kXtreamCategoryBackgroundCount) {
        qCDebug(lcXtream) << "[XTREAM] categories decoded in the background";
        co_return co_await computeInBackground(
            &_decodeCategoriesInBackground, std::move(list), QStringLiteral("decodeCategories"));
    }
    const json::Value *value = list.get();
    co_return co_await _decodeXtreamList<Category>(std::move(list), value, &Category::fromJson);
}

template<typename R> using ListReader = R (*)(const json::Value &, JsonTextCache &);

// The answer parsed in place: its strings stay in `text`, which must outlive the document.
// Fails like parseXtreamJson.
json::Document parseInPlace(QByteArray &text)
{
    json::Document document;
    json::parseFullPrecisionInsitu(document, text.data(), text.size());
    if (document.HasParseError())
        throw XtreamFormatError(
            QStringLiteral("Invalid JSON answer: ") + QString::fromUtf8(GetParseError_En(document.GetParseError())));
    return document;
}

template<typename R> QList<R> readObjects(const json::Value &list, ListReader<R> reader)
{
    QList<R> records;
    if (!list.IsArray())
        return records;
    JsonTextCache texts;
    records.reserve(list.Size());
    for (const json::Value &element : list.GetArray()) {
        if (element.IsObject())
            records.append(reader(element, texts));
    }
    return records;
}

// A stream-list answer decoded on the calling thread: anything but a list gives no records.
template<typename R> QList<R> decodeWhole(QByteArray text, ListReader<R> reader)
{
    const json::Document document = parseInPlace(text);
    return readObjects<R>(document, reader);
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where a list of objects may be cut for parallel decoding: about `parts` runs of elements of
// similar size, cut at separators that look like "},{" (white space allowed). A cut found
// this way may still fall inside a string; the pieces' own parsing rules that out (see
// decodeInPieces). Empty when the text does not start as a list.
std::vector<qsizetype> cutPoints(const QByteArray &text, int parts)
{
    std::vector<qsizetype> cuts;
    const char *data = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size && isJsonSpace(data[start]))
        ++start;
    if (start == size || data[start] != '[')
        return cuts;
    qsizetype from = start;
    for (int part = 1; part < parts; ++part) {
        qsizetype at = std::max(from + 1, start + (size - start) * part / parts);
        while (at < size) {
            const void *comma = std::memchr(data + at, ',', static_cast<size_t>(size - at));
            if (!comma)
                return cuts;
            at = static_cast<const char *>(comma) - data;
            qsizetype before = at - 1;
            while (before > start && isJsonSpace(data[before]))
                --before;
            qsizetype after = at + 1;
            while (after < size && isJsonSpace(data[after]))
                ++after;
            if (data[before] == '}' && after < size && data[after] == '{')
                break;
            ++at;
        }
        if (at >= size)
            break;
        cuts.push_back(at);
        from = at;
    }
    return cuts;
}

// One piece of the list, parsed in place in a copy of its own: the text stays intact for a
// whole parse should a piece not be valid on its own.
struct ListPiece {
    std::unique_ptr<char[]> text;
    json::Document document;
    qsizetype objects = 0; // the elements that become records
    qsizetype offset = 0; // where its records go in the whole list
    std::exception_ptr error;
};

bool parsePiece(ListPiece &piece, const char *begin, const char *end, bool first, bool last)
{
    const auto length = static_cast<size_t>(end - begin);
    piece.text.reset(new char[length + 3]);
    char *out = piece.text.get();
    if (!first)
        *out++ = '[';
    std::memcpy(out, begin, length);
    out += length;
    if (!last)
        *out++ = ']';
    *out = '\0';
    json::parseFullPrecisionInsitu(piece.document, piece.text.get(), out - piece.text.get());
    if (piece.document.HasParseError() || !piece.document.IsArray())
        return false;
    for (const json::Value &element : piece.document.GetArray())
        piece.objects += element.IsObject() ? 1 : 0;
    return true;
}

// Room for a list's records, built in place by the pieces in parallel, and handed to the
// QList once each slot holds one: the records are never moved or copied to join them.
template<typename R> class RecordSlots {
public:
    explicit RecordSlots(qsizetype count) : m_block(QTypedArrayData<R>::allocate(count)), m_count(count)
    {
        if (!m_block.first)
            throw std::bad_alloc();
    }
    RecordSlots(const RecordSlots &) = delete;
    RecordSlots &operator=(const RecordSlots &) = delete;
    ~RecordSlots()
    {
        if (m_block.first)
            QTypedArrayData<R>::deallocate(m_block.first);
    }
    R *at(qsizetype index) { return m_block.second + index; }
    // Every slot must hold a record.
    QList<R> release() { return QList<R>(QArrayDataPointer<R>(std::exchange(m_block, {}), m_count)); }

private:
    QPair<QTypedArrayData<R> *, R *> m_block;
    qsizetype m_count;
};

// Builds a piece's records into their slots; on failure none of them stays built.
template<typename R> void buildPiece(ListPiece &piece, RecordSlots<R> &slots, ListReader<R> reader)
{
    JsonTextCache texts;
    qsizetype built = 0;
    try {
        for (const json::Value &element : piece.document.GetArray()) {
            if (element.IsObject()) {
                new (slots.at(piece.offset + built)) R(reader(element, texts));
                ++built;
            }
        }
    } catch (...) {
        std::destroy_n(slots.at(piece.offset), built);
        piece.error = std::current_exception();
    }
    // The piece's tree and text go here, on the thread that used them.
    piece.document = json::Document();
    piece.text.reset();
}

// The list decoded as pieces on `threads` threads of a pool of its own, in two rounds:
// parse every piece and count its records, then build each piece's records into its place
// in the one list. Each piece but the last is the text up to a cut closed with "]", and each
// but the first reopens with "[". A piece parses only if its cut lies between two elements
// of the outer list: a cut inside a string leaves that string open, and one inside a nested
// value leaves a bracket open. So when every piece parses, the whole text is valid and its
// elements are exactly the pieces' elements in order. Otherwise (a cut in the wrong place,
// invalid JSON, not a list) the whole text is decoded on one thread, which gives the exact
// result or error.
template<typename R>
QList<R> decodeInPieces(QByteArray text, ListReader<R> reader, int threads, qsizetype minPieceBytes)
{
    const int parts
        = static_cast<int>(std::min<qsizetype>(threads, text.size() / std::max<qsizetype>(minPieceBytes, 1)));
    // The parser reads a NUL byte as the end of the text; a piece after one would be read as if
    // the text went on, so such a text is decoded whole.
    const bool cuttable = parts > 1 && !std::memchr(text.constData(), '\0', static_cast<size_t>(text.size()));
    const std::vector<qsizetype> cuts = cuttable ? cutPoints(text, parts) : std::vector<qsizetype> {};
    if (cuts.empty())
        return decodeWhole<R>(std::move(text), reader);

    QElapsedTimer timer;
    timer.start();
    const char *data = text.constData();
    std::vector<ListPiece> pieces(cuts.size() + 1);
    QThreadPool pool;
    pool.setMaxThreadCount(static_cast<int>(cuts.size()));
    // Piece 0 runs on this thread, the others on the pool.
    auto inParallel = [&](auto work) {
        QList<QFuture<void>> futures;
        for (std::size_t i = 1; i < pieces.size(); ++i)
            futures.append(QtConcurrent::run(&pool, [&work, i] { work(i); }));
        work(0);
        for (auto &future : futures)
            future.waitForFinished();
    };

    std::vector<char> parsed(pieces.size(), 0);
    inParallel([&](std::size_t i) {
        const char *begin = i == 0 ? data : data + cuts[i - 1] + 1;
        const char *end = i < cuts.size() ? data + cuts[i] : data + text.size();
        parsed[i] = parsePiece(pieces[i], begin, end, i == 0, i == cuts.size()) ? 1 : 0;
    });
    if (std::find(parsed.begin(), parsed.end(), 0) != parsed.end()) {
        pieces.clear();
        qCDebug(lcXtream) << "[XTREAM] list decoded on one thread";
        return decodeWhole<R>(std::move(text), reader);
    }
    const qint64 parsedMs = timer.elapsed();
    text = QByteArray();

    qsizetype total = 0;
    for (ListPiece &piece : pieces) {
        piece.offset = total;
        total += piece.objects;
    }
    if (total == 0)
        return QList<R> {};
    RecordSlots<R> slots(total);
    inParallel([&](std::size_t i) { buildPiece<R>(pieces[i], slots, reader); });
    std::exception_ptr error;
    for (ListPiece &piece : pieces)
        error = error ? error : piece.error;
    if (error) {
        for (ListPiece &piece : pieces) {
            if (!piece.error)
                std::destroy_n(slots.at(piece.offset), piece.objects);
        }
        std::rethrow_exception(error);
    }
    qCDebug(lcXtream).nospace() << "[XTREAM] list decoded in " << pieces.size() << " pieces: parsed in " << parsedMs
                                << " ms, records built in " << timer.elapsed() - parsedMs << " ms";
    return slots.release();
}

// The jobs join the answer themselves: a large text is never copied whole on the UI thread.
QList<StreamItem> _decodeStreamItemsFromRawJson(XtreamRawText text)
{
    return decodeXtreamStreamItems(text.takeByteArray());
}

QList<Movie> _decodeMoviesFromRawJson(XtreamRawText text)
{
    return decodeXtreamMovies(text.takeByteArray());
}

QList<Series> _decodeSeriesFromRawJson(XtreamRawText text)
{
    return decodeXtreamSeries(text.takeByteArray());
}

template<typename R>
QCoro::Task<QList<R>> _streamList(std::shared_ptr<XtreamClient> client, XtreamQuery query, CatalogIsolateGate &gate,
    QList<R> (*decodeInJob)(XtreamRawText), Reader<R> reader, QString label)
{
    std::optional<XtreamRawText> text = co_await client->getRawText(std::move(query));
    if (!text)
        co_return QList<R> {};
    if (text->isLarge())
        co_return co_await gatedCatalogCompute(decodeInJob, std::move(*text), std::move(label), gate);
    std::shared_ptr<const json::Document> document = parseXtreamJson(text->toByteArray());
    text.reset();
    const json::Value *list = document.get();
    co_return co_await _decodeXtreamList<R>(std::move(document), list, reader);
}

QCoro::Task<QList<Category>> _categoryList(std::shared_ptr<XtreamClient> client, XtreamQuery query)
{
    XtreamJsonResponse response = co_await client->get(std::move(query), XtreamJsonType::List);
    co_return co_await _decodeCategories(std::move(response.data));
}

// The answer object, or an empty one when the answer is not an object.
std::shared_ptr<const json::Document> answerObject(const XtreamJsonResponse &response)
{
    if (response.data && response.data->IsObject())
        return response.data;
    auto empty = std::make_shared<json::Document>();
    empty->SetObject();
    return empty;
}

QCoro::Task<std::shared_ptr<const json::Document>> _answerObject(
    std::shared_ptr<XtreamClient> client, XtreamQuery query)
{
    const XtreamJsonResponse response = co_await client->get(std::move(query), XtreamJsonType::Object);
    co_return answerObject(response);
}

QCoro::Task<XtreamAccountInfo> _accountInfo(std::shared_ptr<XtreamClient> client, XtreamQuery query)
{
    const auto answer = co_await _answerObject(std::move(client), std::move(query));
    co_return XtreamAccountInfo::fromAuthenticatePayload(*answer);
}

QCoro::Task<SeriesInfo> _seriesInfo(std::shared_ptr<XtreamClient> client, XtreamQuery query, std::int64_t seriesId)
{
    const auto answer = co_await _answerObject(std::move(client), std::move(query));
    co_return SeriesInfo::fromJson(*answer, seriesId);
}

QCoro::Task<std::optional<MovieInfo>> _vodInfo(std::shared_ptr<XtreamClient> client, XtreamQuery query)
{
    const auto answer = co_await _answerObject(std::move(client), std::move(query));
    const json::Value *detail = asJsonMapOrNull(json::member(*answer, "info"));
    if (!detail)
        detail = asJsonMapOrNull(answer.get());
    if (!detail)
        co_return std::nullopt;
    co_return MovieInfo::fromJson(*detail);
}

QCoro::Task<QList<ShortEpgListing>> _shortEpg(std::shared_ptr<XtreamClient> client, XtreamQuery query)
{
    const auto answer = co_await _answerObject(std::move(client), std::move(query));
    QList<ShortEpgListing> listings;
    for (const json::Value *element : asJsonList(json::member(*answer, "epg_listings"))) {
        if (!element->IsObject())
            continue;
        ShortEpgListing listing = ShortEpgListing::fromJson(*element);
        if (!listing.title.isEmpty())
            listings.append(std::move(listing));
    }
    co_return listings;
}

} // namespace

int xtreamDecodeThreads()
{
    // Half the processors, at most 4: the gate may run up to 3 such jobs side by side.
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

QList<StreamItem> decodeXtreamStreamItems(QByteArray text, int threads, qsizetype minPieceBytes)
{
    return decodeInPieces<StreamItem>(std::move(text), &StreamItem::fromJson, threads, minPieceBytes);
}

QList<Movie> decodeXtreamMovies(QByteArray text, int threads, qsizetype minPieceBytes)
{
    return decodeInPieces<Movie>(std::move(text), &Movie::fromJson, threads, minPieceBytes);
}

QList<Series> decodeXtreamSeries(QByteArray text, int threads, qsizetype minPieceBytes)
{
    return decodeInPieces<Series>(std::move(text), &Series::fromJson, threads, minPieceBytes);
}

XtreamService::XtreamService(std::shared_ptr<XtreamClient> client, Credential credential, CatalogIsolateGate *gate)
    : m_client(std::move(client)), m_credential(std::move(credential)), m_gate(gate)
{
}

CatalogIsolateGate &XtreamService::gate() const
{
    return m_gate ? *m_gate : catalogIsolateGate();
}

XtreamQuery XtreamService::_authParams(std::initializer_list<QPair<QString, QString>> more) const
{
    XtreamQuery query {
        {QStringLiteral("username"), m_credential.username}, {QStringLiteral("password"), m_credential.password}};
    for (const auto &param : more)
        query.append(param);
    return query;
}

// Each call hands its client and query to a coroutine of its own, so the service itself may
// go away while the request runs.

QCoro::Task<std::shared_ptr<const json::Document>> XtreamService::authenticate() const
{
    return _answerObject(m_client, _authParams());
}

QCoro::Task<XtreamAccountInfo> XtreamService::getAccountInfo() const
{
    return _accountInfo(m_client, _authParams());
}

QCoro::Task<QList<Category>> XtreamService::getLiveCategories() const
{
    return _categoryList(m_client, _authParams({{QStringLiteral("action"), QStringLiteral("get_live_categories")}}));
}

QCoro::Task<QList<Category>> XtreamService::getVodCategories() const
{
    return _categoryList(m_client, _authParams({{QStringLiteral("action"), QStringLiteral("get_vod_categories")}}));
}

QCoro::Task<QList<Category>> XtreamService::getSeriesCategories() const
{
    return _categoryList(m_client, _authParams({{QStringLiteral("action"), QStringLiteral("get_series_categories")}}));
}

QCoro::Task<QList<StreamItem>> XtreamService::getLiveStreams(QString categoryId) const
{
    return _streamList<StreamItem>(m_client,
        _authParams({{QStringLiteral("action"), QStringLiteral("get_live_streams")},
            {QStringLiteral("category_id"), categoryId}}),
        gate(), &_decodeStreamItemsFromRawJson, &StreamItem::fromJson, QStringLiteral("decodeLiveStreams"));
}

QCoro::Task<QList<Movie>> XtreamService::getVodStreams(QString categoryId) const
{
    return _streamList<Movie>(m_client,
        _authParams({{QStringLiteral("action"), QStringLiteral("get_vod_streams")},
            {QStringLiteral("category_id"), categoryId}}),
        gate(), &_decodeMoviesFromRawJson, &Movie::fromJson, QStringLiteral("decodeVodStreams"));
}

QCoro::Task<QList<Series>> XtreamService::getSeries(QString categoryId) const
{
    return _streamList<Series>(m_client,
        _authParams(
            {{QStringLiteral("action"), QStringLiteral("get_series")}, {QStringLiteral("category_id"), categoryId}}),
        gate(), &_decodeSeriesFromRawJson, &Series::fromJson, QStringLiteral("decodeSeries"));
}

QCoro::Task<SeriesInfo> XtreamService::getSeriesInfo(std::int64_t seriesId) const
{
    return _seriesInfo(m_client,
        _authParams({{QStringLiteral("action"), QStringLiteral("get_series_info")},
            {QStringLiteral("series_id"), QString::number(seriesId)}}),
        seriesId);
}

QCoro::Task<std::optional<MovieInfo>> XtreamService::getVodInfo(std::int64_t movieId) const
{
    return _vodInfo(m_client,
        _authParams({{QStringLiteral("action"), QStringLiteral("get_vod_info")},
            {QStringLiteral("vod_id"), QString::number(movieId)}}));
}

QCoro::Task<QList<ShortEpgListing>> XtreamService::getShortEpg(std::int64_t streamId) const
{
    return _shortEpg(m_client,
        _authParams({{QStringLiteral("action"), QStringLiteral("get_short_epg")},
            {QStringLiteral("stream_id"), QString::number(streamId)}, {QStringLiteral("limit"), QStringLiteral("2")}}));
}

QString XtreamService::liveStreamUrl(std::int64_t streamId, QStringView ext) const
{
    return m_credential.streamUrl(u"live", streamId, ext);
}

QString XtreamService::movieStreamUrl(std::int64_t streamId, QStringView extension) const
{
    return m_credential.streamUrl(u"movie", streamId, extension);
}

QString XtreamService::seriesStreamUrl(std::int64_t episodeId, QStringView extension) const
{
    return m_credential.streamUrl(u"series", episodeId, extension);
}

XtreamServiceNotifier::XtreamServiceNotifier(Scope &scope, QObject *parent) : QObject(parent), m_scope(scope)
{
    // The client provider is made (and connected to the credential) first, so that on a
    // credential change it has its new client before this notifier looks.
    XtreamClientNotifier *client = xtreamClientProvider(scope);
    CredentialNotifier *credential = credentialProvider(scope);
    connect(client, &XtreamClientNotifier::changed, this, &XtreamServiceNotifier::rebuild);
    connect(credential, &CredentialNotifier::changed, this, &XtreamServiceNotifier::rebuild);
    const auto &active = credential->state();
    if (active && client->client())
        m_service = std::make_shared<const XtreamService>(client->client(), *active);
}

void XtreamServiceNotifier::rebuild()
{
    const auto &active = credentialProvider(m_scope)->state();
    const auto &client = xtreamClientProvider(m_scope)->client();
    // Both inputs signal one credential change: rebuild once per new pair.
    if (m_service && active && client && m_service->client() == client && m_service->credential() == *active)
        return;
    if (!m_service && (!active || !client))
        return;
    m_service = active && client ? std::make_shared<const XtreamService>(client, *active) : nullptr;
    Q_EMIT changed();
}

XtreamServiceNotifier *xtreamServiceProvider(Scope &scope)
{
    return scope.get<XtreamServiceNotifier>(
        QStringLiteral("xtreamServiceProvider"), [](Scope &owner) { return new XtreamServiceNotifier(owner, &owner); });
}

} // namespace orvanel
