#pragma once

// The open profile's favourite keys for the screens. Every change is stored first, then the
// whole set is read back (never patched in place), then the favourites push starts without
// being waited for. Rebuilds by itself when the open profile changes.

#include "core/preferences/state_notifier.h"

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

    const QSet<QString> &state() const { return m_state; }
    QStringList keys() const;

    static QString favoriteKey(const QString &type, qint64 id);
    Q_INVOKABLE bool isFavorite(const QString &type, qint64 id) const;
    // A failed write ends the change before the state is read again and before the push.
    QCoro::Task<> setFavorite(QString type, qint64 id, bool favorite);
    // Judged on the current state.
    QCoro::Task<> toggle(QString type, qint64 id);
    void invalidate() override;

private:
    QSet<QString> m_state;
};

FavoritesNotifier *favoritesProvider(Scope &scope);

} // namespace orvanel
