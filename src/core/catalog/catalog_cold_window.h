#pragma once

// How far a profile's first catalog load has come, per catalog kind ("live", "movies",
// "series"), while no catalog is on disk yet, and whose load it is (a profile under one catalog
// generation): every answer is for that owner only. The catalog screens wait, serve the raw
// lists or serve the canonical lists by the open generation's flags
// (core/catalog_providers/cold_window_flags.h); visual effects stay off while the window is open
// for the open profile.

#include "core/utils/provider.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace orvanel {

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
    // Whether the window is open for the first load of `profileId` under `generation`.
    bool belongsTo(const QString &profileId, const QString &generation) const;
    // The kind's stage while the window is open for that profile and generation; none otherwise
    // (another profile's or generation's load tells nothing of this one) or for an unknown kind.
    std::optional<ColdCatalogStage> stageFor(
        const QString &profileId, const QString &generation, const QString &kind) const;
    // The failure of the first load of `generation`; none for any other generation.
    std::optional<QString> failureFor(const QString &generation) const;
    bool operator==(const CatalogColdWindowState &) const = default;
};

class CatalogColdWindowNotifier : public QObject {
    Q_OBJECT

public:
    explicit CatalogColdWindowNotifier(QObject *parent = nullptr) : QObject(parent) { }

    const CatalogColdWindowState &state() const { return m_state; }
    // Whether the window is open for the first load of `profileId` under `generation` (another
    // owner's load answers false).
    bool isOpenFor(const QString &profileId, const QString &generation) const
    {
        return m_state.belongsTo(profileId, generation);
    }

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

} // namespace orvanel
