/*
 * Runs the dialog that changes a profile's playlist, from filling its inputs to following the
 * download of the new catalog. showEditProviderDialogForResult picks the starting credential,
 * creates the host state and the QML item, and waits for the host to close. A submit validates the
 * inputs, checks the provider, stores the credential through the remote sync service and then
 * follows the refresh; the phone path pairs in a second dialog and takes the playlists over from
 * that service. Both are coroutines that can outlast the dialog, so they hold guarded pointers and
 * test them after their waits. m_saving blocks closing, while m_syncing lets the viewer leave.
 */
#include "edit_provider_dialog.h"

#include "core/api/xtream_client.h"
#include "core/api/xtream_service.h"
#include "core/backend/backend_providers.h"
#include "core/backend/remote_sync_service.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/models/credential_notifier.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/refresh/playlist_refresh_labels.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/errors.h"
#include "core/utils/http_client.h"
#include "core/utils/provider.h"
#include "core/utils/signal_wait.h"
#include "l10n/error_texts.h"
#include "shared/playlist/playlist_qr_pairing.h"
#include "shared/widgets/app_snack_host.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>

namespace orvanel {

namespace {

// Has to equal the context written in the QT_TRANSLATE_NOOP entries below, or the lookups at run
// time find no translation.
constexpr const char *kContext = "EditProviderDialog";

namespace texts {
// These English texts are both what the errors are thrown with and the keys they are translated
// by. shownErrorText recognises them by comparing whole strings, so an error must carry one of
// them unchanged.
const char *const invalidServer = QT_TRANSLATE_NOOP("EditProviderDialog", "Invalid server URL");
const char *const invalidM3u = QT_TRANSLATE_NOOP("EditProviderDialog", "Invalid M3U playlist URL");
const char *const chooseProfile
    = QT_TRANSLATE_NOOP("EditProviderDialog", "Choose an OrvanelTV account profile before saving a playlist");
const char *const signIn = QT_TRANSLATE_NOOP("EditProviderDialog", "Sign in to your OrvanelTV account first");
const char *const required = QT_TRANSLATE_NOOP("EditProviderDialog", "Required");
const char *const preparing = QT_TRANSLATE_NOOP("EditProviderDialog", "Preparing…");
const char *const configuring = QT_TRANSLATE_NOOP("EditProviderDialog", "Configuring playlists…");
const char *const m3uStatus
    = QT_TRANSLATE_NOOP("EditProviderDialog", "The playlist address answered HTTP %1. Check the address.");
const char *const notM3u
    = QT_TRANSLATE_NOOP("EditProviderDialog", "This address does not lead to an M3U playlist. Check the address.");
} // namespace texts

// The failures of a save, thrown with their English text and shown translated.
class PlaylistDialogError : public AppException {
public:
    using AppException::AppException;
};

// What the error box shows: the error's text without "Exception: ", with no URL, user name or
// password left in it, in the current language.
// The open generation's first load failed (its reason, localised), or the refresh that followed
// the save ended failed.
std::optional<QString> firstLoadFailure(Scope &scope)
{
    // Asked first because it carries a reason, while the failed phase below has only a general
    // label. None means that neither of them reports a failure.
    if (const auto failure = openCatalogLoadFailure(scope))
        return localizedErrorText(*failure);
    if (playlistBackgroundRefreshProvider(scope)->state().phase == PlaylistRefreshPhase::failed)
        return localizedPlaylistRefreshLabel(refresh_labels::failed);
    return std::nullopt;
}

QString shownErrorText(const std::exception_ptr &error)
{
    // Scrubbing comes before everything else, so each return below works on text that has already
    // been cleaned.
    QString text = scrubSensitiveText(exceptionText(error));
    text.remove(QStringLiteral("Exception: "));
    // Compared for equality, which is why "Exception: " is removed first. The text with a status
    // is not in this list: its number is already filled in when it gets here.
    for (const char *fixed :
        {texts::invalidServer, texts::invalidM3u, texts::chooseProfile, texts::signIn, texts::notM3u}) {
        if (text == QLatin1String(fixed))
            return QCoreApplication::translate(kContext, fixed);
    }
    // Matches the start of m3uStatus with its number in place, so the two must change together. A
    // text with "HTTP 404" yields "404", which is put into the translated sentence.
    static const QRegularExpression statusText(QStringLiteral("^The playlist address answered HTTP (\\d+)\\. "));
    if (const auto match = statusText.match(text); match.hasMatch())
        return QCoreApplication::translate(kContext, texts::m3uStatus).arg(match.captured(1));
    return localizedErrorText(text);
}

// The inputs, as validation marks them.
namespace fields {
// These names are the keys stored in m_leftEmpty: _submit inserts them and the four error getters
// look them up.
const QString server = QStringLiteral("server");
const QString username = QStringLiteral("username");
const QString password = QStringLiteral("password");
const QString m3u = QStringLiteral("m3u");
} // namespace fields

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Enough of a playlist's head to tell it from an error page.
constexpr qsizetype kM3uHeadBytes = 4096;
constexpr Millis kM3uCheckTimeout {15'000};

} // namespace

bool _looksLikeM3u(QByteArray head)
{
    // The byte order mark goes before trimming, because its bytes are not white space and would
    // hide the "#".
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    // A playlist without its "#EXTM3U" line is still read by the parser.
    const QByteArray start = head.trimmed().left(7).toUpper();
    // Both markers are seven bytes long, hence left(7) above. "#extinf:-1,News" is cut and raised
    // to "#EXTINF" and passes; an HTML page or an empty body does not.
    return start == "#EXTM3U" || start == "#EXTINF";
}

// Returns normally when the address serves something that starts like a playlist, and throws
// otherwise. The url is taken by value, so it stays valid across the wait.
QCoro::Task<> _checkM3uPlaylist(QString url)
{
    HttpClient client;
    CancelToken cancel;
    // Shared between this coroutine and the chunk handler, which keeps its own reference: what the
    // handler appends is what is examined after the wait.
    auto head = std::make_shared<QByteArray>();
    HttpRequestOptions options;
    options.url = QUrl(url.trimmed());
    // Servers that ignore the range still stop here: the read is cancelled once the head is in.
    options.setHeader("range", "bytes=0-" + QByteArray::number(kM3uHeadBytes - 1));
    // The same limit is set for connecting and for receiving.
    options.connectTimeout = kM3uCheckTimeout;
    options.receiveTimeout = kM3uCheckTimeout;
    // A bad status comes back as a response, so that it can be worded below instead of arriving as
    // an HttpError.
    options.throwOnErrorStatus = false;
    options.cancel = cancel;
    options.onChunk = [head, cancel](QByteArrayView chunk) mutable {
        // Keeps the head at exactly the limit or below: with 4000 bytes held and a chunk of 500,
        // room is 96, only 96 bytes are added and the request is cancelled.
        const qsizetype room = kM3uHeadBytes - head->size();
        if (room > 0)
            head->append(chunk.first(std::min(chunk.size(), room)));
        if (head->size() >= kM3uHeadBytes)
            cancel.cancel();
    };
    HttpResponse response;
    try {
        auto sent = client.send(std::move(options));
        response = co_await std::move(sent);
    } catch (const OperationCancelled &) {
        // Only our own cut ends it so, after a successful head.
        response.status = 200;
    } catch (const HttpError &error) {
        // The network's own English words ("Connection refused") never reach the box: the
        // texts an Xtream server's failure gives, which the box translates.
        throw HttpError(error.kind(), xtreamFailureMessage(error), error.response());
    }
    // No text here holds the link: its query may carry a user name and password. An empty
    // file cannot serve the range.
    if (response.status == 416)
        throw PlaylistDialogError(QString::fromLatin1(texts::notM3u));
    // The whole 2xx range passes: 206 from a server that honours the range, 200 from one that
    // ignores it.
    if (response.status < 200 || response.status > 299)
        throw PlaylistDialogError(QString::fromLatin1(texts::m3uStatus).arg(response.status));
    if (!_looksLikeM3u(*head))
        throw PlaylistDialogError(QString::fromLatin1(texts::notM3u));
}

Credential _readUrlCredential(const QString &link)
{
    // The more specific reading is tried first, and a link it rejects is kept as a plain playlist
    // link. A format error from that second attempt is not caught here but in _readCredential.
    try {
        return Credential::fromM3uPlaylistUrl(link);
    } catch (const CredentialFormatError &) {
        return Credential::m3uList(link);
    }
}

Credential _readCredential(_PlaylistCredentialInputMode mode, const QString &server, const QString &username,
    const QString &password, const QString &m3uLink)
{
    // Format errors are rethrown with one of the fixed texts, chosen by mode, so that
    // shownErrorText can translate them. Other exceptions pass through unchanged.
    try {
        if (mode == _PlaylistCredentialInputMode::m3u)
            return _readUrlCredential(m3uLink);
        return Credential::fromXtreamInput(server, username, password);
    } catch (const CredentialFormatError &) {
        throw CredentialFormatError(
            QString::fromLatin1(mode == _PlaylistCredentialInputMode::m3u ? texts::invalidM3u : texts::invalidServer));
    }
}

// Compares only what matters for the kind: the link for M3U, and server, user name and password
// otherwise. _submit uses it to skip a save that changes nothing, _applyPairedPlaylists to decide
// whether a new download is needed.
bool _sameSavedCredential(const Credential &a, const Credential &b)
{
    if (a.isM3u() != b.isM3u())
        return false;
    if (a.isM3u())
        return a.m3uUrl == b.m3uUrl;
    return a.baseUrl() == b.baseUrl() && a.username == b.username && a.password == b.password;
}

EditProviderDialogStart _editProviderDialogStart(Scope &scope, std::optional<ViewerProfile> profile)
{
    LocalStorage &storage = *localStorageProvider(scope);
    EditProviderDialogStart start;
    start.profile = profile ? std::move(profile) : storage.getActiveViewerProfile();
    // Without a profile the application's current credential is used. A profile not marked as
    // having remote credentials starts blank, even if something is stored for it.
    if (!start.profile) {
        start.credential = credentialProvider(scope)->state();
    } else if (start.profile->remoteHasCredentials) {
        start.credential = storage.getCredential(start.profile->id);
        // The current credential belongs to the open profile, so it may only stand in for a
        // missing stored one when that is the profile being edited.
        if (!start.credential && activeProfileIdProvider(scope)->state() == start.profile->id)
            start.credential = credentialProvider(scope)->state();
    }
    return start;
}

EditProviderDialogTexts _initialDialogTexts(const std::optional<Credential> &credential)
{
    EditProviderDialogTexts out;
    if (!credential)
        return out;
    out.server = credential->baseUrl();
    out.username = credential->username;
    out.password = credential->password;
    // Only an M3U credential changes the mode; an account keeps the default one but still gets a
    // link, so the other tab is filled too.
    if (credential->isM3u()) {
        out.m3u = credential->m3uUrl.value_or(QString());
        out.mode = _PlaylistCredentialInputMode::m3u;
    } else {
        // The provider's own export link: the viewer's playlist, shown to the viewer.
        out.m3u = credential->m3uPlusPlaylistUrl(u"ts");
    }
    return out;
}

_EditProviderDialogHostState::_EditProviderDialogHostState(
    Scope &scope, std::optional<Credential> credential, std::optional<ViewerProfile> profile, QObject *parent)
    : QObject(parent), m_scope(&scope), m_credential(std::move(credential)), m_profile(std::move(profile))
{
    // The fields are written directly instead of through the setters, so construction emits no
    // change signals.
    const EditProviderDialogTexts initial = _initialDialogTexts(m_credential);
    m_server = initial.server;
    m_username = initial.username;
    m_password = initial.password;
    m_m3u = initial.m3u;
    m_mode = initial.mode;
    // Connected for the host's whole life; onRefreshState itself ignores refreshes that this
    // dialog is not following.
    connect(playlistBackgroundRefreshProvider(scope), &PlaylistBackgroundRefreshNotifier::stateChanged, this,
        &_EditProviderDialogHostState::onRefreshState);
}

_EditProviderDialogHostState::~_EditProviderDialogHostState() = default;

void _EditProviderDialogHostState::setMode(_PlaylistCredentialInputMode mode)
{
    if (m_mode != mode) {
        m_mode = mode;
        // The marks belong to the inputs of the mode being left, so the new mode starts without
        // any.
        m_leftEmpty.clear();
        Q_EMIT modeChanged();
        Q_EMIT validationChanged();
    }
    // Runs even when the mode stays the same, so choosing the current tab again also clears the
    // error.
    setError(QString());
}

void _EditProviderDialogHostState::setModeValue(int mode)
{
    // Checked before the cast, so that an unexpected number is ignored and does not become an enum
    // value.
    if (mode == 0 || mode == 1)
        setMode(static_cast<_PlaylistCredentialInputMode>(mode));
}

// Generates one setter per input. The error getters depend on the text as well as on the marks, so
// an edit signals validation too once any input is marked. The mark itself stays: filling the
// input hides its error, and emptying it again brings the error back.
#define ORVANEL_TEXT_SETTER(name, field)                                                                               \
    void _EditProviderDialogHostState::name(const QString &text)                                                       \
    {                                                                                                                  \
        if (field == text)                                                                                             \
            return;                                                                                                    \
        field = text;                                                                                                  \
        Q_EMIT textsChanged();                                                                                         \
        if (!m_leftEmpty.isEmpty())                                                                                    \
            Q_EMIT validationChanged();                                                                                \
    }
ORVANEL_TEXT_SETTER(setServer, m_server)
ORVANEL_TEXT_SETTER(setUsername, m_username)
ORVANEL_TEXT_SETTER(setPassword, m_password)
ORVANEL_TEXT_SETTER(setM3u, m_m3u)
#undef ORVANEL_TEXT_SETTER

QString _EditProviderDialogHostState::requiredError(const QString &text)
{
    return isBlank(text) ? QCoreApplication::translate(kContext, texts::required) : QString();
}

QString _EditProviderDialogHostState::serverError() const
{
    // An error needs both a mark from a submit and a text that is blank now, so an untouched
    // dialog shows none. The three getters below work alike.
    return m_leftEmpty.contains(fields::server) ? requiredError(m_server) : QString();
}

QString _EditProviderDialogHostState::usernameError() const
{
    return m_leftEmpty.contains(fields::username) ? requiredError(m_username) : QString();
}

QString _EditProviderDialogHostState::passwordError() const
{
    return m_leftEmpty.contains(fields::password) ? requiredError(m_password) : QString();
}

QString _EditProviderDialogHostState::m3uError() const
{
    return m_leftEmpty.contains(fields::m3u) ? requiredError(m_m3u) : QString();
}

// Sets both flags under one signal, so a listener never sees a half-made change. The callers use
// saving alone, then syncing alone, then neither.
void _EditProviderDialogHostState::setBusy(bool saving, bool syncing)
{
    if (m_saving == saving && m_syncing == syncing)
        return;
    m_saving = saving;
    m_syncing = syncing;
    Q_EMIT busyChanged();
}

void _EditProviderDialogHostState::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void _EditProviderDialogHostState::setSync(double progress, const QString &label)
{
    if (m_syncProgress == progress && m_syncLabel == label)
        return;
    m_syncProgress = progress;
    m_syncLabel = label;
    Q_EMIT syncChanged();
}

void _EditProviderDialogHostState::onRefreshState()
{
    // The notifier also reports refreshes started elsewhere; they must not move this dialog's
    // progress bar.
    if (!m_syncing || !m_shown || !m_scope)
        return;
    const PlaylistRefreshState &state = playlistBackgroundRefreshProvider(*m_scope)->state();
    // A completed run shows as full whatever progress it last reported; otherwise a value such as
    // 1.2 is cut to 1.0.
    const double progress = state.phase == PlaylistRefreshPhase::completed ? 1.0 : std::clamp(state.progress, 0.0, 1.0);
    // A state without a label keeps the last one, so the text does not blink out between steps.
    const QString label = state.label.isEmpty() ? m_syncLabel : localizedPlaylistRefreshLabel(state.label);
    setSync(progress, label);
}

void _EditProviderDialogHostState::close()
{
    // Makes closing a one-time event: later calls emit nothing. The flag falls before the signals,
    // so slots and a coroutine that is still running already see the dialog as closed.
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT shownChanged();
    Q_EMIT closed();
}

void _EditProviderDialogHostState::requestClose()
{
    // Refused only while the credential is being checked and stored. During the download closing
    // is allowed, and _submit then finishes without touching the interface. dismiss follows the
    // same rule.
    if (!m_saving)
        close();
}

void _EditProviderDialogHostState::dismiss()
{
    if (!m_saving)
        close();
}

void _EditProviderDialogHostState::submit()
{
    // Detached, so the caller gets control back at once; errors inside the main steps are caught
    // by _submit itself.
    runDetached(_submit(), QStringLiteral("playlist dialog"));
}

QCoro::Task<> _EditProviderDialogHostState::_submit()
{
    // 1. Validation of the visible inputs: the blank ones are marked.
    const bool m3uMode = m_mode == _PlaylistCredentialInputMode::m3u;
    // Only the inputs of the current mode are judged. The pointers lead into this object, so the
    // list may only be used before the first wait.
    const QList<std::pair<QString, const QString *>> visible = m3uMode
        ? QList<std::pair<QString, const QString *>> {{fields::m3u, &m_m3u}}
        : QList<std::pair<QString, const QString *>> {
            {fields::server, &m_server}, {fields::username, &m_username}, {fields::password, &m_password}};
    bool blank = false;
    // Kept for comparison, so that validationChanged is emitted once at most and only if a new
    // input was marked.
    const QSet<QString> before = m_leftEmpty;
    for (const auto &[field, text] : visible) {
        if (isBlank(*text)) {
            blank = true;
            m_leftEmpty.insert(field);
        }
    }
    if (m_leftEmpty != before)
        Q_EMIT validationChanged();
    // Comes after the marking, so blank inputs are shown even when the submit is refused. There is
    // no wait between this test and setBusy below, so a second press cannot start a second save.
    if (blank || m_saving || m_syncing || !m_scope)
        co_return;

    // Everything the save needs is copied now: the dialog may go away at any wait.
    QPointer<_EditProviderDialogHostState> self(this);
    QPointer<Scope> scope = m_scope;
    const std::optional<Credential> starting = m_credential;
    const std::optional<ViewerProfile> hostProfile = m_profile;
    const RefreshStart refreshStart = m_refreshStart;
    // False when the host was destroyed and also when it was merely closed. It captures self by
    // reference, which works because both live in the same coroutine frame.
    auto shown = [&self] { return self && self->m_shown; };

    // 2.
    setBusy(true, false);
    setError(QString());

    std::optional<ViewerProfile> profile;
    bool isOpenProfile = false;
    // Set once the save may have stored something; before that there is nothing to put back,
    // and the profile it would go to may not even be known yet.
    bool storing = false;
    try {
        // 3.
        const Credential credential = _readCredential(m_mode, m_server, m_username, m_password, m_m3u);
        // 4. The same playlist: nothing to send or store.
        if (starting && _sameSavedCredential(*starting, credential)) {
            if (self) {
                self->setBusy(false, false);
                self->close();
            }
            co_return;
        }
        // 5.
        profile = hostProfile ? hostProfile : localStorageProvider(*scope)->getActiveViewerProfile();
        if (!profile)
            throw PlaylistDialogError(QString::fromLatin1(texts::chooseProfile));
        // Decides how far the save reaches: for the open profile the current credential is
        // replaced and the download followed, for another one the playlist is only stored and
        // marked.
        isOpenProfile = activeProfileIdProvider(*scope)->state() == profile->id;
        // 6. The provider check; its answer's content is not judged. A plain M3U link is
        // fetched once: a mistyped address must not be saved and only fail at the refresh.
        if (credential.isM3u()) {
            auto check = _checkM3uPlaylist(credential.m3uUrl.value_or(QString()));
            co_await std::move(check);
            if (!scope)
                co_return;
        } else {
            // Reads the server from the new credential, not from the saved one. A failure throws
            // to the handler below while storing is still false, so nothing is put back.
            XtreamService service(std::make_shared<XtreamClient>(credential.baseUrl()), credential);
            auto check = service.authenticate();
            co_await std::move(check);
            if (!scope)
                co_return;
        }
        // 7.
        if (!backendSessionProvider(*scope)->currentSession())
            throw PlaylistDialogError(QString::fromLatin1(texts::signIn));
        // 8.
        if (!profile->remoteId || profile->remoteId->isEmpty())
            throw PlaylistDialogError(QString::fromLatin1(texts::chooseProfile));
        // 9.
        QPointer<LocalStorage> storage = localStorageProvider(*scope);
        // Read before the update, which may replace the stored value; the fingerprint comparison
        // below needs the old one.
        const std::optional<Credential> previous = storage->getCredential(profile->id);
        // Set before the call and not after it, since the update may fail when part of it has
        // already been stored.
        storing = true;
        auto save = installOrvanelRemoteSyncService(*scope)->updateRemoteCredentialsForProfile(*profile, credential);
        co_await std::move(save);
        if (!scope || !storage)
            co_return;
        // Emitted once the credential is stored, so the caller's result is true even if the
        // refresh that follows fails.
        if (self)
            Q_EMIT self->playlistSaved();
        // Another playlist: its catalog must be downloaded at the profile's next start, also
        // when nothing here starts the download.
        if (!previous || playlistCredentialFingerprint(*previous) != playlistCredentialFingerprint(credential)) {
            // Named, not a temporary: the write reads the state after its wait.
            PlaylistState state(*storage);
            auto mark = state.setPlaylistCacheInvalidated(true, profile->id);
            co_await std::move(mark);
            if (!scope)
                co_return;
        }
        // 10.
        if (isOpenProfile)
            credentialProvider(*scope)->set(credential);
        // 11.
        if (!shown())
            co_return;
        // 12.
        self->setBusy(false, true);
        // Saving is over here, so the dialog can be closed again and onRefreshState starts to pass
        // progress on. This label stands until the refresh sends one of its own.
        self->setSync(0.0, QCoreApplication::translate(kContext, texts::preparing));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Put the starting credential back, for the dialog's own profile only.
        if (starting && scope && storing && profile) {
            LocalStorage *storage = localStorageProvider(*scope);
            // Started detached because a catch handler cannot contain co_await; the error is shown
            // without waiting for the write.
            runDetached(storage->saveCredential(*starting, profile->id), QStringLiteral("playlist dialog restore"));
            if (isOpenProfile)
                credentialProvider(*scope)->set(*starting);
        }
        if (shown()) {
            self->setBusy(false, false);
            self->setError(shownErrorText(error));
        }
        co_return;
    }

    // 13. Follow the download of the open profile's new playlist. Its run reports a failure
    // through the refresh state, not by throwing: a first load that failed is said as such.
    std::optional<QString> refreshFailure;
    if (isOpenProfile && scope) {
        // Has its own handler because the playlist is already saved: a refresh that throws must
        // only produce a message, not the restore above.
        try {
            auto follow
                = refreshStart ? refreshStart() : playlistBackgroundRefreshProvider(*scope)->start(true, Millis(0));
            co_await std::move(follow);
            if (scope)
                refreshFailure = firstLoadFailure(*scope);
        } catch (...) {
            refreshFailure = shownErrorText(std::current_exception());
        }
    }
    // Needs the dialog to be still open: a viewer who closed it during the download gets neither
    // this message nor the one for success.
    if (refreshFailure && shown())
        Q_EMIT self->snackRequested(
            QCoreApplication::translate("EditProviderDialog", "Saved, but active playlist refresh failed: %1")
                .arg(*refreshFailure));
    const bool refreshFailed = refreshFailure.has_value();
    // 14.
    if (!shown())
        co_return;
    self->setBusy(false, false);
    self->setSync(0.0, QString());
    // A failed refresh has already been announced, so only the message of success is held back;
    // the dialog closes in both cases.
    if (!refreshFailed)
        Q_EMIT self->snackRequested(
            QCoreApplication::translate("EditProviderDialog", "Playlist updated for %1").arg(profile->name));
    // Last, because it ends the wait in showEditProviderDialogForResult, which then schedules the
    // dialog and this host for deletion.
    self->close();
}

void _EditProviderDialogHostState::scanWithPhone()
{
    runDetached(_scanWithPhone(), QStringLiteral("playlist dialog pairing"));
}

QCoro::Task<> _EditProviderDialogHostState::_scanWithPhone()
{
    if (!m_scope)
        co_return;
    QPointer<_EditProviderDialogHostState> self(this);
    const std::optional<ViewerProfile> profile
        = m_profile ? m_profile : localStorageProvider(*m_scope)->getActiveViewerProfile();
    // The same conditions a save has, a signed-in account and a profile with a remote id, but
    // tested before the pairing dialog opens, so nobody scans a code in vain.
    if (!backendSessionProvider(*m_scope)->isSignedIn()) {
        setError(QCoreApplication::translate(kContext, texts::signIn));
        co_return;
    }
    if (!profile || !profile->remoteId || profile->remoteId->isEmpty()) {
        setError(QCoreApplication::translate(kContext, texts::chooseProfile));
        co_return;
    }
    bool done = false;
    // A function set here replaces the whole built-in pairing dialog and returns its answer
    // directly.
    if (m_pairingDialog) {
        auto shown = m_pairingDialog(*profile);
        done = co_await std::move(shown);
    } else {
        QPointer<_PlaylistQrPairingDialogState> pairing = new _PlaylistQrPairingDialogState(*m_scope, *profile);
        // Carries the signal's argument past the wait. It stays false unless finished(true)
        // arrives, so a pairing that ends in another way applies nothing.
        auto result = std::make_shared<bool>(false);
        connect(pairing.data(), &_PlaylistQrPairingDialogState::finished, this,
            [result](bool accepted) { *result = accepted; });
        Q_EMIT pairingRequested(pairing.data());
        pairing->open();
        SignalWait finished = nextSignal(pairing.data(), &_PlaylistQrPairingDialogState::finished);
        co_await finished;
        done = *result;
        // Deletion is deferred because this code may be resumed from within the object's own
        // signal. The guard covers an object that has already gone.
        if (pairing)
            pairing->deleteLater();
    }
    // self is tested before m_shown: after the wait this object may no longer exist, and its
    // members must not be read.
    if (done && self && self->m_shown) {
        auto applying = self->_applyPairedPlaylists();
        co_await std::move(applying);
    }
}

QCoro::Task<> _EditProviderDialogHostState::_applyPairedPlaylists()
{
    if (!m_scope)
        co_return;
    QPointer<_EditProviderDialogHostState> self(this);
    QPointer<Scope> scope = m_scope;
    const RefreshStart refreshStart = m_refreshStart;
    auto shown = [&self] { return self && self->m_shown; };
    setError(QString());
    // Goes straight to syncing without the saving phase, so the dialog can be closed at any time
    // while this runs on.
    setBusy(false, true);
    setSync(0.0, QCoreApplication::translate(kContext, texts::configuring));
    std::optional<QString> refreshFailure;
    try {
        LocalStorage &storage = *localStorageProvider(*scope);
        const std::optional<QString> openId = activeProfileIdProvider(*scope)->state();
        // Taken before the sync steps, which may replace the stored credential; without it a
        // change could not be detected afterwards. No open profile leaves it empty.
        const std::optional<Credential> before = openId ? storage.getCredential(*openId) : std::nullopt;
        OrvanelRemoteSyncService *sync = installOrvanelRemoteSyncService(*scope);
        {
            auto step = sync->hydrateRemoteProfiles();
            co_await std::move(step);
        }
        if (!scope)
            co_return;
        {
            auto step = sync->reconcileAllProfileCredentials(openId);
            co_await std::move(step);
        }
        if (!scope)
            co_return;
        // Waits for both steps, so the list is not read again with profiles in place but
        // credentials still unsettled.
        viewerProfilesProvider(*scope)->refresh();
        const std::optional<Credential> now = openId ? storage.getCredential(*openId) : std::nullopt;
        // Only a new or different playlist of the open profile starts a download. If it is
        // unchanged, or no profile is open, the code goes on to the closing message.
        if (now && (!before || !_sameSavedCredential(*before, *now))) {
            credentialProvider(*scope)->set(*now);
            auto follow
                = refreshStart ? refreshStart() : playlistBackgroundRefreshProvider(*scope)->start(true, Millis(0));
            co_await std::move(follow);
            // The load reports a failed or cancelled end through the engine, not by throwing.
            if (scope)
                refreshFailure = firstLoadFailure(*scope);
        }
    } catch (...) {
        // Nothing is put back here, unlike in _submit: the dialog leaves its busy state, shows the
        // error and stays open for another try.
        if (shown()) {
            self->setBusy(false, false);
            self->setError(shownErrorText(std::current_exception()));
        }
        co_return;
    }
    if (!shown())
        co_return;
    self->setBusy(false, false);
    self->setSync(0.0, QString());
    // Said as Save says it: the playlists were taken over, the open one's load did not end well.
    Q_EMIT self->snackRequested(refreshFailure
            ? QCoreApplication::translate("EditProviderDialog", "Saved, but active playlist refresh failed: %1")
                  .arg(*refreshFailure)
            : QCoreApplication::translate("EditProviderDialog", "Playlists updated"));
    self->close();
}

// For callers that do not need to know whether a playlist was saved; it still completes only when
// the dialog has closed.
QCoro::Task<> showEditProviderDialog(QQuickItem *context, Scope &scope, std::optional<ViewerProfile> profile)
{
    auto shown = showEditProviderDialogForResult(context, scope, std::move(profile));
    co_await std::move(shown);
}

// Opens the dialog over the window that holds context and completes when it closes. The result is
// true once the host has emitted playlistSaved; without a window or a QML engine, or when the
// dialog cannot be created, it is false.
QCoro::Task<bool> showEditProviderDialogForResult(
    QQuickItem *context, Scope &scope, std::optional<ViewerProfile> profile)
{
    if (!context || !context->window())
        co_return false;
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        co_return false;
    EditProviderDialogStart start = _editProviderDialogStart(scope, std::move(profile));
    QQuickItem *overlay = context->window()->contentItem();
    // Has no parent until the dialog exists, so both failure paths below must delete it
    // themselves.
    auto *host = new _EditProviderDialogHostState(scope, start.credential, start.profile);
    QObject::connect(host, &_EditProviderDialogHostState::snackRequested, &AppSnackHost::instance(),
        [](const QString &text) { AppSnackHost::instance().show(text); });
    // Shared with the connection and not kept in the host, because it is read at the very end,
    // when the host may have been destroyed with its window.
    auto saved = std::make_shared<bool>(false);
    QObject::connect(host, &_EditProviderDialogHostState::playlistSaved, host, [saved] { *saved = true; });

    QQmlComponent component(engine);
    component.setData("import Orvanel.Shared\nEditProviderDialog {}\n", QUrl());
    if (!component.isReady()) {
        qWarning().noquote() << "EditProviderDialog:" << component.errorString();
        delete host;
        co_return false;
    }
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("host"), QVariant::fromValue(host)}}, qmlContext(context));
    auto *dialog = qobject_cast<QQuickItem *>(object);
    // The object may be null or something other than an item. Deleting null does nothing, so one
    // path covers both cases.
    if (!dialog) {
        qWarning().noquote() << "EditProviderDialog:" << component.errorString();
        delete object;
        delete host;
        co_return false;
    }
    // From here the dialog owns the host: deleting the dialog also deletes the host, and no
    // separate cleanup may follow.
    host->setParent(dialog);
    // The card frosts the window's pages: the first layer under it, never the dialog itself.
    const QList<QQuickItem *> layers = overlay->childItems();
    // The layers were listed before the dialog joins the overlay, so in an empty overlay the
    // dialog does not find itself as the layer it covers.
    if (!layers.isEmpty())
        dialog->setProperty("coveredLayer", QVariant::fromValue(layers.constFirst()));
    dialog->setParentItem(overlay);
    dialog->setZ(1000);
    // Keys go to the dialog, not to the page it covers.
    dialog->forceActiveFocus(Qt::PopupFocusReason);
    // The window can be destroyed during the wait and take the dialog with it; the raw pointer
    // must not be used after that.
    QPointer<QQuickItem> guard(dialog);
    if (host->isShown()) {
        // Closed, or gone with the dialog when its window went first.
        SignalWait closed = nextSignal(host, &_EditProviderDialogHostState::closed);
        co_await closed;
    }
    // The save may still run: the host stays alive until it is done with it, through the dialog.
    if (guard)
        guard->deleteLater();
    // Read from the shared flag, so it holds even when host and dialog are already gone.
    co_return *saved;
}

} // namespace orvanel
