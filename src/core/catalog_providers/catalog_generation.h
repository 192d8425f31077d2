#pragma once

// A catalog generation: the open profile, its playlist, and the stamp of the catalog that
// profile holds for it. Everything built from a catalog (rails, hero, trending, discovery,
// grids, search results, and the box and disk caches that feed them) belongs to the generation
// that was current when it was built. A new generation replaces what the old one built: a cache
// stored under another generation reads as absent, and a card built under another generation
// must not open or play anything (its ids belong to another playlist's catalog).
//
// The generation moves when another profile opens, when the profile's playlist is replaced
// (another credential, or its catalog marked replaced: the stamp moves), and never on a refresh
// of the same playlist. The refresh engine ends or supersedes a run whose generation has gone:
// such a run neither publishes its catalog nor clears the replaced mark.

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace orvanel {

class LocalStorage;
class Scope;

struct CatalogGeneration {
    // Empty: no profile is open.
    QString profileId;
    // A keyed hash of the playlist's identity (never the credential itself); empty: no playlist.
    QString playlist;
    // The profile's catalog stamp; moves each time the profile's catalog is marked replaced.
    qint64 stamp = 0;

    bool isEmpty() const { return profileId.isEmpty(); }
    // "<profile>|<playlist>|<stamp>": what caches store beside their data and cards remember.
    QString key() const;
    bool operator==(const CatalogGeneration &) const = default;
};

// The generation of `profileId` as the storage holds it now: its stored credential (else the
// active one) and its stamp. Empty for an empty id or one that may not name keys.
CatalogGeneration catalogGenerationOf(LocalStorage &storage, const QString &profileId);

// Whether something built under `key` from the profile's catalog may be stored now: `key` is
// still the profile's generation, and the catalog the profile holds is that generation's (not
// a replaced playlist's catalog still on disk, nor the new one half downloaded).
bool catalogGenerationHolds(LocalStorage &storage, const QString &profileId, const QString &key);

// `signature` bound to the generation `key`: a signature of another generation never matches.
QString generationSignature(const QString &key, const QString &signature);
// Whether `stored` was made by generationSignature under `key`.
bool isGenerationSignature(const QString &stored, const QString &key);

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

// Tells, for one storage, that a profile's catalog stamp moved (its catalog was marked
// replaced). A child object of the storage, made on first use.
class CatalogStampSignals : public QObject {
    Q_OBJECT

public:
    static CatalogStampSignals &of(LocalStorage &storage);

Q_SIGNALS:
    void stampMoved(const QString &profileId);

private:
    using QObject::QObject;
};

inline const QString kCatalogGenerationKey = QStringLiteral("catalogGenerationProvider");
// The application scope's notifier, made on first read.
CatalogGenerationNotifier *catalogGenerationProvider(Scope &scope);

} // namespace orvanel
