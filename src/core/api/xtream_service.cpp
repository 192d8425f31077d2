#include "core/api/xtream_service.h"

#include "core/models/credential_notifier.h"
#include "core/storage/gated_catalog.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"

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

// A stream-list answer decoded in one job: anything but a list gives no records.
template<typename R> QList<R> _decodeFromRawJson(QByteArray text, Reader<R> reader)
{
    const auto document = parseXtreamJson(text);
    text = QByteArray(); // the answer is no longer needed while the records are built
    return _decodeXtreamListSync<R>(document.get(), reader);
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

QList<StreamItem> decodeXtreamStreamItems(QByteArray text)
{
    return _decodeFromRawJson<StreamItem>(std::move(text), &StreamItem::fromJson);
}

QList<Movie> decodeXtreamMovies(QByteArray text)
{
    return _decodeFromRawJson<Movie>(std::move(text), &Movie::fromJson);
}

QList<Series> decodeXtreamSeries(QByteArray text)
{
    return _decodeFromRawJson<Series>(std::move(text), &Series::fromJson);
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
