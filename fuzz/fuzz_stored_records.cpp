// The records the device keeps, read back from whatever a damaged or foreign store holds: the
// viewer profile list, the settings, a profile's playlist state and its watch-history entries.
// Every reader answers a valid value; a setting written back as read reads the same; a profile
// list and a history entry's account record survive their JSON.
//
// The first byte picks the record; the rest is the profile list's text, or a value in the box
// store's own encoding (its text when it is none) put under every key of the record.

#include "fuzz_support.h"

#include "core/catalog/discovery/discovery_genre.h"
#include "core/media/history/continue_watching.h"
#include "core/media/history/history_entry.h"
#include "core/storage/boxes/box_store.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/profile_data/account_snapshots.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/values/viewer_profile.h"

#include <QTemporaryDir>

#include <cmath>

#include <qcoro/qcorotask.h>

using namespace orvanel;

namespace {

const QString kProfile = QStringLiteral("p1");

// One store for the whole run, on the memory disk when there is one.
struct Stored {
    QTemporaryDir dir;
    std::shared_ptr<BoxStore> store;
    std::unique_ptr<LocalStorage> storage;
    Box *prefs = nullptr;
    Box *history = nullptr;

    Stored()
    {
        store = BoxStore::open(dir.filePath(QStringLiteral("boxes.sqlite")), nullptr);
        prefs = &store->openBox(box_names::appPreferences);
        history = &store->openBox(box_names::watchHistory);
        storage = std::make_unique<LocalStorage>(store);
    }

    void clear()
    {
        prefs->removeAllNow(prefs->keys());
        history->removeAllNow(history->keys());
    }
};

Stored &stored()
{
    static Stored instance;
    return instance;
}

// A value in the store's encoding, or the bytes as text.
QVariant valueOf(const QByteArray &bytes)
{
    if (std::optional<QVariant> value = stored().store->codec().decode(bytes))
        return *value;
    return QString::fromUtf8(bytes);
}

bool put(Box &box, const QString &key, const QVariant &value)
{
    try {
        box.putNow(key, value);
        return true;
    } catch (const BoxStoreError &) {
        return false; // a value the store will not keep never reaches a reader
    }
}

template<typename T> void wait(QCoro::Task<T> task)
{
    QCoro::waitFor(std::move(task));
}

void checkProfiles(const QByteArray &text)
{
    const QList<ViewerProfile> profiles = ViewerProfile::listFromJsonString(QString::fromUtf8(text));
    for (const ViewerProfile &profile : profiles) {
        FUZZ_CHECK(!profile.id.isEmpty());
        FUZZ_CHECK(!profile.name.isEmpty());
        FUZZ_CHECK(!profile.emoji.isEmpty() && profile.emoji.size() <= 8);
    }
    // The list as written reads back with every profile and field; a second pass changes
    // nothing more (a cut avatar text may lose a trailing blank or a split pair the first time).
    const QList<ViewerProfile> again
        = ViewerProfile::listFromJsonString(QString::fromUtf8(ViewerProfile::listToJsonString(profiles)));
    FUZZ_CHECK(again.size() == profiles.size());
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        FUZZ_CHECK(again[i].id == profiles[i].id);
        FUZZ_CHECK(again[i].name == profiles[i].name);
        FUZZ_CHECK(again[i].accentColor == profiles[i].accentColor);
        FUZZ_CHECK(again[i].remoteId == profiles[i].remoteId);
        FUZZ_CHECK(again[i].remoteHasCredentials == profiles[i].remoteHasCredentials);
    }
    FUZZ_CHECK(ViewerProfile::listFromJsonString(QString::fromUtf8(ViewerProfile::listToJsonString(again))) == again);
}

void checkSettings(const QVariant &value)
{
    LocalStorage &storage = *stored().storage;
    Box &prefs = *stored().prefs;
    for (const char *key :
        {"app_appearance_mode", "app_language_mode", "ambient_background_hover", "epg_visible_for_live",
            "live_stream_ext", "playback_buffer_mb", "playback_volume", "skip_duration_seconds", "subtitle_size",
            "offline_download_dir", "vod_category_order_ids", "orvanel_dirty_remote_profile_ids",
            "catalog_preferred_languages", "catalog_audio_preference", "catalog_subtitle_preference",
            "catalog_quality_preference", "catalog_show_raw_iptv_sources", "profile:p1:genre_affinity",
            "profile:p1:preferred_playback_tracks", "profile:p1:vod_hidden_category_ids"}) {
        if (!put(prefs, QString::fromLatin1(key), value))
            return;
    }
    Q_UNUSED(app_appearance_mode::fromStorage(std::optional<QVariant>(value)));
    Q_UNUSED(app_language_mode::fromStorage(std::optional<QVariant>(value)));
    Q_UNUSED(storage.getAppAppearanceMode());
    Q_UNUSED(storage.getAppLanguageMode());
    Q_UNUSED(storage.isAmbientBackgroundHoverEnabled());
    Q_UNUSED(storage.isEpgVisibleForLive());
    Q_UNUSED(storage.getSubtitleSizeValue());
    Q_UNUSED(storage.getGenreAffinity());
    Q_UNUSED(storage.readIdList(QStringLiteral("vod_category_order_ids")));
    Q_UNUSED(storage.readIdSet(QStringLiteral("orvanel_dirty_remote_profile_ids")));
    Q_UNUSED(storage.readScopedIdSet(QStringLiteral("vod_hidden_category_ids")));
    Q_UNUSED(storage.getCatalogProfilePreferences());
    try {
        Q_UNUSED(storage.getPreferredPlaybackTracks());
    } catch (const StorageException &) {
    }
    if (const std::optional<QString> folder = storage.getOfflineDownloadDirectory())
        FUZZ_CHECK(!folder->isEmpty() && folder->trimmed() == *folder);

    const QString ext = storage.getDefaultLiveStreamExt();
    FUZZ_CHECK(ext == u"ts" || ext == u"m3u8");
    const int buffer = storage.getPlaybackBufferMegabytes();
    FUZZ_CHECK(buffer == 16 || buffer == 32 || buffer == 48 || buffer == 64 || buffer == 96);
    const int skip = storage.getSkipDurationSeconds();
    FUZZ_CHECK(skip == 10 || skip == 30 || skip == 60);
    const double volume = storage.getPlaybackVolume();
    FUZZ_CHECK(std::isfinite(volume) && volume >= 0 && volume <= 100);

    // What a reader answers is what the setter stores.
    wait(storage.setDefaultLiveStreamExt(ext));
    wait(storage.setPlaybackBufferMegabytes(buffer));
    wait(storage.setSkipDurationSeconds(skip));
    wait(storage.setPlaybackVolume(volume));
    FUZZ_CHECK(storage.getDefaultLiveStreamExt() == ext);
    FUZZ_CHECK(storage.getPlaybackBufferMegabytes() == buffer);
    FUZZ_CHECK(storage.getSkipDurationSeconds() == skip);
    FUZZ_CHECK(storage.getPlaybackVolume() == volume);
}

void checkPlaylistState(const QVariant &value)
{
    PlaylistState state(*stored().storage);
    Box &prefs = *stored().prefs;
    for (const char *key : {"playlist_last_successful_refresh_at", "playlist_cache_invalidated",
             "playlist_content_signature", "playlist_refresh_frequency"}) {
        if (!put(prefs, QStringLiteral("profile:p1:") + QLatin1String(key), value))
            return;
    }
    Q_UNUSED(state.isPlaylistCacheInvalidated());
    if (const std::optional<QString> signature = state.getPlaylistContentSignature())
        FUZZ_CHECK(!signature->isEmpty());
    const std::optional<QDateTime> refreshed = state.getPlaylistLastSuccessfulRefreshAt();
    if (!refreshed)
        return;
    FUZZ_CHECK(refreshed->toMSecsSinceEpoch() > 0);
    wait(state.setPlaylistLastSuccessfulRefreshAt(*refreshed));
    const std::optional<QDateTime> again = state.getPlaylistLastSuccessfulRefreshAt();
    FUZZ_CHECK(again && again->toMSecsSinceEpoch() == refreshed->toMSecsSinceEpoch());
    FUZZ_CHECK(!state.isPlaylistCacheInvalidated());
}

// The account's copy leaves out a series id of 0 or less, and a watch time that is unknown or
// past what ISO 8601 text can carry (a stored timestamp far in the future).
BackendHistoryEntry sent(BackendHistoryEntry entry)
{
    if (entry.seriesId && *entry.seriesId <= 0)
        entry.seriesId.reset();
    if (entry.watchedAt && (!entry.watchedAt->isValid() || entry.watchedAt->toUTC().date().year() > 9999))
        entry.watchedAt.reset();
    return entry;
}

void checkHistory(const QVariant &value)
{
    LocalStorage &storage = *stored().storage;
    Box &history = *stored().history;
    // The record as it is, and each of its fields in an otherwise sound entry.
    if (!put(history, QStringLiteral("p1|movie_1"), value))
        return;
    for (const char *field : {"id", "seriesId", "lastPositionMs", "durationMs", "progress", "timestamp", "type"}) {
        QVariantMap entry {{QStringLiteral("type"), QStringLiteral("series")}, {QStringLiteral("id"), qlonglong(7)},
            {QStringLiteral("name"), QStringLiteral("Episode")}, {QStringLiteral("seriesId"), qlonglong(3)},
            {QStringLiteral("progress"), 0.5}, {QStringLiteral("lastPositionMs"), qlonglong(1000)},
            {QStringLiteral("durationMs"), qlonglong(2000)}, {QStringLiteral("timestamp"), qlonglong(5)}};
        entry.insert(QString::fromLatin1(field), value);
        if (!put(history, QStringLiteral("p1|series_") + QLatin1String(field), entry))
            return;
    }

    const WatchHistoryRead read = WatchHistoryStore(storage).collectWatchHistory();
    for (const QVariantMap &entry : read.entries) {
        Q_UNUSED(history_entry::integerOf(entry.value(history_entry::id)));
        Q_UNUSED(isContinueWatchingVisible(entry));
        const std::optional<BackendHistoryEntry> record = AccountSnapshots::historyMapToBackendEntry(entry);
        if (!record)
            continue;
        fuzz::checkJsonRoundTrip(sent(*record));
        // A watch time the JSON holds reads back.
        const std::optional<json::Document> document = json::parse(record->toJson());
        FUZZ_CHECK(document.has_value());
        if (json::member(*document, "watched_at"))
            FUZZ_CHECK(BackendHistoryEntry::fromJson(*document).watchedAt.has_value());
    }
    Q_UNUSED(discoveryHistorySnapshotFromMaps(read.entries));
    const ContinueWatchingKeyFn key = [](qint64 id) -> std::optional<qint64> { return id; };
    Q_UNUSED(collapseContinueWatchingHistory(read.entries, key, key));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    stored().clear();
    stored().storage->setActiveProfileScope(kProfile);
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QByteArray rest = input.rest();
    switch (mode % 4) {
    case 0:
        checkProfiles(rest);
        break;
    case 1:
        checkSettings(valueOf(rest));
        break;
    case 2:
        checkPlaylistState(valueOf(rest));
        break;
    default:
        checkHistory(valueOf(rest));
        break;
    }
    return 0;
}
