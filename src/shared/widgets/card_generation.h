#pragma once

// Which catalog a card belongs to. Everything a screen builds from a catalog belongs to one
// catalog generation (`catalogGenerationProvider`: the open profile, its playlist and its
// catalog stamp). A card container (a discovery rail, a grid, a home row, the channel list)
// keeps the generation in which its titles were handed to it, and a click or key on a card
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

class Scope;

// A container's generation. The default, unstamped, is that of a container no screen handed
// titles to (one made by hand): it opens.
class CardGeneration {
public:
    CardGeneration() = default;
    static CardGeneration of(quint64 value) { return CardGeneration(value); }

    bool isStamped() const { return m_value != 0; }
    quint64 value() const { return m_value; }
    bool operator==(const CardGeneration &) const = default;

private:
    explicit CardGeneration(quint64 value) : m_value(value) { }
    quint64 m_value = 0;
};

// One per application scope (`cardGenerationGate`).
class CardGenerationGate : public QObject {
    Q_OBJECT

public:
    explicit CardGenerationGate(Scope &scope, QObject *parent = nullptr);

    // The open generation's number: it grows whenever the catalog generation changes.
    quint64 current();
    bool isSwitching() const { return m_switches > 0; }
    // The generation of titles handed to a container now.
    CardGeneration handOver() { return CardGeneration::of(current()); }
    // Whether a card of `generation` may open now.
    bool admits(CardGeneration generation);

    // A profile switch starts (the viewer chose another profile) and ends (its activation
    // returned). Nested starts need as many ends, each of which takes effect one turn later.
    void beginSwitch();
    void endSwitch();

private:
    void follow();

    QPointer<Scope> m_scope;
    QString m_identity;
    quint64 m_current = 1;
    int m_switches = 0;
};

// The scope's gate, made on first use.
CardGenerationGate *cardGenerationGate(Scope &scope);
// The generation of titles handed to a container of `scope` now.
CardGeneration handOverCardGeneration(Scope &scope);

// The one guard every card activation passes: false (nothing opens) when the card's generation
// has gone or a switch runs. Without a scope there is nothing to compare against: true.
bool cardMayOpen(Scope *scope, CardGeneration generation);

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
