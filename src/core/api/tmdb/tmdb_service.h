#pragma once

// The one client of TMDB API version 3. It is an immutable value, rebuilt whenever the key,
// the content language or the HTTP client changes; a request under way keeps the service it
// started with. Every endpoint goes through `_get`: the key and language first, then the
// caller's query, every value percent-encoded; 8 s at most; one resend with a replacement key
// after a 401 or 403; failures reported under "tmdb_http_<status>".
//
// No text built here carries the request URL (its query holds the key): error messages are
// made of the status and the answer's body, scrubbed.

#include "core/api/tmdb/tmdb_records.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"
#include "core/utils/http_client.h"
#include "core/utils/json.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// A failed TMDB request: "TMDB error <status>: <body>", or the key or time-out texts.
class TmdbException : public AppException {
public:
    explicit TmdbException(QString message, std::optional<int> status = std::nullopt)
        : AppException(std::move(message)), m_status(status)
    {
    }
    std::optional<int> httpStatus() const override { return m_status; }

private:
    std::optional<int> m_status;
};

// No usable key: nothing was sent.
class TmdbKeyUnavailable : public TmdbException {
public:
    TmdbKeyUnavailable() : TmdbException(QStringLiteral("TMDB API key unavailable")) { }
    // Asking again finds no key either.
    bool retryCanHelp() const override { return false; }
};

// An ordered query: later entries with a key already present replace its value in place.
using TmdbQuery = QList<QPair<QString, QString>>;

// The outcome of a lookup by id, where "TMDB does not know it" and "the request failed" differ.
enum class TmdbLookupOutcome { found, notFound, failed };
template<typename T> struct TmdbLookup {
    TmdbLookupOutcome outcome = TmdbLookupOutcome::failed;
    std::optional<T> value;
};

class TmdbService : public std::enable_shared_from_this<TmdbService> {
public:
    static constexpr Millis kRequestTimeout {8000};
    static constexpr int kMaxQueriesPerPass = 6;
    static constexpr double kThresholdWithoutYear = 118.0;
    static constexpr double kThresholdWithYear = 135.0;
    static inline const QString kPlaceholderKey = QStringLiteral("your_key_here");

    // Asks for a replacement after TMDB rejected the key: the new key or nothing.
    using KeyRejected = std::function<QCoro::Task<std::optional<QString>>()>;
    // Told of every answer that deserves a report (401, 403, 429, >= 500) with the path.
    using FailureAlert = std::function<void(const QString &path, int status)>;

    TmdbService(
        HttpClient *client, QString apiKey, QString language, KeyRejected onKeyRejected = {}, FailureAlert alert = {});

    HttpClient *client() const { return m_client; }
    const QString &apiKey() const { return m_apiKey; }
    const QString &language() const { return m_language; }

    // --- transport ---
    QCoro::Task<std::shared_ptr<json::Document>> _get(QString path, TmdbQuery query = {},
        std::optional<QString> languageOverride = std::nullopt, bool includeLanguage = true) const;
    QCoro::Task<HttpResponse> _send(QString key, QString path, bool includeLanguage,
        std::optional<QString> languageOverride, TmdbQuery query) const;
    void _alertOnFailure(const QString &path, int status) const;
    // The URL `_send` requests (for the tests of its encoding).
    QUrl _requestUrl(const QString &key, const QString &path, bool includeLanguage,
        const std::optional<QString> &languageOverride, const TmdbQuery &query) const;

    // --- endpoints ---
    QCoro::Task<std::optional<TmdbShow>> searchShow(QString title) const;
    QCoro::Task<std::optional<TmdbMovie>> getMovieById(std::int64_t id) const;
    QCoro::Task<std::optional<TmdbShow>> getShowById(std::int64_t id) const;
    // The same lookups, telling "not found" (404, or an answer without an id) from a failure.
    QCoro::Task<TmdbLookup<TmdbMovie>> lookupMovieById(std::int64_t id) const;
    QCoro::Task<TmdbLookup<TmdbShow>> lookupShowById(std::int64_t id) const;
    QCoro::Task<QList<TmdbMovie>> getTrendingMovies() const;
    QCoro::Task<QList<TmdbShow>> getTrendingShows() const;
    QCoro::Task<TmdbEpisodeMedia> getTvEpisodeDetails(std::int64_t tvId, int season, int episode) const;
    QCoro::Task<QList<MovieTranslationInfo>> getMovieTranslations(std::int64_t id) const;
    QCoro::Task<QList<TmdbMovie>> discoverMovies(std::optional<std::int64_t> genreId, int year) const;
    QCoro::Task<QList<TmdbShow>> discoverShows(std::optional<std::int64_t> genreId, int year) const;
    QCoro::Task<QMap<std::int64_t, QString>> movieGenres() const;
    QCoro::Task<QMap<std::int64_t, QString>> showGenres() const;
    QCoro::Task<std::optional<QList<QVariantMap>>> getMovieCredits(std::int64_t id) const;
    QCoro::Task<std::optional<QList<QVariantMap>>> getShowCredits(std::int64_t id) const;
    QCoro::Task<QList<QVariantMap>> getPersonCombinedCredits(std::int64_t personId) const;
    // The best YouTube trailer of the title's videos, asked in the client's language, then
    // "en-US" (unless that is the client's), then without a language; nothing for an id below
    // 1. Never fails.
    QCoro::Task<std::optional<QString>> getMovieYoutubeTrailerKey(std::int64_t id) const;
    QCoro::Task<std::optional<QString>> getTvYoutubeTrailerKey(std::int64_t id) const;
    QCoro::Task<std::optional<QString>> _getYoutubeTrailerKey(QString path) const;
    // First page of each; an id below 1 gives the empty list without a request. Never fail.
    QCoro::Task<QList<TmdbMovie>> getMovieRecommendations(std::int64_t id) const;
    QCoro::Task<QList<TmdbMovie>> getMovieSimilar(std::int64_t id) const;
    QCoro::Task<QList<TmdbShow>> getTvRecommendations(std::int64_t id) const;
    QCoro::Task<QList<TmdbShow>> getTvSimilar(std::int64_t id) const;

    // --- scored movie search ---
    struct PassResult {
        std::optional<TmdbMovie> movie;
        bool reliable = false;
        double score = 0.0;
    };
    QCoro::Task<std::optional<TmdbMovie>> searchMovie(QString title, std::optional<QString> yearText = std::nullopt,
        std::optional<QString> labelLanguage = std::nullopt) const;
    QCoro::Task<PassResult> _searchMovieIn(
        QString searchTitle, std::optional<QString> languageOverride, std::optional<int> year) const;

private:
    std::shared_ptr<const TmdbService> keep() const { return weak_from_this().lock(); }
    template<typename T> QCoro::Task<QList<T>> trending(QString path) const;
    template<typename T> QCoro::Task<TmdbLookup<T>> lookupById(QString path) const;
    QCoro::Task<QMap<std::int64_t, QString>> genres(QString path) const;
    QCoro::Task<std::optional<QList<QVariantMap>>> credits(QString path, int cap) const;
    template<typename T> QCoro::Task<QList<T>> firstPageOf(QString path) const;

    HttpClient *m_client;
    QString m_apiKey;
    QString m_language;
    KeyRejected m_onKeyRejected;
    FailureAlert m_alert;
};

// Reports through reportExternalApiFailure (service tmdb, context "tmdb_http_<status>").
void reportTmdbHttpFailure(const QString &path, int status);

} // namespace orvanel
