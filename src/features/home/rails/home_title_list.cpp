/*
 * Holds the titles of one rail or result group as either movies or series, with the other list
 * cleared, so one index type serves both kinds. The setters first renew the generation the titles
 * belong to and then signal only a real change; `open` later checks that generation before it
 * hands the title, the whole list and the index to the matching detail dialog.
 */
#include "home_title_list.h"

namespace orvanel {

void HomeTitleList::stamp(const CardGeneration &generation)
{
    // A stamped generation wins; otherwise the one open in the scope is taken. With neither a
    // stamp nor services the previous generation stays.
    if (generation.isStamped())
        m_generation = generation;
    else if (m_services)
        m_generation = handOverCardGeneration(m_services->scope());
}

void HomeTitleList::setMovies(const QList<Movie> &movies, const CardGeneration &generation)
{
    // Must come before the equality check: equal titles handed over after a catalog switch emit
    // nothing, yet still need the new generation for their cards to open.
    stamp(generation);
    if (!m_isSeries && m_movies == movies)
        return;
    m_isSeries = false;
    m_movies = movies;
    m_series.clear();
    Q_EMIT changed();
}

void HomeTitleList::setSeries(const QList<Series> &series, const CardGeneration &generation)
{
    stamp(generation);
    if (m_isSeries && m_series == series)
        return;
    m_isSeries = true;
    m_series = series;
    m_movies.clear();
    Q_EMIT changed();
}

void HomeTitleList::setFaces(const QList<HomeTitleFace> &faces)
{
    if (m_faces == faces)
        return;
    m_faces = faces;
    Q_EMIT changed();
}

const HomeTitleFace *HomeTitleList::faceAt(int index) const
{
    // Also bounded by `count()`, because new titles do not clear the faces: five faces over three
    // titles give null at index 3.
    return index >= 0 && index < m_faces.size() && index < count() ? &m_faces.at(index) : nullptr;
}

const Movie *HomeTitleList::movieAt(int index) const
{
    return !m_isSeries && index >= 0 && index < m_movies.size() ? &m_movies.at(index) : nullptr;
}

const Series *HomeTitleList::seriesAt(int index) const
{
    return m_isSeries && index >= 0 && index < m_series.size() ? &m_series.at(index) : nullptr;
}

qint64 HomeTitleList::idAt(int index) const
{
    if (const Movie *movie = movieAt(index))
        return movie->streamId;
    if (const Series *series = seriesAt(index))
        return series->seriesId;
    return 0;
}

void HomeTitleList::open(int index) const
{
    if (!m_services || !cardMayOpen(&m_services->scope(), m_generation))
        return;
    if (const Movie *movie = movieAt(index)) {
        if (m_services->showVodDetailDialog)
            m_services->showVodDetailDialog(*movie, m_movies, index);
    } else if (const Series *series = seriesAt(index)) {
        if (m_services->showSeriesDetailDialog)
            m_services->showSeriesDetailDialog(*series, m_series, index);
    }
}

} // namespace orvanel
