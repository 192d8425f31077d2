/*
 * Talks to the account service: operations build a JSON body, send it through the main HTTP client
 * and check the reply before turning it into a record. The main client's hooks add the stored
 * access token and, after a 401, refresh the session and replay the request. A second client
 * without hooks carries the refresh and the replay, so neither can start another refresh. The
 * session is kept in the account store, not here, and a refresh token rejected with 401 or 403
 * leads to a wipe of the local account state.
 */
#include "core/backend/backend_client.h"

#include "core/utils/text.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

namespace orvanel {

namespace {
Q_LOGGING_CATEGORY(lcAuth, "orvanel.auth")

constexpr Millis kConnectTimeout {15000};
constexpr Millis kReceiveTimeout {30000};
// The pause before the single second attempt at a refresh that met a transient network error.
constexpr Millis kRefreshRetryDelay {800};

// The status of an answer that arrived whole; a time-out mid-body has none.
std::optional<int> responseStatus(const HttpError &error)
{
    return error.httpStatus();
}

// The body of such an answer, for the service's error text.
std::optional<QByteArray> answerBody(const HttpError &error)
{
    if (error.httpStatus() && error.response())
        return error.response()->body;
    return std::nullopt;
}

QByteArray bearer(const QString &token)
{
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

// Writes one JSON object around what `fill` adds, so `fill` must write complete key and value
// pairs and close each array it opens. It runs before this function returns, which lets the
// lambdas capture the caller's locals by reference.
QByteArray objectBody(const std::function<void(json::Writer &)> &fill)
{
    json::Writer w;
    w.startObject();
    fill(w);
    w.endObject();
    return w.data();
}

// Status-text integer parsing as the service's numbers arrive: an optional sign and digits.
std::optional<int> parseInteger(const QString &text)
{
    // "30" gives 30, while an empty text, "1.5" and a number too large for int give none.
    bool ok = false;
    const int value = trimUnicode(text).toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Free helpers

void authTrace(const QString &message)
{
    // noquote drops the quotation marks that Qt puts around logged strings. Callers here pass
    // token fingerprints, not tokens.
    qCInfo(lcAuth).noquote() << QStringLiteral("[OrvanelAuth] ") + message;
}

// Keeps the low 24 bits of the hash as six hexadecimal digits, so one token can be followed
// through the log without being written there. Zeros pad short values: 0x2AB becomes "0002ab".
QString authTokenFingerprint(const QString &token)
{
    if (token.isEmpty())
        return QStringLiteral("none");
    const std::uint64_t low = fnv1a64(token) & 0xFFFFFFu;
    return QStringLiteral("%1").arg(low, 6, 16, QLatin1Char('0'));
}

QString orvanelBackendBaseUrl(const EnvConfig &config)
{
    // A blank value counts as unset and gives the default address.
    const QString url = trimUnicode(config.value(QString::fromLatin1(kEnvBackendUrl)).value_or(QString()));
    return url.isEmpty() ? QString::fromLatin1(kDefaultBackendBaseUrl) : url;
}

// ---------------------------------------------------------------------------------------------
// Transport

OrvanelBackendClient::OrvanelBackendClient(
    const QString &baseUrl, BackendAccountStore &storage, QObject *parent, QNetworkAccessManager *nam, Clock &clock)
    : QObject(parent),
      m_baseUrl(normalizeBaseUrl(baseUrl)),
      m_storage(storage),
      m_clock(clock),
      m_mainClient(new HttpClient(this, nam, clock)),
      m_authClient(new HttpClient(this, nam, clock))
{
    m_mainClient->setDefaultTimeouts(kConnectTimeout, kReceiveTimeout);
    m_authClient->setDefaultTimeouts(kConnectTimeout, kReceiveTimeout);
    // Only the main client gets hooks. With an error hook on the auth client, a 401 to the refresh
    // would wait for the turn that the request asking for the refresh already holds, and neither
    // would end.
    m_mainClient->addRequestHook([this](HttpRequestOptions &options) { return onRequest(options); });
    m_mainClient->addErrorHook(
        [this](const HttpRequestOptions &options, const HttpError &failure) { return onError(options, failure); });
}

OrvanelBackendClient::~OrvanelBackendClient() = default;

QString OrvanelBackendClient::normalizeBaseUrl(const QString &baseUrl)
{
    QString url = trimUnicode(baseUrl);
    if (url.isEmpty())
        return QString::fromLatin1(kDefaultBackendBaseUrl);
    // The paths appended later begin with a slash, so one at the end of the base would be doubled.
    if (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

std::optional<QString> OrvanelBackendClient::backendMessage(const QByteArray &body)
{
    const auto doc = json::parse(body);
    if (!doc || !doc->IsObject())
        return std::nullopt;
    // "message" is read only when "error" is absent or null: {"error": null, "message": "Busy"}
    // gives "Busy".
    const json::Value *value = json::member(*doc, "error");
    if (!value || value->IsNull())
        value = json::member(*doc, "message");
    // A present "error" of another type hides "message".
    return backend_json::readOptionalString(value);
}

// Replaces only the text of a failure and keeps its kind and response, because callers further up
// still read the status, the body and the headers. The service's own text comes first; the fixed
// texts serve failures that bring none.
HttpError OrvanelBackendClient::withFriendlyMessage(const HttpError &failure)
{
    std::optional<QString> text;
    if (const auto body = answerBody(failure))
        text = backendMessage(*body);
    if (!text) {
        switch (failure.kind()) {
        case HttpErrorKind::ConnectTimeout:
            text = QStringLiteral("Connection timeout");
            break;
        case HttpErrorKind::ReceiveTimeout:
            text = QStringLiteral("Server response timeout");
            break;
        // Reached when the body holds no usable text: a 502 with an HTML page becomes "Backend
        // error: 502".
        case HttpErrorKind::BadStatus:
            text = QStringLiteral("Backend error: ") + QString::number(failure.httpStatus().value_or(0));
            break;
        case HttpErrorKind::Connection:
            text = QStringLiteral("Cannot reach OrvanelTV backend");
            break;
        default:
            text = failure.message().isEmpty() ? QStringLiteral("Network error") : failure.message();
            break;
        }
    }
    return HttpError(failure.kind(), *text, failure.response());
}

QCoro::Task<> OrvanelBackendClient::onRequest(HttpRequestOptions &options)
{
    // Read afresh on every request: a refresh by one request is seen by the next at once.
    // No await here, so requests pass this hook one at a time in arrival order.
    if (!options.extra.value(QStringLiteral("skipAuth")).toBool()) {
        // Without a stored access token the request goes out unsigned; nothing is thrown here.
        const auto session = m_storage.getBackendSession();
        if (session && !session->accessToken.isEmpty())
            options.setHeader("Authorization", bearer(session->accessToken));
    }
    co_return;
}

// Settles a failed request of the main client: it returns the replay's answer when a refresh gave
// new tokens, and otherwise throws the failure with a readable message. A refresh is tried only
// after a 401, and not for requests marked skipAuth or retriedAfterRefresh.
QCoro::Task<std::optional<HttpResponse>> OrvanelBackendClient::onError(
    const HttpRequestOptions &options, const HttpError &failure)
{
    // The client may be destroyed while this coroutine is suspended. The guarded pointer then
    // turns null; it is tested after the refresh and again after the wipe.
    QPointer<OrvanelBackendClient> self(this);
    auto turn = co_await m_errorHookLock.lock();

    const bool mayRefresh = responseStatus(failure) == 401 && !options.extra.value(QStringLiteral("skipAuth")).toBool()
        && !options.extra.value(QStringLiteral("retriedAfterRefresh")).toBool();
    std::optional<BackendSession> fresh;
    if (mayRefresh) {
        // Read only once the turn is held, so a request that waited behind another one's refresh
        // uses the refresh token which that refresh stored, not the one it replaced.
        const auto stored = m_storage.getBackendSession();
        if (stored && !stored->refreshToken.isEmpty()) {
            // co_await is not allowed inside a catch handler, so the exception is kept and dealt
            // with below, where the wipe can be awaited.
            std::exception_ptr refreshFailure;
            try {
                auto refresh = refreshSession();
                fresh = co_await std::move(refresh);
            } catch (...) {
                refreshFailure = std::current_exception();
            }
            if (!self)
                throw withFriendlyMessage(failure);
            if (refreshFailure) {
                const auto status = failureStatus(refreshFailure);
                // Only these two statuses count as a rejected refresh token. A time-out, a lost
                // connection or a 500 leaves the session stored, so the user stays signed in and a
                // later 401 can try again.
                if (status == 401 || status == 403)
                    co_await clearSessionAfterAuthFailure();
                fresh.reset();
            }
        }
    }
    // The caller gets the failure of its own request here, not that of the refresh, whether no
    // refresh was due, it failed or it brought no valid tokens.
    if (!fresh || !self)
        throw withFriendlyMessage(failure);

    // Replay once on the auth client (no hooks), so a replay never refreshes again. The turn
    // is kept until the replay ends: failed requests are settled strictly one after another.
    HttpRequestOptions replay = options;
    // The copied options still carry the header made from the old access token, which the service
    // has just refused.
    replay.setHeader("Authorization", bearer(fresh->accessToken));
    replay.extra.insert(QStringLiteral("retriedAfterRefresh"), true);
    // A failed replay is reported in place of the first 401: if the replay ends in a 500, the
    // caller sees the 500. A cancellation passes through unchanged, and any other exception falls
    // back to the first failure.
    std::optional<HttpError> replayFailure;
    try {
        auto replayed = m_authClient->send(std::move(replay));
        co_return co_await std::move(replayed);
    } catch (const HttpError &e) {
        replayFailure = e;
    } catch (const OperationCancelled &) {
        throw;
    } catch (...) {
        replayFailure = failure;
    }
    throw withFriendlyMessage(*replayFailure);
}

QCoro::Task<std::optional<BackendSession>> OrvanelBackendClient::refreshSession()
{
    return m_refreshFlight.run([this] { return refreshSessionInner(); });
}

// Exchanges the stored refresh token for a new pair and saves it. None means that there was no
// token to send or that the reply held no valid pair, and the stored session then stays as it was.
// A failed request is thrown, so the error hook can read its status and decide on the wipe.
QCoro::Task<std::optional<BackendSession>> OrvanelBackendClient::refreshSessionInner()
{
    const auto stored = m_storage.getBackendSession();
    if (!stored || stored->refreshToken.isEmpty()) {
        authTrace(QStringLiteral("refresh skipped: no stored refresh token"));
        co_return std::nullopt;
    }
    const QString fingerprint = authTokenFingerprint(stored->refreshToken);
    authTrace(QStringLiteral("refresh start token=") + fingerprint);

    HttpResponse response;
    try {
        auto post = postRefreshWithRetry(stored->refreshToken);
        response = co_await std::move(post);
    } catch (const HttpError &e) {
        const auto status = responseStatus(e);
        // Used for the log only; the decision to wipe is taken by the error hook from the
        // exception thrown on below.
        const bool definitive = status == 401 || status == 403;
        authTrace(QStringLiteral("refresh FAILED token=") + fingerprint + QStringLiteral(" status=")
            + (status ? QString::number(*status) : httpErrorKindName(e.kind())) + QStringLiteral(" definitive=")
            + (definitive ? QStringLiteral("true") : QStringLiteral("false")));
        throw;
    }

    const json::Document doc = readResponse(response);
    const json::Value &reply = expectObject(doc);
    const QString accessToken = backend_json::textOf(json::member(reply, "access_token"));
    const QString refreshToken = backend_json::textOf(json::member(reply, "refresh_token"));
    // The account's email is carried over from the old session, since only the two tokens are read
    // from the reply.
    const BackendSession next = BackendSession::fromTokens(accessToken, refreshToken, stored->accountEmail);
    if (next.isValid()) {
        // Saved before the session is returned, because the request hook signs from the store and
        // later requests must find the new token there.
        co_await m_storage.saveBackendSession(next);
        authTrace(QStringLiteral("refresh OK token=") + fingerprint + QStringLiteral(" -> ")
            + authTokenFingerprint(next.refreshToken) + QStringLiteral(" (persisted)"));
        co_return next;
    }
    authTrace(QStringLiteral("refresh returned invalid tokens for token=") + fingerprint);
    co_return std::nullopt;
}

// Sends the refresh at most twice. Only an error counted as transient leads to the second attempt,
// whose outcome goes to the caller as it is; other errors end the exchange at once.
QCoro::Task<HttpResponse> OrvanelBackendClient::postRefreshWithRetry(QString refreshToken)
{
    const QByteArray body = objectBody([&](json::Writer &w) { w.key("refresh_token").value(refreshToken); });
    const QUrl url = urlFor(QStringLiteral("/auth/refresh"));
    // Tasks awaited inside a try block are named first: g++ 12 destroys temporaries of a
    // co_await operand there twice (seen as a double free of the body).
    try {
        auto attempt = m_authClient->postJson(url, body);
        co_return co_await std::move(attempt);
    } catch (const HttpError &e) {
        if (!isTransientNetworkError(e))
            throw;
    }
    // Reached only after a transient error. The wait has to stand after the handler, which cannot
    // contain a co_await.
    co_await sleepFor(m_clock, kRefreshRetryDelay);
    auto retry = m_authClient->postJson(url, body);
    co_return co_await std::move(retry);
}

QCoro::Task<> OrvanelBackendClient::clearSessionAfterAuthFailure()
{
    // Read before the wipe deletes the session, because the log line needs the token's
    // fingerprint.
    const auto stored = m_storage.getBackendSession();
    authTrace(QStringLiteral("SESSION CLEARED (refresh token definitively rejected) token=")
        + authTokenFingerprint(stored ? stored->refreshToken : QString()));
    co_await wipeLocalAccountState(m_storage);
    // Sent after the wipe has finished, so a listener that reads the store finds no session there.
    backendSessionRevoked().notifyRevoked();
}

// The catalog step runs while the session, the active profile and the profile list are still
// stored, and the later steps remove them. A step that throws ends the wipe, and those after it do
// not run.
QCoro::Task<> wipeLocalAccountState(BackendAccountStore &store)
{
    co_await store.invalidatePlaylistCatalogCacheAfterAccountLogout();
    co_await store.saveBackendSession(std::nullopt);
    co_await store.setLastActiveProfileId(std::nullopt);
    co_await store.saveEmptyViewerProfiles();
    co_await store.deleteAllCredentials();
}

// ---------------------------------------------------------------------------------------------
// Request operations

QUrl OrvanelBackendClient::urlFor(const QString &path, const QUrlQuery &query) const
{
    // An address that the strict parser rejects is parsed again in Qt's tolerant mode, which
    // corrects common mistakes such as a stray percent sign.
    QUrl url(m_baseUrl + path, QUrl::StrictMode);
    if (!url.isValid())
        url = QUrl(m_baseUrl + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

QString OrvanelBackendClient::profilePath(const QString &id, const char *suffix) const
{
    // Server-supplied ids become exactly one path segment, whatever they hold.
    QString path = QStringLiteral("/profiles/") + percentEncodePathSegment(id);
    // The suffix is added without encoding because its slash must open a new segment: id "7" with
    // "/sync" gives "/profiles/7/sync".
    if (suffix)
        path += QString::fromLatin1(suffix);
    return path;
}

// All requests to the main client go through here. The flags travel in the options' extra map,
// where the hooks read them: skipAuth turns off both the signing and the refresh, while
// retriedAfterRefresh turns off only the refresh and leaves the request signed.
QCoro::Task<HttpResponse> OrvanelBackendClient::sendMain(
    QByteArray method, QString path, std::optional<QByteArray> body, RequestFlags flags, QUrlQuery query)
{
    HttpRequestOptions options;
    options.method = std::move(method);
    options.url = urlFor(path, query);
    options.setHeader("Accept", "application/json");
    if (body) {
        options.body = std::move(*body);
        options.setHeader("Content-Type", "application/json");
    }
    options.extra.insert(QStringLiteral("skipAuth"), flags.skipAuth);
    if (flags.retriedAfterRefresh)
        options.extra.insert(QStringLiteral("retriedAfterRefresh"), true);
    co_return co_await m_mainClient->send(std::move(options));
}

// Separates an empty answer from a malformed one: a blank body or a JSON null throws
// BackendApiException with the status, and text that is not JSON throws BackendResponseTypeError.
// Operations that need no reply call sendMain directly and so accept an empty body.
json::Document OrvanelBackendClient::readResponse(const HttpResponse &response)
{
    if (response.body.trimmed().isEmpty())
        throw BackendApiException(QStringLiteral("Empty backend response"), response.status);
    auto doc = json::parse(response.body);
    if (!doc)
        throw BackendResponseTypeError(QStringLiteral("Backend response is not JSON"));
    if (doc->IsNull())
        throw BackendApiException(QStringLiteral("Empty backend response"), response.status);
    return std::move(*doc);
}

// The result refers to `doc` itself, so the document must stay in a named local for as long as the
// value is read.
const json::Value &OrvanelBackendClient::expectObject(const json::Document &doc)
{
    if (!doc.IsObject())
        throw BackendResponseTypeError(QStringLiteral("Backend response is not a JSON object"));
    return doc;
}

const json::Value &OrvanelBackendClient::expectList(const json::Document &doc)
{
    if (!doc.IsArray())
        throw BackendResponseTypeError(QStringLiteral("Backend response is not a JSON list"));
    return doc;
}

QCoro::Task<json::Document> OrvanelBackendClient::getJson(QString path, QUrlQuery query, bool skipAuth)
{
    const HttpResponse response
        = co_await sendMain("GET", std::move(path), std::nullopt, RequestFlags {skipAuth, false}, query);
    co_return readResponse(response);
}

QCoro::Task<json::Document> OrvanelBackendClient::postJson(QString path, std::optional<QByteArray> body, bool skipAuth)
{
    const HttpResponse response
        = co_await sendMain("POST", std::move(path), std::move(body), RequestFlags {skipAuth, false});
    co_return readResponse(response);
}

QCoro::Task<json::Document> OrvanelBackendClient::patchJson(QString path, QByteArray body, RequestFlags flags)
{
    const HttpResponse response = co_await sendMain("PATCH", std::move(path), std::move(body), flags);
    co_return readResponse(response);
}

// The reply's body is not looked at, so an empty one counts as success.
QCoro::Task<> OrvanelBackendClient::put(QString path, QByteArray body)
{
    co_await sendMain("PUT", std::move(path), std::move(body), RequestFlags {});
}

// ---------------------------------------------------------------------------------------------
// Account and configuration

QCoro::Task<BackendSession> OrvanelBackendClient::signIn(QString path, QByteArray body, std::optional<QString> email)
{
    // skipAuth matters here: a 401 means wrong sign-in data, and without the flag it would be
    // taken for an expired session and could end in a refresh or a wipe.
    const json::Document doc = co_await postJson(std::move(path), std::move(body), /*skipAuth=*/true);
    const json::Value &reply = expectObject(doc);
    const QString accessToken = backend_json::textOf(json::member(reply, "access_token"));
    const QString refreshToken = backend_json::textOf(json::member(reply, "refresh_token"));
    const BackendSession session = BackendSession::fromTokens(accessToken, refreshToken, email);
    // Tested before anything is saved, so a reply without both tokens leaves an earlier session in
    // place.
    if (accessToken.isEmpty() || refreshToken.isEmpty())
        throw BackendApiException(QStringLiteral("Backend returned invalid tokens"));
    co_await m_storage.saveBackendSession(session);
    co_return session;
}

QCoro::Task<BackendSession> OrvanelBackendClient::login(QString email, QString password)
{
    QByteArray body = objectBody([&](json::Writer &w) { w.key("email").value(email).key("password").value(password); });
    co_return co_await signIn(QStringLiteral("/auth/login"), std::move(body), email);
}

QCoro::Task<BackendSession> OrvanelBackendClient::registerAccount(QString email, QString password)
{
    QByteArray body = objectBody([&](json::Writer &w) { w.key("email").value(email).key("password").value(password); });
    co_return co_await signIn(QStringLiteral("/auth/register"), std::move(body), email);
}

QCoro::Task<BackendSession> OrvanelBackendClient::loginWithGoogle(QString idToken)
{
    QByteArray body = objectBody([&](json::Writer &w) { w.key("id_token").value(idToken); });
    // No email is known here, so the stored session has none.
    co_return co_await signIn(QStringLiteral("/auth/google"), std::move(body), std::nullopt);
}

QCoro::Task<> OrvanelBackendClient::forgotPassword(QString email)
{
    QByteArray body = objectBody([&](json::Writer &w) { w.key("email").value(email); });
    std::optional<HttpError> failure;
    try {
        auto request = sendMain("POST", QStringLiteral("/auth/forgot-password"), std::move(body), {true, false});
        co_await std::move(request);
        co_return;
    } catch (const HttpError &e) {
        failure = e;
    }
    // The status is none when no whole answer arrived. A 429 gets the fixed text "rate_limited",
    // which a caller can compare whatever wording the service used.
    const auto status = responseStatus(*failure);
    if (status == 429)
        throw BackendApiException(QStringLiteral("rate_limited"), 429);
    throw BackendApiException(
        failure->message().isEmpty() ? QStringLiteral("Network error") : failure->message(), status);
}

QCoro::Task<> OrvanelBackendClient::changePassword(QString currentPassword, QString newPassword)
{
    QByteArray body = objectBody([&](json::Writer &w) {
        w.key("current_password").value(currentPassword).key("new_password").value(newPassword);
    });
    std::optional<HttpError> failure;
    try {
        // A 401 here means a wrong current password: never refresh or wipe for it.
        auto request = sendMain("PATCH", QStringLiteral("/auth/password"), std::move(body), {false, true});
        co_await std::move(request);
        co_return;
    } catch (const HttpError &e) {
        failure = e;
    }
    // The 401 keeps its status on the way out, so a caller can tell a wrong current password from
    // a lost connection, which has no status.
    throw BackendApiException(
        failure->message().isEmpty() ? QStringLiteral("Failed to change password") : failure->message(),
        responseStatus(*failure));
}

// Removes the account at the service only. The local state is left alone and takes
// wipeLocalAccountState to clear.
QCoro::Task<> OrvanelBackendClient::deleteAccount()
{
    co_await sendMain("DELETE", QStringLiteral("/auth/account"), std::nullopt, RequestFlags {});
}

QCoro::Task<BackendAccountInfo> OrvanelBackendClient::getCurrentAccountInfo()
{
    const json::Document doc = co_await getJson(QStringLiteral("/api/me"));
    co_return BackendAccountInfo::fromJson(expectObject(doc));
}

QCoro::Task<QString> OrvanelBackendClient::getTmdbApiKey()
{
    const json::Document doc = co_await getJson(QStringLiteral("/config/tmdb-key"));
    // An absent or null key gives an empty text, not an error.
    co_return trimUnicode(backend_json::textOf(json::member(expectObject(doc), "tmdbApiKey")));
}

QCoro::Task<AppRelease> OrvanelBackendClient::fetchAppRelease()
{
    const QUrlQuery noQuery;
    // Sent unsigned, so the release can be fetched before sign-in and an expired session does not
    // set off a refresh.
    const json::Document doc = co_await getJson(QStringLiteral("/app-version"), noQuery, /*skipAuth=*/true);
    co_return AppRelease::fromJson(expectObject(doc));
}

QCoro::Task<> OrvanelBackendClient::postSessionPing()
{
    QByteArray body = objectBody([](json::Writer &w) { w.key("platform").value("windows"); });
    co_await sendMain("POST", QStringLiteral("/session/ping"), std::move(body), RequestFlags {});
}

// ---------------------------------------------------------------------------------------------
// Profiles and synchronisation

QCoro::Task<QList<BackendProfile>> OrvanelBackendClient::listProfiles()
{
    const json::Document doc = co_await getJson(QStringLiteral("/profiles"));
    QList<BackendProfile> profiles
        = backend_json::readList<BackendProfile>(&expectList(doc), &BackendProfile::fromJson);
    // The other profile operations build their path from the id, so an entry without one could not
    // be addressed.
    profiles.removeIf([](const BackendProfile &p) { return p.id.isEmpty(); });
    co_return profiles;
}

QCoro::Task<BackendProfile> OrvanelBackendClient::createProfile(std::int64_t accentColor, QString avatar, QString name)
{
    QByteArray body = objectBody([&](json::Writer &w) {
        w.key("name").value(name);
        // An empty avatar is left out of the body, not sent as an empty text.
        if (!avatar.isEmpty())
            w.key("avatar").value(avatar);
        w.key("accent_color").value(accentColor);
    });
    const json::Document doc = co_await postJson(QStringLiteral("/profiles"), std::move(body));
    co_return BackendProfile::fromJson(expectObject(doc));
}

QCoro::Task<BackendProfile> OrvanelBackendClient::updateProfile(QString id, std::optional<QString> name,
    std::optional<QString> avatar, std::optional<std::int64_t> accentColor, std::optional<Credential> credential)
{
    // The credential's fields go into the same object as the profile's, not into a nested one, so
    // its JSON is parsed here and its members are copied across one by one below.
    std::optional<json::Document> accountForm;
    if (credential)
        accountForm = json::parse(credential->toBackendCredentialsJson());
    QByteArray body = objectBody([&](json::Writer &w) {
        w.field("name", name);
        w.field("avatar", avatar);
        w.field("accent_color", accentColor);
        if (accountForm && accountForm->IsObject()) {
            for (const auto &member : accountForm->GetObject())
                w.key(json::toQString(member.name)).value(member.value);
        }
    });
    const json::Document doc = co_await patchJson(profilePath(id), std::move(body), RequestFlags {});
    co_return BackendProfile::fromJson(expectObject(doc));
}

QCoro::Task<> OrvanelBackendClient::deleteProfile(QString id)
{
    co_await sendMain("DELETE", profilePath(id), std::nullopt, RequestFlags {});
}

QCoro::Task<BackendCredentials> OrvanelBackendClient::getProfileCredentials(QString id)
{
    const json::Document doc = co_await getJson(profilePath(id, "/credentials"));
    co_return BackendCredentials::fromJson(expectObject(doc));
}

QCoro::Task<std::optional<BackendProfile>> OrvanelBackendClient::clearProfileCredentials(QString id)
{
    QByteArray body = objectBody([](json::Writer &w) { w.key("kind").value("xtream"); });
    const HttpResponse response = co_await sendMain("PATCH", profilePath(id), std::move(body), RequestFlags {});
    // The service has already accepted the change at this point, so a reply that is empty or no
    // object gives none. patchJson would throw for an empty reply, which is why sendMain is called
    // directly.
    const auto doc = json::parse(response.body);
    if (!doc || !doc->IsObject())
        co_return std::nullopt;
    co_return BackendProfile::fromJson(*doc);
}

QCoro::Task<BackendSyncState> OrvanelBackendClient::getSync(QString id)
{
    const json::Document doc = co_await getJson(profilePath(id, "/sync"));
    co_return BackendSyncState::fromJson(expectObject(doc));
}

QCoro::Task<> OrvanelBackendClient::putFavorites(QString id, QList<BackendFavorite> favorites)
{
    // The whole list is sent under one key. An empty list goes out as an empty array, so the key
    // is present even then; history and preferences are sent the same way.
    QByteArray body = objectBody([&](json::Writer &w) {
        w.key("favorites").startArray();
        for (const auto &f : favorites)
            f.writeJson(w);
        w.endArray();
    });
    co_await put(profilePath(id, "/favorites"), std::move(body));
}

QCoro::Task<> OrvanelBackendClient::putHistory(QString id, QList<BackendHistoryEntry> entries)
{
    QByteArray body = objectBody([&](json::Writer &w) {
        w.key("history").startArray();
        for (const auto &e : entries)
            e.writeJson(w);
        w.endArray();
    });
    co_await put(profilePath(id, "/history"), std::move(body));
}

QCoro::Task<> OrvanelBackendClient::putPreferences(QString id, QList<BackendPreference> preferences)
{
    QByteArray body = objectBody([&](json::Writer &w) {
        w.key("preferences").startArray();
        for (const auto &p : preferences)
            p.writeJson(w);
        w.endArray();
    });
    co_await put(profilePath(id, "/preferences"), std::move(body));
}

// ---------------------------------------------------------------------------------------------
// Remote play

QCoro::Task<> OrvanelBackendClient::sendRemotePlay(QByteArray contentJson, QString profileId, QString targetDeviceId)
{
    // Checked before anything is sent: content that is no JSON object is the caller's mistake,
    // hence a ProgrammingError and not one of the service's exceptions.
    const auto content = json::parse(contentJson);
    if (!content || !content->IsObject())
        throw ProgrammingError(QStringLiteral("Remote play content must be a JSON object"));
    QByteArray body = objectBody([&](json::Writer &w) {
        w.key("target_device_id").value(targetDeviceId);
        w.key("profile_id").value(profileId);
        // Places the parsed object itself in the body; writing `contentJson` as a string would
        // send it as quoted text.
        w.key("content").value(static_cast<const json::Value &>(*content));
    });
    // The reply is dropped, yet postJson still requires one: an empty body throws even though the
    // request succeeded.
    co_await postJson(QStringLiteral("/remote/play"), std::move(body));
}

QCoro::Task<QList<RemoteTarget>> OrvanelBackendClient::getRemoteTargets(QString profileId, QString deviceId)
{
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves a plain '+' as it is, and many servers read that
    // as a blank: "a+b" is sent as "a%2Bb".
    query.addQueryItem(QStringLiteral("profile_id"), QString::fromLatin1(QUrl::toPercentEncoding(profileId)));
    if (!deviceId.isEmpty())
        query.addQueryItem(QStringLiteral("device_id"), QString::fromLatin1(QUrl::toPercentEncoding(deviceId)));
    const json::Document doc = co_await getJson(QStringLiteral("/remote/targets"), query);
    QList<RemoteTarget> targets = backend_json::readList<RemoteTarget>(&expectList(doc), &RemoteTarget::fromJson);
    // Remote play names its target by device id, so an entry without one could not be used.
    targets.removeIf([](const RemoteTarget &t) { return t.deviceId.isEmpty(); });
    co_return targets;
}

QCoro::Task<> OrvanelBackendClient::postRemotePresence(QString deviceId, QString kind, QString name, QString profileId)
{
    QByteArray body = objectBody([&](json::Writer &w) {
        w.key("device_id").value(deviceId);
        w.key("profile_id").value(profileId);
        w.key("kind").value(kind);
        w.key("name").value(name);
    });
    co_await postJson(QStringLiteral("/remote/presence"), std::move(body));
}

// ---------------------------------------------------------------------------------------------
// Suggestions

QCoro::Task<QList<AiSuggestion>> OrvanelBackendClient::fetchAiSuggestions(
    QString locale, std::optional<int> previousKept, std::optional<int> previousReturned, QString prompt)
{
    QByteArray body = objectBody([&](json::Writer &w) {
        w.key("prompt").value(prompt);
        w.key("scope").value("all");
        w.key("locale").value(locale);
        w.key("limit").value(50);
        // The two counts are left out when they are none, which keeps "not known" distinct from 0.
        if (previousKept)
            w.key("previous_kept").value(*previousKept);
        if (previousReturned)
            w.key("previous_returned").value(*previousReturned);
    });
    std::optional<HttpError> failure;
    try {
        auto request = postJson(QStringLiteral("/ai/suggestions"), std::move(body));
        const json::Document doc = co_await std::move(request);
        co_return readAiSuggestions(doc);
    } catch (const HttpError &e) {
        failure = e;
    }
    const auto status = responseStatus(*failure);
    // Both statuses are reported as the service being unavailable, so callers need not tell them
    // apart.
    if (status == 404 || status == 503)
        throw AiUnavailableException();
    if (status == 429) {
        // The error hook kept the response when it replaced the message, so the body and the
        // header can still be read here.
        const HttpResponse &response = *failure->response();
        throw aiQuotaFailure(response.body, response.header("retry-after"));
    }
    // Other failures, those without a status included, go to the caller unchanged.
    throw *failure;
}

// The reply must be an object, but a "suggestions" member that is missing or no list gives an
// empty result. Items that are no objects or lack a required value are passed over, so one bad
// item does not cost the others.
QList<AiSuggestion> OrvanelBackendClient::readAiSuggestions(const json::Document &reply)
{
    QList<AiSuggestion> suggestions;
    const json::Value *list = json::member(expectObject(reply), "suggestions");
    if (list && list->IsArray()) {
        for (const auto &item : list->GetArray()) {
            if (!item.IsObject())
                continue;
            if (auto s = AiSuggestion::fromJson(item))
                suggestions.append(*s);
        }
    }
    return suggestions;
}

// The body takes precedence over the header: retry_after_seconds of 20 with a header of 60 gives
// 20. The header is used when the field is absent, null or not an integer, and a header that holds
// a date gives none.
AiQuotaExceededException OrvanelBackendClient::aiQuotaFailure(
    const QByteArray &body, const QByteArray &retryAfterHeader)
{
    std::optional<QString> scope;
    std::optional<int> retryAfter;
    if (const auto doc = json::parse(body); doc && doc->IsObject()) {
        const json::Value *scopeValue = json::member(*doc, "scope");
        if (scopeValue && !scopeValue->IsNull())
            scope = backend_json::textOf(scopeValue);
        const json::Value *retryValue = json::member(*doc, "retry_after_seconds");
        if (retryValue && !retryValue->IsNull())
            retryAfter = parseInteger(backend_json::textOf(retryValue));
    }
    if (!retryAfter)
        retryAfter = parseInteger(QString::fromLatin1(retryAfterHeader));
    return AiQuotaExceededException(ai_quota_scope::fromWire(scope), retryAfter);
}

// ---------------------------------------------------------------------------------------------
// Playlist pairing

QCoro::Task<DevicePairingStart> OrvanelBackendClient::startPlaylistPairing(QString profileId)
{
    QByteArray body = objectBody([&](json::Writer &w) { w.key("profile_id").value(profileId); });
    const json::Document doc = co_await postJson(QStringLiteral("/pairing/playlist"), std::move(body));
    DevicePairingStart start = DevicePairingStart::fromJson(expectObject(doc));
    // Refused here, so a caller that receives a result does not have to test isValid again.
    if (!start.isValid())
        throw BackendApiException(QStringLiteral("Backend returned an invalid pairing session"));
    co_return start;
}

// Asks once whether the pairing is done; repeating the question is left to the caller. A
// successful answer means approved, while pending and expired arrive as error answers whose text
// is a code. The request is sent unsigned, so the device code alone identifies the pairing and a
// 401 starts no refresh.
QCoro::Task<PlaylistPairingStatus> OrvanelBackendClient::pollPlaylistPairing(QString deviceCode)
{
    QByteArray body = objectBody([&](json::Writer &w) { w.key("device_code").value(deviceCode); });
    std::optional<HttpError> failure;
    try {
        auto request = sendMain("POST", QStringLiteral("/pairing/playlist/token"), std::move(body), {true, false});
        co_await std::move(request);
        co_return PlaylistPairingStatus::approved;
    } catch (const HttpError &e) {
        failure = e;
    }
    if (const auto body = answerBody(*failure)) {
        // Without a readable code both comparisons are false, and the failure is thrown below with
        // its status.
        const auto code = backendMessage(*body);
        if (code == QLatin1String("authorization_pending"))
            co_return PlaylistPairingStatus::pending;
        if (code == QLatin1String("expired_token"))
            co_return PlaylistPairingStatus::expired;
    }
    throw BackendApiException(
        failure->message().isEmpty() ? QStringLiteral("Network error") : failure->message(), responseStatus(*failure));
}

} // namespace orvanel
