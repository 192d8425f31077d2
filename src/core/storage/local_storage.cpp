/*
 * Keeps settings, credentials and viewer profiles in the named boxes of one shared store. `init`
 * has to finish before a LocalStorage is built without a store of its own: it opens the boxes,
 * seals clear secrets, creates a first profile if there is none, and only then publishes the
 * store. Reads go through `readPref`, which throws when the preferences box is closed, or
 * `readPrefQuietly`, which turns any such failure into "no value" so that a default applies.
 * Per-profile settings are the same box under prefixed keys, built by ProfileStorage for its own
 * id or, through LocalStorage, for the open profile.
 */
#include "core/storage/local_storage.h"

#include "core/models/category_order.h"
#include "core/storage/boxes/credential_box_adapter.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcStorage, "orvanel.storage")

namespace orvanel {

namespace {
namespace keys {
// These texts are the keys on disk, so changing one leaves the saved value behind under the old
// name. `genreAffinity` and `preferredTracks` are only the last part of a key, which
// ProfileStorage completes with the profile's prefix.
const QString backendSession = QStringLiteral("orvanel_backend_session_json");
const QString viewerProfiles = QStringLiteral("viewer_profiles_json");
const QString lastActiveProfile = QStringLiteral("viewer_profiles_last_active_id");
const QString dirtyRemoteProfiles = QStringLiteral("orvanel_dirty_remote_profile_ids");
const QString remoteDeviceId = QStringLiteral("remote_device_id");
const QString tmdbApiKey = QStringLiteral("tmdb_api_key");
const QString hiddenMigrated = QStringLiteral("hidden_categories_scoped_migrated_v1");
const QString appearance = QStringLiteral("app_appearance_mode");
const QString language = QStringLiteral("app_language_mode");
const QString ambientHover = QStringLiteral("ambient_background_hover");
const QString epgVisible = QStringLiteral("epg_visible_for_live");
const QString liveStreamExt = QStringLiteral("live_stream_ext");
const QString bufferMb = QStringLiteral("playback_buffer_mb");
const QString volume = QStringLiteral("playback_volume");
const QString skipSeconds = QStringLiteral("skip_duration_seconds");
const QString subtitleSize = QStringLiteral("subtitle_size");
const QString offlineDir = QStringLiteral("offline_download_dir");
const QString genreAffinity = QStringLiteral("genre_affinity");
const QString preferredTracks = QStringLiteral("preferred_playback_tracks");
const QString catalogLanguages = QStringLiteral("catalog_preferred_languages");
const QString catalogAudio = QStringLiteral("catalog_audio_preference");
const QString catalogSubtitle = QStringLiteral("catalog_subtitle_preference");
const QString catalogQuality = QStringLiteral("catalog_quality_preference");
const QString catalogRawSources = QStringLiteral("catalog_show_raw_iptv_sources");
// This key and the prefix below belong to the credentials box. The prefix reads like that of the
// profile preferences, but the two live in different boxes and cannot meet.
const QString activeCredential = QStringLiteral("active");
const QString credentialPrefix = QStringLiteral("profile:");
} // namespace keys

// Each LocalStorage keeps its own reference, so the store object can outlive the reset in
// closeSharedStore. That is why `box` asks isOpen() and not just whether a pointer is there.
std::shared_ptr<BoxStore> g_store;
std::optional<QString> g_appSupportPath;

// Takes the optional itself, so a missing value and a value of another type fail the same test and
// a getter needs one fallback for both.
bool isText(const std::optional<QVariant> &v)
{
    return v && v->typeId() == QMetaType::QString;
}

// Two integer types are accepted, since a value may hold either width. A stored bool is not one of
// them, so true does not read as 1.
bool isInteger(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}

bool isReal(const QVariant &v)
{
    return v.typeId() == QMetaType::Double;
}

// An integer as it is, a finite real truncated; none for anything else.
std::optional<qint64> wholeNumber(const std::optional<QVariant> &v)
{
    if (!v)
        return std::nullopt;
    if (isInteger(*v))
        return v->toLongLong();
    // The qualified name matters: inside this function the plain name finds the overload above,
    // which would wrap the double in a QVariant again and call itself without end.
    if (isReal(*v))
        return orvanel::wholeNumber(v->toDouble());
    return std::nullopt;
}

// The text form of a JSON element ("3" for 3, "3.0" for 3.0, "null" for null).
QString jsonElementText(const json::Value &v)
{
    if (v.IsString())
        return json::toQString(v);
    if (v.IsNull())
        return QStringLiteral("null");
    if (v.IsBool() || v.IsNumber())
        return storedValueText(json::toVariant(v));
    // Arrays and objects end here and keep their JSON text, so an odd element becomes an odd id
    // instead of vanishing from the set.
    return QString::fromUtf8(json::serialize(v));
}

QByteArray sortedIdArray(const QSet<QString> &ids)
{
    // A QSet iterates in no fixed order, so without the sort the same ids could be stored as
    // different text from one run to the next.
    QStringList sorted(ids.cbegin(), ids.cend());
    // Ascending by UTF-16 code unit ("10" < "100" < "9"), the order the stored lists keep.
    std::sort(sorted.begin(), sorted.end());
    json::Writer writer;
    writer.startArray();
    for (const QString &id : sorted)
        writer.value(id);
    writer.endArray();
    return writer.data();
}

// Each byte gives two digits, so randomHex(16) is 32 characters long. The bound 256 is exclusive,
// which makes each byte 0 to 255, drawn from the operating system's generator.
QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        raw[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}
} // namespace

// An id becomes part of box keys and file names, so the separators ':' and '|' as well as '/' and
// '.' must stay out of it. Only ASCII counts: "p_1" passes, "p|1" and "é" do not, and neither does
// an id of 65 characters.
bool isValidProfileId(QStringView id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
            || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

void requireValidProfileId(QStringView id)
{
    if (!isValidProfileId(id))
        throw InvalidProfileIdError(
            QStringLiteral("Invalid profile id: it must be 1 to 64 letters, digits, '_' or '-'"));
}

// --- ProfileStorage ----------------------------------------------------------------------

ProfileStorage::ProfileStorage(LocalStorage &storage, std::optional<QString> profileId)
    : m_storage(&storage), m_profileId(std::move(profileId))
{
}

// For "p1" and "genre_affinity" the key is "profile:p1:genre_affinity". Without a profile there is
// no key at all, so getters report nothing and setters return without writing, rather than sharing
// an entry among profiles.
std::optional<QString> ProfileStorage::profilePreferenceKey(const QString &key) const
{
    if (!hasProfile())
        return std::nullopt;
    return QStringLiteral("profile:") + *m_profileId + QLatin1Char(':') + key;
}

// The form used in the data boxes, such as "p1|42". The '|' also marks an entry as belonging to a
// profile, which is what the legacy migration looks for.
std::optional<QString> ProfileStorage::scopedHiveKey(const QString &innerKey) const
{
    if (!hasProfile())
        return std::nullopt;
    return *m_profileId + QLatin1Char('|') + innerKey;
}

std::optional<QString> ProfileStorage::catalogCacheKey(const QString &cacheName) const
{
    return scopedHiveKey(cacheName);
}

std::optional<Credential> ProfileStorage::getCredential() const
{
    // Without a profile this reads the shared "active" entry; it does not simply answer none.
    return m_storage->getCredential(hasProfile() ? m_profileId : std::nullopt);
}

// The credential is taken by value because a coroutine can outlive the caller's expression: a
// value moves into the coroutine's frame, while a reference to a temporary would dangle after the
// first suspension.
QCoro::Task<> ProfileStorage::saveCredential(Credential credential)
{
    // Passing none makes the storage fall back to its own open profile, so the save is not
    // dropped.
    const std::optional<QString> profileId = hasProfile() ? m_profileId : std::nullopt;
    co_await m_storage->saveCredential(std::move(credential), profileId);
}

std::optional<ViewerProfile> ProfileStorage::getViewerProfile() const
{
    if (!hasProfile())
        return std::nullopt;
    return m_storage->getViewerProfile(*m_profileId);
}

std::optional<QString> ProfileStorage::getGenreAffinity() const
{
    const auto key = profilePreferenceKey(keys::genreAffinity);
    if (!key)
        return std::nullopt;
    // A closed box counts as "no affinity" here, whereas the setter below throws in that case.
    const auto value = m_storage->readPrefQuietly(*key);
    if (!isText(value))
        return std::nullopt;
    return value->toString();
}

QCoro::Task<> ProfileStorage::setGenreAffinity(QString value)
{
    const auto key = profilePreferenceKey(keys::genreAffinity);
    if (!key)
        co_return;
    co_await m_storage->_prefsBox().put(*key, value);
}

std::optional<QVariantMap> ProfileStorage::getPreferredPlaybackTracks() const
{
    const auto key = profilePreferenceKey(keys::preferredTracks);
    if (!key)
        return std::nullopt;
    // This getter lets BoxNotOpenError through, unlike getGenreAffinity. Text that does not parse,
    // or is not an object, still reads as no preference.
    const auto value = m_storage->readPref(*key);
    if (!isText(value) || value->toString().isEmpty())
        return std::nullopt;
    const auto doc = json::parse(value->toString().toUtf8());
    if (!doc || !doc->IsObject())
        return std::nullopt;
    return json::toVariant(*doc).toMap();
}

QCoro::Task<> ProfileStorage::setPreferredPlaybackTracks(PreferredPlaybackTracks tracks)
{
    const auto key = profilePreferenceKey(keys::preferredTracks);
    if (!key)
        co_return;
    json::Writer writer;
    writer.startObject();
    writer.nullable("audio", tracks.audio);
    writer.nullable("sub", tracks.sub);
    writer.key("subOff").value(tracks.subOff);
    writer.endObject();
    // Stored as JSON text and not as a map, because the getter treats anything but text as
    // missing.
    co_await m_storage->_prefsBox().put(*key, writer.text());
}

// An empty set stands for no profile, no stored list, a closed box and unreadable text alike; the
// caller cannot tell them apart.
QSet<QString> ProfileStorage::readScopedIdSet(const QString &key) const
{
    const auto scoped = profilePreferenceKey(key);
    if (!scoped)
        return {};
    return m_storage->readIdSet(*scoped);
}

QCoro::Task<> ProfileStorage::writeScopedIdSet(QString key, QSet<QString> ids)
{
    const auto scoped = profilePreferenceKey(key);
    if (!scoped)
        co_return;
    co_await m_storage->writeIdSet(*scoped, std::move(ids));
}

// --- LocalStorage: start-up --------------------------------------------------------------

const QString LocalStorage::kBoxFolderName = QStringLiteral("orvanel_boxes");

std::optional<QString> LocalStorage::applicationSupportPath()
{
    return g_appSupportPath;
}

std::shared_ptr<BoxStore> LocalStorage::sharedStore()
{
    return g_store;
}

void LocalStorage::closeSharedStore()
{
    // Closing comes before the reset, because others may still hold a reference: dropping this one
    // alone would leave the database open for them.
    if (g_store)
        g_store->close();
    g_store.reset();
    g_appSupportPath.reset();
}

// Both parameters are references, which is sound because `init` keeps the objects in its own frame
// and awaits this call at once. The folder goes back through `boxFolder`, and any failure is
// thrown.
QCoro::Task<> LocalStorage::_initHive(const LocalStorageInitOptions &options, QString &boxFolder)
{
    QString support = options.appSupportDir;
    if (support.isEmpty())
        support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (support.isEmpty())
        throw BoxStoreError(QStringLiteral("The application-support directory is unknown"));
    boxFolder = QDir(support).filePath(kBoxFolderName);
    if (!QDir().mkpath(boxFolder))
        throw BoxStoreError(QStringLiteral("The storage folder could not be created"));
    // Only the owner may list, enter or change the folder, which holds the database and is where
    // the storage key's file path points.
    QFile::setPermissions(boxFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    g_appSupportPath = QDir(support).absolutePath();
    // Nothing is awaited above, so this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<> LocalStorage::init(LocalStorageInitOptions options)
{
    QString boxFolder;
    co_await _initHive(options, boxFolder);

    // A service passed in the options replaces the system keychain, so `init` can run without
    // touching it.
    std::shared_ptr<SecretService> secrets = options.secrets;
    if (!secrets)
        secrets = std::make_shared<KeychainSecretService>(QStringLiteral("OrvanelTV"));
    // The key has to come first, since the store is opened with the cipher built from it.
    const StorageKey key = co_await obtainStorageKey(*secrets, QDir(boxFolder).filePath(QStringLiteral("storage.key")));
    auto cipher = std::make_shared<const ValueCipher>(key.bytes);

    auto store = BoxStore::open(QDir(boxFolder).filePath(QStringLiteral("boxes.sqlite")), cipher);
    // Credentials are stored as a type of the application's own, so its adapter is in place before
    // their box is opened and read.
    store->codec().registerAdapter(std::make_shared<CredentialBoxAdapter>());

    // Only this box is encrypted as a whole. The preferences box is plain, and its few secrets are
    // sealed one by one through the `protect` argument. A new box needs its line in this list, or
    // requireBox will report it as not open.
    store->openBox(box_names::credentials, /*encrypted=*/true);
    store->openBox(box_names::favorites);
    store->openBox(box_names::watchHistory);
    store->openBox(box_names::offlineDownloads);
    store->openBox(box_names::tmdbEnrichmentCache);
    store->openBox(box_names::playlistCatalogCache);
    store->openBox(box_names::paletteColorCache);
    store->openBox(box_names::appPreferences);

    // Both steps work on the local store. If either throws, `g_store` keeps its earlier value and
    // no LocalStorage is built on a half-prepared store.
    protectSecretsFoundInClear(*store);
    co_await _migrateViewerProfilesIfNeeded(*store);
    g_store = std::move(store);
}

// Secrets written before they were protected (or by a build without protection) are
// sealed now rather than at their next save, so no clear copy waits on disk.
void LocalStorage::protectSecretsFoundInClear(BoxStore &store)
{
    int sealed = 0;
    Box *creds = store.box(box_names::credentials);
    for (const QString &key : creds->keys()) {
        // Entries already sealed are skipped, so a later start finds nothing to do, leaves
        // `sealed` at 0 and returns before the checkpoint.
        if (creds->isStoredProtected(key))
            continue;
        if (auto value = creds->get(key)) {
            // This box was opened encrypted, so writing the same value back is enough to seal it.
            // The preferences below need the explicit flag.
            creds->putNow(key, *value);
            ++sealed;
        }
    }
    Box *prefs = store.box(box_names::appPreferences);
    // A new secret kept in the preferences must be added here as well as being saved with
    // `protect`, or copies already stored in clear stay that way until the next save.
    for (const QString &key : {keys::backendSession, keys::tmdbApiKey}) {
        if (!prefs->contains(key) || prefs->isStoredProtected(key))
            continue;
        if (auto value = prefs->get(key)) {
            prefs->putNow(key, *value, /*protect=*/true);
            ++sealed;
        }
    }
    if (sealed == 0)
        return;
    // The clear pages must not wait in the log for the next checkpoint.
    store.checkpoint();
    qCInfo(lcStorage) << "[STORAGE] Protected" << sealed << "secret values that were stored unprotected";
}

namespace {
// Moves unscoped entries under "<profile id>|<old key>"; an entry without a value stays.
QCoro::Task<> moveLegacyEntries(Box &box, QStringList legacyKeys, QString profileId)
{
    for (const QString &key : legacyKeys) {
        const auto value = box.get(key);
        if (!value || !value->isValid())
            continue;
        // The copy is written before the old entry goes, so a stop between the two leaves the
        // entry twice and not lost.
        co_await box.put(profileId + QLatin1Char('|') + key, *value);
        co_await box.remove(key);
    }
}
} // namespace

QCoro::Task<> LocalStorage::_migrateViewerProfilesIfNeeded(BoxStore &store)
{
    Box &prefs = *store.box(box_names::appPreferences);
    const auto stored = prefs.get(keys::viewerProfiles);
    const std::optional<QString> text = isText(stored) ? std::optional<QString>(stored->toString()) : std::nullopt;
    // The profile list itself is the mark of a finished migration: as soon as it yields one
    // profile, nothing below runs. A missing list and one of another type both count as no
    // profile.
    if (!ViewerProfile::listFromJsonString(text).isEmpty())
        co_return;

    Box &favorites = *store.box(box_names::favorites);
    Box &history = *store.box(box_names::watchHistory);
    // The keys are collected first and moved later, so the boxes are not changed while they are
    // being searched.
    QStringList legacyFavorites, legacyHistory;
    for (const QString &key : favorites.keys()) {
        // A key without '|' dates from before profiles: "42" will become "<new id>|42", while
        // "p1|42" is left alone.
        if (!key.contains(QLatin1Char('|')))
            legacyFavorites.append(key);
    }
    for (const QString &key : history.keys()) {
        if (!key.contains(QLatin1Char('|')))
            legacyHistory.append(key);
    }

    ViewerProfile profile;
    profile.id = ViewerProfile::newId();
    profile.name = QStringLiteral("Me");
    profile.accentColor = 0xff7e57c2;
    profile.emoji = QStringLiteral("a01");

    co_await moveLegacyEntries(favorites, legacyFavorites, profile.id);
    co_await moveLegacyEntries(history, legacyHistory, profile.id);

    QList<ViewerProfile> first;
    first.append(profile);
    co_await prefs.put(keys::viewerProfiles, QString::fromUtf8(ViewerProfile::listToJsonString(first)));
    co_await prefs.put(keys::lastActiveProfile, profile.id);
}

// The shared store is picked up once, at construction. An object built before `init` has finished
// holds no store and does not gain one later: its quiet getters give defaults and its setters
// throw.
LocalStorage::LocalStorage(QObject *parent) : LocalStorage(g_store, parent) { }

// The locales are held as a function, not a list, so getTmdbContentLanguage asks for them again at
// each call.
LocalStorage::LocalStorage(std::shared_ptr<BoxStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_systemLocales([] { return systemPreferredLocales(); })
{
}

LocalStorage::~LocalStorage() = default;

// --- Boxes -------------------------------------------------------------------------------

Box *LocalStorage::box(const QString &name) const
{
    // Null means the same whether the store is missing or closed; requireBox turns it into an
    // exception, and the accessors that return a pointer pass it on.
    if (!m_store || !m_store->isOpen())
        return nullptr;
    return m_store->box(name);
}

Box *StorageBoxes::of(const LocalStorage &storage, const QString &name)
{
    // The catalog cache is not handed out through this door. The caller gets the null it would get
    // for a closed box and must already be ready for it.
    if (name == box_names::playlistCatalogCache)
        return nullptr;
    return storage.box(name);
}

Box &LocalStorage::requireBox(const QString &name) const
{
    Box *b = box(name);
    if (!b)
        throw BoxNotOpenError(QStringLiteral("Box %1 is not open").arg(name));
    return *b;
}

// This accessor and the next two return references, so a closed box is an exception and callers
// need no check of their own.
Box &LocalStorage::_prefsBox() const
{
    return requireBox(box_names::appPreferences);
}

Box &LocalStorage::_credBox() const
{
    return requireBox(box_names::credentials);
}

Box &LocalStorage::_favBox() const
{
    return requireBox(box_names::favorites);
}

// From here the accessors return a pointer that is null while the box is closed, so each caller
// has to test it.
Box *LocalStorage::_historyBox() const
{
    return box(box_names::watchHistory);
}

Box *LocalStorage::_playlistCatalogBox() const
{
    return box(box_names::playlistCatalogCache);
}

Box *LocalStorage::_tmdbBox() const
{
    return box(box_names::tmdbEnrichmentCache);
}

std::optional<QVariant> LocalStorage::readPref(const QString &key) const
{
    auto value = _prefsBox().get(key);
    // A stored null arrives as an invalid QVariant and is treated as absent. Callers can therefore
    // take any value they receive as having a type.
    if (!value || !value->isValid())
        return std::nullopt;
    return value;
}

// For settings that have a sensible default: a closed box or a failing read looks like a setting
// that was not made. Code that must tell those cases apart has to use `readPref`.
std::optional<QVariant> LocalStorage::readPrefQuietly(const QString &key) const
{
    try {
        return readPref(key);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// --- Scope -------------------------------------------------------------------------------

ProfileStorage LocalStorage::forProfile(const QString &profileId)
{
    // ProfileStorage puts the id into keys without checking it again, so the check has to happen
    // here. The returned object works on this storage and must not be used after it is gone.
    requireValidProfileId(profileId);
    return ProfileStorage(*this, profileId);
}

void LocalStorage::setActiveProfileScope(const std::optional<QString> &profileId)
{
    // Checked before anything changes, so a refused id leaves the previous scope in force. An
    // empty id is let through and means no profile.
    if (profileId && !profileId->isEmpty())
        requireValidProfileId(*profileId);
    const std::optional<QString> previous = m_activeProfileScope;
    m_activeProfileScope = profileId;
    // The scope is already the new one when the signal goes out, so a receiver that asks the
    // storage gets the new profile. None and an empty id both mean no profile but compare as
    // different, so going from one to the other still emits.
    if (previous != profileId)
        Q_EMIT activeProfileScopeChanged(previous, profileId);
    // Called even when the scope did not change, which gives a move that failed earlier another
    // try.
    _migrateLegacyHiddenCategoriesIfNeeded(profileId);
}

void LocalStorage::_migrateLegacyHiddenCategoriesIfNeeded(const std::optional<QString> &profileId)
{
    if (!profileId || profileId->isEmpty())
        return;
    try {
        Box &prefs = _prefsBox();
        // The flag is device-wide, not per profile: the first profile opened takes over the old
        // lists, and profiles opened later find the flag set.
        const auto done = readPref(keys::hiddenMigrated);
        if (done && done->typeId() == QMetaType::Bool && done->toBool())
            return;
        for (const char *legacyKey :
            {"vod_hidden_category_ids", "series_hidden_category_ids", "live_hidden_category_ids"}) {
            const QString legacy = QString::fromLatin1(legacyKey);
            const auto value = readPref(legacy);
            const QString scoped = QStringLiteral("profile:") + *profileId + QLatin1Char(':') + legacy;
            // A list the profile already has wins over the old one. With "p1" open,
            // "live_hidden_category_ids" is copied to "profile:p1:live_hidden_category_ids" only
            // if that key has no value.
            if (isText(value) && !value->toString().isEmpty() && !readPref(scoped))
                prefs.putNow(scoped, *value);
            // The old key goes whether or not it was copied. These writes use the immediate forms
            // because setActiveProfileScope is no coroutine and cannot await.
            prefs.removeNow(legacy);
        }
        prefs.putNow(keys::hiddenMigrated, true);
    } catch (const std::exception &error) {
        // The move is retried at the next opening: the flag is stored last.
        qCWarning(lcStorage) << "[STORAGE] Moving the legacy hidden categories failed:" << error.what();
    }
}

// Three cases: an id gives that profile's key, no id falls back to the open profile, and an empty
// id gives no key. An empty id does not fall back, so a caller holding one cannot touch the open
// profile's settings by accident.
std::optional<QString> LocalStorage::profilePreferenceKey(
    const QString &key, const std::optional<QString> &profileId) const
{
    if (profileId) {
        if (profileId->isEmpty())
            return std::nullopt;
        requireValidProfileId(*profileId);
        return QStringLiteral("profile:") + *profileId + QLatin1Char(':') + key;
    }
    // ProfileStorage wants a non-const storage because it can also write; here it only puts the
    // key's text together, so the const_cast changes nothing.
    return ProfileStorage(const_cast<LocalStorage &>(*this), m_activeProfileScope).profilePreferenceKey(key);
}

std::optional<QString> LocalStorage::scopedKey(const QString &innerKey) const
{
    return ProfileStorage(const_cast<LocalStorage &>(*this), m_activeProfileScope).scopedHiveKey(innerKey);
}

// Follows the same three cases as profilePreferenceKey, but in the form of the data boxes:
// "p1|<cache name>".
std::optional<QString> LocalStorage::catalogCacheKey(
    const QString &cacheName, const std::optional<QString> &profileId) const
{
    if (profileId) {
        if (profileId->isEmpty())
            return std::nullopt;
        requireValidProfileId(*profileId);
        return *profileId + QLatin1Char('|') + cacheName;
    }
    return scopedKey(cacheName);
}

QString LocalStorage::profileCredentialKey(const QString &profileId)
{
    requireValidProfileId(profileId);
    return keys::credentialPrefix + profileId;
}

// --- Credentials -------------------------------------------------------------------------

std::optional<Credential> LocalStorage::getCredential(const std::optional<QString> &profileId) const
{
    // None and an empty id both lead to the "active" entry; the open profile's own entry is not
    // looked up here.
    const QString key = profileId && !profileId->isEmpty() ? profileCredentialKey(*profileId) : keys::activeCredential;
    const auto value = _credBox().get(key);
    // A value that is not a credential reads as none, so value<Credential>() does not quietly
    // return a default-built one.
    if (!value || !value->canConvert<Credential>())
        return std::nullopt;
    return value->value<Credential>();
}

QCoro::Task<> LocalStorage::saveCredential(Credential credential, std::optional<QString> profileId)
{
    // The "active" entry mirrors the open profile's credential. With "p1" open, saving without an
    // id or for "p1" writes both "active" and "profile:p1", while saving for "p2" writes only
    // "profile:p2" and leaves the mirror alone.
    const std::optional<QString> target = profileId ? profileId : m_activeProfileScope;
    const bool writeProfile = target && !target->isEmpty();
    // Checked before anything is written, so a refused id leaves both entries alone.
    const QString profileKey = writeProfile ? profileCredentialKey(*target) : QString();
    const bool writeActive = !profileId || profileId == m_activeProfileScope;
    Box &creds = _credBox();
    // Each entry is given a copy of its own, so the two writes do not share one object.
    if (writeActive)
        co_await creds.put(keys::activeCredential, QVariant::fromValue(credential.detachedCopy()));
    if (writeProfile)
        co_await creds.put(profileKey, QVariant::fromValue(credential.detachedCopy()));
}

QCoro::Task<> LocalStorage::deleteCredential(QString profileId)
{
    Box &creds = _credBox();
    // An empty id removes the mirror alone and leaves each profile's own entry in place.
    if (profileId.isEmpty()) {
        co_await creds.remove(keys::activeCredential);
        co_return;
    }
    // Compared before the first co_await, because another profile may be opened while the removal
    // is pending.
    const bool isOpenProfile = profileId == m_activeProfileScope;
    co_await creds.remove(profileCredentialKey(profileId));
    // Without this, getCredential() without an id would go on returning the credential just
    // deleted.
    if (isOpenProfile)
        co_await creds.remove(keys::activeCredential);
}

QCoro::Task<> LocalStorage::deleteAllCredentials()
{
    Box &creds = _credBox();
    for (const QString &key : creds.keys()) {
        // Only the two key forms that saveCredential writes are removed; an entry under another
        // key stays.
        if (key == keys::activeCredential || key.startsWith(keys::credentialPrefix))
            co_await creds.remove(key);
    }
}

// --- Account session ---------------------------------------------------------------------

std::optional<BackendSession> LocalStorage::getBackendSession() const
{
    try {
        // The read sits inside the try, so a closed box, damaged text and an expired form of
        // session all end as "not signed in".
        const auto value = readPref(keys::backendSession);
        if (!isText(value) || value->toString().isEmpty())
            return std::nullopt;
        auto session = BackendSession::fromJsonText(value->toString().toUtf8());
        if (!session || !session->isValid())
            return std::nullopt;
        return session;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<> LocalStorage::saveBackendSession(std::optional<BackendSession> session)
{
    Box &prefs = _prefsBox();
    // An invalid session is treated like none and removes the stored one. `protect` is needed
    // because the preferences box is plain: without it the session would lie in clear until the
    // next `init` seals it.
    if (session && session->isValid())
        co_await prefs.put(keys::backendSession, QString::fromUtf8(session->toJson()), /*protect=*/true);
    else
        co_await prefs.remove(keys::backendSession);
}

// --- Viewer profiles ---------------------------------------------------------------------

QList<ViewerProfile> LocalStorage::getViewerProfiles() const
{
    // Read with `readPref`, so a closed box throws and is not mistaken for a device without
    // profiles.
    const auto value = readPref(keys::viewerProfiles);
    return ViewerProfile::listFromJsonString(isText(value) ? std::optional<QString>(value->toString()) : std::nullopt);
}

QCoro::Task<> LocalStorage::saveViewerProfiles(QList<ViewerProfile> profiles)
{
    // All ids are checked before the one write, so a single bad id refuses the whole list and the
    // stored one stays as it was.
    for (const ViewerProfile &p : profiles)
        requireValidProfileId(p.id);
    co_await _prefsBox().put(keys::viewerProfiles, QString::fromUtf8(ViewerProfile::listToJsonString(profiles)));
}

QCoro::Task<> LocalStorage::upsertViewerProfile(ViewerProfile profile)
{
    requireValidProfileId(profile.id);
    QList<ViewerProfile> list = getViewerProfiles();
    // A profile with a known id is replaced where it stands and keeps its place in the list; a new
    // one goes to the end. The whole list is then written again.
    auto it = std::find_if(list.begin(), list.end(), [&](const ViewerProfile &p) { return p.id == profile.id; });
    if (it != list.end())
        *it = profile;
    else
        list.append(profile);
    co_await saveViewerProfiles(std::move(list));
}

std::optional<ViewerProfile> LocalStorage::getViewerProfile(const QString &profileId) const
{
    // The stored text is parsed again at each call, so a caller with many ids does better to fetch
    // the list once.
    for (const ViewerProfile &p : getViewerProfiles()) {
        if (p.id == profileId)
            return p;
    }
    return std::nullopt;
}

std::optional<ViewerProfile> LocalStorage::getActiveViewerProfile() const
{
    if (!m_activeProfileScope || m_activeProfileScope->isEmpty())
        return std::nullopt;
    return getViewerProfile(*m_activeProfileScope);
}

// The id comes back as it was stored, without a look at the profile list, so it may name a profile
// that has since been removed.
std::optional<QString> LocalStorage::getLastActiveProfileId() const
{
    const auto value = readPrefQuietly(keys::lastActiveProfile);
    if (!isText(value) || value->toString().isEmpty())
        return std::nullopt;
    return value->toString();
}

QCoro::Task<> LocalStorage::setLastActiveProfileId(std::optional<QString> profileId)
{
    Box &prefs = _prefsBox();
    // None and an empty id both delete the entry, so the getter does not meet an empty text
    // written here.
    if (profileId && !profileId->isEmpty())
        co_await prefs.put(keys::lastActiveProfile, *profileId);
    else
        co_await prefs.remove(keys::lastActiveProfile);
}

// --- Synchronisation marks ---------------------------------------------------------------

QSet<QString> LocalStorage::readIdSetUnchecked(const QString &key) const
{
    QSet<QString> out;
    const auto value = readPref(key);
    if (!isText(value) || value->toString().isEmpty())
        return out;
    const auto doc = json::parse(value->toString().toUtf8());
    if (!doc || !doc->IsArray())
        return out;
    // Elements are compared as text, so a list that holds both 1 and "1" gives the single id "1".
    for (const auto &item : doc->GetArray())
        out.insert(jsonElementText(item));
    return out;
}

// The version that does not throw: a failed read looks like an empty set. Callers that need to see
// the failure use readIdSetUnchecked.
QSet<QString> LocalStorage::readIdSet(const QString &key) const
{
    try {
        return readIdSetUnchecked(key);
    } catch (const std::exception &) {
        return {};
    }
}

QCoro::Task<> LocalStorage::writeIdSet(QString key, QSet<QString> ids)
{
    // Replaces the whole stored list; {"9", "10"} is saved as ["10","9"].
    co_await _prefsBox().put(key, QString::fromUtf8(sortedIdArray(ids)));
}

QSet<QString> LocalStorage::getDirtyRemoteProfileIds() const
{
    return readIdSet(keys::dirtyRemoteProfiles);
}

QCoro::Task<> LocalStorage::markRemoteProfileDirty(QString profileId)
{
    if (profileId.isEmpty())
        co_return;
    // The marks are a set stored as one text, so a change means reading all of them, editing and
    // writing all back. Marking a profile twice leaves one mark.
    QSet<QString> ids = getDirtyRemoteProfileIds();
    ids.insert(profileId);
    co_await writeIdSet(keys::dirtyRemoteProfiles, std::move(ids));
}

QCoro::Task<> LocalStorage::clearRemoteProfileDirty(QString profileId)
{
    if (profileId.isEmpty())
        co_return;
    QSet<QString> ids = getDirtyRemoteProfileIds();
    // Clearing a profile that has no mark changes nothing in the set, though the list is still
    // written again.
    ids.remove(profileId);
    co_await writeIdSet(keys::dirtyRemoteProfiles, std::move(ids));
}

QString LocalStorage::getOrCreateRemoteDeviceId()
{
    const auto value = readPrefQuietly(keys::remoteDeviceId);
    if (isText(value) && !value->toString().isEmpty())
        return value->toString();
    // Sixteen random bytes, stored as 32 hexadecimal digits and returned unchanged by later calls.
    const QString id = randomHex(16);
    try {
        _prefsBox().putNow(keys::remoteDeviceId, id);
    } catch (const std::exception &error) {
        qCWarning(lcStorage) << "[STORAGE] The device id could not be stored:" << error.what();
    }
    // If the save failed, the id is still returned so the caller can go on, but the next call
    // finds nothing stored and makes a different one.
    return id;
}

// --- TMDB key ----------------------------------------------------------------------------

std::optional<QString> LocalStorage::getTmdbApiKey() const
{
    const auto value = readPrefQuietly(keys::tmdbApiKey);
    if (!isText(value))
        return std::nullopt;
    // Trimmed on reading as well as on saving, so an entry that was stored with stray spaces works
    // too, and one of spaces only counts as no key.
    const QString trimmed = trimUnicode(value->toString());
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QCoro::Task<> LocalStorage::setTmdbApiKey(QString key)
{
    const QString trimmed = trimUnicode(key);
    Box &prefs = _prefsBox();
    // Saving a blank key is the way to remove it.
    if (trimmed.isEmpty())
        co_await prefs.remove(keys::tmdbApiKey);
    else
        co_await prefs.put(keys::tmdbApiKey, trimmed, /*protect=*/true);
}

// --- Device-wide settings ----------------------------------------------------------------

AppAppearanceMode LocalStorage::getAppAppearanceMode() const
{
    // The optional is passed on as it is, so fromStorage decides what a missing or unknown value
    // means.
    return app_appearance_mode::fromStorage(readPrefQuietly(keys::appearance));
}

QCoro::Task<> LocalStorage::setAppAppearanceMode(AppAppearanceMode mode)
{
    co_await _prefsBox().put(keys::appearance, app_appearance_mode::toStorage(mode));
}

AppLanguageMode LocalStorage::getAppLanguageMode() const
{
    return app_language_mode::fromStorage(readPrefQuietly(keys::language));
}

QCoro::Task<> LocalStorage::setAppLanguageMode(AppLanguageMode mode)
{
    co_await _prefsBox().put(keys::language, app_language_mode::toStorage(mode));
}

bool LocalStorage::isAmbientBackgroundHoverEnabled() const
{
    const auto value = readPrefQuietly(keys::ambientHover);
    // Anything but a stored bool leaves the effect on, a value of the wrong type included.
    if (value && value->typeId() == QMetaType::Bool)
        return value->toBool();
    return true;
}

QCoro::Task<> LocalStorage::setAmbientBackgroundHoverEnabled(bool enabled)
{
    co_await _prefsBox().put(keys::ambientHover, enabled);
}

bool LocalStorage::isEpgVisibleForLive() const
{
    const auto value = readPrefQuietly(keys::epgVisible);
    if (!value)
        return true;
    // The default differs from the hover setting above: only a missing value means visible, while
    // a value of another type, such as the text "true", counts as hidden.
    return value->typeId() == QMetaType::Bool && value->toBool();
}

QCoro::Task<> LocalStorage::setEpgVisibleForLive(bool visible)
{
    co_await _prefsBox().put(keys::epgVisible, visible);
}

QString LocalStorage::getDefaultLiveStreamExt() const
{
    const auto value = readPrefQuietly(keys::liveStreamExt);
    // Compared exactly, so any other text, "M3U8" included, falls back to "ts".
    if (isText(value) && (value->toString() == u"ts" || value->toString() == u"m3u8"))
        return value->toString();
    return QStringLiteral("ts");
}

QCoro::Task<> LocalStorage::setDefaultLiveStreamExt(QString extension)
{
    // Only the two extensions the getter accepts are ever written here; an unknown one is saved as
    // "ts".
    const QString stored = extension == u"m3u8" ? QStringLiteral("m3u8") : QStringLiteral("ts");
    co_await _prefsBox().put(keys::liveStreamExt, stored);
}

int LocalStorage::getPlaybackBufferMegabytes() const
{
    // The value stays 64 bits wide until a case has matched, so a huge number cannot be cut down
    // to an allowed one. A real is truncated first: 64.9 gives 64, while 50 is not in the list and
    // gives 48.
    const auto mb = wholeNumber(readPrefQuietly(keys::bufferMb)).value_or(48);
    switch (mb) {
    case 16:
    case 32:
    case 48:
    case 64:
    case 96:
        return static_cast<int>(mb);
    default:
        return 48;
    }
}

QCoro::Task<> LocalStorage::setPlaybackBufferMegabytes(int megabytes)
{
    // Must list the same sizes as the getter; a size allowed only here would be saved and then
    // read back as 48.
    const bool allowed = megabytes == 16 || megabytes == 32 || megabytes == 48 || megabytes == 64 || megabytes == 96;
    co_await _prefsBox().put(keys::bufferMb, static_cast<qlonglong>(allowed ? megabytes : 48));
}

namespace {
double normalizePlaybackVolume(std::optional<double> volume)
{
    // The test for finite numbers has to come before the clamp, because std::clamp hands NaN back
    // unchanged. Both infinities give 100, even the negative one.
    if (!volume || !std::isfinite(*volume))
        return 100.0;
    return std::clamp(*volume, 0.0, 100.0);
}
} // namespace

double LocalStorage::getPlaybackVolume() const
{
    const auto value = readPrefQuietly(keys::volume);
    std::optional<double> volume;
    if (value && (isInteger(*value) || isReal(*value))) {
        // Whatever is read ends between 0 and 100: a stored 250 gives 100 and -5 gives 0.
        volume = value->toDouble();
    } else if (isText(value)) {
        // A volume stored as text is accepted too: " 55.5 " gives 55.5, while text that is no
        // number gives full volume.
        bool ok = false;
        const QString text = trimUnicode(value->toString());
        const double parsed = text.toDouble(&ok);
        if (!ok)
            return 100.0;
        volume = parsed;
    }
    return normalizePlaybackVolume(volume);
}

QCoro::Task<> LocalStorage::setPlaybackVolume(double volume)
{
    co_await _prefsBox().put(keys::volume, normalizePlaybackVolume(volume));
}

int LocalStorage::getSkipDurationSeconds() const
{
    // Only 10, 30 and 60 are valid. A real is truncated before the test, so 30.7 gives 30, while
    // 45 gives 10.
    const auto seconds = wholeNumber(readPrefQuietly(keys::skipSeconds)).value_or(10);
    return seconds == 10 || seconds == 30 || seconds == 60 ? static_cast<int>(seconds) : 10;
}

QCoro::Task<> LocalStorage::setSkipDurationSeconds(int seconds)
{
    const bool allowed = seconds == 10 || seconds == 30 || seconds == 60;
    co_await _prefsBox().put(keys::skipSeconds, static_cast<qlonglong>(allowed ? seconds : 10));
}

QString LocalStorage::getSubtitleSizeValue() const
{
    const auto value = readPrefQuietly(keys::subtitleSize);
    // Any text is returned as it is, even an empty one; only a missing value or another type gives
    // "medium". Checking that the size is known is left to the caller.
    return isText(value) ? value->toString() : QStringLiteral("medium");
}

QCoro::Task<> LocalStorage::setSubtitleSizeValue(QString value)
{
    co_await _prefsBox().put(keys::subtitleSize, value);
}

std::optional<QString> LocalStorage::getOfflineDownloadDirectory() const
{
    const auto value = readPrefQuietly(keys::offlineDir);
    if (!isText(value))
        return std::nullopt;
    const QString trimmed = trimUnicode(value->toString());
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QCoro::Task<> LocalStorage::setOfflineDownloadDirectory(std::optional<QString> path)
{
    const QString trimmed = path ? trimUnicode(*path) : QString();
    // No path and a blank path both remove the setting, which the getter then reports as none.
    if (trimmed.isEmpty())
        co_await _prefsBox().remove(keys::offlineDir);
    else
        co_await _prefsBox().put(keys::offlineDir, trimmed);
}

// --- Per-profile settings of the open profile --------------------------------------------

std::optional<QString> LocalStorage::getGenreAffinity() const
{
    return ProfileStorage(const_cast<LocalStorage &>(*this), m_activeProfileScope).getGenreAffinity();
}

QCoro::Task<> LocalStorage::setGenreAffinity(QString value)
{
    co_await openProfile().setGenreAffinity(std::move(value));
}

QCoro::Task<> LocalStorage::clearGenreAffinityForProfile(std::optional<QString> profileId)
{
    // With an id this works for a profile that is not open; without one it clears the open
    // profile's affinity. No key means there is nothing to clear.
    const auto key = profilePreferenceKey(keys::genreAffinity, profileId);
    if (!key)
        co_return;
    co_await _prefsBox().remove(*key);
}

std::optional<QVariantMap> LocalStorage::getPreferredPlaybackTracks() const
{
    return ProfileStorage(const_cast<LocalStorage &>(*this), m_activeProfileScope).getPreferredPlaybackTracks();
}

QCoro::Task<> LocalStorage::setPreferredPlaybackTracks(PreferredPlaybackTracks tracks)
{
    co_await openProfile().setPreferredPlaybackTracks(std::move(tracks));
}

// --- Id lists ----------------------------------------------------------------------------

QStringList LocalStorage::readIdList(const QString &key) const
{
    const auto value = readPrefQuietly(key);
    if (!isText(value) || value->toString().isEmpty())
        return {};
    const auto doc = json::parse(value->toString().toUtf8());
    if (!doc || !doc->IsArray())
        return {};
    // Unlike readIdSet, this returns a list, for stored ids whose order matters. The parsed
    // document is passed by address and lives until the call returns.
    return normalizeCategoryOrderIds(&*doc);
}

QSet<QString> LocalStorage::readScopedIdSet(const QString &key) const
{
    return ProfileStorage(const_cast<LocalStorage &>(*this), m_activeProfileScope).readScopedIdSet(key);
}

QCoro::Task<> LocalStorage::writeScopedIdSet(QString key, QSet<QString> ids)
{
    // Without an open profile nothing is written, since ProfileStorage then has no key.
    co_await openProfile().writeScopedIdSet(std::move(key), std::move(ids));
}

// --- Catalog preferences -----------------------------------------------------------------

CatalogProfilePreferences LocalStorage::getCatalogProfilePreferences() const
{
    // Fetched before the try because both the normal result and the fallback may need it; it
    // handles its own failures. The keys read below carry no profile prefix, so profiles on one
    // device share these preferences.
    const QString tmdbLanguage = getTmdbContentLanguage();
    CatalogProfilePreferences prefs;
    try {
        const auto languages = readPref(keys::catalogLanguages);
        if (!languages) {
            // Only a missing value takes the content language; a value that is present but
            // unusable is left to the normaliser.
            prefs.preferredLanguages = QStringList {tmdbLanguage};
        } else if (isText(languages)) {
            // The setter stores JSON text, which arrives here. The branch below takes a value held
            // as a real list.
            prefs.preferredLanguages = normalizeCatalogPreferredLanguages(languages->toString());
        } else if (languages->typeId() == QMetaType::QVariantList) {
            QStringList items;
            for (const QVariant &item : languages->toList())
                items.append(storedValueText(item));
            prefs.preferredLanguages = normalizeCatalogPreferredLanguages(items);
        } else {
            // The typed null selects the overload for JSON values, so the normaliser decides what
            // the default is for a value of an unexpected type.
            prefs.preferredLanguages = normalizeCatalogPreferredLanguages(static_cast<const json::Value *>(nullptr));
        }
        // Turns a value of any type into text, so fromStorage judges a stored number like an
        // unknown word; a missing value stays none.
        const auto textOf = [this](const QString &key) -> std::optional<QString> {
            const auto value = readPref(key);
            if (!value)
                return std::nullopt;
            return storedValueText(*value);
        };
        prefs.audioPreference = catalog_audio_preference::fromStorage(textOf(keys::catalogAudio));
        prefs.subtitlePreference = catalog_subtitle_preference::fromStorage(textOf(keys::catalogSubtitle));
        prefs.qualityPreference = catalog_quality_preference::fromStorage(textOf(keys::catalogQuality));
        const auto raw = readPref(keys::catalogRawSources);
        prefs.showRawIptvSources = raw && raw->typeId() == QMetaType::Bool && raw->toBool();
        return prefs;
    } catch (const std::exception &) {
        // Built afresh, so a read that throws half-way does not return a mix of stored and default
        // preferences.
        CatalogProfilePreferences fallback;
        fallback.preferredLanguages = QStringList {tmdbLanguage};
        return fallback;
    }
}

QCoro::Task<> LocalStorage::setCatalogPreferredLanguages(QStringList languages)
{
    // Normalised before saving and again on reading, so both the stored list and lists from
    // elsewhere follow the same rules.
    const QStringList normalised = normalizeCatalogPreferredLanguages(languages);
    json::Writer writer;
    writer.startArray();
    for (const QString &tag : normalised)
        writer.value(tag);
    writer.endArray();
    co_await _prefsBox().put(keys::catalogLanguages, writer.text());
}

QCoro::Task<> LocalStorage::setCatalogAudioPreference(CatalogAudioPreference value)
{
    co_await _prefsBox().put(keys::catalogAudio, catalog_audio_preference::toStorage(value));
}

QCoro::Task<> LocalStorage::setCatalogSubtitlePreference(CatalogSubtitlePreference value)
{
    co_await _prefsBox().put(keys::catalogSubtitle, catalog_subtitle_preference::toStorage(value));
}

QCoro::Task<> LocalStorage::setCatalogQualityPreference(CatalogQualityPreference value)
{
    co_await _prefsBox().put(keys::catalogQuality, catalog_quality_preference::toStorage(value));
}

QCoro::Task<> LocalStorage::setCatalogShowRawIptvSources(bool value)
{
    co_await _prefsBox().put(keys::catalogRawSources, value);
}

// --- Language ----------------------------------------------------------------------------

QString LocalStorage::getTmdbContentLanguage() const
{
    try {
        // Worked out at each call from the language setting and the system's locales, so a change
        // in either shows at the next call. A failure while asking the system ends in "en-US".
        return tmdbContentLanguageForAppLanguageMode(getAppLanguageMode(), m_systemLocales());
    } catch (const std::exception &) {
        return QStringLiteral("en-US");
    }
}

} // namespace orvanel
