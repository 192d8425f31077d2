/*
 * Tracks the series on show, the sequence it steps through and the payload of each navigator page.
 * A step or replacement changes the current series, emits actionsChanged, stores the page under a
 * new token and sends that token with pageRequested. The receiver reads the page back by token and
 * hands it back with releasePage. A movie clears the current series and so stops the stepping,
 * while an actor page goes on top and leaves it alone.
 */
#include "series_detail_dialog_host.h"

namespace orvanel {

SeriesDetailDialogHost::SeriesDetailDialogHost(
    Series series, std::optional<SeriesDetailSequence> sequence, bool bottomSheet, QObject *parent)
    : DetailDialogActions(parent),
      m_bottomSheet(bottomSheet),
      _currentSeries(series),
      _seriesSequence(std::move(sequence))
{
    // The series is moved only here, after the initializer list has copied it into _currentSeries.
    // The page map and token counter are initialized by now, so the first page gets token 1.
    m_initialPage = _addPage(std::move(series));
}

std::optional<Series> SeriesDetailDialogHost::_previousSeries() const
{
    // After a movie has replaced the pane there is no current series, so there are no neighbours
    // even though the sequence is still stored.
    if (!_currentSeries || !_seriesSequence)
        return std::nullopt;
    return _seriesSequence->previousOf(*_currentSeries);
}

std::optional<Series> SeriesDetailDialogHost::_nextSeries() const
{
    if (!_currentSeries || !_seriesSequence)
        return std::nullopt;
    return _seriesSequence->nextOf(*_currentSeries);
}

DetailNavigationPreview SeriesDetailDialogHost::previousPreview() const
{
    const auto series = _previousSeries();
    return series ? DetailNavigationPreview::series(*series) : DetailNavigationPreview {};
}

DetailNavigationPreview SeriesDetailDialogHost::nextPreview() const
{
    const auto series = _nextSeries();
    return series ? DetailNavigationPreview::series(*series) : DetailNavigationPreview {};
}

bool SeriesDetailDialogHost::previous()
{
    if (!entriesMayOpen())
        return false;
    const auto series = _previousSeries();
    if (!series)
        return false;
    _showSeries(*series, DetailSlideDirection::Previous);
    return true;
}

bool SeriesDetailDialogHost::next()
{
    if (!entriesMayOpen())
        return false;
    const auto series = _nextSeries();
    if (!series)
        return false;
    _showSeries(*series, DetailSlideDirection::Next);
    return true;
}

void SeriesDetailDialogHost::_showSeries(
    const Series &series, DetailSlideDirection direction, std::optional<SeriesDetailSequence> sequence)
{
    _currentSeries = series;
    // No sequence means keep the present one; previous() and next() rely on this to go on stepping
    // through the same list.
    if (sequence)
        _seriesSequence = std::move(sequence);
    // Emitted after both members are updated, so listeners that ask hasPrevious() or hasNext() get
    // the answer for the new series.
    Q_EMIT actionsChanged();
    const int token = _addPage(series);
    Q_EMIT pageRequested(token, int(PageKind::Series), DetailDialogPageRoute::startOffset(direction), true);
}

void SeriesDetailDialogHost::_replaceSeries(const Series &series, std::optional<SeriesDetailSequence> sequence)
{
    if (!entriesMayOpen())
        return;
    _showSeries(series, DetailSlideDirection::None, std::move(sequence));
}

void SeriesDetailDialogHost::_replaceMovie(const Movie &movie)
{
    if (!entriesMayOpen())
        return;
    // The sequence stays, so a later series replacement without its own sequence can step through
    // it again.
    _currentSeries.reset();
    Q_EMIT actionsChanged();
    const int token = _addPage(movie);
    Q_EMIT pageRequested(token, int(PageKind::Movie), 0, true);
}

void SeriesDetailDialogHost::replaceWithMovie(const Movie &movie, std::optional<MovieDetailSequence> sequence)
{
    Q_UNUSED(sequence); // a movie replacing the pane steps through nothing here
    _replaceMovie(movie);
}

void SeriesDetailDialogHost::_openActor(qint64 personId, const QString &name)
{
    if (!entriesMayOpen())
        return;
    // The pane below stays open with its series and sequence, which is why actionsChanged is not
    // emitted here.
    const int token = _addPage(_Actor {personId, name});
    Q_EMIT pageRequested(token, int(PageKind::Actor), 0, false);
}

int SeriesDetailDialogHost::_addPage(_Page page)
{
    // Tokens count up and are not handed out again after a release, so a late query for a released
    // page finds nothing instead of another page.
    const int token = m_nextToken++;
    m_pages.insert(token, std::move(page));
    return token;
}

std::optional<Series> SeriesDetailDialogHost::seriesPage(int token) const
{
    const auto it = m_pages.constFind(token);
    if (it == m_pages.cend() || !std::holds_alternative<Series>(*it))
        return std::nullopt;
    return std::get<Series>(*it);
}

std::optional<Movie> SeriesDetailDialogHost::moviePage(int token) const
{
    const auto it = m_pages.constFind(token);
    if (it == m_pages.cend() || !std::holds_alternative<Movie>(*it))
        return std::nullopt;
    return std::get<Movie>(*it);
}

int SeriesDetailDialogHost::pageKind(int token) const
{
    const auto it = m_pages.constFind(token);
    // The variant index serves as the PageKind value, which works only while _Page and PageKind
    // list their kinds in the same order: a Movie has index 1 and PageKind::Movie is 1. An unknown
    // token gives -1.
    return it == m_pages.cend() ? -1 : int(it->index());
}

QString SeriesDetailDialogHost::pageTitle(int token) const
{
    const auto it = m_pages.constFind(token);
    if (it == m_pages.cend())
        return {};
    if (const auto *series = std::get_if<Series>(&*it))
        return series->name;
    if (const auto *movie = std::get_if<Movie>(&*it))
        return movie->name;
    // Series and Movie are ruled out above, so the actor is the only alternative left and get
    // cannot throw.
    return std::get<_Actor>(*it).name;
}

qint64 SeriesDetailDialogHost::actorId(int token) const
{
    const auto it = m_pages.constFind(token);
    if (it == m_pages.cend())
        return 0;
    const auto *actor = std::get_if<_Actor>(&*it);
    return actor ? actor->id : 0;
}

void SeriesDetailDialogHost::releasePage(int token)
{
    m_pages.remove(token);
}

} // namespace orvanel
