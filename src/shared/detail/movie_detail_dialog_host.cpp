/*
 * Keeps the pages of one movie dialog and decides which titles it can step to. Each request to
 * show something stores the page's data under a new token and emits that token; the receiver reads
 * the data back by token and gives it up with releasePage. Neighbours are not stored: they follow
 * from the current movie and the sequence, so both must be up to date before actionsChanged is
 * emitted. Steps, replacements and actor pages first pass the generation guard.
 */
#include "movie_detail_dialog_host.h"

namespace orvanel {

MovieDetailDialogHost::MovieDetailDialogHost(
    Movie movie, std::optional<MovieDetailSequence> sequence, bool bottomSheet, QObject *parent)
    : DetailDialogActions(parent), _bottomSheet(bottomSheet), _currentMovie(movie), _movieSequence(std::move(sequence))
{
    // The initializer has already copied the movie, so it can be moved here. The first page emits
    // no request, as nothing can be connected yet; its token is kept instead.
    _initialPage = _addPage(std::move(movie));
}

std::optional<Movie> MovieDetailDialogHost::_previous() const
{
    // Without a current movie, as after a change to a series, or without a list, there is no
    // neighbour.
    if (!_currentMovie || !_movieSequence)
        return std::nullopt;
    return _movieSequence->previousOf(*_currentMovie);
}

std::optional<Movie> MovieDetailDialogHost::_next() const
{
    if (!_currentMovie || !_movieSequence)
        return std::nullopt;
    return _movieSequence->nextOf(*_currentMovie);
}

DetailNavigationPreview MovieDetailDialogHost::previousPreview() const
{
    const auto movie = _previous();
    return movie ? DetailNavigationPreview::movie(*movie) : DetailNavigationPreview {};
}

DetailNavigationPreview MovieDetailDialogHost::nextPreview() const
{
    const auto movie = _next();
    return movie ? DetailNavigationPreview::movie(*movie) : DetailNavigationPreview {};
}

bool MovieDetailDialogHost::previous()
{
    // A refusal answers false just like a missing neighbour, which lets the swipe settle back.
    if (!entriesMayOpen())
        return false;
    const auto movie = _previous();
    if (!movie)
        return false;
    // Passing no sequence keeps the present list for further steps.
    _showMovie(*movie, DetailSlideDirection::Previous, std::nullopt);
    return true;
}

bool MovieDetailDialogHost::next()
{
    if (!entriesMayOpen())
        return false;
    const auto movie = _next();
    if (!movie)
        return false;
    _showMovie(*movie, DetailSlideDirection::Next, std::nullopt);
    return true;
}

void MovieDetailDialogHost::openActor(qint64 personId, const QString &name)
{
    if (!entriesMayOpen())
        return;
    const int token = _addPage(_Actor {personId, name});
    // An actor's page leaves the current movie and its neighbours as they are, and is the one
    // request whose last argument is false.
    Q_EMIT pageRequested(token, int(PageKind::Actor), 0, false);
}

void MovieDetailDialogHost::replaceWithMovie(const Movie &movie, std::optional<MovieDetailSequence> sequence)
{
    if (!entriesMayOpen())
        return;
    _showMovie(movie, DetailSlideDirection::None, std::move(sequence));
}

void MovieDetailDialogHost::replaceWithSeries(const Series &series, std::optional<SeriesDetailSequence> sequence)
{
    Q_UNUSED(sequence); // the series dialog's own host steps through series
    if (!entriesMayOpen())
        return;
    // With no current movie both neighbours vanish. The list itself stays, so a later movie from
    // it can step again.
    _currentMovie.reset();
    Q_EMIT actionsChanged();
    const int token = _addPage(series);
    Q_EMIT pageRequested(token, int(PageKind::Series), 0, true);
}

void MovieDetailDialogHost::_showMovie(
    const Movie &movie, DetailSlideDirection direction, std::optional<MovieDetailSequence> sequence)
{
    _currentMovie = movie;
    // A missing sequence means keep the old one. In a list A, B, C opened at A, two next steps
    // show B and then C, because the position is searched again from the new current movie.
    if (sequence)
        _movieSequence = std::move(sequence);
    // Readers of the previews recompute them during this signal, so it has to follow both
    // assignments.
    Q_EMIT actionsChanged();
    const int token = _addPage(movie);
    // Next starts the page one width to the right, Previous one to the left, and a plain
    // replacement in place.
    Q_EMIT pageRequested(token, int(PageKind::Movie), DetailDialogPageRoute::startOffset(direction), true);
}

int MovieDetailDialogHost::_addPage(_Page page)
{
    // The counter moves on with each page, so releasing a page does not free its token for a later
    // one.
    const int token = _nextToken++;
    _pages.insert(token, std::move(page));
    return token;
}

std::optional<Movie> MovieDetailDialogHost::moviePage(int token) const
{
    const auto it = _pages.constFind(token);
    // Testing the kind first turns a token of another page kind into an empty answer, where
    // std::get would throw.
    if (it == _pages.cend() || !std::holds_alternative<Movie>(*it))
        return std::nullopt;
    return std::get<Movie>(*it);
}

std::optional<Series> MovieDetailDialogHost::seriesPage(int token) const
{
    const auto it = _pages.constFind(token);
    if (it == _pages.cend() || !std::holds_alternative<Series>(*it))
        return std::nullopt;
    return std::get<Series>(*it);
}

int MovieDetailDialogHost::pageKind(int token) const
{
    const auto it = _pages.constFind(token);
    if (it == _pages.cend())
        return -1;
    // The kind is the variant's index, so the order of the alternatives in _Page and the values of
    // PageKind must agree.
    return int(it->index());
}

QString MovieDetailDialogHost::pageTitle(int token) const
{
    const auto it = _pages.constFind(token);
    if (it == _pages.cend())
        return {};
    if (const auto *movie = std::get_if<Movie>(&*it))
        return movie->name;
    if (const auto *series = std::get_if<Series>(&*it))
        return series->name;
    // Movie and series are ruled out above; a further page kind would need its own branch, or this
    // would throw.
    return std::get<_Actor>(*it).name;
}

qint64 MovieDetailDialogHost::actorId(int token) const
{
    const auto it = _pages.constFind(token);
    if (it == _pages.cend())
        return 0;
    const auto *actor = std::get_if<_Actor>(&*it);
    // 0 stands for both an unknown token and a page that is not an actor's.
    return actor ? actor->id : 0;
}

void MovieDetailDialogHost::releasePage(int token)
{
    // After this the getters answer as for an unknown token; releasing a token twice does nothing.
    _pages.remove(token);
}

} // namespace orvanel
