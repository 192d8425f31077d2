// The version, release and status providers as the application wires them, against the account
// service stand-in: a failed or slow release never blocks, an unknown version never blocks.

#include "account_stand_in.h"
#include "core/backend/app_update_status.h"
#include "core/backend/backend_client.h"
#include "core/utils/provider.h"
#include "fake_account_store.h"
#include "standin_faults.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

class AppUpdateStatusTest : public QObject {
    Q_OBJECT

    FakeAccountStore store;
    std::unique_ptr<AccountStandIn> service;
    std::unique_ptr<Scope> scope;

    // Replaces the version provider with one that answers the given version and build number "7",
    // which statusFromTheAccountService expects back. The lambda holds its own copy of the string
    // because it can run after this call has returned.
    void installVersion(const QString &version)
    {
        scope->override(
            QString::fromLatin1(kAppVersionProviderKey), new AppVersionProvider([version]() -> QCoro::Task<AppVersion> {
                co_return AppVersion {version, QStringLiteral("7")};
            }));
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<AccountStandIn>();
        QVERIFY(service->listen());
        scope = std::make_unique<Scope>();
        // The account client the application scope would build, on an in-memory store.
        scope->override(QStringLiteral("orvanelBackendClientProvider"),
            new OrvanelBackendClient(service->baseUrl().toString(), store));
    }
    void cleanup()
    {
        scope.reset();
        service.reset();
    }

    void statusFromTheAccountService_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("minimum");
        // The enum travels as an int, cast in the rows and again at the comparison, so this test
        // needs no metatype for it.
        QTest::addColumn<int>("expected");
        // 0.1.0 is below both the latest and the minimum; blocked wins over updateAvailable.
        QTest::addRow("blocked") << "0.1.0"
                                 << "1.2.0"
                                 << "1.0.0" << int(AppUpdateStatus::blocked);
        QTest::addRow("update available") << "1.0.0"
                                          << "1.2.0"
                                          << "1.0" << int(AppUpdateStatus::updateAvailable);
        QTest::addRow("up to date") << "1.2.0"
                                    << "1.2.0"
                                    << "1.0.0" << int(AppUpdateStatus::upToDate);
        QTest::addRow("empty minimum") << "0.1.0"
                                       << "1.2.0"
                                       << "" << int(AppUpdateStatus::updateAvailable);
    }
    void statusFromTheAccountService()
    {
        QFETCH(QString, installed);
        QFETCH(QString, latest);
        QFETCH(QString, minimum);
        QFETCH(int, expected);
        service->setAppVersion(latest, minimum);
        installVersion(installed);
        AppUpdateStatusNotifier *status = appUpdateStatusProvider(*scope);
        // Until the release arrives the status reads upToDate, so comparing without this wait
        // would fail the blocked and update rows.
        QTRY_VERIFY(appReleaseProvider(*scope)->hasValue());
        QCOMPARE(int(status->status()), expected);
        QCOMPARE(status->version(), installed);
        QCOMPARE(status->buildNumber(), QStringLiteral("7"));
        // The first character is enough for the versions in this table: 0.1.0 is a beta, 1.0.0 and
        // 1.2.0 are not.
        QCOMPARE(status->isBeta(), installed.startsWith(u'0'));
    }

    void failedReleaseNeverBlocks_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("invalidJson");
        QTest::addRow("server error") << 500 << false;
        QTest::addRow("not found") << 404 << false;
        // The status 0 is not used here, since invalidJson picks the other fault.
        QTest::addRow("malformed answer") << 0 << true;
    }
    void failedReleaseNeverBlocks()
    {
        QFETCH(int, status);
        QFETCH(bool, invalidJson);
        // With a minimum of 9.0.0 the installed 0.1.0 would be blocked if this record got through,
        // so upToDate below shows that the failure left no record.
        service->setAppVersion(QStringLiteral("9.0.0"), QStringLiteral("9.0.0"));
        service->script(
            QStringLiteral("/app-version"), invalidJson ? FaultSwitch::notJson() : FaultSwitch::withStatus(status));
        installVersion(QStringLiteral("0.1.0"));
        AppUpdateStatusNotifier *notifier = appUpdateStatusProvider(*scope);
        AppReleaseProvider *release = appReleaseProvider(*scope);
        QTRY_VERIFY(!release->isLoading());
        QVERIFY(release->hasValue());
        // There are two levels: the provider has a value, and that value is an empty optional,
        // meaning no release record.
        QCOMPARE(release->value()->has_value(), false);
        QVERIFY(!release->hasError()); // a failure is no record, not an error to retry
        QCOMPARE(notifier->status(), AppUpdateStatus::upToDate);
    }

    void slowReleaseAndUnknownVersionNeverBlock()
    {
        service->setAppVersion(QStringLiteral("9.0.0"), QStringLiteral("9.0.0"));
        // The 400 ms delay opens a window in which the version is already known and the release is
        // not.
        service->script(QStringLiteral("/app-version"), FaultSwitch::delayed(400));
        // The version stays unknown until the test lets it through.
        auto versionKnown = std::make_shared<bool>(false);
        // The flag is shared by pointer, so the provider's lambda sees the change the test makes
        // later.
        scope->override(QString::fromLatin1(kAppVersionProviderKey),
            new AppVersionProvider([versionKnown]() -> QCoro::Task<AppVersion> {
                // Throwing StayLoading leaves the provider loading instead of giving it an error;
                // the lambda runs again on refresh().
                if (!*versionKnown)
                    throw StayLoading {};
                co_return AppVersion {QStringLiteral("0.1.0"), QStringLiteral("1")};
            }));
        AppUpdateStatusNotifier *status = appUpdateStatusProvider(*scope);
        QCOMPARE(status->status(), AppUpdateStatus::upToDate);
        QVERIFY(!status->isVersionKnown());
        // An unknown version is not shown as a beta, although the 0.1.0 that follows is one.
        QVERIFY(!status->isBeta());

        *versionKnown = true;
        // Setting the flag alone notifies nobody; the refresh makes the provider ask again.
        appVersionProvider(*scope)->refresh();
        QTRY_VERIFY(status->isVersionKnown());
        // Guards the next check: had the delay already run out, the upToDate there would no longer
        // be about a pending release.
        QVERIFY2(appReleaseProvider(*scope)->isLoading(), "the release is still on its way");
        QCOMPARE(status->status(), AppUpdateStatus::upToDate);
        // The spy starts after the version became known, so what it counts comes from the arriving
        // release, which turns 0.1.0 against 9.0.0 into blocked.
        QSignalSpy changed(status, &AppUpdateStatusNotifier::changed);
        QTRY_COMPARE(status->status(), AppUpdateStatus::blocked);
        QVERIFY(changed.size() >= 1);
    }

    void theBuiltVersionIsTheDefault()
    {
        // init() overrides only the client, so this reads the provider's own default.
        AppVersionProvider *version = appVersionProvider(*scope);
        QTRY_VERIFY(version->hasValue());
        QCOMPARE(*version->value(), builtAppVersion());
    }
};

QTEST_MAIN(AppUpdateStatusTest)
#include "tst_app_update_status.moc"
