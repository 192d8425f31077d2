#pragma once

// The context menu of every poster card, channel tile and guide row: add or remove the title
// from the favourites, send it to a TV of the account, cast it, and on the continue-watching
// rail remove it there. What the menu reads and calls of other subsystems goes through
// `MediaCardMenuServices`; the card on screen is the context, re-checked after every wait.

#include "core/models/series.h"
#include "core/models/title_identity.h"
#include "shared/widgets/card_generation.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

class Scope;

// What a card's menu acts on. In QML a plain object with the same keys:
// {kind, id, seriesId, containerExtension, name, poster, lastPositionMs, playable, catalogKey}.
struct MediaCardMenuTarget {
    // "live", "movie" or "series"; anything else counts as a movie.
    QString kind;
    // Stream id, or the episode id of a series target (0: no episode yet).
    qint64 id = 0;
    std::optional<qint64> seriesId;
    QString containerExtension = QStringLiteral("mp4");
    QString name;
    QString poster;
    qint64 lastPositionMs = 0;
    // False for a continue-watching card whose title the open playlist does not hold: its ids
    // are another playlist's, so only its removal is offered.
    bool playable = true;
    // The catalog generation the card's title was read under ("catalogKey": its key). A card
    // that names none acts on nothing: the generation open when its menu opens may be another
    // playlist's, in which its ids name other titles.
    std::optional<CardGeneration> generation;

    static MediaCardMenuTarget fromVariant(const QVariantMap &map);
    QVariantMap toVariant() const;

    // "series", "live" or "vod".
    QString favoriteType() const;
    qint64 favoriteId() const;
    bool canFavorite() const { return favoriteId() > 0; }
    // The title the favourite names: the card's, under the playlist its catalog is.
    TitleIdentity favoriteTitle(const std::optional<QString> &playlist) const;
    MediaCardMenuTarget _withEpisode(
        const QString &extension, qint64 positionMs, std::optional<qint64> seriesIdOfEpisode, qint64 episodeId) const;

    bool operator==(const MediaCardMenuTarget &) const = default;
};

enum class MediaCardMenuAction { favorite, sendToTv, cast, remove };
QString mediaCardMenuActionName(MediaCardMenuAction action);

struct MediaCardMenuEntry {
    MediaCardMenuAction action;
    QString label;
    // A Material icon ligature, or a resource path for an SVG icon.
    QString icon;
    bool operator==(const MediaCardMenuEntry &) const = default;
};

// The entries in order: favourite (when the target can be one), send, cast (with a provider),
// remove (with a remove action); a target that is not playable offers only the removal.
// Labels in the current language.
QList<MediaCardMenuEntry> mediaCardMenuEntries(
    const MediaCardMenuTarget &target, bool isFavorite, bool hasProvider, bool hasRemove);
QString mediaCardMenuNoEpisodesText();

// The services of other subsystems the menu reads and calls. Everything is read once, when it
// is needed; nothing is watched.
class MediaCardMenuServices {
public:
    // Where a series should resume: its episode (when known), the episode id as text, the
    // extension, the position and the series the episode belongs to.
    struct SeriesResume {
        std::optional<Episode> episode;
        QString episodeId;
        QString containerExtension;
        qint64 lastPositionMs = 0;
        std::optional<qint64> seriesId;
    };

    virtual ~MediaCardMenuServices() = default;

    // Whether the title is a favourite of the open profile (of its playlist), and its toggle.
    virtual bool isFavorite(const TitleIdentity &title) = 0;
    virtual QCoro::Task<> toggleFavorite(TitleIdentity title) = 0;
    // Whether the open profile has a playlist credential (a provider service).
    virtual bool hasProvider() = 0;
    // The stream URL of `kind` ("live", "movie", "series"); empty without a provider.
    virtual QString streamUrl(const QString &kind, qint64 id, const QString &extension) = 0;
    // The series details; throws when they cannot be loaded.
    virtual QCoro::Task<SeriesInfo> seriesInfo(qint64 seriesId) = 0;
    // The watch history, newest first (empty while it has no value).
    virtual QList<QVariantMap> watchHistory() = 0;
    // The playlist the open catalog's ids belong to (playlistIdentity of the open credential);
    // none without one. Default: none (every entry's title decides).
    virtual std::optional<QString> openPlaylist() { return std::nullopt; }
    // The series id and the ids of its other sources.
    virtual QList<qint64> continueWatchingGroupIds(qint64 seriesId) = 0;
    virtual std::optional<SeriesResume> resolveSeriesResumeTarget(
        const QList<qint64> &groupIds, const QList<QVariantMap> &history, const SeriesInfo &info, qint64 seriesId)
        = 0;
    // The open catalog's own name of the movie or show `id` ("movie", "series"); none when it
    // does not hold it. Default: none (the card's name is kept).
    virtual QCoro::Task<std::optional<QString>> catalogName(QString, qint64) { co_return std::nullopt; }
    // The in-app player location sent to a TV.
    virtual QString buildRemotePlayLocation(const MediaCardMenuTarget &target) = 0;
    virtual QCoro::Task<bool> sendToTv(QPointer<QQuickItem> context, QString location, QString title) = 0;
    virtual QCoro::Task<> showCastDevicePicker(QPointer<QQuickItem> context, QString poster, QString url, QString title)
        = 0;
    // Opens the popup at `scenePos` in the context's window; none when dismissed.
    virtual QCoro::Task<std::optional<MediaCardMenuAction>> pickAction(
        QPointer<QQuickItem> context, QPointF scenePos, QList<MediaCardMenuEntry> entries)
        = 0;
    // A short message at the bottom of the window, only while the context exists.
    virtual void showMessage(QPointer<QQuickItem> context, const QString &text) = 0;
    // Whether a card of `generation` may act now (the cards' one guard, cardMayOpen).
    virtual bool mayOpen(const CardGeneration &generation) = 0;
};

// The path of the player route for a target, as sent to a TV (buildRemotePlayLocation).
QString mediaCardRemotePlayLocation(const MediaCardMenuTarget &target);

// The application's services over the scope: favourites, provider, series details, watch
// history, variant index and resume rule; the popup is the shared QML menu; sending and casting
// go through the scope's remote providers and cast notifier.
class ScopeMediaCardMenuServices : public MediaCardMenuServices {
public:
    explicit ScopeMediaCardMenuServices(Scope &scope) : m_scope(&scope) { }

    bool isFavorite(const TitleIdentity &title) override;
    QCoro::Task<> toggleFavorite(TitleIdentity title) override;
    bool hasProvider() override;
    QString streamUrl(const QString &kind, qint64 id, const QString &extension) override;
    QCoro::Task<SeriesInfo> seriesInfo(qint64 seriesId) override;
    QList<QVariantMap> watchHistory() override;
    std::optional<QString> openPlaylist() override;
    QList<qint64> continueWatchingGroupIds(qint64 seriesId) override;
    std::optional<SeriesResume> resolveSeriesResumeTarget(const QList<qint64> &groupIds,
        const QList<QVariantMap> &history, const SeriesInfo &info, qint64 seriesId) override;
    QCoro::Task<std::optional<QString>> catalogName(QString type, qint64 id) override;
    QString buildRemotePlayLocation(const MediaCardMenuTarget &target) override
    {
        return mediaCardRemotePlayLocation(target);
    }
    QCoro::Task<bool> sendToTv(QPointer<QQuickItem> context, QString location, QString title) override;
    QCoro::Task<> showCastDevicePicker(
        QPointer<QQuickItem> context, QString poster, QString url, QString title) override;
    QCoro::Task<std::optional<MediaCardMenuAction>> pickAction(
        QPointer<QQuickItem> context, QPointF scenePos, QList<MediaCardMenuEntry> entries) override;
    void showMessage(QPointer<QQuickItem> context, const QString &text) override;
    bool mayOpen(const CardGeneration &generation) override { return cardMayOpen(m_scope, generation); }

protected:
    Scope &scope() const { return *m_scope; }

private:
    Scope *m_scope;
};

// Opens the menu for `target` and carries out the choice; completes when done or dismissed.
// A card that names no catalog generation, or whose generation has gone (or goes while the
// menu is open or an episode resolves), does nothing: its ids name nothing, or another title,
// in the open playlist.
QCoro::Task<> showMediaCardMenu(QPointer<QQuickItem> context, MediaCardMenuServices &services,
    MediaCardMenuTarget target, QPointF scenePos, std::function<void()> onRemove);

// The target named as the open catalog names its title (historyEntryName): what a TV or a
// cast receiver is handed ends up in the account's history, where a card's TMDB name would not
// name the catalog's title. Live targets stay as they are.
QCoro::Task<MediaCardMenuTarget> _withCatalogName(MediaCardMenuServices &services, MediaCardMenuTarget target);

// A series card becomes the episode that should play; other targets stay as they are. None
// (with "No episodes available" shown, when the details or the episode cannot be had). The card's
// show is the open playlist's: another playlist's entries under the ids of its copies are
// other shows, and never choose its episode.
QCoro::Task<std::optional<MediaCardMenuTarget>> _resolvePlayableTarget(
    QPointer<QQuickItem> context, MediaCardMenuServices &services, MediaCardMenuTarget target);

// QML's door to the menu. The application installs the services once.
class MediaCardMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MediaCardMenu &instance();
    static MediaCardMenu *create(QQmlEngine *, QJSEngine *);

    void setServices(std::shared_ptr<MediaCardMenuServices> services);
    const std::shared_ptr<MediaCardMenuServices> &services() const { return m_services; }

    // Opens the menu of `target` (the plain object form) at `scenePos` of the context's
    // window. `onRemove`, when a function, adds the remove entry.
    Q_INVOKABLE void showMediaCardMenu(
        QQuickItem *context, const QVariantMap &target, QPointF scenePos, const QJSValue &onRemove = QJSValue());
    Q_INVOKABLE static QString favoriteKeyOf(const QVariantMap &target);

Q_SIGNALS:
    // A menu's action finished (or the menu was dismissed); tests wait on it.
    void menuFinished();

private:
    explicit MediaCardMenu(QObject *parent = nullptr) : QObject(parent) { }

    std::shared_ptr<MediaCardMenuServices> m_services;
};

} // namespace orvanel
