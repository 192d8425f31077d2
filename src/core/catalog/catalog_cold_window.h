#pragma once

// How far a profile's first catalog load has come, per catalog kind ("live", "movies",
// "series"), while no catalog is on disk yet. The catalog screens wait, serve the raw lists
// or serve the canonical lists by the predicates below; visual effects stay off while the
// window is open.

#include "core/utils/provider.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace orvanel {

class CatalogGenerationNotifier;
struct CatalogGeneration;
class Scope;

// In the order a kind moves through; a kind only moves forward.
enum class ColdCatalogStage { downloading, rawReady, canonicalReady };
QString coldCatalogStageName(ColdCatalogStage stage);

struct CatalogColdWindowState {
    bool open = false;
    QHash<QString, ColdCatalogStage> stages;
    // Whose first load the stages tell: the profile and the catalog generation it loads. The
    // stages make that profile's files readable under that generation only.
    QString profileId;
    QString generation;
    // The first load of a playlist failed: its text (English; screens localise it) and the
    // catalog generation it was loading. Kept, closed, until the next load opens the window.
    QString failure;
    QString failureGeneration;

    // The closed state: not open, no stages.
    static CatalogColdWindowState closed() { return {}; }
    // The kind's stage while the window is open; none otherwise or for an unknown kind. The
    // writer's view (the refresh that drives the window); readers ask with the owner below.
    std::optional<ColdCatalogStage> stageFor(const QString &kind) const;
    // Whether the window is open for the first load of `profileId` under `generation`.
    bool belongsTo(const QString &profileId, const QString &generation) const;
    // The kind's stage only while the window is open for that profile and generation.
    std::optional<ColdCatalogStage> stageFor(
        const QString &profileId, const QString &generation, const QString &kind) const;
    // The failure of the first load of `generation`; none for any other generation.
    std::optional<QString> failureFor(const QString &generation) const;
    bool operator==(const CatalogColdWindowState &) const = default;
};

class CatalogColdWindowNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)

public:
    explicit CatalogColdWindowNotifier(QObject *parent = nullptr) : QObject(parent) { }

    const CatalogColdWindowState &state() const { return m_state; }
    bool isOpen() const { return m_state.open; }

    // Every kind at downloading, for the first load of `profileId` under `generation`; opening an
    // open window starts it over.
    void open(const QString &profileId, const QString &generation);
    // Advances one kind; does nothing while closed or when the kind is already there.
    void mark(const QString &kind, ColdCatalogStage stage);
    void close();
    // The first load of `generation` ended in `failure`: the window closes and keeps it.
    void fail(const QString &failure, const QString &generation);

Q_SIGNALS:
    // Every change publishes a new state; a call that changes nothing publishes nothing.
    void changed();

private:
    void publish(CatalogColdWindowState state);
    CatalogColdWindowState m_state;
};

CatalogColdWindowNotifier *catalogColdWindowProvider(Scope &scope);

// What a catalog view of a generation whose first load failed publishes: the load's own failure
// text. Not retried by the view; the viewer retries the load.
class CatalogLoadFailed : public ProviderDependencyError {
public:
    using ProviderDependencyError::ProviderDependencyError;
};

// One boolean derived from the window for one kind of the open profile under its open
// generation: a window opened for another profile or generation answers false. `changed` fires
// only when the boolean changes (the window or the open generation moved it), so a provider that
// watches it is rebuilt only then.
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

} // namespace orvanel
