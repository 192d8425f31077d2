/*
 * Wires the account service's client, store and session state into a scope and runs the session
 * operations. The providers build their objects on demand under string keys, and a changed base
 * URL raises a counter that makes the next client read build a new one. BackendSessionNotifier
 * reaches store and client through accessors at the moment of each operation, then publishes the
 * outcome through setState(). Operations that wait check afterwards that the notifier still exists
 * before they touch it.
 */
#include "core/backend/backend_providers.h"
#include "core/backend/backend_client_watch.h"

#include "core/app_info/env_config.h"
#include "core/observability/observability.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "core/utils/text.h"

#include <QPointer>

namespace orvanel {

namespace {
const QString kBaseUrlKey = QStringLiteral("orvanelBackendBaseUrlProvider");
const QString kClientKey = QStringLiteral("orvanelBackendClientProvider");

// The base URL, read from the configuration on first use.
class BackendBaseUrlHolder : public QObject {
    Q_OBJECT

public:
    explicit BackendBaseUrlHolder(QString url, QObject *parent) : QObject(parent), value(std::move(url)) { }
    QString value;
    // Raised by every change of the value; the client keeps the one it was made for.
    int generation = 0;
    // Both counters start at 0. After two URL changes generation is 2 and this is still 0, so the
    // next client read replaces the client once and sets this to 2.
    int clientGeneration = 0;

Q_SIGNALS:
    void changed();
};

BackendBaseUrlHolder *baseUrlHolder(Scope &scope)
{
    // The configuration is loaded only when the holder is built; a URL set later replaces the
    // value without another load.
    return scope.get<BackendBaseUrlHolder>(kBaseUrlKey,
        [](Scope &owner) { return new BackendBaseUrlHolder(orvanelBackendBaseUrl(EnvConfig::load()), &owner); });
}
} // namespace

QString orvanelBackendBaseUrlProvider(Scope &scope)
{
    return baseUrlHolder(scope)->value;
}

void setOrvanelBackendBaseUrl(Scope &scope, const QString &url)
{
    BackendBaseUrlHolder *holder = baseUrlHolder(scope);
    holder->value = url;
    // Value and counter are set before the signal, so a slot that reads the client provider at
    // once gets a client for the new URL. An equal URL is not filtered out and also leads to a new
    // client.
    ++holder->generation;
    Q_EMIT holder->changed();
}

// The signal marks the old client as outdated; the new one does not exist yet and is built by the
// next provider read, which may be the one inside onChange. The connection ends with context.
QMetaObject::Connection onOrvanelBackendClientReplaced(Scope &scope, QObject *context, std::function<void()> onChange)
{
    return QObject::connect(baseUrlHolder(scope), &BackendBaseUrlHolder::changed, context, std::move(onChange));
}

LocalStorageAccountStore *backendAccountStoreProvider(Scope &scope)
{
    return scope.get<LocalStorageAccountStore>(QStringLiteral("backendAccountStoreProvider"), [](Scope &owner) {
        LocalStorage &storage = *localStorageProvider(owner);
        auto *store = new LocalStorageAccountStore(storage, &owner);
        // Done in the factory, so the hook is installed once for the scope's store and not on
        // every read.
        installCatalogCacheInvalidation(*store, storage);
        return store;
    });
}

OrvanelBackendClient *orvanelBackendClientProvider(Scope &scope)
{
    // A client made before the base URL last changed is replaced; it is only forgotten, not
    // destroyed, so a request still running on it ends normally.
    BackendBaseUrlHolder *holder = baseUrlHolder(scope);
    if (holder->clientGeneration != holder->generation) {
        scope.forget(kClientKey);
        holder->clientGeneration = holder->generation;
    }
    return scope.get<OrvanelBackendClient>(kClientKey, [holder](Scope &owner) {
        return new OrvanelBackendClient(holder->value, *backendAccountStoreProvider(owner), &owner);
    });
}

BackendSessionNotifier *backendSessionProvider(Scope &scope)
{
    return scope.get<BackendSessionNotifier>(QStringLiteral("backendSessionProvider"), [](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        return new BackendSessionNotifier(
            [scopePtr]() -> BackendAccountStore & { return *backendAccountStoreProvider(*scopePtr); },
            [scopePtr]() -> OrvanelBackendClient & { return *orvanelBackendClientProvider(*scopePtr); },
            [](std::exception_ptr error, const QString &context) {
                runDetached(reportError(error, QString(), context), QStringLiteral("reportError"));
            },
            &owner);
    });
}

BackendSessionNotifier::BackendSessionNotifier(StoreAccess store, ClientAccess client, ErrorReporter reportError,
    QObject *parent, BackendSessionRevocationNotifier &revoked)
    : QObject(parent), m_store(std::move(store)), m_client(std::move(client)), m_reportError(std::move(reportError))
{
    // Read once at start; later changes of the store arrive through the operations below.
    m_state = m_store().getBackendSession();
    // A revocation clears the published state only; nothing is written to the store here.
    connect(&revoked, &BackendSessionRevocationNotifier::revoked, this, [this] { setState(std::nullopt); });
}

void BackendSessionNotifier::setState(std::optional<BackendSession> session)
{
    // The state changes before the signal, so slots read the new value. changed() is raised even
    // when the new session equals the old one.
    m_state = std::move(session);
    Q_EMIT changed();
}

std::optional<BackendSession> BackendSessionNotifier::currentSession() const
{
    if (auto stored = m_store().getBackendSession())
        return stored;
    return m_state;
}

QCoro::Task<> BackendSessionNotifier::login(QString email, QString password)
{
    // An exception from the client reaches the caller before setState(), so a refused sign-in
    // leaves the published state as it was. registerAccount() and loginWithGoogle() follow the
    // same pattern.
    QPointer<BackendSessionNotifier> self(this);
    BackendSession session = co_await m_client().login(std::move(email), std::move(password));
    if (self)
        setState(std::move(session));
}

QCoro::Task<> BackendSessionNotifier::registerAccount(QString email, QString password)
{
    QPointer<BackendSessionNotifier> self(this);
    BackendSession session = co_await m_client().registerAccount(std::move(email), std::move(password));
    if (self)
        setState(std::move(session));
}

QCoro::Task<> BackendSessionNotifier::loginWithGoogle(QString idToken)
{
    QPointer<BackendSessionNotifier> self(this);
    BackendSession session = co_await m_client().loginWithGoogle(std::move(idToken));
    if (self)
        setState(std::move(session));
}

QCoro::Task<> BackendSessionNotifier::logout()
{
    QPointer<BackendSessionNotifier> self(this);
    // The wipe comes first: screens see the signed-out state only once it has finished, and if it
    // throws the state stays.
    co_await wipeLocalAccountState(m_store());
    if (self)
        setState(std::nullopt);
}

void BackendSessionNotifier::reloadFromStorage()
{
    // Takes the store as it is, without the fallback of currentSession(): when nothing is stored,
    // this publishes the signed-out state.
    setState(m_store().getBackendSession());
}

QCoro::Task<> BackendSessionNotifier::hydrateAccountEmailFromBackend()
{
    QPointer<BackendSessionNotifier> self(this);
    std::exception_ptr failure;
    try {
        const auto session = currentSession();
        // An e-mail made only of blanks counts as missing; a filled one ends the work here without
        // a request.
        if (!session || (session->accountEmail && !trimUnicode(*session->accountEmail).isEmpty()))
            co_return;
        OrvanelBackendClient &client = m_client();
        auto request = client.getCurrentAccountInfo();
        const BackendAccountInfo info = co_await std::move(request);
        if (!self)
            co_return;
        const QString email = info.email ? trimUnicode(*info.email) : QString();
        if (email.isEmpty())
            co_return;
        // The session may have changed or gone while the request ran.
        const auto latest = currentSession();
        if (!latest)
            co_return;
        // Built on the session read after the request, because a copy of the earlier one could
        // write back tokens that a refresh has replaced meanwhile.
        const BackendSession updated = latest->copyWith(email);
        BackendAccountStore &store = m_store();
        auto save = store.saveBackendSession(updated);
        // Saved before it is published, so a failed save leaves the state unchanged and is handled
        // like a failed request.
        co_await std::move(save);
        if (self)
            setState(updated);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const auto status = failureStatus(failure);
    // These two statuses concern the session's own rights and are not reported. An empty status
    // equals neither number, so a failure without one, such as a lost connection, is reported.
    if (status == 401 || status == 403)
        co_return;
    if (self && m_reportError)
        m_reportError(failure, QStringLiteral("hydrateAccountEmail"));
}

} // namespace orvanel

#include "backend_providers.moc"
