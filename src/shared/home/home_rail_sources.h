#pragma once

// The home rails other subsystems compute (because-you-watched and genre rails, the discovery
// rails the prefetch warms). Until their owners install an implementation under
// `kHomeRailSourcesKey`, the base knows none: the home page leaves those sections empty and the
// prefetch skips them.

#include "core/models/movie.h"
#include "core/models/series.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace orvanel {

class ProviderBase;
class Scope;

// One rail of titles: the watched title (because-you-watched) or the genre label, and its
// catalog titles in rank order. A series row holds series, any other movies.
// What a card shows in place of the catalog title's own name and artwork: the
// because-you-watched cards show the recommendation's TMDB title and poster.
struct HomeTitleFace {
    QString name;
    std::optional<QString> poster;
    bool operator==(const HomeTitleFace &) const = default;
};

struct HomeTitleRow {
    QString label;
    // A genre rail's family: its label is written in the content language when shown, so a
    // language switch renames the rail at once (empty for because-you-watched rows).
    QString genreKey;
    bool isSeries = false;
    QList<Movie> movies;
    QList<Series> series;
    // One per title, in the same order, or none: the titles show their catalog face.
    QList<HomeTitleFace> faces;
    bool operator==(const HomeTitleRow &) const = default;
};

// The rows a section shows now: the fresh value when it holds rows, else the stored copy;
// `loading` while either provider still loads.
struct HomeTitleRows {
    bool loading = false;
    QList<HomeTitleRow> rows;
    // The catalog generation the rows were read under (empty: not known).
    QString generation;
    bool operator==(const HomeTitleRows &) const = default;
};

class HomeRailSources : public QObject {
    Q_OBJECT

public:
    explicit HomeRailSources(QObject *parent = nullptr) : QObject(parent) { }

    virtual HomeTitleRows becauseYouWatched(Scope &scope)
    {
        Q_UNUSED(scope);
        return {};
    }
    virtual HomeTitleRows genreRows(Scope &scope)
    {
        Q_UNUSED(scope);
        return {};
    }
    // The providers behind the rows, warmed by the prefetch (none: nothing to warm).
    virtual ProviderBase *becauseYouWatchedProvider(Scope &scope)
    {
        Q_UNUSED(scope);
        return nullptr;
    }
    virtual ProviderBase *genreRowsProvider(Scope &scope)
    {
        Q_UNUSED(scope);
        return nullptr;
    }
    // The six movie and series discovery rails.
    virtual QList<ProviderBase *> discoveryRails(Scope &scope)
    {
        Q_UNUSED(scope);
        return {};
    }

Q_SIGNALS:
    // A provider behind the rows changed: sections read the rows again.
    void changed();
};

inline const QString kHomeRailSourcesKey = QStringLiteral("homeRailSources");

HomeRailSources *homeRailSourcesProvider(Scope &scope);

} // namespace orvanel
