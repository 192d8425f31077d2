#pragma once

// The series detail dialog's host: the series shown now, the list it steps through, and the
// pages its own navigator shows (series panes, a movie pane that replaced one, actor pages
// above a pane). QML owns the navigator and follows `pageRequested`.

#include "detail_dialog_actions.h"

#include <QHash>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <variant>

namespace orvanel {

class SeriesDetailDialogHost : public DetailDialogActions {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showSeriesDetailDialog")
    Q_PROPERTY(bool bottomSheet READ bottomSheet CONSTANT)

public:
    enum class PageKind { Series, Movie, Actor };
    Q_ENUM(PageKind)

    SeriesDetailDialogHost(
        Series series, std::optional<SeriesDetailSequence> sequence, bool bottomSheet, QObject *parent = nullptr);

    bool bottomSheet() const { return m_bottomSheet; }
    const std::optional<Series> &currentSeries() const { return _currentSeries; }
    const std::optional<SeriesDetailSequence> &seriesSequence() const { return _seriesSequence; }

    std::optional<Series> _previousSeries() const;
    std::optional<Series> _nextSeries() const;
    void _showSeries(const Series &series, DetailSlideDirection direction = DetailSlideDirection::None,
        std::optional<SeriesDetailSequence> sequence = std::nullopt);
    void _replaceSeries(const Series &series, std::optional<SeriesDetailSequence> sequence = std::nullopt);
    void _replaceMovie(const Movie &movie);
    void _openActor(qint64 personId, const QString &name);

    bool hasPrevious() const override { return _previousSeries().has_value(); }
    bool hasNext() const override { return _nextSeries().has_value(); }
    DetailNavigationPreview previousPreview() const override;
    DetailNavigationPreview nextPreview() const override;
    bool previous() override;
    bool next() override;
    void openActor(qint64 personId, const QString &name) override { _openActor(personId, name); }
    void replaceWithMovie(const Movie &movie, std::optional<MovieDetailSequence> sequence) override;
    void replaceWithSeries(const Series &series, std::optional<SeriesDetailSequence> sequence) override
    {
        _replaceSeries(series, std::move(sequence));
    }

    Q_INVOKABLE int initialPage() const { return m_initialPage; }
    std::optional<Series> seriesPage(int token) const;
    std::optional<Movie> moviePage(int token) const;
    Q_INVOKABLE int pageKind(int token) const;
    Q_INVOKABLE QString pageTitle(int token) const;
    Q_INVOKABLE qint64 actorId(int token) const;
    // Pages that leave the navigator give their payload back.
    Q_INVOKABLE void releasePage(int token);

Q_SIGNALS:
    // `replaceAll`: every other page leaves the navigator; otherwise the page goes on top.
    void pageRequested(int token, int kind, int startOffset, bool replaceAll);

private:
    struct _Actor {
        qint64 id = 0;
        QString name;
    };
    using _Page = std::variant<Series, Movie, _Actor>;
    int _addPage(_Page page);

    bool m_bottomSheet = false;
    std::optional<Series> _currentSeries;
    std::optional<SeriesDetailSequence> _seriesSequence;
    QHash<int, _Page> m_pages;
    int m_nextToken = 1;
    int m_initialPage = 0;
};

} // namespace orvanel
