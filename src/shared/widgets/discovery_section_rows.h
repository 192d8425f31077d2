#pragma once

// A Discovery body's rails (Movies or Series) as list rows, role "section". `update` moves,
// inserts and removes rows until they hold the new list, so a rail kept from the last rebuild
// keeps its delegate: a Repeater over a plain list made every rail again, cards and all, each
// time one more rail arrived.
//
// `DiscoveryPlaces` decides the rows: every row is one rail high, so a row is a place on the
// page, and a rail once on show keeps its place for as long as the catalog stays the same.

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class DiscoverySectionRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The discovery body makes its sections")

public:
    explicit DiscoverySectionRows(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    const QList<QObject *> &rows() const { return m_rows; }
    void update(const QList<QObject *> &next);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<QObject *> m_rows;
};

// One section a body would show, top to bottom. `slot` names it: "trending", "mustWatch",
// "newArrivals", "genre:<label>", "history:<watched title>", and "genres" and "history" for the
// loading rail of a group of rails.
struct DiscoverySlot {
    QString slot;
    bool loading = false;
    // A rail with cards.
    bool shows = false;
};

// Where a body's sections go, remembered for one catalog. The places up to the last one that
// has shown a rail are fixed: each keeps its slot, shows that section when it is there (a rail,
// or its loading rail while it runs again), else the next section of its group that has no
// place (another genre, a newer "Because you watched" row, the group's loading rail), else
// stays held, empty and one rail high. A section with no fixed place goes below them only where
// it moves nothing on show: after every fixed place of an earlier group, and not below a
// section still loading there (its answer may bring several rails, or none); else it waits
// (trending running again above the catalog rails, a genre that would push a history rail
// down). Another catalog starts from nothing.
class DiscoveryPlaces {
public:
    // The rows: for each, the index in `next` of the section it shows, or -1 for a held place.
    QList<qsizetype> arrange(const QString &catalog, const QList<DiscoverySlot> &next);

private:
    QString m_catalog;
    QStringList m_slots;
    QSet<QString> m_shown;
};

} // namespace orvanel
