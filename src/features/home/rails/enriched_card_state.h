#pragma once

// The artwork of one movie or series card of the home search results and genre rails
// (`_EnrichedMovieCard`, `_EnrichedSeriesCard`): the artwork known without a request first,
// then, a frame later, the provider's and the official artwork asked together (whichever comes
// first shows, but nothing replaces TMDB artwork), and another copy's artwork once when no TMDB
// poster turned up. Each request is made once per title; answers for a title the card no
// longer shows are dropped.

#include "features/home/rails/home_title_list.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class EnrichedCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::HomeTitleList *list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString poster READ posterText NOTIFY posterChanged)
    Q_PROPERTY(QString name READ name NOTIFY titleChanged)
    Q_PROPERTY(QVariantMap menuTarget READ menuTarget NOTIFY posterChanged)

public:
    explicit EnrichedCardState(QObject *parent = nullptr);

    HomeTitleList *list() const { return m_list; }
    void setList(HomeTitleList *list);
    int index() const { return m_index; }
    void setIndex(int index);

    const std::optional<QString> &poster() const { return m_poster; }
    QString posterText() const { return m_poster.value_or(QString()); }
    QString name() const;
    QVariantMap menuTarget() const;
    bool enrichmentRequested() const { return m_enrichmentRequested; }
    bool variantFallbackRequested() const { return m_variantFallbackRequested; }

    Q_INVOKABLE void open() const;
    Q_INVOKABLE void hoverEnter() const;
    Q_INVOKABLE void hoverExit() const;
    // Runs the requests now (normally a frame after the title arrived).
    Q_INVOKABLE void _requestEnrichment();

Q_SIGNALS:
    void listChanged();
    void indexChanged();
    void posterChanged();
    void titleChanged();

private:
    void reload();
    void setPoster(std::optional<QString> poster);
    void _requestVariantPosterFallback();
    bool shows(qint64 id) const { return m_hasTitle && m_id == id; }
    HomeServices *services() const { return m_list ? m_list->services() : nullptr; }
    static QCoro::Task<> askProvider(
        QPointer<EnrichedCardState> self, qint64 id, QCoro::Task<std::optional<QString>> task);
    static QCoro::Task<> askOfficial(
        QPointer<EnrichedCardState> self, qint64 id, QCoro::Task<std::optional<QString>> task);
    static QCoro::Task<> askVariant(
        QPointer<EnrichedCardState> self, qint64 id, QCoro::Task<std::optional<QString>> task);

    QPointer<HomeTitleList> m_list;
    int m_index = -1;
    bool m_hasTitle = false;
    bool m_isSeries = false;
    qint64 m_id = 0;
    Movie m_movie;
    Series m_series;
    std::optional<QString> m_poster;
    std::optional<HomeTitleFace> m_face;
    bool m_enrichmentRequested = false;
    bool m_variantFallbackRequested = false;
};

} // namespace orvanel
