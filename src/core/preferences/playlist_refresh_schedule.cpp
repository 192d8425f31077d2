/*
 * Maps refresh frequencies to their stored texts, decides from the last successful refresh whether
 * a playlist is due, and reads or writes the choice under a key that belongs to a profile. Reading
 * falls back to daily on every failure it catches, whereas writing lets a closed box surface as an
 * exception. The two notifiers publish the frequency and the last refresh time of the open
 * profile, and both read again when that profile changes.
 */
#include "core/preferences/playlist_refresh_schedule.h"

#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/utils/provider.h"
#include "core/values/preference_enums.h"

#include <QPointer>

#include <array>
#include <utility>

namespace orvanel {

namespace {
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

struct FrequencyRow {
    PlaylistRefreshFrequency value;
    const char *storage;
    const char *name;
};

// The one table behind both texts of a value. rowOf falls back to index 2, so the daily row has to
// stay third. The storage texts are what saved settings are matched against; changing one makes
// settings saved under the old text read as daily.
constexpr std::array<FrequencyRow, 5> kRows {{
    {PlaylistRefreshFrequency::manualOnly, "manual_only", "manualOnly"},
    {PlaylistRefreshFrequency::everyOpen, "every_open", "everyOpen"},
    {PlaylistRefreshFrequency::daily, "daily", "daily"},
    {PlaylistRefreshFrequency::weekly, "weekly", "weekly"},
    {PlaylistRefreshFrequency::monthly, "monthly", "monthly"},
}};

// The fallback row is reached only by a value that is not one of the five enumerators, such as one
// cast from an integer.
const FrequencyRow &rowOf(PlaylistRefreshFrequency value)
{
    for (const auto &row : kRows) {
        if (row.value == value)
            return row;
    }
    return kRows[2];
}
} // namespace

namespace playlist_refresh_frequency {

QString toStorage(PlaylistRefreshFrequency value)
{
    return QString::fromLatin1(rowOf(value).storage);
}

PlaylistRefreshFrequency fromStorage(const std::optional<QVariant> &stored)
{
    if (!stored)
        return PlaylistRefreshFrequency::daily;
    const QString text = storedValueText(*stored);
    for (const auto &row : kRows) {
        if (text == QLatin1String(row.storage))
            return row.value;
    }
    return PlaylistRefreshFrequency::daily;
}

QString toText(PlaylistRefreshFrequency value)
{
    return QStringLiteral("PlaylistRefreshFrequency.") + QString::fromLatin1(rowOf(value).name);
}

// The time of day plays no part once both instants are turned into local dates: 23:59 on the 4th
// lies before 00:01 on the 5th, while 00:01 and 23:59 on the 5th are not before one another.
bool _isBeforeLocalDate(const QDateTime &a, const QDateTime &b)
{
    const QDate da = a.toLocalTime().date();
    const QDate db = b.toLocalTime().date();
    if (da.year() != db.year())
        return da.year() < db.year();
    if (da.month() != db.month())
        return da.month() < db.month();
    return da.day() < db.day();
}

bool shouldRefresh(PlaylistRefreshFrequency value, const std::optional<QDateTime> &last, const QDateTime &now)
{
    // These two are settled before the last refresh is looked at, so manualOnly answers false even
    // for a playlist that has never been refreshed.
    switch (value) {
    case PlaylistRefreshFrequency::manualOnly:
        return false;
    case PlaylistRefreshFrequency::everyOpen:
        return true;
    default:
        break;
    }
    if (!last)
        return true;
    // Daily goes by the calendar, not by 24 hours: a refresh at 23:50 is due again at 00:10,
    // twenty minutes later, but one at 00:10 is not due at 23:50 the same day.
    if (value == PlaylistRefreshFrequency::daily)
        return _isBeforeLocalDate(*last, now);
    // Instants, not wall times: a daylight-saving change in between adds or removes no hour.
    const qint64 elapsedMs = now.toMSecsSinceEpoch() - last->toMSecsSinceEpoch();
    const qint64 wholeDays = elapsedMs / kDayMs; // truncates toward zero
    // Weekly needs 7 * 86,400,000 = 604,800,000 ms; after 6 days and 23 hours the division gives
    // 6, so it is not yet due. Monthly is 30 such days, whatever the length of the month. A last
    // refresh that lies in the future gives zero or less and is not due.
    return wholeDays >= (value == PlaylistRefreshFrequency::weekly ? 7 : 30);
}

} // namespace playlist_refresh_frequency

PlaylistRefreshFrequency getPlaylistRefreshFrequency(
    const LocalStorage &storage, const std::optional<QString> &profileId)
{
    // Covers the key, the box and the conversion together, so that a standard exception from any
    // of them ends in the default and does not reach the notifier constructor that calls this.
    try {
        const auto key = storage.profilePreferenceKey(playlist_state_keys::refreshFrequency, profileId);
        Box *prefs = StorageBoxes::of(storage, box_names::appPreferences);
        if (!key || !prefs)
            return PlaylistRefreshFrequency::daily;
        auto value = prefs->get(*key);
        if (!value || !value->isValid())
            return PlaylistRefreshFrequency::daily;
        return playlist_refresh_frequency::fromStorage(value);
    } catch (const std::exception &) {
        return PlaylistRefreshFrequency::daily;
    }
}

QCoro::Task<> setPlaylistRefreshFrequency(
    LocalStorage &storage, PlaylistRefreshFrequency frequency, std::optional<QString> profileId)
{
    // The key is tested before the box: without a profile the call ends quietly even if the box is
    // closed, while a known profile with a closed box throws to whoever awaits the task.
    const auto key = storage.profilePreferenceKey(playlist_state_keys::refreshFrequency, profileId);
    if (!key)
        co_return;
    Box *prefs = StorageBoxes::of(storage, box_names::appPreferences);
    if (!prefs)
        throw BoxNotOpenError(QStringLiteral("Box app_preferences is not open"));
    co_await prefs->put(*key, playlist_refresh_frequency::toStorage(frequency));
}

// --- Notifiers ---------------------------------------------------------------------------

namespace {
std::optional<QString> openProfileId(Scope &scope)
{
    return activeProfileIdProvider(scope)->state();
}
} // namespace

PlaylistRefreshFrequencyNotifier::PlaylistRefreshFrequencyNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(getPlaylistRefreshFrequency(storage(), openProfileId(scope)))
{
    connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this,
        &PlaylistRefreshFrequencyNotifier::invalidate);
}

void PlaylistRefreshFrequencyNotifier::invalidate()
{
    assign(m_state, getPlaylistRefreshFrequency(storage(), openProfileId(scope())));
}

QCoro::Task<> PlaylistRefreshFrequencyNotifier::setFrequency(PlaylistRefreshFrequency frequency)
{
    QPointer<PlaylistRefreshFrequencyNotifier> self(this);
    // Profile and storage are taken before the write suspends, so the write and the read after it
    // use the same ones.
    const std::optional<QString> profileId = openProfileId(scope());
    LocalStorage &store = storage();
    co_await setPlaylistRefreshFrequency(store, frequency, profileId);
    if (!self)
        co_return;
    // Publishes what the storage holds and not the argument, so a call that wrote nothing does not
    // show the requested frequency as if it had been saved.
    assign(m_state, getPlaylistRefreshFrequency(store, profileId));
}

// Only a change of profile is followed here. A newer refresh time for the same profile is picked
// up when invalidate() is called.
PlaylistLastSuccessfulRefreshNotifier::PlaylistLastSuccessfulRefreshNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent)
{
    m_state = PlaylistState(storage()).getPlaylistLastSuccessfulRefreshAt(openProfileId(scope));
    connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this,
        &PlaylistLastSuccessfulRefreshNotifier::invalidate);
}

void PlaylistLastSuccessfulRefreshNotifier::invalidate()
{
    assign(m_state, PlaylistState(storage()).getPlaylistLastSuccessfulRefreshAt(openProfileId(scope())));
}

PlaylistRefreshFrequencyNotifier *playlistRefreshFrequencyProvider(Scope &scope)
{
    return scope.get<PlaylistRefreshFrequencyNotifier>(QStringLiteral("playlistRefreshFrequencyProvider"),
        [](Scope &owner) { return new PlaylistRefreshFrequencyNotifier(owner, &owner); });
}

PlaylistLastSuccessfulRefreshNotifier *playlistLastSuccessfulRefreshProvider(Scope &scope)
{
    return scope.get<PlaylistLastSuccessfulRefreshNotifier>(QStringLiteral("playlistLastSuccessfulRefreshProvider"),
        [](Scope &owner) { return new PlaylistLastSuccessfulRefreshNotifier(owner, &owner); });
}

} // namespace orvanel
