/*
 * Runs a Google sign-in through the system browser with the authorization code flow and PKCE, and
 * ends with an ID token. googleSignInDesktop() makes a verifier and a state, starts a listener on
 * a local port, opens the browser and waits. The listener gathers request heads until one carries
 * the expected state, answers it with a page and stops listening. The code is then exchanged at
 * the token endpoint together with the verifier. listen() must come before redirectUri() is read,
 * since the port is known only then.
 */
#include "core/backend/google_oauth_desktop.h"

#include "core/utils/http_client.h"
#include "core/utils/json.h"
#include "core/utils/signal_wait.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvanel {
namespace {

// These are the characters PKCE allows in a verifier; none of them needs escaping in the form
// body.
constexpr char kVerifierAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
// PKCE allows 43 to 128 characters, so this is the longest verifier permitted.
constexpr int kVerifierLength = 128;
// A browser's request head is far below this; anything longer is not a redirect.
constexpr qsizetype kMaxRequestHead = 16 * 1024;

QString hostOrDefault(const std::optional<QString> &value, const char *fallback)
{
    const QString trimmed = value.value_or(QString()).trimmed();
    QString host = trimmed.isEmpty() ? QString::fromLatin1(fallback) : trimmed;
    // The endpoints append paths that begin with a slash, so "host//" is cut to "host" and gives
    // "host/token". A value of blanks counts as unset.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QByteArray formPair(const char *key, const QString &value)
{
    // The value's "&", "=" and "+" are escaped, so it cannot split the pairs or have a plus read
    // as a space. The key is written as it is and must need no escaping.
    return QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
}

QByteArray plainReply(int status, const QByteArray &reason)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

} // namespace

QUrl GoogleOAuthConfig::authorizationEndpoint() const
{
    return QUrl(authHost + QStringLiteral("/o/oauth2/v2/auth"));
}

QUrl GoogleOAuthConfig::tokenEndpoint() const
{
    return QUrl(tokenHost + QStringLiteral("/token"));
}

GoogleOAuthConfig GoogleOAuthConfig::fromEnv(const EnvConfig &config)
{
    GoogleOAuthConfig out;
    // An unset variable and a blank one both become empty text; exchangeBody() leaves an empty
    // secret out.
    out.clientId = config.value(QString::fromLatin1(kEnvGoogleDesktopClientId)).value_or(QString()).trimmed();
    out.clientSecret = config.value(QString::fromLatin1(kEnvGoogleClientSecret)).value_or(QString()).trimmed();
    out.authHost = hostOrDefault(config.value(QString::fromLatin1(kEnvGoogleAuthHost)), kDefaultGoogleAuthHost);
    out.tokenHost = hostOrDefault(config.value(QString::fromLatin1(kEnvGoogleTokenHost)), kDefaultGoogleTokenHost);
    return out;
}

QString _generateCodeVerifier()
{
    // The subtraction drops the terminating zero and leaves 66 characters. bounded(66) gives 0 to
    // 65, so the zero is never picked.
    constexpr int alphabetSize = sizeof(kVerifierAlphabet) - 1;
    QString verifier;
    verifier.reserve(kVerifierLength);
    // The operating system's random source is used because the verifier must not be predictable.
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < kVerifierLength; ++i)
        verifier.append(QLatin1Char(kVerifierAlphabet[random->bounded(alphabetSize)]));
    return verifier;
}

QString _sha256Challenge(const QString &verifier)
{
    // The 32 digest bytes make 44 base64 characters, the last one "="; without it the challenge
    // has 43.
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString generateOAuthState()
{
    // The fill works in 32-bit words, 24 / 4 = 6 of them, so the length must stay a multiple of 4
    // or the last bytes would remain uninitialised. The text comes to 32 characters.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

LoopbackRedirectListener::LoopbackRedirectListener(QString expectedState, Clock &clock, QObject *parent)
    : QObject(parent), m_state(std::move(expectedState)), m_clock(clock)
{
}

LoopbackRedirectListener::~LoopbackRedirectListener()
{
    close();
}

void LoopbackRedirectListener::listen()
{
    m_v4 = std::make_unique<QTcpServer>();
    // Port 0 lets the system choose a free port. On failure the server is dropped, so
    // isListening() answers false.
    if (!m_v4->listen(QHostAddress::LocalHost, 0)) {
        m_v4.reset();
        throw GoogleSignInError(QStringLiteral("Google sign-in: cannot listen on the loopback interface"));
    }
    m_port = m_v4->serverPort();
    connect(m_v4.get(), &QTcpServer::newConnection, this, [this] { accept(m_v4.get()); });
    // "localhost" may resolve to ::1 first; a machine without IPv6 loopback keeps IPv4 alone.
    m_v6 = std::make_unique<QTcpServer>();
    // The IPv6 server has to take the port IPv4 was given, because m_port holds a single number
    // for both.
    if (m_v6->listen(QHostAddress::LocalHostIPv6, m_port))
        connect(m_v6.get(), &QTcpServer::newConnection, this, [this] { accept(m_v6.get()); });
    else
        m_v6.reset();
}

bool LoopbackRedirectListener::isListening() const
{
    return m_v4 && m_v4->isListening();
}

bool LoopbackRedirectListener::listensOnIpv6() const
{
    return m_v6 && m_v6->isListening();
}

QByteArray LoopbackRedirectListener::replyPage(bool codeReceived)
{
    const QString text = codeReceived ? QStringLiteral("Authentification réussie. Vous pouvez fermer cette fenêtre.")
                                      : QStringLiteral("Erreur. Veuillez réessayer.");
    return QByteArrayLiteral("<!DOCTYPE html><html><body style=\"font-family:sans-serif;text-align:center;"
                             "margin-top:60px\"><p>")
        + text.toUtf8() + QByteArrayLiteral("</p></body></html>");
}

void LoopbackRedirectListener::accept(QTcpServer *server)
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // Owned by the listener, so closing the servers never deletes a socket mid-read.
        socket->setParent(this);
        m_pending.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The entry goes before the socket is deleted, so the map keeps no pointer to a dead
            // socket.
            m_pending.remove(socket);
            socket->deleteLater();
        });
        // Data may have arrived before readyRead was connected, and no signal would follow for it.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void LoopbackRedirectListener::readRequest(QTcpSocket *socket)
{
    // Once there is an answer or a time-out, later data cannot change the outcome. A socket
    // already answered has left m_pending, so the rest of its data is ignored too.
    if (m_result || m_timedOut || !m_pending.contains(socket))
        return;
    QByteArray &buffer = m_pending[socket];
    // A head can arrive in pieces: after "GET /?co" there is no blank line yet, so the text stays
    // in the map until the next readyRead.
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > kMaxRequestHead) {
            // Taken out first, so whatever the socket still sends while it closes is ignored.
            m_pending.remove(socket);
            socket->write(plainReply(400, "Bad Request"));
            socket->disconnectFromHost();
        }
        return;
    }
    const std::optional<LoopbackRedirect> found = readLoopbackRedirect(buffer, m_state);
    // buffer refers into this entry and must not be used from here on; the parsed redirect holds
    // its own strings.
    m_pending.remove(socket);
    if (!found) {
        // An unrelated request, such as a browser asking for a site icon, gets this answer and the
        // wait goes on.
        socket->write(plainReply(400, "Bad Request"));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    const LoopbackRedirect redirect = *found;
    const QByteArray page = replyPage(redirect.code.has_value());
    // The length is taken from the encoded page, because Content-Length counts bytes and each
    // accented letter takes two in UTF-8.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    // Written out now, because the socket belongs to the listener, which is destroyed soon after
    // the wait ends.
    socket->flush();
    socket->disconnectFromHost();
    m_result = std::move(redirect);
    finish();
}

void LoopbackRedirectListener::finish()
{
    // Cancelled so that no time-out can follow an answer. On the time-out path the timer has
    // already been cleared and nothing is cancelled.
    if (m_timer) {
        m_clock.cancel(*m_timer);
        m_timer.reset();
    }
    // Stop listening at once; the waiting coroutine resumes from the event loop, never from
    // inside a socket's own signal.
    if (m_v4)
        m_v4->close();
    if (m_v6)
        m_v6->close();
    // The callers set m_result or m_timedOut before this, so the resumed wait finds the outcome in
    // place.
    QMetaObject::invokeMethod(this, &LoopbackRedirectListener::finished, Qt::QueuedConnection);
}

void LoopbackRedirectListener::close()
{
    if (m_timer) {
        m_clock.cancel(*m_timer);
        m_timer.reset();
    }
    m_v4.reset();
    m_v6.reset();
    // Any connection still open is dropped (the answered one has already been flushed).
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        it.key()->abort();
    m_pending.clear();
}

QCoro::Task<LoopbackRedirect> LoopbackRedirectListener::waitForRedirect(Millis wait)
{
    // An outcome that came before the wait is taken at once, since its signal may already have
    // passed.
    if (!m_result && !m_timedOut) {
        QPointer<LoopbackRedirectListener> self(this);
        m_timer = m_clock.schedule(wait, [self] {
            if (!self)
                return;
            // This timer has just fired, so it is forgotten before finish() would try to cancel
            // it.
            self->m_timer.reset();
            self->m_timedOut = true;
            self->finish();
        });
        // The application's close drops the timer and ends the wait with OperationCancelled.
        SignalWait finished = nextSignal(this, &LoopbackRedirectListener::finished);
        bool closing = false;
        try {
            co_await finished;
        } catch (const OperationCancelled &) {
            closing = true;
        }
        // Tested before any member is used: the listener may have been destroyed while the
        // coroutine was suspended.
        if (!self)
            throw OperationCancelled();
        if (closing) {
            close();
            throw OperationCancelled();
        }
    }
    close();
    // The wait ends with a result or a time-out, so a missing result here means the time ran out.
    if (!m_result)
        throw GoogleSignInTimeout();
    // Returns a copy and leaves m_result set, so a second wait would give the same redirect at
    // once.
    co_return static_cast<const LoopbackRedirect &>(*m_result);
}

GoogleDesktopSignIn::GoogleDesktopSignIn(
    GoogleOAuthConfig config, BrowserOpener openBrowser, Clock &clock, QNetworkAccessManager *nam)
    : m_config(std::move(config)), m_openBrowser(std::move(openBrowser)), m_clock(clock), m_nam(nam)
{
}

QUrl GoogleDesktopSignIn::authorizationUrl(
    const GoogleOAuthConfig &config, const QString &redirectUri, const QString &challenge, const QString &state)
{
    QUrlQuery query;
    // QUrlQuery keeps a "+" as it is, which a server may read as a space, so values are encoded
    // beforehand. "openid email profile" enters the query as "openid%20email%20profile".
    const auto add = [&query](const char *key, const QString &value) {
        query.addQueryItem(QString::fromLatin1(key), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("client_id", config.clientId);
    add("redirect_uri", redirectUri);
    add("response_type", QStringLiteral("code"));
    // "openid" is the scope that makes the token reply carry an id_token.
    add("scope", QStringLiteral("openid email profile"));
    add("code_challenge", challenge);
    add("code_challenge_method", QStringLiteral("S256"));
    add("access_type", QStringLiteral("offline"));
    // Shows the account chooser even when the browser is already signed in.
    add("prompt", QStringLiteral("select_account"));
    add("state", state);
    QUrl url = config.authorizationEndpoint();
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QByteArray GoogleDesktopSignIn::exchangeBody(
    const GoogleOAuthConfig &config, const QString &code, const QString &redirectUri, const QString &verifier)
{
    QList<QByteArray> pairs;
    pairs << formPair("code", code) << formPair("client_id", config.clientId);
    // Left out entirely when empty, so no blank secret is sent.
    if (!config.clientSecret.isEmpty())
        pairs << formPair("client_secret", config.clientSecret);
    // redirect_uri has to equal the one in the authorization URL. The verifier goes out in clear
    // here, and the server compares its hash with the challenge it received earlier.
    pairs << formPair("redirect_uri", redirectUri) << formPair("grant_type", QStringLiteral("authorization_code"))
          << formPair("code_verifier", verifier);
    return pairs.join('&');
}

QCoro::Task<QString> GoogleDesktopSignIn::googleSignInDesktop()
{
    if (!m_config.isAvailable())
        throw GoogleSignInError(QStringLiteral("Google sign-in: no desktop client id configured"));
    // Made anew for each attempt. Only the hash passes through the browser; the verifier stays
    // here until the exchange.
    const QString verifier = _generateCodeVerifier();
    const QString challenge = _sha256Challenge(verifier);
    const QString state = generateOAuthState();

    auto listener = std::make_unique<LoopbackRedirectListener>(state, m_clock);
    listener->listen();
    const QString redirectUri = listener->redirectUri();
    const QUrl url = authorizationUrl(m_config, redirectUri, challenge, state);
    // The listener already accepts connections, so a redirect that comes back at once is not lost.
    if (m_openBrowser)
        m_openBrowser(url);

    auto waiting = listener->waitForRedirect();
    const LoopbackRedirect redirect = co_await std::move(waiting);
    // Frees the port before the token request starts; redirect is a separate copy and stays valid.
    listener.reset();

    // Looked at first, so an answer that names an error is refused even if it also has a code.
    if (redirect.error)
        throw GoogleSignInError(QStringLiteral("Google sign-in cancelled: ") + *redirect.error);
    if (!redirect.code)
        throw GoogleSignInError(QStringLiteral("Google sign-in: no auth code received"));
    auto exchange = exchangeCode(*redirect.code, redirectUri, verifier);
    co_return co_await std::move(exchange);
}

// The strings are taken by value, so the coroutine owns them across its wait.
QCoro::Task<QString> GoogleDesktopSignIn::exchangeCode(QString code, QString redirectUri, QString verifier)
{
    HttpClient client(nullptr, m_nam, m_clock);
    HttpRequestOptions options;
    options.method = "POST";
    options.url = m_config.tokenEndpoint();
    options.setHeader("Content-Type", "application/x-www-form-urlencoded");
    options.body = exchangeBody(m_config, code, redirectUri, verifier);
    options.connectTimeout = Millis(15'000);
    options.receiveTimeout = Millis(30'000);
    // The body holds the code and the secret and is meant for the configured endpoint alone. A
    // redirect status then fails below like any status other than 200.
    options.redirects = RedirectPolicy::None;
    // Error replies come back as responses, so that their text can go into the message of the
    // exception.
    options.throwOnErrorStatus = false;
    auto sending = client.send(std::move(options));
    const HttpResponse response = co_await std::move(sending);
    co_return idTokenFromTokenReply(response.status, response.body);
}

std::optional<LoopbackRedirect> readLoopbackRedirect(QByteArrayView requestHead, const QString &expectedState)
{
    // Only the browser coming back from Google's page ends the wait: a GET carrying this
    // attempt's state. Another local process or page cannot inject a code or an error.
    const qsizetype lineEnd = requestHead.indexOf("\r\n");
    const QList<QByteArray> requestLine
        = requestHead.first(lineEnd < 0 ? requestHead.size() : lineEnd).toByteArray().split(' ');
    // "GET /?state=abc&code=xyz HTTP/1.1" gives the three parts needed. An empty expected state is
    // refused, because a missing state parameter also reads as empty and would match.
    if (requestLine.size() != 3 || requestLine[0] != "GET" || expectedState.isEmpty())
        return std::nullopt;
    // Kept encoded until single values are read, so a "%26" inside a value does not split it.
    const QUrlQuery query(QUrl::fromEncoded(requestLine[1]).query(QUrl::FullyEncoded));
    if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != expectedState)
        return std::nullopt;
    LoopbackRedirect redirect;
    // With neither code nor error the redirect is returned empty; it still ends the wait, and
    // googleSignInDesktop() reports that no code came.
    if (query.hasQueryItem(QStringLiteral("code")))
        redirect.code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("error")))
        redirect.error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    return redirect;
}

QString idTokenFromTokenReply(int status, const QByteArray &body)
{
    if (status != 200)
        throw GoogleSignInError(
            QStringLiteral("Google token exchange failed (%1): %2").arg(status).arg(QString::fromUtf8(body)));
    const auto document = json::parse(body);
    if (!document || !document->IsObject())
        throw GoogleSignInError(QStringLiteral("Google sign-in: the token response is not a JSON object"));
    const json::Value *idToken = json::member(*document, "id_token");
    // A missing, null or non-string token all end in the same error, so the caller never receives
    // a token of another JSON type.
    if (!idToken || idToken->IsNull() || !idToken->IsString())
        throw GoogleSignInError(QStringLiteral("Google sign-in: no id_token in token response"));
    return QString::fromUtf8(idToken->GetString(), static_cast<int>(idToken->GetStringLength()));
}

} // namespace orvanel
