#pragma once

// The one client of the product's account service: JSON over HTTPS with bearer tokens.
// A 401 answer refreshes the session once (single flight) and replays the request; a
// refresh token rejected for good wipes the local account state and fires
// backendSessionRevoked(). Every HTTP failure reaches its caller as an HttpError whose
// message is already the user-facing text.

#include "core/app_info/app_release.h"
#include "core/app_info/env_config.h"
#include "core/backend/ai/ai_suggestion_models.h"
#include "core/backend/backend_account_store.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_session_revocation.h"
#include "core/backend/pairing/pairing_models.h"
#include "core/backend/remote_target.h"
#include "core/models/credential.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"
#include "core/utils/http_client.h"
#include "core/utils/json.h"
#include "core/values/backend_models.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace orvanel {

// Used when the configuration names no account service.
inline constexpr const char *kDefaultBackendBaseUrl = "https://api.orvanel.tv";

// The account service's base URL: ORVANEL_BACKEND_URL of the configuration, trimmed; the
// default endpoint when it is absent or blank.
QString orvanelBackendBaseUrl(const EnvConfig &config);

// "[OrvanelAuth] " + message on the console. Never pass a token: use the fingerprint.
void authTrace(const QString &message);
// Six lowercase hex digits naming a token in logs without revealing it; "none" when empty.
QString authTokenFingerprint(const QString &token);
class OrvanelBackendClient : public QObject {
    Q_OBJECT

public:
    OrvanelBackendClient(const QString &baseUrl, BackendAccountStore &storage, QObject *parent = nullptr,
        QNetworkAccessManager *nam = nullptr, Clock &clock = Clock::system());
    ~OrvanelBackendClient() override;

    // Trimmed; empty gives the default endpoint; one trailing "/" removed.
    static QString normalizeBaseUrl(const QString &baseUrl);
    // The service's error text of a failed answer's body: "error", or "message" when "error"
    // is absent or null, used only when it is a non-blank string (trimmed).
    static std::optional<QString> backendMessage(const QByteArray &body);
    // The same failure with its user-facing message.
    static HttpError withFriendlyMessage(const HttpError &failure);
    // The suggestions of an AI reply (entries that are not objects or not suggestions skipped);
    // throws the format error when the reply is not an object.
    static QList<AiSuggestion> readAiSuggestions(const json::Document &reply);
    // The quota failure a 429 answer describes: scope and wait from its body, else the
    // Retry-After header.
    static AiQuotaExceededException aiQuotaFailure(const QByteArray &body, const QByteArray &retryAfterHeader);

    const QString &baseUrl() const { return m_baseUrl; }

    // Account and configuration.
    QCoro::Task<BackendSession> login(QString email, QString password);
    QCoro::Task<BackendSession> registerAccount(QString email, QString password);
    QCoro::Task<BackendSession> loginWithGoogle(QString idToken);
    QCoro::Task<> forgotPassword(QString email);
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword);
    QCoro::Task<> deleteAccount();
    QCoro::Task<BackendAccountInfo> getCurrentAccountInfo();
    QCoro::Task<QString> getTmdbApiKey();
    QCoro::Task<AppRelease> fetchAppRelease();
    QCoro::Task<> postSessionPing();

    // Profiles and synchronisation. Account profile ids travel as one encoded path segment.
    QCoro::Task<QList<BackendProfile>> listProfiles();
    QCoro::Task<BackendProfile> createProfile(std::int64_t accentColor, QString avatar, QString name);
    // A given credential travels in its account form, its members merged into the body.
    QCoro::Task<BackendProfile> updateProfile(QString id, std::optional<QString> name = std::nullopt,
        std::optional<QString> avatar = std::nullopt, std::optional<std::int64_t> accentColor = std::nullopt,
        std::optional<Credential> credential = std::nullopt);
    QCoro::Task<> deleteProfile(QString id);
    QCoro::Task<BackendCredentials> getProfileCredentials(QString id);
    QCoro::Task<std::optional<BackendProfile>> clearProfileCredentials(QString id);
    QCoro::Task<BackendSyncState> getSync(QString id);
    QCoro::Task<> putFavorites(QString id, QList<BackendFavorite> favorites);
    QCoro::Task<> putHistory(QString id, QList<BackendHistoryEntry> entries);
    QCoro::Task<> putPreferences(QString id, QList<BackendPreference> preferences);

    // Remote play. `contentJson` is the caller's JSON object, sent as is.
    QCoro::Task<> sendRemotePlay(QByteArray contentJson, QString profileId, QString targetDeviceId);
    QCoro::Task<QList<RemoteTarget>> getRemoteTargets(QString profileId, QString deviceId);
    QCoro::Task<> postRemotePresence(QString deviceId, QString kind, QString name, QString profileId);

    // Title suggestions.
    QCoro::Task<QList<AiSuggestion>> fetchAiSuggestions(
        QString locale, std::optional<int> previousKept, std::optional<int> previousReturned, QString prompt);

    // Playlist pairing.
    QCoro::Task<DevicePairingStart> startPlaylistPairing(QString profileId);
    QCoro::Task<PlaylistPairingStatus> pollPlaylistPairing(QString deviceCode);

    // The single-flight refresh: every caller during a refresh shares its outcome (a new
    // session, none, or the same failure). Used by the error hook; public for the app shell.
    QCoro::Task<std::optional<BackendSession>> refreshSession();

    HttpClient &mainClient() { return *m_mainClient; }
    HttpClient &authClient() { return *m_authClient; }

private:
    struct RequestFlags {
        bool skipAuth = false;
        bool retriedAfterRefresh = false;
    };

    QUrl urlFor(const QString &path, const QUrlQuery &query = {}) const;
    QCoro::Task<HttpResponse> sendMain(
        QByteArray method, QString path, std::optional<QByteArray> body, RequestFlags flags, QUrlQuery query = {});
    QCoro::Task<json::Document> getJson(QString path, QUrlQuery query = {}, bool skipAuth = false);
    QCoro::Task<json::Document> postJson(QString path, std::optional<QByteArray> body, bool skipAuth = false);
    QCoro::Task<json::Document> patchJson(QString path, QByteArray body, RequestFlags flags);
    QCoro::Task<> put(QString path, QByteArray body);
    static json::Document readResponse(const HttpResponse &response);
    static const json::Value &expectObject(const json::Document &doc);
    static const json::Value &expectList(const json::Document &doc);
    QString profilePath(const QString &id, const char *suffix = nullptr) const;

    QCoro::Task<BackendSession> signIn(QString path, QByteArray body, std::optional<QString> email);

    QCoro::Task<> onRequest(HttpRequestOptions &options);
    QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequestOptions &options, const HttpError &failure);
    QCoro::Task<std::optional<BackendSession>> refreshSessionInner();
    QCoro::Task<HttpResponse> postRefreshWithRetry(QString refreshToken);
    QCoro::Task<> clearSessionAfterAuthFailure();

    QString m_baseUrl;
    BackendAccountStore &m_storage;
    Clock &m_clock;
    HttpClient *m_mainClient;
    HttpClient *m_authClient;
    SingleFlight<std::optional<BackendSession>> m_refreshFlight;
    // Failed requests are handled one at a time, in arrival order: a request that failed with
    // the old token waits while another refreshes, then reads the new session.
    AsyncMutex m_errorHookLock;
};

} // namespace orvanel
