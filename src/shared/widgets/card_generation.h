#pragma once

// Which catalog a card belongs to. Everything a screen builds from a catalog belongs to one
// catalog generation (`catalogGenerationProvider`: the open profile, its playlist and its
// catalog stamp). A card container (a discovery rail, a grid, a home row, the channel list)
// keeps the generation its titles were read under (the tag of the provider value they came
// from, not the generation open when they were handed over), and a click or key on a card
// whose generation has gone opens nothing: input queued at the moment of a switch must not open
// the closed profile's title, whose id means nothing (or another film) to the new playlist.
//
// While a profile switch runs (from the choice of the profile until its activation has ended
// and the views had one more turn to let go of the closed profile's lists) no card opens at
// all, and neither in the turn in which the generation changed.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

namespace orvanel {

class ProviderBase;
class Scope;

// A container's generation: the catalog generation its titles were read under (the key of
// `catalogGenerationProvider`). The default, unstamped, is that of a container no screen handed
// titles to (one made by hand): it opens.
class CardGeneration {
public:
    CardGeneration() = default;
    static CardGeneration of(QString catalogKey) { return CardGeneration(std::move(catalogKey)); }

    bool isStamped() const { return m_stamped; }
    const QString &key() const { return m_key; }
    bool operator==(const CardGeneration &) const = default;

private:
    explicit CardGeneration(QString key) : m_key(std::move(key)), m_stamped(true) { }
    QString m_key;
    bool m_stamped = false;
};

// One per application scope (`cardGenerationGate`).
class CardGenerationGate : public QObject {
    Q_OBJECT

public:
    explicit CardGenerationGate(Scope &scope, QObject *parent = nullptr);

    // The open catalog generation's key.
    QString current();
    bool isSwitching() const { return m_switches > 0; }
    // Whether a card of `generation` may open now.
    bool admits(const CardGeneration &generation);

    // A profile switch starts (the viewer chose another profile) and ends (its activation
    // returned). Nested starts need as many ends, each of which takes effect one turn later.
    void beginSwitch();
    void endSwitch();

private:
    void follow();

    QPointer<Scope> m_scope;
    QString m_identity;
    int m_switches = 0;
};

// The scope's gate, made on first use.
CardGenerationGate *cardGenerationGate(Scope &scope);
// The generation of titles read from `source`'s value: the catalog generation that value was
// computed under. A value of a generation that has gone stays stamped with it, so its cards
// open nothing even when it is handed over again after the change.
CardGeneration cardGenerationOf(Scope &scope, const ProviderBase *source);
// The generation of titles handed to a container of `scope` now, for titles that came from no
// provider of the scope (read under the generation open now).
CardGeneration handOverCardGeneration(Scope &scope);

// The one guard every card activation passes: false (nothing opens) when the card's generation
// has gone or a switch runs. Without a scope there is nothing to compare against: true.
bool cardMayOpen(Scope *scope, const CardGeneration &generation);

// Marks a profile switch for as long as it lives.
class CardSwitchGuard {
public:
    explicit CardSwitchGuard(Scope &scope);
    ~CardSwitchGuard();
    CardSwitchGuard(const CardSwitchGuard &) = delete;
    CardSwitchGuard &operator=(const CardSwitchGuard &) = delete;

private:
    QPointer<CardGenerationGate> m_gate;
};

} // namespace orvanel
