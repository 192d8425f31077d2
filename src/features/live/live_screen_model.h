#pragma once

// The Live TV screen's state: view mode, category selection and its clean-up when the selected
// category gets hidden, the pills, and what the channel area shows (the preview while the first
// load runs, the channels, found channels of a search, or a status). Searches of 2,000 channels
// or more run on the catalog search worker; only the newest one is shown.

#include "core/catalog/search/fuzzy_search.h"
#include "core/utils/clock.h"
#include "features/live/live_channel_list_model.h"
#include "shared/widgets/card_generation.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;
class CatalogSearchWorker;

// What the live screen reads: the application scope, the navigation (the router's `push`) and
// the shell's ambient background (none until the shell has one).
class LiveServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")

public:
    using Navigate = std::function<void(const QString &location)>;
    struct Ambient {
        std::function<void(const QString &iconUrl, const QString &name)> activate;
        std::function<void()> clear;
    };

    LiveServices(Scope &scope, Navigate push, QObject *parent = nullptr);
    Scope &scope() const { return *m_scope; }
    void push(const QString &location) const;
    void setAmbient(Ambient ambient) { m_ambient = std::move(ambient); }
    const Ambient &ambient() const { return m_ambient; }

private:
    Scope *m_scope;
    Navigate m_push;
    Ambient m_ambient;
};

// At and above this many channels a search runs on the worker.
inline constexpr qsizetype kLiveWorkerSearchThreshold = 2000;

class LiveScreenModel : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::LiveServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // Whether the screen is on show; short guide requests are given up while it is not.
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    // "all", "favorites" or "category" (with selectedCategoryId).
    Q_PROPERTY(QString selectionKind READ selectionKind NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryId NOTIFY selectionChanged)
    // "loading", "data" or "error".
    Q_PROPERTY(QString categoriesState READ categoriesState NOTIFY categoriesChanged)
    // The visible categories in order: [{id, name}].
    Q_PROPERTY(QVariantList categoryPills READ categoryPills NOTIFY categoriesChanged)
    // "noPlaylist", "loading", "preview", "error", "searching", "searchFailed", "empty" or
    // "channels". An empty list while a refresh or the first download runs counts as loading.
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY bodyStateChanged)
    Q_PROPERTY(orvanel::LiveChannelListModel *channels READ channels CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY bodyStateChanged)
    // The playlist's first load failed (its reason, localised); empty otherwise.
    Q_PROPERTY(QString loadFailure READ loadFailure NOTIFY bodyStateChanged)

public:
    explicit LiveScreenModel(QQuickItem *parent = nullptr);
    ~LiveScreenModel() override;

    LiveServices *services() const { return m_services; }
    void setServices(LiveServices *services);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QString viewMode() const { return m_viewMode; }
    void setViewMode(const QString &mode);
    QString selectionKind() const;
    QString selectedCategoryId() const;
    QString categoriesState() const { return m_categoriesState; }
    QVariantList categoryPills() const { return m_categoryPills; }
    QString bodyState() const { return m_bodyState; }
    LiveChannelListModel *channels() const { return m_channels; }
    QString searchText() const { return m_searchText; }
    QString loadFailure() const { return m_loadFailure; }

    // Tests drive frames and the search worker by hand.
    void setFrameClock(FrameClock *clock) { m_frameClock = clock; }
    void setSearchWorker(CatalogSearchWorker *worker) { m_worker = worker; }

    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectFavorites();
    Q_INVOKABLE void selectCategory(const QString &id);
    Q_INVOKABLE void retry();
    // The playlist dialog for the open profile (the way out of "noPlaylist").
    Q_INVOKABLE void openPlaylistDialog();
    Q_INVOKABLE void toggleFavorite(qint64 streamId);
    Q_INVOKABLE void openChannel(qint64 streamId, const QString &name, const QString &icon);
    Q_INVOKABLE void hoverEntered(const QString &icon, const QString &name);
    Q_INVOKABLE void hoverExited();

    Q_INVOKABLE static double gridTileHeight(double availableHeight);
    Q_INVOKABLE static bool guideRowIsWide(double innerWidth);
    Q_INVOKABLE static bool guideRowShowsFavorite(double innerWidth);
    Q_INVOKABLE static QVariantMap menuTarget(qint64 streamId, const QString &name, const QString &icon);
    // The catalog generation key of the channels on show; a channel's menu acts only in it.
    Q_INVOKABLE QString catalogKey() const { return m_channelsGeneration.key(); }
    Q_INVOKABLE static QString modeLabel(const QString &mode, const QString &languageCode);

Q_SIGNALS:
    void servicesChanged();
    void activeChanged();
    void viewModeChanged();
    void selectionChanged();
    void categoriesChanged();
    void bodyStateChanged();

private:
    void connectServices();
    void rebuild();
    void rebuildCategories();
    void rebuildBody();
    void onHiddenChanged();
    void showChannels(const QList<StreamItem> &channels);
    void setBodyState(const QString &state);
    void startLargeSearch(const QList<StreamItem> &channels, const QString &query);
    QCoro::Task<> _runLargeSearch(QList<StreamItem> channels, QString query, int generation);
    FrameClock &frameClock() const;

    QPointer<LiveServices> m_services;
    QList<QMetaObject::Connection> m_connections;
    bool m_active = true;
    QString m_viewMode = QStringLiteral("logos");
    QString m_categoriesState = QStringLiteral("loading");
    QVariantList m_categoryPills;
    QString m_bodyState = QStringLiteral("loading");
    QString m_searchText;
    QString m_loadFailure;
    LiveChannelListModel *m_channels;
    // The catalog generation the channels were handed over in; a channel opens only in it.
    CardGeneration m_channelsGeneration;
    FuzzySearchMemoizer<StreamItem> m_memoizer;
    FrameClock *m_frameClock = nullptr;
    CatalogSearchWorker *m_worker = nullptr;
    bool m_previewWatched = false;

    // The search whose result is shown: the list it ran over, its text and its outcome.
    struct LargeSearch {
        const void *data = nullptr;
        qsizetype size = -1;
        QString query;
        int generation = 0;
        bool done = false;
        bool failed = false;
        QList<StreamItem> found;
    } m_search;
};

} // namespace orvanel
