#pragma once

// The movie detail dialog's host: the movie shown now, the sequence it steps through, and the
// pages its own navigator shows. QML owns the navigator and follows `pageRequested`.

#include "detail_dialog_actions.h"

#include <QHash>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <variant>

namespace orvanel {

class MovieDetailDialogHost : public DetailDialogActions {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showVodDetailDialog")
    Q_PROPERTY(bool bottomSheet READ bottomSheet CONSTANT)
    Q_PROPERTY(bool showingMovie READ showingMovie NOTIFY actionsChanged)

public:
    enum class PageKind { Movie, Series, Actor };
    Q_ENUM(PageKind)

    MovieDetailDialogHost(
        Movie movie, std::optional<MovieDetailSequence> sequence, bool bottomSheet, QObject *parent = nullptr);

    bool bottomSheet() const { return _bottomSheet; }
    bool showingMovie() const { return _currentMovie.has_value(); }
    const std::optional<Movie> &currentMovie() const { return _currentMovie; }
    const std::optional<MovieDetailSequence> &movieSequence() const { return _movieSequence; }

    bool hasPrevious() const override { return _previous().has_value(); }
    bool hasNext() const override { return _next().has_value(); }
    DetailNavigationPreview previousPreview() const override;
    DetailNavigationPreview nextPreview() const override;
    bool previous() override;
    bool next() override;
    void openActor(qint64 personId, const QString &name) override;
    void replaceWithMovie(const Movie &movie, std::optional<MovieDetailSequence> sequence) override;
    void replaceWithSeries(const Series &series, std::optional<SeriesDetailSequence> sequence) override;

    // The first page, shown when the dialog opens.
    Q_INVOKABLE int initialPage() const { return _initialPage; }
    // What page `token` shows (the overlays read their title through these).
    std::optional<Movie> moviePage(int token) const;
    std::optional<Series> seriesPage(int token) const;
    Q_INVOKABLE int pageKind(int token) const;
    Q_INVOKABLE QString pageTitle(int token) const;
    Q_INVOKABLE qint64 actorId(int token) const;
    // Pages popped off the navigator give their payload back.
    Q_INVOKABLE void releasePage(int token);

Q_SIGNALS:
    // `replaceAll`: every other page leaves the navigator; otherwise the page goes on top.
    void pageRequested(int token, int kind, int startOffset, bool replaceAll);

private:
    struct _Actor {
        qint64 id = 0;
        QString name;
    };
    using _Page = std::variant<Movie, Series, _Actor>;

    std::optional<Movie> _previous() const;
    std::optional<Movie> _next() const;
    void _showMovie(const Movie &movie, DetailSlideDirection direction, std::optional<MovieDetailSequence> sequence);
    int _addPage(_Page page);

    bool _bottomSheet = false;
    std::optional<Movie> _currentMovie;
    std::optional<MovieDetailSequence> _movieSequence;
    QHash<int, _Page> _pages;
    int _nextToken = 1;
    int _initialPage = 0;
};

} // namespace orvanel
