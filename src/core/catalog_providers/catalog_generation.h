#pragma once

// The open profile's catalog generation, followed as it moves (see the storage's
// catalog_generation.h for what a generation is and what belongs to it).

#include "core/catalog_providers/catalog_view_provider.h"
#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/storage/catalog_disk/catalog_pass.h"

#include <QObject>
#include <QString>

#include <optional>

namespace orvanel {

class Scope;

// The open profile's generation, in the application scope. It recomputes when another profile
// opens, when the active credential changes and when a profile's catalog stamp moves; `changed`
// fires only when the value really changed.
class CatalogGenerationNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ key NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)

public:
    explicit CatalogGenerationNotifier(Scope &scope, QObject *parent = nullptr);

    const CatalogGeneration &state() const { return m_state; }
    QString key() const { return m_state.key(); }
    // Grows with every change in this process: a cheap token for bindings.
    int serial() const { return m_serial; }
    // Whether what was built under `key` still belongs to the open generation.
    Q_INVOKABLE bool isCurrent(const QString &key) const { return key == m_state.key(); }

    // Reads the generation again (the notifier's inputs call it; so may a test).
    void recompute();

Q_SIGNALS:
    void changed();

private:
    Scope *m_scope;
    CatalogGeneration m_state;
    int m_serial = 0;
};

// A view that reads the profile's catalog reads again when the open generation moves or a
// catalog is adopted: what it read (or found unreadable) belonged to the generation before.
void watchCatalogAdoption(const ViewRun &run, Scope &scope);

// Whether the profile's files of the kind (raw, or canonical) may be read now: its catalog was
// adopted by its current generation (profileCatalogReadable), or the running first load of that
// profile under its current generation has written them (its cold window moved the kind past
// them). Another profile's or generation's first load never makes them readable.
bool catalogFilesReadable(Scope &scope, const QString &profileId, const QString &kind, bool canonical);

// The one-shot gate (a reader that is not a view: the player, a series' episodes): the read pass
// for the profile's files of the kind when catalogFilesReadable, else none.
std::optional<CatalogReadPass> catalogReadPass(
    Scope &scope, const std::optional<QString> &profileId, const QString &kind, bool canonical);

// For a view about to read the profile's files of the kind: the read pass when they may be read;
// otherwise the catalog is not there yet and the run ends with the failure of the generation's
// first load (CatalogLoadFailed) or, while it loads or has not started, stays loading without a
// value. None when there is nothing to read: no profile open, or no playlist (removed before its
// replacement loaded).
// Watches what changes the answer.
std::optional<CatalogReadPass> requireReadableCatalog(
    const ViewRun &run, Scope &scope, const std::optional<QString> &profileId, const QString &kind, bool canonical);

// The failure of the open generation's first load (English), while its catalog is not there.
std::optional<QString> openCatalogLoadFailure(Scope &scope);

inline const QString kCatalogGenerationKey = QStringLiteral("catalogGenerationProvider");
// The application scope's notifier, made on first read. It also tags every run of the scope's
// providers with the generation open when the run starts (ProviderBase::catalogTag).
CatalogGenerationNotifier *catalogGenerationProvider(Scope &scope);

} // namespace orvanel
