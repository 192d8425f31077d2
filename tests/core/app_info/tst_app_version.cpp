// Version comparison, the update status of a version against a release record, the beta mark
// and the version this build carries.

#include "core/app_info/app_version.h"
#include "core/backend/app_update_status.h"

#include <QRegularExpression>
#include <QtTest>

using namespace orvanel;

// Tables of version strings run through compareAppVersions, resolveAppUpdateStatus and isBeta, and
// a last slot checks the version compiled into the build. Each slot ending in _data fills the
// table for the slot of the same name, which runs once per row and fetches its columns by name, so
// names and types must agree on both sides. No state is shared between rows. The metatype
// declaration lets AppUpdateStatus be the type of a table column.
Q_DECLARE_METATYPE(orvanel::AppUpdateStatus)

class AppVersionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::addRow("equal") << "1.4.2"
                               << "1.4.2" << 0;
        QTest::addRow("missing position counts 0") << "1.2"
                                                   << "1.2.0" << 0;
        QTest::addRow("longer and newer") << "1.2.0.1"
                                          << "1.2" << 1;
        // As text "1.10.0" would sort before "1.9.9"; as numbers 10 is above 9, so the expected
        // result is 1.
        QTest::addRow("numeric not textual") << "1.10.0"
                                             << "1.9.9" << 1;
        QTest::addRow("older minor") << "1.1.9"
                                     << "1.2.0" << -1;
        // The last part "0-beta2" counts as 0, so a suffixed build ranks equal to the plain
        // release, not below it.
        QTest::addRow("suffix on the last part") << "1.10.0-beta2"
                                                 << "1.10.0" << 0;
        // "3rc1" counts as 3, which puts 2.3 above 2.2.
        QTest::addRow("digits before a suffix count") << "2.3rc1"
                                                      << "2.2" << 1;
        QTest::addRow("part starting with a letter counts 0") << "1.x.5"
                                                              << "1.0.5" << 0;
        QTest::addRow("spaces around parts") << " 1 . 2 "
                                             << "1.2" << 0;
        QTest::addRow("empty against zero") << ""
                                            << "0.0" << 0;
        QTest::addRow("empty is older") << ""
                                        << "0.1" << -1;
        QTest::addRow("major decides first") << "2.0"
                                             << "1.99.99" << 1;
        QTest::addRow("huge part does not overflow into a wrong order") << "1.99999999999999999999"
                                                                        << "1.2" << -1;
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(compareAppVersions(a, b), expected);
        // The swapped call must give the negated result, so each row checks both directions and a
        // one-sided rule for missing or odd parts would show.
        QCOMPARE(compareAppVersions(b, a), -expected);
    }

    void status_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("minimum"); // "-": none
        QTest::addColumn<AppUpdateStatus>("expected");
        QTest::addRow("no record") << "0.0.1" << false << ""
                                   << "-" << AppUpdateStatus::upToDate;
        // 1.2.0 and 1.2 compare equal, so the minimum itself is still allowed; only 1.3 is newer.
        QTest::addRow("at the minimum, below the latest") << "1.2.0" << true << "1.3"
                                                          << "1.2" << AppUpdateStatus::updateAvailable;
        // 1.1.9 is above the latest 1.0 and yet below the minimum 1.2.0: the minimum decides
        // first.
        QTest::addRow("below the minimum whatever the latest") << "1.1.9" << true << "1.0"
                                                               << "1.2.0" << AppUpdateStatus::blocked;
        QTest::addRow("empty minimum never blocks") << "0.1" << true << "9.0"
                                                    << "" << AppUpdateStatus::updateAvailable;
        QTest::addRow("no minimum") << "0.1" << true << "0.1.0"
                                    << "-" << AppUpdateStatus::upToDate;
        QTest::addRow("newer than the latest") << "2.0" << true << "1.9"
                                               << "1.0" << AppUpdateStatus::upToDate;
        QTest::addRow("empty latest") << "1.0" << true << ""
                                      << "-" << AppUpdateStatus::upToDate;
        // "1.3.0-hotfix" compares as 1.3.0, equal to both the latest and the minimum.
        QTest::addRow("suffixed installed version") << "1.3.0-hotfix" << true << "1.3"
                                                    << "1.3" << AppUpdateStatus::upToDate;
    }
    void status()
    {
        QFETCH(QString, installed);
        QFETCH(bool, hasRecord);
        QFETCH(QString, latest);
        QFETCH(QString, minimum);
        QFETCH(AppUpdateStatus, expected);
        // Stays empty for a row without a record, whose latest and minimum are then ignored.
        std::optional<AppRelease> record;
        if (hasRecord) {
            record = AppRelease {};
            record->version = latest;
            // "-" leaves the field as a fresh AppRelease has it, while an empty string is
            // assigned, so the resolver is tested with both forms.
            if (minimum != u"-")
                record->minimumSupported = minimum;
        }
        QCOMPARE(resolveAppUpdateStatus(installed, record), expected);
    }

    void beta_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("beta");
        QTest::addRow("0.9.3") << "0.9.3" << true;
        QTest::addRow("1.0.0") << "1.0.0" << false;
        // Text without a leading number is treated like a 0.x version, as is an empty one.
        QTest::addRow("not a number") << "dev" << true;
        QTest::addRow("empty") << "" << true;
        QTest::addRow("12.1") << "12.1" << false;
    }
    void beta()
    {
        QFETCH(QString, version);
        QFETCH(bool, beta);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((AppVersion {version, QStringLiteral("1")}.isBeta()), beta);
    }

    void theBuildCarriesItsVersion()
    {
        const AppVersion built = builtAppVersion();
        // Both ends are anchored, so the build must carry exactly three numeric parts: 1.2.3
        // passes, 1.2 and 1.2.3-beta do not.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(built.version).hasMatch(),
            qPrintable(built.version));
        QVERIFY(!built.buildNumber.isEmpty());
    }
};

QTEST_MAIN(AppVersionTest)
#include "tst_app_version.moc"
