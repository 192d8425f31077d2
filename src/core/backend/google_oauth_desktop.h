#pragma once

// Google sign-in for an installed application: the system browser shows Google's page, the
// authorisation code comes back to a one-shot HTTP listener on the loopback interface, and
// the code is exchanged for an ID token with a PKCE proof (S256). The account service turns
// that ID token into an account session.

#include "core/app_info/env_config.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;

namespace orvanel {

inline constexpr const char *kEnvGoogleDesktopClientId = "GOOGLE_DESKTOP_CLIENT_ID";
inline constexpr const char *kEnvGoogleAuthHost = "GOOGLE_OAUTH_AUTH_HOST";
inline constexpr const char *kEnvGoogleTokenHost = "GOOGLE_OAUTH_TOKEN_HOST";
inline constexpr const char *kDefaultGoogleAuthHost = "https://accounts.google.com";
inline constexpr const char *kDefaultGoogleTokenHost = "https://oauth2.googleapis.com";

// How long the listener waits for the browser's redirect.
inline constexpr Millis kGoogleSignInWait {300'000};

struct GoogleOAuthConfig {
    QString clientId; // empty: Google sign-in is not offered
    QString clientSecret; // sent only when non-empty
    QString authHost = QString::fromLatin1(kDefaultGoogleAuthHost);
    QString tokenHost = QString::fromLatin1(kDefaultGoogleTokenHost);

    bool isAvailable() const { return !clientId.isEmpty(); }
    QUrl authorizationEndpoint() const;
    QUrl tokenEndpoint() const;
    // The keys above, trimmed; blank hosts keep Google's.
    static GoogleOAuthConfig fromEnv(const EnvConfig &config);
};

// Every failure of the sign-in; the message is for the log, never for the viewer.
class GoogleSignInError : public AppException {
public:
    using AppException::AppException;
};

class GoogleSignInTimeout : public GoogleSignInError {
public:
    GoogleSignInTimeout() : GoogleSignInError(QStringLiteral("Google sign-in timed out")) { }
};

// 128 characters drawn from the 66 unreserved characters with the system's secure source.
QString _generateCodeVerifier();
// Base64url (no padding) of the SHA-256 of the verifier's UTF-8 bytes: 43 characters.
QString _sha256Challenge(const QString &verifier);
// A random value the redirect must carry back (32 base64url characters).
QString generateOAuthState();

// What the browser brought back to the listener.
struct LoopbackRedirect {
    std::optional<QString> code;
    std::optional<QString> error;
};

// The redirect a request head carries: a GET whose `state` is `expectedState`; otherwise none.
std::optional<LoopbackRedirect> readLoopbackRedirect(QByteArrayView requestHead, const QString &expectedState);
// Google's ID token from the token endpoint's answer; GoogleSignInError for any other answer.
QString idTokenFromTokenReply(int status, const QByteArray &body);

// The one-shot listener on 127.0.0.1 and, on the same port, ::1 (when the machine has IPv6
// loopback). Only a GET whose `state` matches is answered with the reply page and ends the
// wait; anything else gets a 400 and the wait goes on. Both sockets close when the wait ends
// in any way, including the time-out and the listener's destruction.
class LoopbackRedirectListener : public QObject {
    Q_OBJECT

public:
    LoopbackRedirectListener(QString expectedState, Clock &clock, QObject *parent = nullptr);
    ~LoopbackRedirectListener() override;

    // Binds an OS-chosen port; throws GoogleSignInError when IPv4 loopback cannot be bound.
    void listen();
    quint16 port() const { return m_port; }
    bool isListening() const;
    bool listensOnIpv6() const;
    QString redirectUri() const { return QStringLiteral("http://localhost:%1").arg(m_port); }

    // The redirect, or GoogleSignInTimeout after `wait`. Call once.
    QCoro::Task<LoopbackRedirect> waitForRedirect(Millis wait = kGoogleSignInWait);

    // The page the browser is shown (always French).
    static QByteArray replyPage(bool codeReceived);

Q_SIGNALS:
    void finished();

private:
    void accept(QTcpServer *server);
    void readRequest(QTcpSocket *socket);
    void finish();
    void close();

    QString m_state;
    Clock &m_clock;
    std::unique_ptr<QTcpServer> m_v4;
    std::unique_ptr<QTcpServer> m_v6;
    quint16 m_port = 0;
    QHash<QTcpSocket *, QByteArray> m_pending;
    std::optional<LoopbackRedirect> m_result;
    bool m_timedOut = false;
    std::optional<Clock::TimerId> m_timer;
};

// Opens the authorisation page in the browser. Its answer is not examined: a browser that
// never opens lets the wait run out.
using BrowserOpener = std::function<void(const QUrl &url)>;

// The whole operation: returns Google's ID token, or fails with GoogleSignInError (or the
// transport's failure of the token exchange).
class GoogleDesktopSignIn {
public:
    GoogleDesktopSignIn(GoogleOAuthConfig config, BrowserOpener openBrowser, Clock &clock = Clock::system(),
        QNetworkAccessManager *nam = nullptr);

    QCoro::Task<QString> googleSignInDesktop();

    // The authorisation page's address for one attempt.
    static QUrl authorizationUrl(
        const GoogleOAuthConfig &config, const QString &redirectUri, const QString &challenge, const QString &state);
    // The form body of the code exchange, every value percent-encoded.
    static QByteArray exchangeBody(
        const GoogleOAuthConfig &config, const QString &code, const QString &redirectUri, const QString &verifier);

private:
    QCoro::Task<QString> exchangeCode(QString code, QString redirectUri, QString verifier);

    GoogleOAuthConfig m_config;
    BrowserOpener m_openBrowser;
    Clock &m_clock;
    QNetworkAccessManager *m_nam;
};

} // namespace orvanel
