#pragma once

// Details fetched for one id (a film's or a show's info) belong to the playlist they were asked
// of: another playlist may name another title by the same id. Jobs and providers carry the
// title's identity (its playlist, kind and id) and are dropped once that playlist is closed.

#include "core/models/title_identity.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace orvanel {

class ProviderBase;
class Scope;
class XtreamService;

// The open playlist's identity (playlistIdentity of the credential); none without one.
std::optional<QString> openPlaylistOf(Scope &scope);
// The title of this kind and id under the open playlist.
TitleIdentity openPlaylistTitle(Scope &scope, TitleKind kind, std::int64_t id);
// Whether `title` was asked under the playlist open now; asked and read without a playlist
// counts as the same.
bool isAskedUnderOpenPlaylist(Scope &scope, const TitleIdentity &title);
// Throws OperationCancelled unless `title` was asked under the open playlist (or the scope is gone).
void dropUnlessAskedUnderOpenPlaylist(const QPointer<Scope> &scope, const TitleIdentity &title);
// The Xtream service to ask for `title`: none without one (no credential, an M3U playlist);
// OperationCancelled as above, and while the service still belongs to another playlist.
std::shared_ptr<const XtreamService> xtreamServiceForTitle(const QPointer<Scope> &scope, const TitleIdentity &title);

// The per-id detail providers of the scope and the playlist changes that retire them.
class PlaylistScopedDetails : public QObject {
    Q_OBJECT

public:
    explicit PlaylistScopedDetails(Scope &scope);

    // Kept under `key` until the playlist, the profile or the Xtream service changes.
    void keep(const QString &key, ProviderBase *provider);

private:
    // What a kept provider was made under; it is retired once any of it changes.
    struct MadeUnder {
        std::optional<QString> playlist;
        std::optional<QString> profile;
        const void *service = nullptr;
        bool operator==(const MadeUnder &) const = default;
    };
    struct Kept {
        QString key;
        QPointer<ProviderBase> provider;
        MadeUnder under;
    };

    MadeUnder madeUnderNow() const;
    void retireAll();
    void retire(const QString &key, ProviderBase *provider);

    QPointer<Scope> m_scope;
    QList<Kept> m_kept;
};

PlaylistScopedDetails *playlistScopedDetailsProvider(Scope &scope);

// Retires the provider kept under `key` when the playlist or the profile changes: the scope lets
// go of it (the next reader makes a new one), it is not retried, and it is freed once it no longer
// loads. Readers look it up by key at each read and await it through a guarded pointer; one woken
// by its last change resumes before it is freed. Its runs must drop themselves once their
// playlist is closed (`dropUnlessAskedUnderOpenPlaylist`): a run already started is not stopped
// from outside.
void forgetOnPlaylistChange(Scope &scope, const QString &key, ProviderBase *provider);

} // namespace orvanel
