#pragma once

// A Discovery body's rails (Movies or Series) as list rows, role "section". `update` moves,
// inserts and removes rows until they hold the new list, so a rail kept from the last rebuild
// keeps its delegate: a Repeater over a plain list made every rail again, cards and all, each
// time one more rail arrived.

#include <QAbstractListModel>
#include <QList>
#include <QObject>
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

} // namespace orvanel
