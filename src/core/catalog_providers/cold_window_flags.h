#pragma once

// The cold window as the open profile sees it: what the window tells of the first load of the
// open profile under its open catalog generation. A window opened for another profile or another
// generation answers false everywhere here.

#include "core/catalog/catalog_cold_window.h"

#include <QObject>
#include <QString>

namespace orvanel {

class CatalogGenerationNotifier;
struct CatalogGeneration;
class Scope;

// One boolean derived from the window for one kind of the open profile under its open
// generation. `changed` fires only when the boolean changes (the window or the open generation
// moved it), so a provider that watches it is rebuilt only then.
class ColdWindowFlag : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool value READ value NOTIFY changed)

public:
    using Rule = bool (*)(const CatalogColdWindowState &, const CatalogGeneration &open, const QString &kind);
    ColdWindowFlag(CatalogColdWindowNotifier *window, CatalogGenerationNotifier *generation, QString kind, Rule rule,
        QObject *parent = nullptr);
    bool value() const { return m_value; }

Q_SIGNALS:
    void changed();

private:
    void recompute();
    bool compute() const;
    CatalogColdWindowNotifier *m_window;
    CatalogGenerationNotifier *m_generation;
    QString m_kind;
    Rule m_rule;
    bool m_value = false;
};

// Each rule answers for the generation `open` (its profile and key) and is false whenever the
// window follows another profile's or another generation's first load.
namespace cold_window_rules {
// The kind is at rawReady.
bool servesRaw(const CatalogColdWindowState &state, const CatalogGeneration &open, const QString &kind);
// The window is open, the kind has a stage and it is not canonicalReady.
bool canonicalPending(const CatalogColdWindowState &state, const CatalogGeneration &open, const QString &kind);
// The kind is at downloading.
bool hidesEverything(const CatalogColdWindowState &state, const CatalogGeneration &open, const QString &kind);
} // namespace cold_window_rules

// The watched predicates for the scope's open profile and generation: a provider watches the
// flag (`watch(flag, &ColdWindowFlag::changed)`) and reads `value()`.
ColdWindowFlag *coldWindowServesRaw(Scope &scope, const QString &kind);
ColdWindowFlag *coldWindowCanonicalPending(Scope &scope, const QString &kind);
ColdWindowFlag *coldWindowHidesEverything(Scope &scope, const QString &kind);

// Whether the window is open for the open profile's first load under its open generation (the
// catalog screens, Live and the hero show the first load's state only then).
bool coldWindowOpenForOpenGeneration(Scope &scope);

} // namespace orvanel
