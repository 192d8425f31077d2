#pragma once

// The watch history belongs to the viewer, while provider ids belong to a playlist: after the
// profile's playlist was replaced, an entry's id may name another title (or nothing) in the
// open catalog. An entry therefore counts for a title only when its name agrees with that
// title's, by the catalog's own title normalisation; what a history entry plays is decided
// here, against the open catalog's lists.

#include "core/models/movie.h"
#include "core/models/series.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvanel {

// Whether the entry's name names the title `titleName`: equal comparison keys of the cleaned
// titles, and no two different known years. A series entry's name may carry the episode after
// " - " ("Show - Pilot"). A blank or placeholder name agrees with nothing.
bool historyEntryNamesTitle(const QVariantMap &entry, const QString &titleName);

// What a history entry plays in the open catalog.
struct HistoryPlayItem {
    QString type;
    // The stream id; for a series entry the episode id, 0 when the show was found under
    // another id and its episode is to be chosen in that copy.
    qint64 id = 0;
    std::optional<qint64> seriesId;
    // The catalog title's name (the entry's own when its id still names it).
    QString name;
    // The catalog copy's extension, when the title was found under another id.
    std::optional<QString> containerExtension;
    // Found by name under another id than the entry's.
    bool byName = false;

    bool operator==(const HistoryPlayItem &) const = default;
};

// The entry's own id when the catalog holds it under the same title; else the first catalog
// copy of that title; none when the catalog holds no such title. Entries of another type than
// movie or series play as they are.
std::optional<HistoryPlayItem> resolveHistoryEntry(
    const QVariantMap &entry, const QList<Movie> &movies, const QList<Series> &series);

// The saved position of the movie `streamId` named `movieName`; 0 when no movie entry of that
// id names it.
qint64 historyMovieResumeMs(const QList<QVariantMap> &history, qint64 streamId, const QString &movieName);
// The saved position of the episode `episodeId` of the show named `seriesName`; 0 when no
// series entry of that id names the show.
qint64 historyEpisodeResumeMs(const QList<QVariantMap> &history, qint64 episodeId, const QString &seriesName);

} // namespace orvanel
