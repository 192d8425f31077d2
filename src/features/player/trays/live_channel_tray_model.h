#pragma once

// The live channel tray's state: the zap mode and the chosen category (both forgotten when the
// tray closes, since the model goes with it), the category chips with their counts, and what
// the channel area shows. It reads the live providers and writes none. While it exists the
// short-guide requests run; when it goes, the ones still waiting or running are given up.

#include "core/models/category.h"
#include "core/models/stream_item.h"
#include "core/utils/keyed_list_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace orvanel {

class PlayerScreenServices;

// One chip of the category strip.
struct LiveTrayChip {
    QString kind; // "all", "favorites" or "category"
    std::optional<QString> id;
    QString label; // the category's name; empty for All and Favourites (the view names them)
    bool operator==(const LiveTrayChip &) const = default;
};

// All, Favourites, then every category whose trimmed id is not blank and not hidden.
QList<LiveTrayChip> liveTrayChips(const QList<Category> &categories, const QSet<QString> &hidden);
// The chip's count over the whole channel list; favourites count only live ones.
int liveTrayChipCount(const LiveTrayChip &chip, const QList<StreamItem> &all, const QSet<QString> &favorites);
// The route's id as a stream id; none when it is not an integer.
std::optional<std::int64_t> liveTrayCurrentStreamId(const QString &routeId);

// The channels of the tray's lists.
class LiveTrayChannelModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The channel tray owns its list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Role { StreamId = Qt::UserRole + 1, Name, Icon, CurrentProgram };

    explicit LiveTrayChannelModel(QObject *parent = nullptr) : KeyedListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_channels.size()); }
    void setChannels(const QList<StreamItem> &channels);
    const QList<StreamItem> &channels() const { return m_channels; }
    Q_INVOKABLE qint64 streamIdAt(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<StreamItem> m_channels;
};

class LiveChannelTrayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // The player route's id.
    Q_PROPERTY(QString routeId READ routeId WRITE setRouteId NOTIFY routeIdChanged)
    // -1 when the route's id is not an integer.
    Q_PROPERTY(qint64 currentStreamId READ currentStreamIdOrNone NOTIFY routeIdChanged)
    // "grid" or "guide".
    Q_PROPERTY(QString zapMode READ zapMode WRITE setZapMode NOTIFY zapModeChanged)
    // "" for All, "__favorites__" or a category id.
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
    // "loading", "data" or "error".
    Q_PROPERTY(QString categoriesState READ categoriesState NOTIFY chipsChanged)
    // [{kind, id, label, count}]: count is -1 until the whole list is known.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    // "loading", "error", "empty" or "channels".
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY bodyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY bodyChanged)
    Q_PROPERTY(orvanel::LiveTrayChannelModel *channels READ channels CONSTANT)
    // The current channel's row in the shown list, -1 when it is not there.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY bodyChanged)
    // The row the arrow keys stand on, -1 before the first key; a new list forgets it.
    Q_PROPERTY(int keyIndex READ keyIndex NOTIFY keyIndexChanged)

public:
    explicit LiveChannelTrayModel(QObject *parent = nullptr);
    ~LiveChannelTrayModel() override;

    PlayerScreenServices *services() const { return m_services; }
    void setServices(PlayerScreenServices *services);
    QString routeId() const { return m_routeId; }
    void setRouteId(const QString &routeId);
    std::optional<std::int64_t> currentStreamId() const { return m_currentStreamId; }
    qint64 currentStreamIdOrNone() const { return m_currentStreamId.value_or(-1); }
    QString zapMode() const { return m_zapMode; }
    void setZapMode(const QString &mode);
    QString selectedId() const { return m_selected.value_or(QString()); }
    const std::optional<QString> &selection() const { return m_selected; }
    QString categoriesState() const { return m_categoriesState; }
    QVariantList chips() const { return m_chips; }
    QString bodyState() const { return m_bodyState; }
    QString errorText() const { return m_errorText; }
    LiveTrayChannelModel *channels() const { return m_channels; }
    int currentIndex() const { return m_currentIndex; }
    int keyIndex() const { return m_keyIndex; }

    // An empty id is All.
    Q_INVOKABLE void select(const QString &id);
    // Up (`rows` below 0) or Down by whole rows of `columns` channels, starting from the
    // playing channel. Answers false when Up leaves the top row, which closes the tray.
    Q_INVOKABLE bool moveKey(int rows, int columns);
    // Left (`step` below 0) or Right by one tile of a grid of `columns`, on into the next or
    // previous row. Answers false (the key is the player's) in a one-column list, and at
    // either end of the channels.
    Q_INVOKABLE bool moveKeyAcross(int step, int columns);
    // The channel under the keys (the playing one before any key): {streamId, name, icon},
    // empty when there is none.
    Q_INVOKABLE QVariantMap keyChannel() const;

Q_SIGNALS:
    void servicesChanged();
    void routeIdChanged();
    void zapModeChanged();
    void selectionChanged();
    void chipsChanged();
    void bodyChanged();
    void keyIndexChanged();

private:
    void setKeyIndex(int index);
    void connectServices();
    void watchSelection();
    void rebuildChips();
    void rebuildBody();
    void updateCurrentIndex();
    void releaseRequests();

    QPointer<PlayerScreenServices> m_services;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_selectionConnection;
    QString m_routeId;
    std::optional<std::int64_t> m_currentStreamId;
    QString m_zapMode = QStringLiteral("grid");
    std::optional<QString> m_selected;
    QString m_categoriesState = QStringLiteral("loading");
    QVariantList m_chips;
    int m_keyIndex = -1;
    QString m_bodyState = QStringLiteral("loading");
    QString m_errorText;
    LiveTrayChannelModel *m_channels;
    int m_currentIndex = -1;
};

} // namespace orvanel
