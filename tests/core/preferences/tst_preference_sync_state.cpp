/*
 * Checks how local preferences are reconciled with those of the account.
 * refreshPendingPreferenceChanges compares the current values with the hashes stored for the
 * profile and returns the keys changed locally, each with the time of its change.
 * applyBackendPreferences writes the account's records, except where a pending local change wins,
 * and returns the keys it kept local. The first refresh sets the baseline, so tests of pending
 * changes call refresh() before they alter a value. Watch-history metadata takes a path of its
 * own, which completes existing entries and records no hashes. Time comes from a FakeClock, so
 * stamps can be compared exactly.
 */
#include "core/preferences/preference_sync_state.h"
#include "core/storage/profile_data/hidden_category_store.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/values/preference_sync_values.h"

#include "history_entry_rows.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "whole_number_cases.h"

#include <QtTest>

#include <limits>

using namespace orvanel;
using orvanel::testing::runTask;
using orvanel::testing::TempLocalStorage;

namespace {
// Builds a record as the account would deliver it. Without a time it loses to a pending local
// value.
BackendPreference account(const QString &key, const QString &value, std::optional<QDateTime> updatedAt = std::nullopt)
{
    BackendPreference p;
    p.key = key;
    p.value = value;
    p.updatedAt = std::move(updatedAt);
    return p;
}

// The marker separates an absent key from one whose value is empty, as genre_affinity can be.
QString valueOf(const QList<BackendPreference> &snapshot, const QString &key)
{
    for (const auto &p : snapshot) {
        if (p.key == key)
            return p.value;
    }
    return QStringLiteral("<missing>");
}
} // namespace

class PreferenceSyncStateTest : public QObject {
    Q_OBJECT

private:
    // The members are rebuilt by init for each test. m_sync is made from the other two and
    // declared last, so it is also destroyed first.
    std::unique_ptr<TempLocalStorage> m_storage;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<PreferenceSyncState> m_sync;

    LocalStorage &storage() { return **m_storage; }
    Box &prefs() { return m_storage->box(box_names::appPreferences); }
    PreferenceSyncMap state() { return m_sync->readPreferenceSyncState(); }
    // A failed task becomes a map holding "<failed>", so a test expecting an empty result fails
    // instead of taking the error for "nothing pending".
    QMap<QString, QDateTime> refresh()
    {
        auto result = runTask(m_sync->refreshPendingPreferenceChanges());
        return result.ok() ? *result.value : QMap<QString, QDateTime> {{"<failed>", {}}};
    }
    // Returns the keys whose local value was kept. A failure shows up as a "<failed>" entry here
    // too.
    QSet<QString> apply(const QList<BackendPreference> &records)
    {
        auto result = runTask(m_sync->applyBackendPreferences(records));
        return result.ok() ? *result.value : QSet<QString> {"<failed>"};
    }

private Q_SLOTS:
    void init()
    {
        m_storage = std::make_unique<TempLocalStorage>();
        QVERIFY(m_storage->ok());
        // Puts the sync state under the key profile:p1:preference_sync_state, which several tests
        // read or overwrite directly.
        storage().setActiveProfileScope(QStringLiteral("p1"));
        m_clock = std::make_unique<FakeClock>();
        m_sync = std::make_unique<PreferenceSyncState>(storage(), *m_clock);
    }
    void cleanup()
    {
        // The sync object goes before the storage it was built on.
        m_sync.reset();
        m_storage.reset();
    }

    void valueHashIsFnv1a64WithALineFeed()
    {
        // A literal pins the hash. Hashes are stored and compared on later refreshes, so a
        // different algorithm would make recorded values look changed although nobody touched
        // them.
        QCOMPARE(PreferenceSyncState::preferenceValueHash("abc"), Q_INT64_C(-281561271495081101));
    }

    // Hashes come back exactly, never through a double.
    void stateRoundTripsExactly_data()
    {
        QTest::addColumn<qint64>("synced");
        QTest::addColumn<qint64>("observed");
        QTest::addRow("abc") << PreferenceSyncState::preferenceValueHash("abc") << qint64(1);
        QTest::addRow("extremes") << std::numeric_limits<qint64>::min() << std::numeric_limits<qint64>::max();
        // 2^53 + 1 is the first positive whole number a double cannot hold: it would come back as
        // 9007199254740992.
        QTest::addRow("above 2^53") << Q_INT64_C(9007199254740993) << Q_INT64_C(-9007199254740993);
    }
    void stateRoundTripsExactly()
    {
        QFETCH(qint64, synced);
        QFETCH(qint64, observed);
        PreferenceSyncMap map;
        map.insert("k", PreferenceSyncRecord {Q_INT64_C(1767225600123), observed, synced});
        map.insert("j", PreferenceSyncRecord {std::nullopt, synced, synced});
        QVERIFY(runTask(m_sync->writePreferenceSyncState(map)).ok());
        QCOMPARE(state(), map);
        const QString text = prefs().get("profile:p1:preference_sync_state")->toString();
        // Records are written in key order, so j comes first although it was inserted second. It
        // has no local time, and its text holds only the two hashes.
        QVERIFY(text.startsWith(QStringLiteral("{\"j\":{\"s\":%1,\"o\":%1},\"k\":{\"s\":").arg(synced)));
    }

    void unreadableStateIsEmpty_data()
    {
        // Each row is a stored value that has to read as an empty state rather than as an error.
        QTest::addColumn<QVariant>("stored");
        QTest::addRow("not json") << QVariant("{\"k\":");
        QTest::addRow("a list") << QVariant("[1]");
        QTest::addRow("not text") << QVariant(qlonglong(4));
        // One hash that is not a whole number discards the state; it is not rounded to 1 or 2.
        QTest::addRow("real hashes") << QVariant("{\"k\":{\"s\":1.5,\"o\":1}}");
    }
    void unreadableStateIsEmpty()
    {
        QFETCH(QVariant, stored);
        QVERIFY(runTask(prefs().put("profile:p1:preference_sync_state", stored)).ok());
        QVERIFY(state().isEmpty());
    }

    void snapshotHasNineteenRecordsInOrder()
    {
        // A set has no order of its own, so the snapshot sorts the ids as text, giving "12", "7",
        // "a". That keeps the rendering, and therefore its hash, the same for equal sets.
        const QSet<QString> hidden {"7", "12", "a"};
        QVERIFY(runTask(HiddenCategoryStore(storage()).setHiddenVodCategoryIds(hidden)).ok());
        // Here the order is the setting itself, so "9" stays before "3" in the snapshot.
        const QStringList order {"9", "3"};
        QVERIFY(runTask(HiddenCategoryStore(storage()).setLiveCategoryOrderIds(order)).ok());
        // This one setting shows up twice below: as tmdb_lang and, since no languages are stored,
        // as the single preferred language.
        QVERIFY(runTask(storage().setAppLanguageMode(AppLanguageMode::spanish)).ok());
        QVERIFY(runTask(storage().setCatalogSubtitlePreference(CatalogSubtitlePreference::english)).ok());
        const auto snapshot = m_sync->getBackendPreferencesSnapshot();
        QStringList keys;
        for (const auto &p : snapshot) {
            keys.append(p.key);
            // The snapshot carries values only; times of change come from the refresh.
            QVERIFY(!p.updatedAt);
        }
        QCOMPARE(keys,
            (QStringList {"tmdb_lang", "ambient_background_hover", "app_appearance_mode", "live_stream_ext",
                "epg_visible_for_live", "hidden_vod_category_ids", "hidden_series_category_ids",
                "hidden_live_category_ids", "vod_category_order_ids", "series_category_order_ids",
                "live_category_order_ids", "playback_buffer_mb", "catalog_preferred_languages",
                "catalog_audio_preference", "catalog_subtitle_preference", "catalog_quality_preference",
                "catalog_show_raw_iptv_sources", "genre_affinity", "history_metadata"}));
        QCOMPARE(valueOf(snapshot, "tmdb_lang"), QStringLiteral("es-ES"));
        QCOMPARE(valueOf(snapshot, "ambient_background_hover"), QStringLiteral("true"));
        QCOMPARE(valueOf(snapshot, "app_appearance_mode"), QStringLiteral("dark"));
        QCOMPARE(valueOf(snapshot, "hidden_vod_category_ids"), QStringLiteral("[\"12\",\"7\",\"a\"]"));
        QCOMPARE(valueOf(snapshot, "hidden_series_category_ids"), QStringLiteral("[]"));
        QCOMPARE(valueOf(snapshot, "live_category_order_ids"), QStringLiteral("[\"9\",\"3\"]"));
        QCOMPARE(valueOf(snapshot, "playback_buffer_mb"), QStringLiteral("48"));
        QCOMPARE(valueOf(snapshot, "catalog_preferred_languages"), QStringLiteral("[\"es-ES\"]"));
        QCOMPARE(valueOf(snapshot, "catalog_subtitle_preference"), QStringLiteral("english"));
        QCOMPARE(valueOf(snapshot, "catalog_show_raw_iptv_sources"), QStringLiteral("false"));
        // With nothing stored the value is empty text, not a missing record, whereas the history
        // metadata is an empty list.
        QCOMPARE(valueOf(snapshot, "genre_affinity"), QString());
        QCOMPARE(valueOf(snapshot, "history_metadata"), QStringLiteral("[]"));
    }

    void historyMetadataSnapshot()
    {
        const WatchHistoryStore history(storage(), *m_clock);
        // The name is trimmed, the poster text "null" counts as none and is left out, the type
        // movie is sent as vod, and the id becomes text.
        QVERIFY(runTask(history.addToHistory("movie", 5, " Film ", QString("null"), "mp4")).ok());
        // Gives the entries different timestamps, since the list comes out newest first.
        m_clock->advance(Millis(10));
        QVERIFY(runTask(history.addToHistory("series", 9, "Ep", QString("http://p/9.jpg"), " ", 77)).ok());
        m_clock->advance(Millis(10));
        // Put into the box directly, with a name that reads as none and no poster or extension.
        // Nothing is left to tell about this entry, so it does not appear in the metadata.
        QVariantMap bare;
        bare.insert("type", "movie");
        bare.insert("id", 6);
        bare.insert("name", "NULL");
        bare.insert("timestamp", qlonglong(1));
        QVERIFY(runTask(m_storage->box(box_names::watchHistory).put("p1|movie_6", bare)).ok());
        QCOMPARE(m_sync->backendHistoryMetadataSnapshot(),
            QStringLiteral(
                "[{\"type\":\"series\",\"item_id\":\"9\",\"name\":\"Ep\",\"poster\":\"http://p/9.jpg\","
                "\"series_id\":77},{\"type\":\"vod\",\"item_id\":\"5\",\"name\":\"Film\",\"ext\":\"mp4\"}]"));
    }

    void firstRefreshRecordsEverythingAsSynced()
    {
        QVERIFY(refresh().isEmpty());
        const PreferenceSyncMap recorded = state();
        // The snapshot's nineteen records less the two below, which are not tracked.
        QCOMPARE(recorded.size(), 17);
        QVERIFY(!recorded.contains("genre_affinity"));
        QVERIFY(!recorded.contains("history_metadata"));
        const auto buffer = recorded.value("playback_buffer_mb");
        // The hash is taken of the text in the snapshot, not of the stored number.
        QCOMPARE(buffer.synced, PreferenceSyncState::preferenceValueHash("48"));
        QCOMPARE(buffer.observed, buffer.synced);
        QVERIFY(!buffer.localAt);
    }

    void pendingKeepsTheTimeOfTheFirstRefresh()
    {
        QVERIFY(refresh().isEmpty());
        QVERIFY(runTask(storage().setPlaybackBufferMegabytes(64)).ok());
        // The time stamped is that of the refresh that notices the change. The clock has not moved
        // since the write, so the two are equal here.
        const QDateTime first = m_clock->now();
        QCOMPARE(refresh(), (QMap<QString, QDateTime> {{"playback_buffer_mb", first}}));
        m_clock->advance(Millis(60000));
        // A minute later the value is still the one last observed, so the first time stands.
        // Stamping again on each refresh would make an old change look newer than the account's
        // value.
        QCOMPARE(refresh(), (QMap<QString, QDateTime> {{"playback_buffer_mb", first}}));
        // A further change moves the time to the refresh that sees it.
        QVERIFY(runTask(storage().setPlaybackBufferMegabytes(96)).ok());
        QCOMPARE(refresh(), (QMap<QString, QDateTime> {{"playback_buffer_mb", m_clock->now()}}));
        // Back to the synced value: not pending, and the record loses its time.
        QVERIFY(runTask(storage().setPlaybackBufferMegabytes(48)).ok());
        QVERIFY(refresh().isEmpty());
        QVERIFY(!state().value("playback_buffer_mb").localAt);
    }

    void unreadableStateForgetsLocalChanges()
    {
        QVERIFY(refresh().isEmpty());
        // No refresh runs between this change and the damage to the state, so nothing has recorded
        // it as pending.
        QVERIFY(runTask(storage().setEpgVisibleForLive(false)).ok());
        QVERIFY(runTask(prefs().put("profile:p1:preference_sync_state", QStringLiteral("garbage"))).ok());
        // The refresh starts again from an empty state and records the current value, false, as
        // synced. The local change is therefore no longer reported.
        QVERIFY(refresh().isEmpty());
    }

    void withoutProfileNothingIsTracked()
    {
        storage().setActiveProfileScope(std::nullopt);
        QVERIFY(refresh().isEmpty());
        // Marking succeeds without a profile but must not leave a state behind.
        QVERIFY(runTask(m_sync->markPreferencesSynced(m_sync->getBackendPreferencesSnapshot())).ok());
        // Compares only the end of the key, so a state stored under whatever profile prefix would
        // be found too.
        for (const QString &key : prefs().keys())
            QVERIFY2(!key.endsWith("preference_sync_state"), qPrintable(key));
    }

    // Only a strictly earlier (or missing) account time loses to a pending local value.
    void pendingLocalValueAgainstAccountTimes_data()
    {
        QTest::addColumn<int>("accountOffsetMs"); // from the local change; INT_MIN: no time
        QTest::addColumn<bool>("kept");
        QTest::addRow("no account time") << std::numeric_limits<int>::min() << true;
        QTest::addRow("earlier") << -1 << true;
        QTest::addRow("equal") << 0 << false;
        QTest::addRow("later") << 1 << false;
    }
    void pendingLocalValueAgainstAccountTimes()
    {
        QFETCH(int, accountOffsetMs);
        QFETCH(bool, kept);
        QVERIFY(refresh().isEmpty());
        QVERIFY(runTask(storage().setPlaybackBufferMegabytes(64)).ok());
        // The next refresh stamps the change with this same time, because the clock stands still
        // until after it.
        const QDateTime changedAt = m_clock->now();
        QVERIFY(!refresh().isEmpty());
        // Moves the present away from the change, so that an implementation comparing with the
        // current time would fail the later row.
        m_clock->advance(Millis(5000));
        const auto at = accountOffsetMs == std::numeric_limits<int>::min()
            ? std::nullopt
            : std::optional<QDateTime>(changedAt.addMSecs(accountOffsetMs).toUTC());
        // The account says 32 and the device 64, so the stored number shows which side won.
        const QSet<QString> keptKeys = apply({account("playback_buffer_mb", "32", at)});
        QCOMPARE(keptKeys, kept ? QSet<QString> {"playback_buffer_mb"} : QSet<QString> {});
        QCOMPARE(storage().getPlaybackBufferMegabytes(), kept ? 64 : 32);
        // A local value that won stays pending, and one that lost is synced with the account's 32.
        QCOMPARE(refresh().contains("playback_buffer_mb"), kept);
    }

    void accountTextsAreApplied_data()
    {
        // Each row applies one account text to otherwise default settings and names the value the
        // snapshot then shows.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("snapshotValue"); // the local rendering afterwards
        // Surrounding blanks and case are ignored for "true". Other text, such as "yes" in the
        // next row, means false.
        QTest::addRow("TRUE with spaces") << "epg_visible_for_live"
                                          << " TRUE "
                                          << "true";
        QTest::addRow("yes is false") << "epg_visible_for_live"
                                      << "yes"
                                      << "false";
        QTest::addRow("json true") << "catalog_show_raw_iptv_sources"
                                   << "true"
                                   << "true";
        // Text that is not a number and a number that is not an allowed size both end as 48, as it
        // would be without the record.
        QTest::addRow("buffer not a number") << "playback_buffer_mb"
                                             << "big"
                                             << "48";
        QTest::addRow("buffer not allowed") << "playback_buffer_mb"
                                            << "100"
                                            << "48";
        QTest::addRow("buffer allowed") << "playback_buffer_mb"
                                        << " 96 "
                                        << "96";
        // The French word is accepted for the light theme, trimmed and in any case; an unknown
        // word gives dark.
        QTest::addRow("appearance clair") << "app_appearance_mode"
                                          << " Clair "
                                          << "light";
        QTest::addRow("appearance other") << "app_appearance_mode"
                                          << "blue"
                                          << "dark";
        QTest::addRow("extension") << "live_stream_ext"
                                   << "m3u8"
                                   << "m3u8";
        // The number 3 and the text "1" both become text ids, sorted because the hidden ids form a
        // set.
        QTest::addRow("hidden from json") << "hidden_series_category_ids"
                                          << "[3,\"1\"]"
                                          << "[\"1\",\"3\"]";
        // Text that is not a JSON list is split at commas, with blanks trimmed and empty parts
        // dropped.
        QTest::addRow("hidden from commas") << "hidden_live_category_ids"
                                            << " b, a,,c "
                                            << "[\"a\",\"b\",\"c\"]";
        // The order given is kept and the second 12 is dropped, so 12, 7, 12 becomes 12, 7.
        QTest::addRow("order from commas") << "vod_category_order_ids"
                                           << " 12 ,7,12,"
                                           << "[\"12\",\"7\"]";
        QTest::addRow("languages") << "catalog_preferred_languages"
                                   << "fr_CA,de"
                                   << "[\"fr-FR\",\"de-DE\"]";
        QTest::addRow("audio") << "catalog_audio_preference"
                               << "dubbed_if_available"
                               << "dubbed_if_available";
        QTest::addRow("quality unknown") << "catalog_quality_preference"
                                         << "ultra"
                                         << "automatic";
        // The language is derived from the application's own, so the account's record is accepted
        // but changes nothing.
        QTest::addRow("tmdb language is not stored") << "tmdb_lang"
                                                     << "fr-FR"
                                                     << "en-US";
        // Passed on exactly as received, with its outer blanks.
        QTest::addRow("genre affinity untrimmed") << "genre_affinity"
                                                  << " {\"28\":2} "
                                                  << " {\"28\":2} ";
    }
    void accountTextsAreApplied()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, snapshotValue);
        // Sets the baseline, so the account's record meets no pending change and the result below
        // is empty.
        QVERIFY(refresh().isEmpty());
        QVERIFY(apply({account(key, text)}).isEmpty());
        QCOMPARE(valueOf(m_sync->getBackendPreferencesSnapshot(), key), snapshotValue);
        // Marked synced with the local rendering, so nothing is pending afterwards.
        QVERIFY(refresh().isEmpty());
        // For " TRUE " the recorded hash is that of "true". Hashing the account's own text would
        // make the next refresh report a local change nobody made.
        if (PreferenceSyncState::isTrackedKey(key))
            QCOMPARE(state().value(key).synced, PreferenceSyncState::preferenceValueHash(snapshotValue));
    }

    void blankGenreAffinityLeavesTheStoredOne()
    {
        QVERIFY(runTask(storage().setGenreAffinity("{\"18\":1}")).ok());
        // Text of blanks only is skipped, so it cannot wipe the stored value; the key is not
        // reported as kept either.
        QVERIFY(apply({account("genre_affinity", "   ")}).isEmpty());
        QCOMPARE(storage().getGenreAffinity(), QStringLiteral("{\"18\":1}"));
    }

    // They never enter the state, so they are never pending and always applied.
    void genreAffinityAndHistoryMetadataAlwaysApply()
    {
        QVERIFY(runTask(storage().setGenreAffinity("local")).ok());
        QVERIFY(refresh().isEmpty());
        // Both records carry the time zero. For a tracked key with a pending change that would be
        // earlier and lose, but here the account's value is still applied.
        const QSet<QString> kept
            = apply({account("genre_affinity", "remote", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)),
                account("history_metadata", "[]", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))});
        QVERIFY(kept.isEmpty());
        QCOMPARE(storage().getGenreAffinity(), QStringLiteral("remote"));
    }

    // The playlist an entry was played from travels with its metadata, so another device
    // completes the entry only under that playlist.
    void historyMetadataCarriesThePlaylist()
    {
        const WatchHistoryStore history(storage(), *m_clock);
        QVERIFY(runTask(history.addToHistory("movie", 5, "Film", std::nullopt, "mp4", std::nullopt, "PL-A")).ok());
        m_clock->advance(Millis(10));
        QVERIFY(runTask(history.addToHistory("movie", 6, "Other", std::nullopt, "mp4")).ok());
        // The entry played without a known playlist simply has no playlist field; it is not sent
        // as an empty one.
        QCOMPARE(m_sync->backendHistoryMetadataSnapshot(),
            QStringLiteral("[{\"type\":\"vod\",\"item_id\":\"6\",\"name\":\"Other\",\"ext\":\"mp4\"},"
                           "{\"type\":\"vod\",\"item_id\":\"5\",\"name\":\"Film\",\"ext\":\"mp4\","
                           "\"playlist\":\"PL-A\"}]"));

        QVERIFY(runTask(m_sync->applyBackendHistoryMetadata(QStringLiteral(
                            "[{\"type\":\"vod\",\"item_id\":\"6\",\"name\":\"Other\",\"playlist\":\"PL-B\"},"
                            "{\"type\":\"vod\",\"item_id\":\"5\",\"name\":\"Film\"}]")))
                    .ok());
        Box &box = m_storage->box(box_names::watchHistory);
        // The entry had no playlist, so it takes the one named by the account.
        QCOMPARE(box.get("p1|movie_6")->toMap().value("playlist").toString(), QStringLiteral("PL-B"));
        // Metadata that names no playlist leaves the entry's own.
        QCOMPARE(box.get("p1|movie_5")->toMap().value("playlist").toString(), QStringLiteral("PL-A"));
        // A later play that knows no playlist is of the entry's title: the entry keeps its own.
        QVERIFY(runTask(history.addToHistory("movie", 5, "Film", std::nullopt, "mp4")).ok());
        QCOMPARE(box.get("p1|movie_5")->toMap().value("playlist").toString(), QStringLiteral("PL-A"));
    }

    // Two playlists reuse the movie id 7: A's entry, B's, and a newer one an account merge made
    // before the metadata said whose it is. An item reaches its playlist's entry (which takes
    // over the merged watch), else the entry naming none; never another playlist's.
    void historyMetadataReachesItsPlaylistsEntry_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected");
        // B's entry takes the new name and the 0.3 of the entry naming no playlist, which then
        // disappears, so three rows become two.
        QTest::addRow("B's item") << "\"name\":\"Other 2\",\"playlist\":\"B\""
                                  << "Other 2@B=0.3, Jardin@A=0.1";
        QTest::addRow("A's item") << "\"name\":\"Jardin 2\",\"playlist\":\"A\""
                                  << "Jardin 2@A=0.3, Other@B=0.2";
        // C has no entry of its own, so the one naming no playlist becomes C's, and three rows
        // remain.
        QTest::addRow("a third playlist's item") << "\"name\":\"Third\",\"playlist\":\"C\""
                                                 << "Third@C=0.3, Other@B=0.2, Jardin@A=0.1";
        QTest::addRow("an item naming no playlist") << "\"name\":\"Named\""
                                                    << "Named@-=0.3, Other@B=0.2, Jardin@A=0.1";
    }
    void historyMetadataReachesItsPlaylistsEntry()
    {
        QFETCH(QString, item);
        QFETCH(QString, expected);
        Box &box = m_storage->box(box_names::watchHistory);
        // A row reads playlist, name, timestamp, progress, with "-" for no playlist. The expected
        // texts read name@playlist=progress, newest first.
        testing::putHistoryRows(box, "p1", "movie", 7, "A:Jardin:100:0.1, B:Other:200:0.2, -:Movie_7:300:0.3");
        QVERIFY(runTask(
            m_sync->applyBackendHistoryMetadata(QStringLiteral("[{\"type\":\"vod\",\"item_id\":\"7\",%1}]").arg(item)))
                    .ok());
        QCOMPARE(testing::describeHistory(WatchHistoryStore(storage()).getWatchHistory()), expected);
    }

    // The account's history keeps the newest entry of an id: its metadata goes with it.
    void historyMetadataOfTheNewestEntryOfAnId()
    {
        Box &box = m_storage->box(box_names::watchHistory);
        testing::putHistoryRows(box, "p1", "movie", 7, "A:Jardin:100:0.1, B:Other:200:0.2");
        // B's entry, at 200, is newer than A's, at 100, so a single item goes out and Jardin is
        // not mentioned.
        QCOMPARE(m_sync->backendHistoryMetadataSnapshot(),
            QStringLiteral("[{\"type\":\"vod\",\"item_id\":\"7\",\"name\":\"Other\",\"series_id\":7,"
                           "\"playlist\":\"B\"}]"));
    }

    void historyMetadataPatchesOnlyExistingEntries()
    {
        const WatchHistoryStore history(storage(), *m_clock);
        QVERIFY(runTask(history.addToHistory("movie", 5, "Old", std::nullopt, "mp4")).ok());
        QVERIFY(runTask(history.addToHistory("series", 8, "Ep", std::nullopt, "mkv")).ok());
        const qint64 stamp = m_clock->nowMsSinceEpoch();
        // Moves the clock on, so that a patch which also renewed the timestamp would be noticed.
        m_clock->advance(Millis(1000));
        // The first item trims its name and ignores the "null" poster and the empty extension. The
        // second has a null item_id, so its id 8 is used. The rest must change nothing: no stored
        // entry matches item 6 or the live channel, and 4 and "x" are not objects.
        const QString metadata = QStringLiteral(
            "[{\"type\":\"vod\",\"item_id\":\"5\",\"name\":\" New \",\"poster\":\"null\",\"ext\":\"\"},"
            "{\"type\":\"series\",\"item_id\":null,\"id\":8,\"seriesId\":\"31\"},"
            "{\"type\":\"vod\",\"item_id\":\"6\",\"name\":\"Ghost\"},"
            "{\"type\":\"live\",\"item_id\":\"1\",\"name\":\"Ch\"}, 4, \"x\"]");
        QVERIFY(runTask(m_sync->applyBackendHistoryMetadata(metadata)).ok());
        Box &box = m_storage->box(box_names::watchHistory);
        // Patching adds no entry for an item this device has never played.
        QCOMPARE(box.keys(), (QStringList {"p1|movie_5", "p1|series_8"}));
        const QVariantMap movie = box.get("p1|movie_5")->toMap();
        QCOMPARE(movie.value("name"), QVariant("New"));
        QVERIFY(!movie.value("poster").isValid()); // "null" counts as absent: the stored null stays
        QCOMPARE(movie.value("ext"), QVariant("mp4"));
        QCOMPARE(movie.value("timestamp").toLongLong(), stamp);
        // The id arrived as the text "31" and reads back as a number.
        QCOMPARE(box.get("p1|series_8")->toMap().value("seriesId").toLongLong(), 31);
        // Metadata that is JSON but not a list is ignored without an error.
        QVERIFY(runTask(m_sync->applyBackendHistoryMetadata("{\"not\":\"a list\"}")).ok());
    }

    // The account synchronisation applies a pulled profile through a view while another
    // profile stays open.
    void appliesToTheViewedProfile()
    {
        // The sync object is built on the view of p2, while p1 stays the active profile of the
        // storage underneath.
        const auto result = runTask(storage().withProfileScope(QStringLiteral("p2"), [this](ProfileStorage view) {
            return PreferenceSyncState(ProfileTarget(storage(), view), *m_clock)
                .applyBackendPreferences(
                    {account("hidden_vod_category_ids", "[\"5\"]"), account("genre_affinity", "{\"12\":1}")});
        }));
        QVERIFY(result.ok());
        QVERIFY(result.value->isEmpty());
        // The account's key and the stored key differ in word order: hidden_vod_category_ids is
        // kept as vod_hidden_category_ids.
        QCOMPARE(prefs().get("profile:p2:vod_hidden_category_ids")->toString(), QStringLiteral("[\"5\"]"));
        QCOMPARE(storage().forProfile("p2").getGenreAffinity(), QStringLiteral("{\"12\":1}"));
        // Applying records writes the sync state of the viewed profile even though no refresh ran
        // before.
        QVERIFY(prefs().contains("profile:p2:preference_sync_state"));
        // These reads go through the active profile and show that nothing leaked into p1.
        QVERIFY(HiddenCategoryStore(storage()).getHiddenVodCategoryIds().isEmpty());
        QVERIFY(!storage().getGenreAffinity());
        QVERIFY(!prefs().contains("profile:p1:preference_sync_state"));
    }

    void valueReaders()
    {
        using namespace sync_values;
        // Reals are cut toward zero, so 7.9 gives 7 and -7.9 gives -7, where rounding down would
        // give -8.
        QCOMPARE(readIntValue(QVariant(7.9)), 7);
        QCOMPARE(readIntValue(QVariant(-7.9)), -7);
        QCOMPARE(readIntValue(QVariant(" 42 ")), 42);
        // Text has to be a number as a whole once trimmed: "4x" gives 0, not 4. A boolean is not
        // taken for 1 either.
        QCOMPARE(readIntValue(QVariant("4x")), 0);
        QCOMPARE(readIntValue(QVariant(true)), 0);
        QCOMPARE(readDoubleValue(QVariant(qlonglong(3))), 3.0);
        QCOMPARE(readDoubleValue(QVariant("0.25")), 0.25);
        QCOMPARE(readDoubleValue(QVariant()), 0.0);
        // The word null, trimmed and in any case, counts as no value, while a number is turned
        // into text.
        QCOMPARE(readOptionalStringValue(QVariant(" Null ")), std::nullopt);
        QCOMPARE(readOptionalStringValue(QVariant(qlonglong(12))), std::optional<QString>("12"));
        // The trimmed text has to be exactly the word, so a trailing "!" makes it false.
        QVERIFY(!readBoolValue(" true!"));
        QVERIFY(readBoolValue("\n true "));
    }

    // A real that no whole number holds reads as 0.
    void integerReaderOfReals_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<qint64>("integer");
        // Cases without a whole number expect 0. The name goes in through "%s", so a percent sign
        // in it is not read as a format.
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases())
            QTest::addRow("%s", c.name) << c.number << c.whole.value_or(0);
    }
    void integerReaderOfReals()
    {
        QFETCH(double, number);
        QFETCH(qint64, integer);
        QCOMPARE(sync_values::readIntValue(QVariant(number)), integer);
    }
};

QTEST_GUILESS_MAIN(PreferenceSyncStateTest)
#include "tst_preference_sync_state.moc"
