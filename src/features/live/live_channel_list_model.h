#pragma once

// The channels a live view shows, over the shared decoded list (no copy per row), with the
// favourite state of each row kept in step with the profile's favourites.

#include "core/models/stream_item.h"
#include "core/utils/keyed_list_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace orvanel {

class LiveChannelListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The live screen model owns its channel list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Role {
        StreamId = Qt::UserRole + 1,
        Name,
        Icon,
        CurrentProgram,
        Favorite,
    };

    explicit LiveChannelListModel(QObject *parent = nullptr) : KeyedListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_channels.size()); }

    // Replaces the rows by ranges (a reset only for a list sharing no end with the old one); the
    // same list (same shared data) again changes nothing.
    void setChannels(const QList<StreamItem> &channels);
    const QList<StreamItem> &channels() const { return m_channels; }
    void setFavoriteKeys(const QSet<QString> &keys);
    // The row of a stream id, -1 when absent.
    Q_INVOKABLE int rowOf(qint64 streamId) const;
    Q_INVOKABLE bool isFavorite(qint64 streamId) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<StreamItem> m_channels;
    // Built on the first look-up after a change, not on every refresh of a large list.
    mutable QHash<std::int64_t, int> m_rows;
    mutable bool m_rowsBuilt = false;
    QSet<QString> m_favorites;
};

} // namespace orvanel
