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
// of the same playlist. A successful refresh records the generation that adopted the catalog it
// wrote; the profile's catalog files and box cache are read only under that generation (under
// any other they read as "no catalog yet"). The refresh engine ends or supersedes a run whose
// generation has gone: such a run neither publishes its catalog nor clears the replaced mark.

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace orvanel {

class LocalStorage;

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

// Whether the catalog files and box cache the profile holds may be read now: they were adopted
// by the profile's current generation (a catalog written before generations were recorded
// counts as the current one unless it was marked replaced). False for an id that may not name
// files.
bool profileCatalogReadable(LocalStorage &storage, const QString &profileId);

// Whether something built under `key` from the profile's catalog may be stored now: `key` is
// still the profile's generation, and the catalog the profile holds is that generation's (not
// a replaced playlist's catalog still on disk, nor the new one half downloaded).
bool catalogGenerationHolds(LocalStorage &storage, const QString &profileId, const QString &key);

// `signature` bound to the generation `key`: a signature of another generation never matches.
QString generationSignature(const QString &key, const QString &signature);
// Whether `stored` was made by generationSignature under `key`.
bool isGenerationSignature(const QString &stored, const QString &key);

// Tells, for one storage, that a profile's catalog stamp moved (its catalog was marked
// replaced) or that its catalog was adopted. A child object of the storage, made on first use.
class CatalogStampSignals : public QObject {
    Q_OBJECT

public:
    static CatalogStampSignals &of(LocalStorage &storage);

Q_SIGNALS:
    void stampMoved(const QString &profileId);
    void catalogAdopted(const QString &profileId);

private:
    using QObject::QObject;
};

} // namespace orvanel
