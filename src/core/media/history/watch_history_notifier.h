#pragma once

// The open profile's watch history for every screen, and the one place through which screens
// remove history entries. A build answers the stored entries at once; entries whose name is a
// placeholder, or that lack a poster or (movies) an extension, are then completed in the
// background from the profile's catalog. Every removal ends with the history push.
//
// Lives in the scope under `provider_keys::watchHistory`; `invalidate()` (profile switch,
// playlist refresh) builds it again.

#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/title_identity.h"
#include "core/preferences/state_notifier.h"
#include "core/utils/provider.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogIsolateGate;

// Points of a background enrichment, for diagnostics and tests.
enum class WatchHistoryEnrichmentStage {
    // The catalog titles were read; the generation test comes next.
    resolved,
    // The entries were completed and their patches started; the generation test comes next.
    enriched,
};

class WatchHistoryNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(QVariantList entries READ entriesForQml NOTIFY changed)

public:
    explicit WatchHistoryNotifier(Scope &scope, QObject *parent = nullptr);

    bool isLoading() const { return !m_value.has_value(); }
    bool hasValue() const { return m_value.has_value(); }
    // Newest first; empty while loading.
    QList<QVariantMap> entries() const { return m_value.value_or(QList<QVariantMap> {}); }
    const std::optional<QList<QVariantMap>> &value() const { return m_value; }
    // The profile open when the value was published: at a switch, the closed profile's until
    // the open one's history is read.
    const std::optional<QString> &valueProfileId() const { return m_valueProfileId; }
    QVariantList entriesForQml() const;
    int generation() const { return m_generation; }

    // Builds again (as after a change of a watched input).
    Q_INVOKABLE void invalidate();
    // Reads the history again and publishes it, without enrichment. Retires a running
    // enrichment, so it never publishes its older list over this one.
    QCoro::Task<> refresh();
    // Removes the entry ("series" with a series id of 1 or more: every episode of the series),
    // then refresh, then the history push.
    QCoro::Task<> removeEntry(qint64 id, std::optional<qint64> seriesId, QString type);
    // Removes exactly these entries, each by its type, id and playlist (one that names no
    // playlist: the entries of its type and id that name none), then refresh, then the history
    // push; nothing for an empty list. Another playlist's entry under the same id stays.
    QCoro::Task<> removeHistoryEntries(QList<QVariantMap> entries);
    // Nothing for an empty set; else removal, refresh, history push. Only the open playlist's
    // titles under the ids go: its entries, and entries that name no playlist whose name names the
    // open catalog's title of their id (or says nothing, or the catalog cannot name it now);
    // another playlist's entries under the same ids stay. Without an open playlist, every entry
    // under the ids.
    QCoro::Task<> removeMovieGroup(QSet<qint64> ids);
    // The show's progress: for the open playlist's show, its entries and its copies' (`copies`, ids
    // in the open catalog) as above; for another playlist's show, only the entries written under
    // that playlist for its id, so the open playlist's show of that id keeps its own.
    QCoro::Task<> removeSeriesGroup(TitleIdentity show, QSet<qint64> copies);
    // A bare series id names no show once two playlists reuse it.
    QCoro::Task<> removeSeriesGroup(qint64, QSet<qint64>) = delete;
    // History, genre affinity of the open profile, refresh, history push, preference push.
    QCoro::Task<> clearAll();
    // After a card's poster failed to load: looks the title up on TMDB once per entry key
    // between builds and keeps a new poster. Never fails.
    QCoro::Task<> repairPoster(std::optional<QString> currentPoster, qint64 id, QString name, QString type);
    Q_INVOKABLE void repairPosterLater(
        const QString &currentPoster, qint64 id, const QString &name, const QString &type);

    // The open catalog's own name of a title an entry is written for: the movie `id` ("movie")
    // or the show `id` ("series"); none when the catalog does not hold it or cannot be read
    // now. Read through the catalog gate, never waiting for a catalog to load. Never fails.
    QCoro::Task<std::optional<QString>> catalogName(QString type, qint64 id);
    // The playlist entries are written under now (playlistIdentity of the open credential).
    std::optional<QString> openPlaylist() const;

    // Seams: the catalog gate of the reads by id (the process-wide one by default) and an
    // observer of the enrichment's stages (called synchronously).
    void setCatalogGate(CatalogIsolateGate *gate) { m_gate = gate; }
    void setEnrichmentStageObserver(std::function<void(WatchHistoryEnrichmentStage)> observer)
    {
        m_stageObserver = std::move(observer);
    }

    // --- Pure pieces, public for the tests ---
    static std::optional<QString> _cleanHistoryMetadata(const QVariant &value);
    static bool _isBlankMetadata(const QVariant &value) { return !_cleanHistoryMetadata(value).has_value(); }
    static bool _needsEnrichment(const QVariantMap &entry);
    static QString entryKey(const QVariantMap &entry);
    // Whether the catalog title of the entry's id may complete it. An entry that names the
    // playlist it was written under (its "playlist") only under that playlist (`openPlaylist`,
    // playlistIdentity of the open credential): another device may write under the former
    // playlist long after this one learned of the change. Any other entry not when it was
    // written before the profile's playlist was replaced (its id is the former playlist's).
    static bool _completableById(const QVariantMap &entry, std::optional<qint64> playlistReplacedAtMs,
        const std::optional<QString> &openPlaylist = std::nullopt);
    // Completes the entries from the catalog titles; each changed entry's stored metadata is
    // patched without waiting (`patch` gets id, name, poster, type, ext and the entry's playlist,
    // empty when it names none, so the patch reaches that entry and no other of the id). Entries
    // older than the playlist's replacement stay as they are.
    using MetadataPatch = std::function<void(qint64 id, QString name, std::optional<QString> poster, QString type,
        std::optional<QString> ext, QString playlist)>;
    static QList<QVariantMap> _enrichFromCatalog(const QList<QVariantMap> &entries, const QHash<qint64, Movie> &movies,
        const QHash<qint64, Series> &series, const MetadataPatch &patch,
        std::optional<qint64> playlistReplacedAtMs = std::nullopt,
        const std::optional<QString> &openPlaylist = std::nullopt);
    QList<QVariantMap> _withRepairedPosters(const QList<QVariantMap> &entries) const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> build();
    // Awaits the storage change, then refresh, then the history push.
    QCoro::Task<> finishRemoval(QCoro::Task<> removal);
    // The storage side of removeMovieGroup ("movie") and removeSeriesGroup ("series").
    QCoro::Task<> removeOpenPlaylistGroup(QString type, QSet<qint64> ids);
    QCoro::Task<> enrichInBackground(int generation, QList<QVariantMap> entries, std::optional<QString> profileId,
        std::optional<qint64> replacedAt, std::optional<QString> playlist, QSet<qint64> movieIds,
        QSet<qint64> seriesIds, QSet<QString> hiddenMovies, QSet<QString> hiddenSeries);
    void publish(QList<QVariantMap> entries);
    void connectBuildInputs(bool coldWindow, bool enrichmentInputs);
    void logEnrichment(const std::optional<QString> &profileId, const QString &message) const;
    // The playlist of the listed entry a card of that type, id and name shows (empty when it names
    // none), so a patch from the card reaches that entry alone; none when no entry is listed.
    std::optional<QString> playlistOfCard(const QString &type, qint64 id, const QString &name) const;

    Scope *m_scope;
    std::optional<QList<QVariantMap>> m_value;
    std::optional<QString> m_valueProfileId;
    int m_generation = 0;
    QSet<QString> m_posterRepairTried;
    QHash<QString, QString> m_repairedPosters;
    QList<QMetaObject::Connection> m_buildInputs;
    CatalogIsolateGate *m_gate = nullptr;
    std::function<void(WatchHistoryEnrichmentStage)> m_stageObserver;
};

// The application's history notifier (made on first read, kept while the scope lives).
WatchHistoryNotifier *watchHistoryProvider(Scope &scope);

} // namespace orvanel
