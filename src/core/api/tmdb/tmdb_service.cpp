/*
 * Asks TMDB for movies, shows, genres, credits, translations and trailers, and turns the answers
 * into records. Each endpoint goes through `_get`, which sends by way of `_send`, retries once
 * with a replacement key after a rejection, and gives a parsed JSON object or throws. Searches,
 * trending, discovery and genres let those errors reach the caller; lookups, episode details,
 * translations, credits, trailers and recommendations turn them into an empty or failed result.
 * Movie search adds scoring on top, with one pass in the service language and, if that is not
 * reliable, one in the label's language.
 */
#include "core/api/tmdb/tmdb_service.h"

#include "core/utils/whole_number.h"

#include "core/api/tmdb/tmdb_config.h"
#include "core/api/tmdb/tmdb_credits.h"
#include "core/api/tmdb/tmdb_movie_matching.h"
#include "core/api/trailer_scoring.h"
#include "core/catalog/title_normalizer.h"
#include "core/models/catalog_json.h"
#include "core/observability/crash_event.h"
#include "core/observability/external_api_alert.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/utils/async.h"
#include "core/utils/text.h"

#include <QSet>
#include <QUrl>

#include <limits>

namespace orvanel {

using namespace tmdb_match;

namespace {

// Gives null both when "results" is absent and when it is not a list, so callers treat either as
// nothing found and not as a parse failure.
const json::Value *resultsOf(const json::Document &doc)
{
    const json::Value *results = json::member(doc, "results");
    return results && results->IsArray() ? results : nullptr;
}

// Every object of "results" as a record, in order.
template<typename T> QList<T> recordsOf(const json::Document &doc)
{
    QList<T> out;
    if (const json::Value *results = resultsOf(doc)) {
        // Items that are not objects are skipped, but an object with a wrongly typed number makes
        // `fromJson` throw, and the whole list is lost.
        for (const json::Value &item : results->GetArray()) {
            if (item.IsObject())
                out.append(T::fromJson(item));
        }
    }
    return out;
}

// Rejected keys, rate limiting and server errors are worth an alert. Other statuses stay quiet,
// such as 404, which the lookups treat as an ordinary "no such title".
bool reportable(int status)
{
    return status == 401 || status == 403 || status == 429 || status >= 500;
}

} // namespace

// The status becomes part of the context, so 429 gives "tmdb_http_429". The path is scrubbed
// before it enters the message, and the report runs detached, so the failing request does not wait
// for it.
void reportTmdbHttpFailure(const QString &path, int status)
{
    const QString context = QStringLiteral("tmdb_http_") + QString::number(status);
    auto error = std::make_exception_ptr(
        TmdbException(QStringLiteral("TMDB %1 on %2").arg(status).arg(scrubSensitiveText(path)), status));
    runDetached(
        reportExternalApiFailure(ExternalApi::tmdb, error, currentStackTrace(), context), QStringLiteral("tmdb.alert"));
}

// One instance keeps one key and one language for its whole life. The client is a plain pointer
// that is not owned here, so it must outlive the service and its running requests.
TmdbService::TmdbService(
    HttpClient *client, QString apiKey, QString language, KeyRejected onKeyRejected, FailureAlert alert)
    : m_client(client),
      m_apiKey(std::move(apiKey)),
      m_language(std::move(language)),
      m_onKeyRejected(std::move(onKeyRejected)),
      m_alert(std::move(alert))
{
}

// ---------------------------------------------------------------------------------------------
// Transport

QUrl TmdbService::_requestUrl(const QString &key, const QString &path, bool includeLanguage,
    const std::optional<QString> &languageOverride, const TmdbQuery &query) const
{
    // The key and the language go in first, and the loop below then lets `query` override them: an
    // entry with a name already present replaces that value in place. Each name therefore appears
    // once, and of two equal names in `query` the later one wins.
    TmdbQuery entries;
    entries.append({QStringLiteral("api_key"), key});
    if (includeLanguage)
        entries.append({QStringLiteral("language"), languageOverride.value_or(m_language)});
    for (const auto &entry : query) {
        bool replaced = false;
        for (auto &existing : entries) {
            if (existing.first == entry.first) {
                existing.second = entry.second;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            entries.append(entry);
    }
    // Every name and value fully percent-encoded ("+" as %2B), so "C++" reaches TMDB as written.
    QByteArray encoded;
    for (const auto &[name, value] : entries) {
        if (!encoded.isEmpty())
            encoded.append('&');
        encoded.append(QUrl::toPercentEncoding(name));
        encoded.append('=');
        encoded.append(QUrl::toPercentEncoding(value));
    }
    QUrl url(tmdbApiOrigin() + QStringLiteral("/3") + path);
    // The text is already percent-encoded, so it is set in StrictMode, without the repair of stray
    // percent signs that the tolerant mode does.
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

// Makes a single attempt with the given key and returns the response whatever its status. The
// parameters are taken by value because the coroutine outlives the call expression, and references
// to a caller's temporaries could dangle after a suspension.
QCoro::Task<HttpResponse> TmdbService::_send(
    QString key, QString path, bool includeLanguage, std::optional<QString> languageOverride, TmdbQuery query) const
{
    const auto self = keep();
    HttpRequestOptions options;
    options.url = _requestUrl(key, path, includeLanguage, languageOverride, query);
    options.connectTimeout = kRequestTimeout;
    options.receiveTimeout = kRequestTimeout;
    // Error statuses must come back as plain responses: `_get` needs the status to decide on a
    // retry with another key, and the body for its error text.
    options.throwOnErrorStatus = false;
    // The whole exchange, not only each silence, ends after 8 s.
    CancelToken deadline;
    options.cancel = deadline;
    Clock &clock = m_client->clock();
    // Tells the two kinds of cancellation apart: the deadline below and one that comes from
    // elsewhere. It is shared because the timer callback holds its own copy of the pointer.
    auto fired = std::make_shared<bool>(false);
    const Clock::TimerId timer = clock.schedule(kRequestTimeout, [deadline, fired]() mutable {
        *fired = true;
        deadline.cancel();
    });
    std::optional<HttpResponse> response;
    try {
        auto sending = m_client->send(std::move(options));
        response = co_await std::move(sending);
    } catch (const OperationCancelled &) {
        // The timer is cancelled on each way out, so it does not fire for an exchange that has
        // already ended.
        clock.cancel(timer);
        // If the timer fired, the cancellation was the deadline and is reported as a timeout.
        // Otherwise it is passed on unchanged, so a cancelled request does not look like a slow
        // server.
        if (*fired)
            throw HttpError(HttpErrorKind::ReceiveTimeout, QStringLiteral("TMDB request timed out"));
        throw;
    } catch (...) {
        clock.cancel(timer);
        throw;
    }
    clock.cancel(timer);
    // The response is set whenever the try block ends without throwing, so it can be dereferenced
    // here.
    co_return std::move(*response);
}

void TmdbService::_alertOnFailure(const QString &path, int status) const
{
    if (!reportable(status))
        return;
    // A supplied alert replaces the default report; the two are not both called.
    if (m_alert)
        m_alert(path, status);
    else
        reportTmdbHttpFailure(path, status);
}

QCoro::Task<std::shared_ptr<json::Document>> TmdbService::_get(
    QString path, TmdbQuery query, std::optional<QString> languageOverride, bool includeLanguage) const
{
    // `m_apiKey` and `m_alert` are read after the waits below, and TmdbServiceHolder can swap its
    // service in the meantime, so `self` stays in the frame until the coroutine ends.
    const auto self = keep();
    // Without a usable key the call fails before any network traffic.
    if (m_apiKey.isEmpty() || m_apiKey == kPlaceholderKey)
        throw TmdbKeyUnavailable();
    auto first = _send(m_apiKey, path, includeLanguage, languageOverride, query);
    HttpResponse response = co_await std::move(first);
    // A rejected key gets at most one more attempt, and only if the callback gives a non-empty key
    // that differs from the current one; repeating the same key would just be rejected again. The
    // replacement serves this request only, since `m_apiKey` is not changed.
    if ((response.status == 401 || response.status == 403) && m_onKeyRejected) {
        auto recovering = m_onKeyRejected();
        const std::optional<QString> replacement = co_await std::move(recovering);
        if (replacement && !replacement->isEmpty() && *replacement != m_apiKey) {
            auto again = _send(*replacement, path, includeLanguage, languageOverride, query);
            response = co_await std::move(again);
        }
    }
    // From here on `response` is the last attempt. A 401 followed by a 200 with the new key thus
    // counts as a plain success and raises no alert.
    if (response.status >= 200 && response.status <= 299) {
        QString error;
        std::optional<json::Document> doc = json::parse(response.body, &error);
        if (!doc)
            throw TmdbParseError(QStringLiteral("TMDB answer is not JSON: ") + error);
        if (!doc->IsObject())
            throw TmdbParseError(QStringLiteral("TMDB answer is not a JSON object"));
        // Values found in the document point into it, so callers must hold this pointer for as
        // long as they use them.
        co_return std::make_shared<json::Document>(std::move(*doc));
    }
    _alertOnFailure(path, response.status);
    // The status travels with the exception, which is how `lookupById` can tell a 404 from other
    // failures. The body is scrubbed before it becomes part of the message.
    throw TmdbException(QStringLiteral("TMDB error %1: %2")
                            .arg(response.status)
                            .arg(scrubSensitiveText(QString::fromUtf8(response.body))),
        response.status);
}

// ---------------------------------------------------------------------------------------------
// Endpoints

QCoro::Task<std::optional<TmdbShow>> TmdbService::searchShow(QString title) const
{
    const auto self = keep();
    // A title with nothing left after this step gives no result and sends no request.
    const QString form = titleForTmdbSearch(title);
    if (form.isEmpty())
        co_return std::nullopt;
    auto request = _get(QStringLiteral("/search/tv"), TmdbQuery {{QStringLiteral("query"), form}});
    const std::shared_ptr<json::Document> doc = co_await std::move(request);
    const json::Value *results = resultsOf(*doc);
    if (!results || results->Empty())
        co_return std::nullopt;
    // Takes TMDB's first hit without scoring, unlike `searchMovie`. A first item that is not an
    // object throws here and is not skipped.
    co_return TmdbShow::fromJson((*results)[0]);
}

template<typename T> QCoro::Task<TmdbLookup<T>> TmdbService::lookupById(QString path) const
{
    const auto self = keep();
    TmdbLookup<T> lookup;
    std::optional<int> status;
    try {
        auto request = _get(path);
        const std::shared_ptr<json::Document> doc = co_await std::move(request);
        T value = T::fromJson(*doc);
        // A successful answer with no id reads as id 0 and counts as not found, so `found` comes
        // only with an id of 1 or more.
        if (value.id < 1) {
            lookup.outcome = TmdbLookupOutcome::notFound;
        } else {
            lookup.outcome = TmdbLookupOutcome::found;
            lookup.value = std::move(value);
        }
        co_return lookup;
    } catch (const AppException &e) {
        status = e.httpStatus();
    } catch (...) {
    }
    // Only a 404 shows that the title does not exist. A timeout, a 500 or a malformed answer gives
    // `failed`, so callers can tell "no such title" from "could not find out". With no status
    // recorded, the comparison is false and the result is `failed` too.
    lookup.outcome = status == 404 ? TmdbLookupOutcome::notFound : TmdbLookupOutcome::failed;
    co_return lookup;
}

QCoro::Task<TmdbLookup<TmdbMovie>> TmdbService::lookupMovieById(std::int64_t id) const
{
    // Ids below 1 are answered as not found without a request.
    if (id < 1)
        co_return TmdbLookup<TmdbMovie> {TmdbLookupOutcome::notFound, std::nullopt};
    auto lookup = lookupById<TmdbMovie>(QStringLiteral("/movie/") + QString::number(id));
    co_return co_await std::move(lookup);
}

QCoro::Task<TmdbLookup<TmdbShow>> TmdbService::lookupShowById(std::int64_t id) const
{
    if (id < 1)
        co_return TmdbLookup<TmdbShow> {TmdbLookupOutcome::notFound, std::nullopt};
    auto lookup = lookupById<TmdbShow>(QStringLiteral("/tv/") + QString::number(id));
    co_return co_await std::move(lookup);
}

QCoro::Task<std::optional<TmdbMovie>> TmdbService::getMovieById(std::int64_t id) const
{
    auto lookup = lookupMovieById(id);
    // Only the value is kept, so a missing movie and a failed request look the same here; callers
    // who need the difference use `lookupMovieById`.
    co_return (co_await std::move(lookup)).value;
}

QCoro::Task<std::optional<TmdbShow>> TmdbService::getShowById(std::int64_t id) const
{
    auto lookup = lookupShowById(id);
    co_return (co_await std::move(lookup)).value;
}

template<typename T> QCoro::Task<QList<T>> TmdbService::trending(QString path) const
{
    const auto self = keep();
    QList<T> out;
    // A title can appear on both pages. The first occurrence is kept, so the order stays that of
    // TMDB.
    QSet<std::int64_t> seen;
    for (const char *page : {"1", "2"}) {
        // Nothing is caught in this loop, so a failure on page 2 also discards the records of page
        // 1.
        auto request = _get(path, TmdbQuery {{QStringLiteral("page"), QString::fromLatin1(page)}});
        const std::shared_ptr<json::Document> doc = co_await std::move(request);
        const json::Value *results = resultsOf(*doc);
        if (!results)
            continue;
        for (const json::Value &item : results->GetArray()) {
            if (!item.IsObject())
                continue;
            T record = T::fromJson(item);
            // Records without an id all read as 0, so at most one of them gets through.
            if (seen.contains(record.id))
                continue;
            seen.insert(record.id);
            out.append(std::move(record));
        }
    }
    co_return out;
}

QCoro::Task<QList<TmdbMovie>> TmdbService::getTrendingMovies() const
{
    auto list = trending<TmdbMovie>(QStringLiteral("/trending/movie/week"));
    co_return co_await std::move(list);
}

QCoro::Task<QList<TmdbShow>> TmdbService::getTrendingShows() const
{
    auto list = trending<TmdbShow>(QStringLiteral("/trending/tv/week"));
    co_return co_await std::move(list);
}

QCoro::Task<TmdbEpisodeMedia> TmdbService::getTvEpisodeDetails(std::int64_t tvId, int season, int episode) const
{
    const auto self = keep();
    TmdbEpisodeMedia media;
    if (tvId < 1)
        co_return media;
    try {
        auto request = _get(QStringLiteral("/tv/%1/season/%2/episode/%3").arg(tvId).arg(season).arg(episode));
        const std::shared_ptr<json::Document> doc = co_await std::move(request);
        const QString still = jsonText(json::member(*doc, "still_path")).value_or(QString());
        media.stillUrl = tmdbImageUrlOfPath(QStringLiteral("w780"), still);
        const QString overview = trimUnicode(jsonText(json::member(*doc, "overview")).value_or(QString()));
        // The literal text "null" counts as no overview, as does one of whitespace only.
        if (!overview.isEmpty() && overview != QLatin1String("null"))
            media.overview = overview;
    } catch (...) {
        // Returns a fresh empty value and not `media`, so a failure never leaves a half-filled
        // result.
        co_return TmdbEpisodeMedia {};
    }
    co_return media;
}

QCoro::Task<QList<MovieTranslationInfo>> TmdbService::getMovieTranslations(std::int64_t id) const
{
    const auto self = keep();
    QList<MovieTranslationInfo> out;
    if (id < 1)
        co_return out;
    try {
        auto request = _get(QStringLiteral("/movie/%1/translations").arg(id));
        const std::shared_ptr<json::Document> doc = co_await std::move(request);
        const json::Value *list = json::member(*doc, "translations");
        if (!list || !list->IsArray())
            co_return out;
        for (const json::Value &item : list->GetArray()) {
            if (!item.IsObject())
                continue;
            const json::Value *data = json::member(item, "data");
            if (!data || !data->IsObject())
                continue;
            // A translation is useful only with both a title and a language code; an entry lacking
            // either is dropped and the rest are kept.
            const QString title = trimUnicode(jsonText(json::member(*data, "title")).value_or(QString()));
            if (title.isEmpty())
                continue;
            const QString code = trimUnicode(jsonText(json::member(item, "iso_639_1")).value_or(QString())).toLower();
            if (code.isEmpty())
                continue;
            // The country is optional and does not decide whether the entry is kept. One that is
            // present but blank becomes an empty string, not an absent value.
            std::optional<QString> country = jsonText(json::member(item, "iso_3166_1"));
            if (country)
                country = trimUnicode(*country);
            out.append(MovieTranslationInfo {code, country, title});
        }
    } catch (...) {
        // A failure gives the same empty list as a movie without translations.
        co_return QList<MovieTranslationInfo> {};
    }
    co_return out;
}

QCoro::Task<QList<TmdbMovie>> TmdbService::discoverMovies(std::optional<std::int64_t> genreId, int year) const
{
    const auto self = keep();
    // Only the first page is asked for, most popular first. Errors are not caught here and reach
    // the caller.
    TmdbQuery query {{QStringLiteral("primary_release_year"), QString::number(year)},
        {QStringLiteral("sort_by"), QStringLiteral("popularity.desc")},
        {QStringLiteral("include_adult"), QStringLiteral("false")}, {QStringLiteral("page"), QStringLiteral("1")}};
    // Without a genre the filter is left out entirely, so movies of all genres come back.
    if (genreId)
        query.append({QStringLiteral("with_genres"), QString::number(*genreId)});
    auto request = _get(QStringLiteral("/discover/movie"), query);
    const std::shared_ptr<json::Document> doc = co_await std::move(request);
    co_return recordsOf<TmdbMovie>(*doc);
}

QCoro::Task<QList<TmdbShow>> TmdbService::discoverShows(std::optional<std::int64_t> genreId, int year) const
{
    const auto self = keep();
    // Shows are filtered by the year of their first airing, where movies use the primary release
    // year.
    TmdbQuery query {{QStringLiteral("first_air_date_year"), QString::number(year)},
        {QStringLiteral("sort_by"), QStringLiteral("popularity.desc")}, {QStringLiteral("page"), QStringLiteral("1")}};
    if (genreId)
        query.append({QStringLiteral("with_genres"), QString::number(*genreId)});
    auto request = _get(QStringLiteral("/discover/tv"), query);
    const std::shared_ptr<json::Document> doc = co_await std::move(request);
    co_return recordsOf<TmdbShow>(*doc);
}

QCoro::Task<QMap<std::int64_t, QString>> TmdbService::genres(QString path) const
{
    const auto self = keep();
    auto request = _get(path);
    const std::shared_ptr<json::Document> doc = co_await std::move(request);
    QMap<std::int64_t, QString> out;
    const json::Value *list = json::member(*doc, "genres");
    if (!list || !list->IsArray())
        co_return out;
    for (const json::Value &item : list->GetArray()) {
        if (!item.IsObject())
            continue;
        const json::Value *id = json::member(item, "id");
        if (!id || !id->IsNumber())
            continue;
        // A number stored as a real counts only if `wholeNumber` accepts it. Unlike
        // `tmdb_json::integer`, which throws on a wrong type, this loop skips the bad entry and
        // keeps the others.
        const std::optional<std::int64_t> key = id->IsInt64() ? id->GetInt64() : wholeNumber(id->GetDouble());
        if (!key)
            continue;
        // If an id is repeated, the later name replaces the earlier one; a missing name is stored
        // as empty text.
        out.insert(*key, jsonText(json::member(item, "name")).value_or(QString()));
    }
    co_return out;
}

QCoro::Task<QMap<std::int64_t, QString>> TmdbService::movieGenres() const
{
    auto map = genres(QStringLiteral("/genre/movie/list"));
    co_return co_await std::move(map);
}

QCoro::Task<QMap<std::int64_t, QString>> TmdbService::showGenres() const
{
    auto map = genres(QStringLiteral("/genre/tv/list"));
    co_return co_await std::move(map);
}

QCoro::Task<std::optional<QList<QVariantMap>>> TmdbService::credits(QString path, int cap) const
{
    const auto self = keep();
    try {
        auto request = _get(path);
        const std::shared_ptr<json::Document> doc = co_await std::move(request);
        co_return castListFromCreditsReply(*doc, cap);
    } catch (...) {
        // No value means the credits could not be fetched or read, which callers can tell from a
        // list that is merely empty.
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QList<QVariantMap>>> TmdbService::getMovieCredits(std::int64_t id) const
{
    auto list = credits(QStringLiteral("/movie/%1/credits").arg(id), 15);
    co_return co_await std::move(list);
}

QCoro::Task<std::optional<QList<QVariantMap>>> TmdbService::getShowCredits(std::int64_t id) const
{
    auto list = credits(QStringLiteral("/tv/%1/credits").arg(id), 15);
    co_return co_await std::move(list);
}

QCoro::Task<QList<QVariantMap>> TmdbService::getPersonCombinedCredits(std::int64_t personId) const
{
    auto list = credits(QStringLiteral("/person/%1/combined_credits").arg(personId), 50);
    // Here the difference is dropped: a failure becomes an empty list, unlike for movie and show
    // credits.
    co_return (co_await std::move(list)).value_or(QList<QVariantMap> {});
}

QCoro::Task<std::optional<QString>> TmdbService::_getYoutubeTrailerKey(QString path) const
{
    const auto self = keep();
    // The languages to ask for, in order: the service's own, then US English unless that is the
    // same, then no language at all. With "de-DE" this makes three requests, with "en-US" two.
    QList<std::optional<QString>> languages {m_language};
    if (m_language.toLower() != u"en-us")
        languages.append(QStringLiteral("en-US"));
    languages.append(std::nullopt);
    QVariantList videos;
    for (const auto &language : languages) {
        try {
            // The last flag matters for the round without a language: an empty override alone
            // would fall back to `m_language` in `_requestUrl`, so the parameter has to be
            // switched off as well.
            auto request = _get(path, {}, language, language.has_value());
            const std::shared_ptr<json::Document> doc = co_await std::move(request);
            const json::Value *results = json::member(*doc, "results");
            if (!results || results->IsNull())
                continue;
            if (!results->IsArray())
                continue;
            // Videos of all rounds are pooled in request order. There is no early stop, so the
            // later requests are made even when the first already brought a trailer.
            for (const json::Value &item : results->GetArray())
                videos.append(json::toVariant(item));
        } catch (...) {
            // One language failing leaves the others.
        }
    }
    // The choice is made once over the whole pool, with the service language as a hint, and may
    // find nothing if each round failed or was empty.
    co_return pickTmdbYoutubeTrailerKey(videos, m_language);
}

QCoro::Task<std::optional<QString>> TmdbService::getMovieYoutubeTrailerKey(std::int64_t id) const
{
    if (id < 1)
        co_return std::nullopt;
    auto key = _getYoutubeTrailerKey(QStringLiteral("/movie/%1/videos").arg(id));
    co_return co_await std::move(key);
}

QCoro::Task<std::optional<QString>> TmdbService::getTvYoutubeTrailerKey(std::int64_t id) const
{
    if (id < 1)
        co_return std::nullopt;
    auto key = _getYoutubeTrailerKey(QStringLiteral("/tv/%1/videos").arg(id));
    co_return co_await std::move(key);
}

template<typename T> QCoro::Task<QList<T>> TmdbService::firstPageOf(QString path) const
{
    const auto self = keep();
    QList<T> out;
    try {
        auto request = _get(path, TmdbQuery {{QStringLiteral("page"), QStringLiteral("1")}});
        const std::shared_ptr<json::Document> doc = co_await std::move(request);
        for (T &record : recordsOf<T>(*doc)) {
            // An id of 0 means the answer had none, and such a record could not be looked up
            // later, so it is dropped.
            if (record.id != 0)
                out.append(std::move(record));
        }
    } catch (...) {
        // Recommendations and similar titles are extras: a failure gives an empty list and no
        // error.
        co_return QList<T> {};
    }
    co_return out;
}

QCoro::Task<QList<TmdbMovie>> TmdbService::getMovieRecommendations(std::int64_t id) const
{
    // An id below 1 gives an empty list without a request; the three methods after this one do the
    // same.
    if (id < 1)
        co_return QList<TmdbMovie> {};
    auto list = firstPageOf<TmdbMovie>(QStringLiteral("/movie/%1/recommendations").arg(id));
    co_return co_await std::move(list);
}

QCoro::Task<QList<TmdbMovie>> TmdbService::getMovieSimilar(std::int64_t id) const
{
    if (id < 1)
        co_return QList<TmdbMovie> {};
    auto list = firstPageOf<TmdbMovie>(QStringLiteral("/movie/%1/similar").arg(id));
    co_return co_await std::move(list);
}

QCoro::Task<QList<TmdbShow>> TmdbService::getTvRecommendations(std::int64_t id) const
{
    if (id < 1)
        co_return QList<TmdbShow> {};
    auto list = firstPageOf<TmdbShow>(QStringLiteral("/tv/%1/recommendations").arg(id));
    co_return co_await std::move(list);
}

QCoro::Task<QList<TmdbShow>> TmdbService::getTvSimilar(std::int64_t id) const
{
    if (id < 1)
        co_return QList<TmdbShow> {};
    auto list = firstPageOf<TmdbShow>(QStringLiteral("/tv/%1/similar").arg(id));
    co_return co_await std::move(list);
}

// ---------------------------------------------------------------------------------------------
// Scored movie search

QCoro::Task<TmdbService::PassResult> TmdbService::_searchMovieIn(
    QString searchTitle, std::optional<QString> languageOverride, std::optional<int> year) const
{
    // Runs one pass in one language: tries the query forms in turn and keeps the best-scoring
    // movie over all of them. The year is not sent to TMDB; it influences the query forms, the
    // threshold and the scoring.
    const auto self = keep();
    const QStringList queries = _movieSearchQueries(searchTitle, year.has_value());
    const double threshold = year ? kThresholdWithYear : kThresholdWithoutYear;
    PassResult best;
    // Starts below any finite score, so the first movie with one is taken, however weak the match.
    double bestScore = -std::numeric_limits<double>::infinity();
    for (const QString &query : queries) {
        const TmdbQuery params {
            {QStringLiteral("query"), query}, {QStringLiteral("include_adult"), QStringLiteral("false")}};
        auto request = _get(QStringLiteral("/search/movie"), params, languageOverride);
        const std::shared_ptr<json::Document> doc = co_await std::move(request);
        const json::Value *results = resultsOf(*doc);
        if (!results || results->Empty())
            continue;
        // Each result is scored against the query form that found it, not against the full search
        // title.
        const QString matchQuery = _normalizeForMatch(query);
        for (const json::Value &item : results->GetArray()) {
            if (!item.IsObject())
                continue;
            TmdbMovie movie = TmdbMovie::fromJson(item);
            const double score = _scoreMovieMatch(movie, matchQuery, year);
            // The strict comparison keeps the earlier movie on equal scores, and so TMDB's own
            // order within a query.
            if (score > bestScore) {
                bestScore = score;
                best.movie = std::move(movie);
            }
        }
        // A good enough match ends the pass and saves the remaining requests. The best score
        // carries over between queries, so a weak later query cannot displace an earlier, better
        // movie.
        if (bestScore >= threshold)
            break;
    }
    best.score = bestScore; // minus infinity when nothing was found
    best.reliable = best.movie && bestScore >= threshold;
    co_return best;
}

QCoro::Task<std::optional<TmdbMovie>> TmdbService::searchMovie(
    QString title, std::optional<QString> yearText, std::optional<QString> labelLanguage) const
{
    const auto self = keep();
    const QString searchTitle = titleForTmdbSearch(title);
    if (searchTitle.isEmpty())
        co_return std::nullopt;
    // An explicit year comes first. Only if none can be read from it is the title tried, as the
    // caller gave it and not in its search form.
    std::optional<int> year = _extractYear(yearText);
    if (!year)
        year = _extractYear(title);
    auto firstPass = _searchMovieIn(searchTitle, std::nullopt, year);
    const PassResult first = co_await std::move(firstPass);
    const QString label = labelLanguage ? trimUnicode(*labelLanguage) : QString();
    // The second pass costs more requests, so it runs only if the first was not reliable and the
    // label names a language other than the one already tried.
    if (!first.reliable && !label.isEmpty() && !_sameLanguage(label, m_language)) {
        auto secondPass = _searchMovieIn(searchTitle, label, year);
        const PassResult second = co_await std::move(secondPass);
        // The second movie has to score strictly higher; on a tie the first stays. If the first
        // pass found nothing, its score is minus infinity, so any finite score from the second
        // wins.
        if (second.movie)
            co_return second.score > first.score ? second.movie : first.movie;
    }
    // Neither result has to be reliable: the best weak match is still returned, and an empty value
    // means that no movie was found.
    co_return first.movie;
}

} // namespace orvanel
