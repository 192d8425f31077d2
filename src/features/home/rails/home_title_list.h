#pragma once

// The titles of one home rail or result group, movies or series, kept as the decoded records:
// the cards read their title by index, and a tap opens the detail dialog over an unmodifiable
// copy of the whole list at that index.

#include "core/models/movie.h"
#include "core/models/series.h"
#include "features/home/home_services.h"
#include "shared/home/home_rail_sources.h"
#include "shared/widgets/card_generation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class HomeTitleList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home sections")
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool isSeries READ isSeries NOTIFY changed)

public:
    explicit HomeTitleList(QObject *parent = nullptr) : QObject(parent) { }

    void setServices(HomeServices *services) { m_services = services; }
    HomeServices *services() const { return m_services; }
    // Each signals only when the list changed; either hands the titles over again in the
    // generation open now, in which alone the cards open.
    // `generation`: the catalog generation the titles were read under; unstamped, the one open now.
    void setMovies(const QList<Movie> &movies, const CardGeneration &generation = {});
    void setSeries(const QList<Series> &series, const CardGeneration &generation = {});
    // The faces the cards show instead of the titles' own (one per title, or none).
    void setFaces(const QList<HomeTitleFace> &faces);

    int count() const { return static_cast<int>(m_isSeries ? m_series.size() : m_movies.size()); }
    bool isSeries() const { return m_isSeries; }
    const QList<Movie> &movies() const { return m_movies; }
    const QList<Series> &series() const { return m_series; }
    const Movie *movieAt(int index) const;
    const Series *seriesAt(int index) const;
    // The catalog id at `index` (stream id or series id); 0 out of range.
    qint64 idAt(int index) const;
    // The face of the card at `index`; null when it shows the title's own.
    const HomeTitleFace *faceAt(int index) const;

    CardGeneration generation() const { return m_generation; }

    Q_INVOKABLE void open(int index) const;

Q_SIGNALS:
    void changed();

private:
    void stamp(const CardGeneration &generation);

    QPointer<HomeServices> m_services;
    bool m_isSeries = false;
    QList<Movie> m_movies;
    QList<Series> m_series;
    QList<HomeTitleFace> m_faces;
    CardGeneration m_generation;
};

} // namespace orvanel
