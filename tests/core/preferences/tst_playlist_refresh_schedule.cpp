/*
 * Checks when a playlist is due for a refresh, and how the chosen frequency is stored and
 * published. The table-driven tests pass fixed instants or raw stored values to the functions of
 * playlist_refresh_frequency and compare the answers. The other tests write through LocalStorage
 * and read back, either directly or through the notifiers a Scope hands out. initTestCase fixes
 * the time zone first, because the calendar-day and daylight-saving rows are built in local time.
 * Each storage test makes its own temporary storage, so no stored value passes from one to
 * another.
 */
#include "core/preferences/playlist_refresh_schedule.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/boxes/box_store.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/provider.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

#include <ctime>

using namespace orvanel;
using namespace orvanel::testing;
using F = PlaylistRefreshFrequency;

namespace {
// The result is in the process's local zone, so the instant it names depends on the TZ that
// initTestCase sets before the data functions run.
QDateTime local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}
} // namespace

// Lets the enum travel through the QVariant-based columns of addColumn and QFETCH. The macro
// specialises a global template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(PlaylistRefreshFrequency)

class TestPlaylistRefreshSchedule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shouldRefresh_data();
    void shouldRefresh();
    void fromStorage_data();
    void fromStorage();
    void textForms();
    void storagePerProfile();
    void notifiersFollowTheOpenProfile();
    void setFrequencyWithoutProfileStoresNothing();
};

void TestPlaylistRefreshSchedule::initTestCase()
{
    // A zone with daylight saving: 29 March 2026 02:00 becomes 03:00.
    qputenv("TZ", "Europe/Paris");
    // Setting the variable alone does not make the C library read it again.
    tzset();
    // Proves the zone took effect: noon to noon is 23 hours here, where a zone without the change
    // gives 24. A failure stops the run before the rows below can mislead.
    QCOMPARE(local(2026, 3, 29, 12, 0).toMSecsSinceEpoch() - local(2026, 3, 28, 12, 0).toMSecsSinceEpoch(),
        qint64(23) * 3600 * 1000);
}

void TestPlaylistRefreshSchedule::shouldRefresh_data()
{
    QTest::addColumn<PlaylistRefreshFrequency>("frequency");
    QTest::addColumn<QDateTime>("last");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("due");

    // One minute past midnight, so that two minutes earlier is already the previous calendar day.
    const QDateTime now = local(2026, 6, 10, 0, 1);
    QTest::newRow("manual, never refreshed") << F::manualOnly << QDateTime() << now << false;
    QTest::newRow("every open, a second ago") << F::everyOpen << now.addSecs(-1) << now << true;
    QTest::newRow("daily, never refreshed") << F::daily << QDateTime() << now << true;
    // Daily compares local dates, not 24 hours: 23:59 to 00:01 is due after two minutes, while
    // 00:00 to 00:01 is not.
    QTest::newRow("daily, 23:59 yesterday") << F::daily << local(2026, 6, 9, 23, 59) << now << true;
    QTest::newRow("daily, earlier today") << F::daily << local(2026, 6, 10, 0, 0) << now << false;
    // The last refresh lies on a later date than now, so testing merely for different dates would
    // wrongly answer true.
    QTest::newRow("daily, clock set back") << F::daily << local(2026, 6, 11, 9, 0) << now << false;
    QTest::newRow("daily, last year") << F::daily << local(2025, 12, 31, 23, 0) << local(2026, 1, 1, 0, 30) << true;
    QTest::newRow("weekly, 6 d 23 h") << F::weekly << now.addSecs(-(7 * 24 - 1) * 3600) << now << false;
    QTest::newRow("weekly, exactly 7 d") << F::weekly << now.addDays(-7) << now << true;
    QTest::newRow("weekly, future") << F::weekly << now.addDays(3) << now << false;
    QTest::newRow("monthly, 29 d 23 h") << F::monthly << now.addSecs(-(30 * 24 - 1) * 3600) << now << false;
    // A month is a fixed 30 days: from 10 June this goes back to 11 May, which is due although a
    // calendar month has not passed.
    QTest::newRow("monthly, 30 d") << F::monthly << now.addSecs(30 * -24 * 3600) << now << true;
    // Seven calendar days across the spring change are only 6 days 23 hours of time.
    QTest::newRow("weekly across spring change")
        << F::weekly << local(2026, 3, 25, 12, 0) << local(2026, 4, 1, 12, 0) << false;
    // 25 March 12:00 to 1 April 13:00 is exactly 168 hours, because one hour was skipped. The
    // autumn row below reaches the same 168 hours at 11:00, because one was repeated.
    QTest::newRow("weekly across spring change, one hour on")
        << F::weekly << local(2026, 3, 25, 12, 0) << local(2026, 4, 1, 13, 0) << true;
    // Across the autumn change seven calendar days hold 7 days and 1 hour.
    QTest::newRow("weekly across autumn change, an hour early")
        << F::weekly << local(2026, 10, 20, 12, 0) << local(2026, 10, 27, 11, 0) << true;
    QTest::newRow("daily across spring change")
        << F::daily << local(2026, 3, 28, 23, 30) << local(2026, 3, 29, 3, 1) << true;
}

void TestPlaylistRefreshSchedule::shouldRefresh()
{
    QFETCH(PlaylistRefreshFrequency, frequency);
    QFETCH(QDateTime, last);
    QFETCH(QDateTime, now);
    QFETCH(bool, due);
    // An invalid date in the table stands for a playlist that was never refreshed.
    const std::optional<QDateTime> lastRefresh = last.isValid() ? std::optional<QDateTime>(last) : std::nullopt;
    QCOMPARE(playlist_refresh_frequency::shouldRefresh(frequency, lastRefresh, now), due);
    // The same instants in UTC give the same answer.
    const std::optional<QDateTime> lastUtc = lastRefresh ? std::optional<QDateTime>(last.toUTC()) : std::nullopt;
    // The daily rule has to convert to local time first. 23:59 and 00:01 in Paris in June are
    // 21:59 and 22:01 UTC on the same UTC date, yet the refresh is due.
    QCOMPARE(playlist_refresh_frequency::shouldRefresh(frequency, lastUtc, now.toUTC()), due);
}

void TestPlaylistRefreshSchedule::fromStorage_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<PlaylistRefreshFrequency>("expected");
    QTest::newRow("manual_only") << QVariant(QStringLiteral("manual_only")) << F::manualOnly;
    QTest::newRow("every_open") << QVariant(QStringLiteral("every_open")) << F::everyOpen;
    QTest::newRow("weekly") << QVariant(QStringLiteral("weekly")) << F::weekly;
    QTest::newRow("monthly") << QVariant(QStringLiteral("monthly")) << F::monthly;
    // Matching is exact: a different case, a trailing blank or a value that is not text falls back
    // to daily.
    QTest::newRow("Daily") << QVariant(QStringLiteral("Daily")) << F::daily;
    QTest::newRow("WEEKLY") << QVariant(QStringLiteral("WEEKLY")) << F::daily;
    QTest::newRow("weekly with blank") << QVariant(QStringLiteral("weekly ")) << F::daily;
    QTest::newRow("number") << QVariant(qlonglong(3)) << F::daily;
}

void TestPlaylistRefreshSchedule::fromStorage()
{
    QFETCH(QVariant, stored);
    QFETCH(PlaylistRefreshFrequency, expected);
    QCOMPARE(playlist_refresh_frequency::fromStorage(stored), expected);
}

void TestPlaylistRefreshSchedule::textForms()
{
    QCOMPARE(playlist_refresh_frequency::toText(F::manualOnly), QStringLiteral("PlaylistRefreshFrequency.manualOnly"));
    QCOMPARE(playlist_refresh_frequency::toStorage(F::everyOpen), QStringLiteral("every_open"));
}

void TestPlaylistRefreshSchedule::storagePerProfile()
{
    TempLocalStorage storage;
    QVERIFY(storage.ok());
    QCOMPARE(getPlaylistRefreshFrequency(*storage), F::daily);
    // With neither an id nor an active profile the call succeeds, yet no profile key appears.
    QVERIFY(runTask(setPlaylistRefreshFrequency(*storage, F::weekly)).ok());
    QVERIFY(storage.box(box_names::appPreferences).keysWithPrefix(QStringLiteral("profile:")).isEmpty());

    QVERIFY(runTask(setPlaylistRefreshFrequency(*storage, F::monthly, QStringLiteral("p1"))).ok());
    QCOMPARE(
        storage.box(box_names::appPreferences).get(QStringLiteral("profile:p1:playlist_refresh_frequency"))->toString(),
        QStringLiteral("monthly"));
    QCOMPARE(getPlaylistRefreshFrequency(*storage, QStringLiteral("p1")), F::monthly);
    // A profile without a value of its own gets the default, not the value of p1.
    QCOMPARE(getPlaylistRefreshFrequency(*storage, QStringLiteral("p2")), F::daily);
    storage->setActiveProfileScope(QStringLiteral("p1"));
    QCOMPARE(getPlaylistRefreshFrequency(*storage), F::monthly);
}

void TestPlaylistRefreshSchedule::notifiersFollowTheOpenProfile()
{
    TempLocalStorage temp;
    QVERIFY(temp.ok());
    Scope scope;
    // The storage leaves its temporary holder and goes into the scope, where the providers look it
    // up.
    LocalStorage *storage = temp.release();
    installLocalStorage(scope, storage);
    const QDateTime refreshed = QDateTime::fromMSecsSinceEpoch(1'760'000'000'000LL);
    // The values of p2 are written by explicit id before a profile is opened, so the later switch
    // has something different from p1 to show.
    QVERIFY(runTask(setPlaylistRefreshFrequency(*storage, F::manualOnly, QStringLiteral("p2"))).ok());
    QVERIFY(runTask(PlaylistState(*storage).setPlaylistLastSuccessfulRefreshAt(refreshed, QStringLiteral("p2"))).ok());
    activeProfileIdProvider(scope)->activate(QStringLiteral("p1"), *storage);

    auto *frequency = playlistRefreshFrequencyProvider(scope);
    auto *last = playlistLastSuccessfulRefreshProvider(scope);
    QCOMPARE(frequency->state(), F::daily);
    QVERIFY(!last->state());

    QVERIFY(runTask(frequency->setFrequency(F::weekly)).ok());
    QCOMPARE(frequency->state(), F::weekly);
    QCOMPARE(getPlaylistRefreshFrequency(*storage, QStringLiteral("p1")), F::weekly);

    QSignalSpy changed(last, &PlaylistLastSuccessfulRefreshNotifier::changed);
    activeProfileIdProvider(scope)->activate(QStringLiteral("p2"), *storage);
    QCOMPARE(frequency->state(), F::manualOnly);
    // A missing value becomes an invalid date and fails the comparison, instead of an empty
    // optional being dereferenced.
    QCOMPARE(last->state().value_or(QDateTime()), refreshed);
    QCOMPARE(changed.count(), 1);

    // A refresh elsewhere is read after an invalidation.
    const QDateTime later = refreshed.addDays(1);
    QVERIFY(runTask(PlaylistState(*storage).setPlaylistLastSuccessfulRefreshAt(later, QStringLiteral("p2"))).ok());
    last->invalidate();
    QCOMPARE(last->state().value_or(QDateTime()), later);
}

void TestPlaylistRefreshSchedule::setFrequencyWithoutProfileStoresNothing()
{
    TempLocalStorage temp;
    Scope scope;
    LocalStorage *storage = temp.release();
    installLocalStorage(scope, storage);
    auto *frequency = playlistRefreshFrequencyProvider(scope);
    // No profile was activated in this scope, so the task succeeds but the published state stays
    // at the default.
    QVERIFY(runTask(frequency->setFrequency(F::monthly)).ok());
    QCOMPARE(frequency->state(), F::daily);
    QVERIFY(testing::CatalogFixtureFiles::box(*storage, box_names::appPreferences)
                ->keysWithPrefix(QStringLiteral("profile:"))
                .isEmpty());
}

QTEST_GUILESS_MAIN(TestPlaylistRefreshSchedule)
#include "tst_playlist_refresh_schedule.moc"
