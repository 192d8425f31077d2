#pragma once

// The open profile's favourites for the screens, each with the playlists it was made under: a
// favourite is a title's (its playlist, kind and id), never a bare id that another playlist
// reuses. Every change is stored first, then the whole set is read back (never patched in
// place), then the favourites push starts without being waited for. Rebuilds by itself when the
// open profile changes.

#include "core/models/title_identity.h"
#include "core/preferences/state_notifier.h"
#include "core/storage/profile_data/favorites_store.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace orvanel {

class FavoritesNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QStringList keys READ keys NOTIFY changed)

public:
    explicit FavoritesNotifier(Scope &scope, QObject *parent = nullptr);

    const FavoriteTitles &state() const { return m_state; }
    // Every favourite key, whatever its playlists.
    QStringList keys() const;

    static QString favoriteKey(const QString &type, qint64 id);
    bool isFavorite(const TitleIdentity &title) const;
    // A failed write ends the change before the state is read again and before the push.
    QCoro::Task<> setFavorite(TitleIdentity title, bool favorite);
    // Judged on the current state.
    QCoro::Task<> toggle(TitleIdentity title);
    void invalidate() override;

private:
    FavoriteTitles m_state;
};

FavoritesNotifier *favoritesProvider(Scope &scope);

} // namespace orvanel
