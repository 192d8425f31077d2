#pragma once

// Provider genres and category names come in many languages and shapes ("Action & Aventure",
// "Sci-Fi", "Comédie dramatique", "Netflix"). Discovery rails group titles by a small fixed set
// of genre families instead; these pure functions map a text to its family, label and rank the
// families, and arrange several genre rails on one page. The key memo is per thread, so the
// functions are safe on pool threads without locking.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvanel {

enum class DiscoveryContentKind { movie, series };

struct DiscoveryGenreFamily {
    QString key;
    QString labelFr;
    QString labelEn;
    int movieRank = 0;
    int seriesRank = 0;
    QStringList aliases;
};

// The constant family table, in the order that settles ambiguous texts.
const QList<DiscoveryGenreFamily> &discoveryGenreFamilies();

// The family key of a genre or category text ("adventure" is read as "action"), or nothing.
std::optional<QString> discoveryGenreFamilyKey(const QString &text);

// The French label for a language tag starting with "fr", the English one otherwise; the key
// itself for a key outside the table.
QString discoveryGenreLabel(const QString &familyKey, const QString &languageTag);

// Smaller is more prominent; 999 outside the table.
int discoveryGenreEditorialRank(const QString &familyKey, DiscoveryContentKind kind);

// Higher places the rail earlier.
double discoveryGenreRailPriority(
    int titleCount, const QString &familyKey, DiscoveryContentKind kind, double affinityScore);

// True when the candidate's first 12 ids mostly repeat one of the accepted rails' id sets.
bool duplicatesDiscoveryGenreRail(const QList<int> &candidateIds, const QList<QSet<int>> &acceptedRailIdSets);

// At most 18 ids: those not shown yet first, then shown ones to fill up.
QList<int> spreadDiscoveryGenreRailIds(const QList<int> &candidateIds, const QSet<int> &shownIds);

struct DiscoveryHistoryEntry {
    int id = 0;
    QString name;
    double progress = 0;
    std::int64_t timestamp = 0;
    QString type;
    // The playlist the entry was written under ("playlist"); none when it names none.
    std::optional<QString> playlist = std::nullopt;

    bool operator==(const DiscoveryHistoryEntry &) const = default;
};

// A digest of the watch history; equal when the signatures are equal, so rails that depend on
// it rebuild only when the watched titles or their progress buckets change.
class DiscoveryHistorySnapshot {
public:
    DiscoveryHistorySnapshot() = default;
    DiscoveryHistorySnapshot(QString signature, QList<DiscoveryHistoryEntry> entries);

    const QString &signature() const { return m_signature; }
    const QList<DiscoveryHistoryEntry> &entries() const { return m_entries; }

    bool operator==(const DiscoveryHistorySnapshot &other) const { return m_signature == other.m_signature; }

private:
    QString m_signature;
    QList<DiscoveryHistoryEntry> m_entries;
};

// `maps` are watch-history entries, newest first (keys "type", "id", "name", "progress",
// "timestamp"); `type` keeps only "movie" or "series" entries.
DiscoveryHistorySnapshot discoveryHistorySnapshotFromMaps(
    const QList<QVariantMap> &maps, const std::optional<QString> &type = std::nullopt);

namespace discovery_genre_internal {
// How many texts this thread resolved (not answered from the memo); for tests.
int resolveCountOnThisThread();
} // namespace discovery_genre_internal

} // namespace orvanel
