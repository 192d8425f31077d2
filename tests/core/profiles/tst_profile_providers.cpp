/*
 * Runs the profile session gate, the viewer profile list and the active profile id against a
 * LocalStorage opened anew for each test. init() opens the store in a fresh temporary directory
 * and cleanup() closes it, so nothing saved by one test reaches the next. Inside a test, a Scope
 * hands out the providers, runTask drives the storage tasks to their end, and settle() waits for a
 * provider that computes on the event loop.
 */
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"

#include "test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;

namespace {
// With std::nullopt the profile has no remote id; that difference decides which profiles remain
// once a backend session is saved.
ViewerProfile profile(const QString &id, std::optional<QString> remoteId)
{
    ViewerProfile p;
    p.id = id;
    p.remoteId = std::move(remoteId);
    return p;
}

// Waits until the provider published a value (its computation runs on the event loop).
bool settle(ProviderBase *provider)
{
    // Spins the event loop while waiting and returns false after 2000 ms, so callers wrap it in
    // QVERIFY.
    return QTest::qWaitFor([provider] { return !provider->isLoading(); }, 2000);
}
} // namespace

class ProfileProvidersTest : public QObject {
    Q_OBJECT

private:
    // Replaced only by the next init(), after cleanup() has closed the store, so the directory
    // outlives the files open in it.
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        LocalStorageInitOptions options;
        options.appSupportDir = m_dir->path();
        options.secrets = std::make_shared<InMemorySecretService>();
        QVERIFY(runTask(LocalStorage::init(options)).ok());
    }
    void cleanup() { LocalStorage::closeSharedStore(); }

    void sessionGateNotifiesOnlyOnChange()
    {
        ProfileSessionNotifier gate;
        QSignalSpy spy(&gate, &ProfileSessionNotifier::changed);
        // A reset of a gate that was not confirmed is no change and emits nothing.
        gate.resetSession();
        QCOMPARE(spy.size(), 0);
        gate.confirmSession();
        gate.confirmSession();
        QCOMPARE(spy.size(), 1);
        QVERIFY(gate.isConfirmed());
        gate.resetSession();
        QCOMPARE(spy.size(), 2);
        QVERIFY(!gate.isConfirmed());
    }

    void sessionGateMustBeInstalled()
    {
        Scope scope;
        try {
            profileSessionGateProvider(scope);
            QFAIL("no error");
        } catch (const UnsupportedOperationError &error) {
            QCOMPARE(error.message(), QStringLiteral("profileSessionGateProvider must be overridden in ProviderScope"));
        }
        auto *gate = new ProfileSessionNotifier;
        installProfileSessionGate(scope, gate);
        // The same scope threw a moment ago, so a failed lookup must not stick.
        QCOMPARE(profileSessionGateProvider(scope), gate);
    }

    void viewerProfilesFollowTheAccountSession()
    {
        Scope scope;
        LocalStorage *storage = localStorageProvider(scope);
        QVERIFY(runTask(storage->saveViewerProfiles(
                            {profile(QStringLiteral("local"), std::nullopt), profile(QStringLiteral("linked"), "r1")}))
                    .ok());
        auto *provider = viewerProfilesProvider(scope);
        QVERIFY(settle(provider));
        // Without a session both profiles are listed, the one without a remote id too.
        QCOMPARE(provider->value()->size(), 2);

        BackendSession session;
        session.accessToken = QStringLiteral("a");
        session.refreshToken = QStringLiteral("r");
        QVERIFY(runTask(storage->saveBackendSession(session)).ok());
        // Read, not watched: the list only changes when it is invalidated.
        QCOMPARE(provider->value()->size(), 2);
        provider->refresh();
        QVERIFY(settle(provider));
        QCOMPARE(provider->value()->size(), 1);
        QCOMPARE(provider->value()->at(0).id, QStringLiteral("linked"));
    }

    void activateOpensTheProfileAndRemembersIt()
    {
        Scope scope;
        LocalStorage *storage = localStorageProvider(scope);
        auto *active = activeProfileIdProvider(scope);
        QSignalSpy spy(active, &ActiveProfileIdNotifier::changed);
        // State and storage scope are compared right after the call, so both must change before it
        // returns; the last active id is polled because it may arrive later.
        active->activate(QStringLiteral("p7"), *storage);
        QCOMPARE(active->state(), std::optional<QString>(QStringLiteral("p7")));
        QCOMPARE(storage->activeProfileScope(), std::optional<QString>(QStringLiteral("p7")));
        QVERIFY(QTest::qWaitFor([&] { return storage->getLastActiveProfileId() == QStringLiteral("p7"); }, 2000));
        // Activating the open profile again emits nothing: the count stays at 1.
        active->activate(QStringLiteral("p7"), *storage);
        QCOMPARE(spy.size(), 1);

        // Closing clears the state and the storage scope but keeps the last active id.
        active->deactivate(*storage);
        QVERIFY(!active->state());
        QVERIFY(!storage->activeProfileScope());
        QCOMPARE(storage->getLastActiveProfileId(), std::optional<QString>(QStringLiteral("p7")));
        QCOMPARE(spy.size(), 2);

        // The rejected id must leave no trace: the state stays empty after the throw.
        QVERIFY_THROWS_EXCEPTION(InvalidProfileIdError, active->activate(QStringLiteral("a|b"), *storage));
        QVERIFY(!active->state());
    }

    void installedStorageIsShared()
    {
        Scope scope;
        auto *mine = new LocalStorage;
        installLocalStorage(scope, mine);
        QCOMPARE(localStorageProvider(scope), mine);
    }
};

QTEST_GUILESS_MAIN(ProfileProvidersTest)
#include "tst_profile_providers.moc"
