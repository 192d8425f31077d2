#pragma once

// The local side of the preference exchange with the account: the 19-record preference
// snapshot, the per-profile memory of which stored values changed since the account last
// had them (hashes, so nothing secret or large is kept), and the apply of the account's
// values. The history metadata travels as one of the preferences.

#include "core/storage/profile_target.h"
#include "core/utils/clock.h"
#include "core/values/backend_models.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// One tracked key: `synced` is the hash of the value the account has, `observed` the hash
// of the local value seen last, `localAt` when the local value first differed (ms since
// the epoch).
struct PreferenceSyncRecord {
    std::optional<qint64> localAt;
    qint64 observed = 0;
    qint64 synced = 0;
    bool operator==(const PreferenceSyncRecord &) const = default;
};
using PreferenceSyncMap = QMap<QString, PreferenceSyncRecord>;

class PreferenceSyncState {
public:
    // The per-profile preference key of the state.
    static const QString kStateKey;

    explicit PreferenceSyncState(LocalStorage &storage, Clock &clock = Clock::system());
    PreferenceSyncState(ProfileTarget target, Clock &clock = Clock::system());

    const ProfileTarget &target() const { return m_target; }
    Clock &clock() const { return *m_clock; }

    // 64-bit FNV-1a over the value's UTF-16 units and one line feed, as a signed integer.
    static qint64 preferenceValueHash(const QString &value);
    // Every snapshot key except "history_metadata" and "genre_affinity".
    static bool isTrackedKey(const QString &key);

    QList<BackendPreference> getBackendPreferencesSnapshot() const;
    // JSON text of the history metadata list, newest first ("[]" for none).
    QString backendHistoryMetadataSnapshot() const;

    // Pending keys with the local time of their change; records first-seen keys as synced.
    QCoro::Task<QMap<QString, QDateTime>> refreshPendingPreferenceChanges() const;
    QCoro::Task<> markPreferencesSynced(QList<BackendPreference> preferences) const;
    // Applies the account's values unless a local change is newer; answers the keys kept.
    QCoro::Task<QSet<QString>> applyBackendPreferences(QList<BackendPreference> preferences) const;

    // Unreadable or absent: empty.
    PreferenceSyncMap readPreferenceSyncState() const;
    QCoro::Task<> writePreferenceSyncState(PreferenceSyncMap state) const;
    static QByteArray encodeState(const PreferenceSyncMap &state);
    static PreferenceSyncMap decodeState(const QString &text);

    // Patches names, posters, extensions and series ids of existing local entries (under the
    // history lock); creates nothing.
    QCoro::Task<> applyBackendHistoryMetadata(QString text) const;

private:
    ProfileTarget m_target;
    Clock *m_clock;
};

} // namespace orvanel
