#pragma once

// One tile of the person page. It starts with the first image known; the first time more than
// 6 % of it shows it asks the provider's image (only while it shows no TMDB image) and the
// official one (which replaces any other), then, once and only without a TMDB image, another
// copy's. Answers for a tile that meanwhile shows another title are dropped.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class PersonCatalogPanelModel;

struct PersonTileLookups {
    std::function<std::optional<QString>()> initial;
    std::function<QCoro::Task<std::optional<QString>>()> provider;
    // The cleaned official poster, or none; throws when the lookup fails.
    std::function<QCoro::Task<std::optional<QString>>()> official;
    std::function<QCoro::Task<std::optional<QString>>()> variant;
};

class PersonCatalogTileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PersonCatalogPanelModel *panel READ panel WRITE setPanel NOTIFY tileChanged)
    Q_PROPERTY(bool seriesTile READ seriesTile WRITE setSeriesTile NOTIFY tileChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY tileChanged)
    Q_PROPERTY(QString posterUrl READ posterUrlText NOTIFY posterChanged)

public:
    static constexpr double kVisibleThreshold = 0.06;

    explicit PersonCatalogTileState(QObject *parent = nullptr) : QObject(parent) { }

    PersonCatalogPanelModel *panel() const { return m_panel; }
    void setPanel(PersonCatalogPanelModel *panel);
    bool seriesTile() const { return m_series; }
    void setSeriesTile(bool series);
    int index() const { return m_index; }
    void setIndex(int index);

    const std::optional<QString> &posterUrl() const { return m_poster; }
    QString posterUrlText() const { return m_poster.value_or(QString()); }
    bool variantRequested() const { return m_variantRequested; }

    Q_INVOKABLE void setVisibleFraction(double fraction);

Q_SIGNALS:
    void tileChanged();
    void posterChanged();

private:
    void reload();
    void requestVariant();
    void apply(std::optional<QString> poster);
    static QCoro::Task<> askProvider(QPointer<PersonCatalogTileState> self, int generation,
        std::function<QCoro::Task<std::optional<QString>>()> lookup);
    static QCoro::Task<> askOfficial(QPointer<PersonCatalogTileState> self, int generation,
        std::function<QCoro::Task<std::optional<QString>>()> lookup);
    static QCoro::Task<> askVariant(QPointer<PersonCatalogTileState> self, int generation,
        std::function<QCoro::Task<std::optional<QString>>()> lookup);

    QPointer<PersonCatalogPanelModel> m_panel;
    bool m_series = false;
    int m_index = -1;
    qint64 m_key = 0;
    int m_generation = 0;
    PersonTileLookups m_lookups;
    std::optional<QString> m_poster;
    bool m_visibleHandled = false;
    bool m_variantRequested = false;
};

} // namespace orvanel
