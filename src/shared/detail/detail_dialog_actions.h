#pragma once

// What the pages inside a detail dialog may ask of the dialog: replace the shown title, open
// an actor's page, step to the neighbouring titles. Pages find it with `maybeOf`; a page shown
// outside a dialog finds none and cannot do any of it.

#include "detail_sequence.h"
#include "shared/widgets/card_generation.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace orvanel {

enum class DetailSlideDirection { None, Next, Previous };

// The card shown beside the detail while it is dragged towards a neighbour.
struct DetailNavigationPreview {
    Q_GADGET
    Q_PROPERTY(bool valid MEMBER valid)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString posterUrl MEMBER posterUrl)
    Q_PROPERTY(QString backdropUrl MEMBER backdropUrl)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString backgroundImageUrl READ backgroundImageUrl)
    Q_PROPERTY(QString posterImageUrl READ posterImageUrl)
    QML_VALUE_TYPE(detailNavigationPreview)

public:
    bool valid = false;
    QString title;
    QString posterUrl;
    QString backdropUrl;
    QString icon; // a material icon name

    static DetailNavigationPreview movie(const Movie &movie);
    static DetailNavigationPreview series(const Series &series);
    // The backdrop when it is a web URL, else the poster when it is one, else empty.
    QString backgroundImageUrl() const;
    QString posterImageUrl() const;
    // Decode widths of the background (page width) and the 140 px poster.
    static int backgroundDecodeWidth(double pageWidth, double devicePixelRatio);
    static int posterDecodeWidth(double devicePixelRatio);

    bool operator==(const DetailNavigationPreview &) const = default;
};

class DetailDialogActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Published by a detail dialog host")
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY actionsChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY actionsChanged)
    Q_PROPERTY(orvanel::DetailNavigationPreview previousPreview READ previousPreview NOTIFY actionsChanged)
    Q_PROPERTY(orvanel::DetailNavigationPreview nextPreview READ nextPreview NOTIFY actionsChanged)

public:
    using QObject::QObject;

    virtual bool hasPrevious() const { return false; }
    virtual bool hasNext() const { return false; }
    virtual DetailNavigationPreview previousPreview() const { return {}; }
    virtual DetailNavigationPreview nextPreview() const { return {}; }

    // Each answers whether it acted.
    Q_INVOKABLE virtual bool previous() { return false; }
    Q_INVOKABLE virtual bool next() { return false; }
    Q_INVOKABLE virtual void openActor(qint64 personId, const QString &name)
    {
        Q_UNUSED(personId);
        Q_UNUSED(name);
    }
    virtual void replaceWithMovie(const Movie &movie, std::optional<MovieDetailSequence> sequence)
    {
        Q_UNUSED(movie);
        Q_UNUSED(sequence);
    }
    virtual void replaceWithSeries(const Series &series, std::optional<SeriesDetailSequence> sequence)
    {
        Q_UNUSED(series);
        Q_UNUSED(sequence);
    }

    // The nearest object at or above `object` (visual parents first, then QObject parents)
    // that carries a dialog's actions in its "detailDialogActions" property; null when none.
    static DetailDialogActions *maybeOf(const QObject *object);

    // The catalog generation of the list the dialog was opened from, and the cards' guard
    // (cardMayOpen). Every title inside the dialog (its neighbours, recommendations, other
    // copies, a person's titles, episodes) belongs to that generation and opens or plays only
    // while the guard admits it. Without a guard everything opens.
    void setGeneration(CardGeneration generation, std::function<bool(const CardGeneration &)> mayOpen)
    {
        m_generation = std::move(generation);
        m_mayOpen = std::move(mayOpen);
    }
    const CardGeneration &generation() const { return m_generation; }
    bool entriesMayOpen() const { return !m_mayOpen || m_mayOpen(m_generation); }

Q_SIGNALS:
    void actionsChanged();

private:
    CardGeneration m_generation;
    std::function<bool(const CardGeneration &)> m_mayOpen;
};

// Enter and exit timings of a detail page inside the dialog's own navigator.
struct DetailDialogPageRoute {
    static constexpr int kEnterMs = 260;
    static constexpr int kExitMs = 180;
    // Where a page starts, in page widths: 0 fades in, 1 slides from the right, -1 from the left.
    static int startOffset(DetailSlideDirection direction);
};

} // namespace orvanel
