/*
 * Builds a media card's context menu and carries out the chosen action. A QML map becomes a
 * target, the services show the popup, and the answer leads to a favourite toggle, a send to a TV,
 * a cast or a removal. For the two TV actions a series card is first resolved to an episode, then
 * given its catalog name. Since each wait may outlast the card or a profile switch, the flow
 * checks the context item and the card's generation again before it acts.
 */
#include "media_card_menu.h"

#include "core/api/xtream_service.h"
#include "core/cast/cast_notifier.h"
#include "core/cast/remote_play.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/media/history/continue_watching.h"
#include "core/media/history/history_title_identity.h"
#include "core/media/history/history_title_match.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/preferences/favorites_notifier.h"
#include "core/series/series_providers.h"
#include "core/series/series_resume_target.h"
#include "core/utils/async.h"
#include "core/utils/signal_wait.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"
#include "shared/cast/cast_device_picker.h"
#include "shared/cast/send_to_tv_dialogs.h"
#include "shared/utils/popup_choice.h"
#include "shared/widgets/app_snack_host.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

namespace orvanel {

namespace {

QString menuText(const char *text)
{
    return QCoreApplication::translate("MediaCardMenu", text);
}

// Gives nullopt for a missing or null value and for one that cannot be read as a number, so
// callers can tell "no id" from an id of 0.
std::optional<qint64> readId(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // A real is truncated here: Qt's own conversion rounds it, and one past the int64 range
    // has no integer at all.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return wholeNumber(value.toDouble());
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // Text such as "12.7" fails the integer parse. It is then read as a real and goes through the
    // same wholeNumber step as a real value.
    if (!ok) {
        const double real = value.toDouble(&ok);
        return ok ? wholeNumber(real) : std::nullopt;
    }
    return id;
}

} // namespace

MediaCardMenuTarget MediaCardMenuTarget::fromVariant(const QVariantMap &map)
{
    MediaCardMenuTarget target;
    target.kind = map.value(QStringLiteral("kind")).toString();
    // A missing id becomes 0, which for a series later means that no episode has been chosen yet.
    // The series id stays optional instead, so its absence remains visible.
    target.id = readId(map.value(QStringLiteral("id"))).value_or(0);
    target.seriesId = readId(map.value(QStringLiteral("seriesId")));
    const QString ext = map.value(QStringLiteral("containerExtension")).toString();
    if (!ext.isEmpty())
        target.containerExtension = ext;
    target.name = map.value(QStringLiteral("name")).toString();
    target.poster = map.value(QStringLiteral("poster")).toString();
    target.lastPositionMs = readId(map.value(QStringLiteral("lastPositionMs"))).value_or(0);
    // A map without this entry counts as playable, which matches toVariant: it writes the entry
    // only when the value is false.
    target.playable = map.value(QStringLiteral("playable"), true).toBool();
    const QString key = map.value(QStringLiteral("catalogKey")).toString();
    // Without a catalog key the generation stays unset, and showMediaCardMenu opens nothing for
    // such a target.
    if (!key.isEmpty())
        target.generation = CardGeneration::of(key);
    return target;
}

QVariantMap MediaCardMenuTarget::toVariant() const
{
    QVariantMap map {{QStringLiteral("kind"), kind}, {QStringLiteral("id"), id},
        {QStringLiteral("containerExtension"), containerExtension}, {QStringLiteral("name"), name},
        {QStringLiteral("poster"), poster}, {QStringLiteral("lastPositionMs"), lastPositionMs}};
    // The optional entries are left out when they hold their default, and fromVariant restores
    // that default. An unstamped generation has an empty key, so it comes back as no generation at
    // all.
    if (seriesId)
        map.insert(QStringLiteral("seriesId"), *seriesId);
    if (!playable)
        map.insert(QStringLiteral("playable"), false);
    if (generation)
        map.insert(QStringLiteral("catalogKey"), generation->key());
    return map;
}

QString MediaCardMenuTarget::favoriteType() const
{
    // Any kind other than series and live, an unknown one included, is stored as "vod".
    if (kind == u"series")
        return QStringLiteral("series");
    if (kind == u"live")
        return QStringLiteral("live");
    return QStringLiteral("vod");
}

qint64 MediaCardMenuTarget::favoriteId() const
{
    // On a series card `id` is an episode and may be 0, so the favourite belongs to the series id.
    // A card with id 90 and seriesId 12 gives 12.
    return kind == u"series" ? seriesId.value_or(0) : id;
}

TitleIdentity MediaCardMenuTarget::favoriteTitle(const std::optional<QString> &playlist) const
{
    const TitleKind titleKind
        = kind == u"series" ? TitleKind::series : (kind == u"live" ? TitleKind::live : TitleKind::movie);
    return TitleIdentity {playlist, titleKind, favoriteId()};
}

// Makes a fresh target rather than a copy: the generation and the playable flag are not carried
// over and take their defaults. A caller that still needs the generation has to keep it
// separately, as showMediaCardMenu does.
MediaCardMenuTarget MediaCardMenuTarget::_withEpisode(
    const QString &extension, qint64 positionMs, std::optional<qint64> seriesIdOfEpisode, qint64 episodeId) const
{
    MediaCardMenuTarget episode;
    episode.kind = kind;
    episode.name = name;
    episode.poster = poster;
    episode.id = episodeId;
    episode.containerExtension = extension;
    episode.seriesId = seriesIdOfEpisode;
    episode.lastPositionMs = positionMs;
    return episode;
}

// These names go out to the popup's rows and come back as its answer, where pickAction matches
// them against the entries. They must therefore stay distinct and agree with what the popup sends.
QString mediaCardMenuActionName(MediaCardMenuAction action)
{
    switch (action) {
    case MediaCardMenuAction::favorite:
        return QStringLiteral("favorite");
    case MediaCardMenuAction::sendToTv:
        return QStringLiteral("sendToTv");
    case MediaCardMenuAction::cast:
        return QStringLiteral("cast");
    case MediaCardMenuAction::remove:
        return QStringLiteral("remove");
    }
    return {};
}

QList<MediaCardMenuEntry> mediaCardMenuEntries(
    const MediaCardMenuTarget &target, bool isFavorite, bool hasProvider, bool hasRemove)
{
    QList<MediaCardMenuEntry> entries;
    // A title that cannot be played can only be removed. Without a remove callback the list is
    // empty.
    if (!target.playable) {
        if (hasRemove)
            entries.append({MediaCardMenuAction::remove,
                menuText(QT_TRANSLATE_NOOP("MediaCardMenu", "Remove from Continue watching")),
                QStringLiteral("delete_outline")});
        return entries;
    }
    if (target.canFavorite()) {
        entries.append(isFavorite
                ? MediaCardMenuEntry {MediaCardMenuAction::favorite,
                    menuText(QT_TRANSLATE_NOOP("MediaCardMenu", "Remove from favorites")), QStringLiteral("favorite")}
                : MediaCardMenuEntry {MediaCardMenuAction::favorite,
                    menuText(QT_TRANSLATE_NOOP("MediaCardMenu", "Add to favorites")),
                    QStringLiteral("favorite_border")});
    }
    entries.append({MediaCardMenuAction::sendToTv, menuText(QT_TRANSLATE_NOOP("MediaCardMenu", "Send to TV")),
        QStringLiteral("qrc:/orvanel/assets/icons/player/player_sendtv.svg")});
    if (hasProvider)
        entries.append({MediaCardMenuAction::cast, menuText(QT_TRANSLATE_NOOP("MediaCardMenu", "Cast to TV")),
            QStringLiteral("cast")});
    if (hasRemove)
        entries.append(
            {MediaCardMenuAction::remove, menuText(QT_TRANSLATE_NOOP("MediaCardMenu", "Remove from Continue watching")),
                QStringLiteral("delete_outline")});
    return entries;
}

QString mediaCardMenuNoEpisodesText()
{
    return menuText(QT_TRANSLATE_NOOP("MediaCardMenu", "No episodes available"));
}

QString mediaCardRemotePlayLocation(const MediaCardMenuTarget &target)
{
    // A series id on a target of another kind is dropped, so the location carries one only for
    // episodes.
    const std::optional<qint64> seriesId = target.kind == u"series" ? target.seriesId : std::nullopt;
    return buildRemotePlayLocation(target.kind, target.id, target.containerExtension, target.name, target.poster,
        target.lastPositionMs, seriesId, false);
}

QCoro::Task<bool> ScopeMediaCardMenuServices::sendToTv(QPointer<QQuickItem> context, QString location, QString title)
{
    co_return co_await orvanel::sendToTv(context, scope(), std::move(location), std::move(title), &showSnack);
}

QCoro::Task<> ScopeMediaCardMenuServices::showCastDevicePicker(
    QPointer<QQuickItem> context, QString poster, QString url, QString title)
{
    std::optional<QString> cover;
    if (!poster.isEmpty())
        cover = poster;
    co_await orvanel::showCastDevicePicker(context, *castProvider(scope()), std::move(url), std::move(title), cover);
}

QCoro::Task<std::optional<QString>> ScopeMediaCardMenuServices::catalogName(QString type, qint64 id)
{
    auto task = watchHistoryProvider(scope())->catalogName(std::move(type), id);
    co_return co_await std::move(task);
}

// Live channels and titles without a positive id keep the name they came with. For a series the
// lookup uses the series id, since `id` is the episode by now.
QCoro::Task<MediaCardMenuTarget> _withCatalogName(MediaCardMenuServices &services, MediaCardMenuTarget target)
{
    const bool series = target.kind == u"series";
    if (!series && target.kind == u"live")
        co_return target;
    const QString type = series ? QStringLiteral("series") : QStringLiteral("movie");
    const qint64 titleId = series ? target.seriesId.value_or(0) : target.id;
    if (titleId <= 0)
        co_return target;
    auto naming = services.catalogName(type, titleId);
    const std::optional<QString> catalogName = co_await std::move(naming);
    target.name = historyEntryName(type, target.name, catalogName);
    co_return target;
}

// Turns a series card without an episode into a target for one concrete episode. Films, channels
// and series targets that already have an episode id pass through unchanged. An empty result means
// the action must stop; any message has been shown by then.
QCoro::Task<std::optional<MediaCardMenuTarget>> _resolvePlayableTarget(
    QPointer<QQuickItem> context, MediaCardMenuServices &services, MediaCardMenuTarget target)
{
    if (target.kind != u"series" || target.id > 0)
        co_return target;
    const qint64 seriesId = target.seriesId.value_or(0);
    // With no series to look up the action ends without a message, unlike the failures below.
    if (seriesId <= 0)
        co_return std::nullopt;

    auto fail = [&]() -> std::optional<MediaCardMenuTarget> {
        if (context)
            services.showMessage(context, mediaCardMenuNoEpisodesText());
        return std::nullopt;
    };

    SeriesInfo info;
    bool loaded = false;
    try {
        // An exception from starting or awaiting the load is treated like a series without
        // episodes: the viewer gets the same message.
        auto load = services.seriesInfo(seriesId);
        info = co_await std::move(load);
        loaded = true;
    } catch (...) {
        loaded = false;
    }
    if (!loaded)
        co_return fail();
    if (!context)
        co_return std::nullopt;

    // Ids have a meaning only within one playlist, so entries of other playlists must not take
    // part in choosing where to resume.
    const QList<QVariantMap> history = historyEntriesOfPlaylist(services.watchHistory(), services.openPlaylist());
    const QList<qint64> group = services.continueWatchingGroupIds(seriesId);
    const auto resume = services.resolveSeriesResumeTarget(group, history, info, seriesId);

    // The episode to resume comes first; without one, the first episode in order is used. A series
    // with no episodes leaves this empty, and the id check below then fails.
    std::optional<Episode> episode;
    if (resume && resume->episode) {
        episode = resume->episode;
    } else {
        const QList<Episode> flat = orderedEpisodesFlat(info);
        if (!flat.isEmpty())
            episode = flat.first();
    }
    QString idText;
    // The resume point's own id wins even when it brings no episode object. In that case the first
    // episode only helps to find the file extension.
    if (resume && !resume->episodeId.isEmpty())
        idText = resume->episodeId;
    else if (episode)
        idText = episode->id;
    bool ok = false;
    // Episode ids arrive as text: " 451 " gives 451, while an empty text, "abc" or "0" ends in the
    // message.
    const qint64 episodeId = trimUnicode(idText).toLongLong(&ok);
    if (!ok || episodeId <= 0)
        co_return fail();

    QString extension = QStringLiteral("mp4");
    // The extension is taken from the resume point, then from the episode, and is "mp4" when both
    // leave it empty.
    if (resume && !resume->containerExtension.isEmpty())
        extension = resume->containerExtension;
    else if (episode && episode->containerExtension && !episode->containerExtension->isEmpty())
        extension = *episode->containerExtension;
    const qint64 position = resume ? resume->lastPositionMs : 0;
    // The resume point may name a series id of its own, which goes before the card's. Without a
    // resume point playback starts at 0 under the card's series id.
    const std::optional<qint64> episodeSeries = resume && resume->seriesId ? resume->seriesId : std::optional(seriesId);
    co_return target._withEpisode(extension, position, episodeSeries, episodeId);
}

// Runs one menu from opening to the end of the chosen action. The services are held by reference
// across every wait, so the caller must keep them alive until the task finishes.
QCoro::Task<> showMediaCardMenu(QPointer<QQuickItem> context, MediaCardMenuServices &services,
    MediaCardMenuTarget target, QPointF scenePos, std::function<void()> onRemove)
{
    // Unstamped generations are refused here because the gate itself admits them: a menu needs a
    // card whose catalog is known.
    if (!target.generation || !target.generation->isStamped())
        co_return;
    const CardGeneration generation = *target.generation;
    if (!services.mayOpen(generation))
        co_return;
    bool isFavorite = false;
    if (target.canFavorite()) {
        // The card's generation is open: its title is the open playlist's.
        isFavorite = services.isFavorite(target.favoriteTitle(services.openPlaylist()));
    }
    const bool hasProvider = services.hasProvider();
    // An empty callback hides the removal entry, so the menu offers removal only where the caller
    // can carry it out.
    const auto entries = mediaCardMenuEntries(target, isFavorite, hasProvider, static_cast<bool>(onRemove));
    const auto chosen = co_await services.pickAction(context, scenePos, entries);
    // The menu can stay open for any length of time, so the item may be gone or the profile
    // switched by the time an answer arrives.
    if (!chosen || !context || !services.mayOpen(generation))
        co_return;

    switch (*chosen) {
    case MediaCardMenuAction::favorite:
        if (target.canFavorite())
            co_await services.toggleFavorite(target.favoriteTitle(services.openPlaylist()));
        co_return;
    case MediaCardMenuAction::sendToTv: {
        const auto resolved = co_await _resolvePlayableTarget(context, services, target);
        // The resolved target no longer holds a generation, so the checks go on using the one
        // taken from the card at the start.
        if (!resolved || !context || !services.mayOpen(generation))
            co_return;
        auto naming = _withCatalogName(services, *resolved);
        const MediaCardMenuTarget playable = co_await std::move(naming);
        if (!context || !services.mayOpen(generation))
            co_return;
        co_await services.sendToTv(context, services.buildRemotePlayLocation(playable), playable.name);
        co_return;
    }
    case MediaCardMenuAction::cast: {
        const auto resolved = co_await _resolvePlayableTarget(context, services, target);
        // The provider was there when the entries were built, but it can go during the waits, so
        // it is asked for again after each one.
        if (!resolved || !context || !services.hasProvider() || !services.mayOpen(generation))
            co_return;
        auto naming = _withCatalogName(services, *resolved);
        const std::optional<MediaCardMenuTarget> playable = co_await std::move(naming);
        if (!context || !services.hasProvider() || !services.mayOpen(generation))
            co_return;
        // The URL carries the playlist credentials: it goes to the picker only, never to a log.
        QString url;
        // Live channels are requested as "ts" whatever extension the target holds. For a series
        // the id is the resolved episode's, not the series'.
        if (playable->kind == u"live")
            url = services.streamUrl(QStringLiteral("live"), playable->id, QStringLiteral("ts"));
        else if (playable->kind == u"series")
            url = services.streamUrl(QStringLiteral("series"), playable->id, playable->containerExtension);
        else
            url = services.streamUrl(QStringLiteral("movie"), playable->id, playable->containerExtension);
        // ScopeMediaCardMenuServices::streamUrl gives an empty address when there is no service;
        // the picker then does not open.
        if (!url.isEmpty())
            co_await services.showCastDevicePicker(context, playable->poster, url, playable->name);
        co_return;
    }
    case MediaCardMenuAction::remove:
        if (onRemove)
            onRemove();
        co_return;
    }
}

bool ScopeMediaCardMenuServices::isFavorite(const TitleIdentity &title)
{
    return favoritesProvider(scope())->isFavorite(title);
}

QCoro::Task<> ScopeMediaCardMenuServices::toggleFavorite(TitleIdentity title)
{
    co_await favoritesProvider(scope())->toggle(std::move(title));
}

bool ScopeMediaCardMenuServices::hasProvider()
{
    return static_cast<bool>(xtreamServiceProvider(scope())->service());
}

QString ScopeMediaCardMenuServices::streamUrl(const QString &kind, qint64 id, const QString &extension)
{
    const auto service = xtreamServiceProvider(scope())->service();
    if (!service)
        return {};
    if (kind == u"live")
        return service->liveStreamUrl(id, extension);
    if (kind == u"series")
        return service->seriesStreamUrl(id, extension);
    return service->movieStreamUrl(id, extension);
}

QCoro::Task<SeriesInfo> ScopeMediaCardMenuServices::seriesInfo(qint64 seriesId)
{
    auto task = awaitProviderValue(seriesInfoProvider(scope(), seriesId));
    co_return co_await std::move(task);
}

QList<QVariantMap> ScopeMediaCardMenuServices::watchHistory()
{
    return watchHistoryProvider(scope())->entries();
}

std::optional<QString> ScopeMediaCardMenuServices::openPlaylist()
{
    return watchHistoryProvider(scope())->openPlaylist();
}

QList<qint64> ScopeMediaCardMenuServices::continueWatchingGroupIds(qint64 seriesId)
{
    // Without a loaded variant index the pointer stays null and the group is worked out from the
    // series id alone. The pointer refers into the provider's value, so it is used at once and
    // never kept across a wait.
    const SourceVariantIndexProvider *variants = seriesSourceVariantIndexProvider(scope());
    const ContinueWatchingVariantIndex *index = nullptr;
    if (variants->value() && *variants->value())
        index = &**variants->value();
    const QSet<qint64> ids = orvanel::continueWatchingGroupIds(seriesId, index);
    // The set has no defined order, and neither has this list. That does no harm:
    // resolveSeriesResumeTarget turns it back into a set.
    return QList<qint64>(ids.cbegin(), ids.cend());
}

std::optional<MediaCardMenuServices::SeriesResume> ScopeMediaCardMenuServices::resolveSeriesResumeTarget(
    const QList<qint64> &groupIds, const QList<QVariantMap> &history, const SeriesInfo &info, qint64 seriesId)
{
    const QSet<qint64> group(groupIds.cbegin(), groupIds.cend());
    const std::optional<SeriesResumeTarget> target = orvanel::resolveSeriesResumeTarget(group, history, info, seriesId);
    if (!target)
        return std::nullopt;
    SeriesResume resume;
    resume.episode = target->episode;
    resume.episodeId = target->episodeId;
    resume.containerExtension = target->containerExtension;
    resume.lastPositionMs = target->lastPositionMs;
    resume.seriesId = target->seriesId;
    return resume;
}

// Shows the popup and waits for its answer. The result is empty when the item has no window or QML
// engine, the popup cannot be made, it goes away unanswered, or the answer matches no entry.
QCoro::Task<std::optional<MediaCardMenuAction>> ScopeMediaCardMenuServices::pickAction(
    QPointer<QQuickItem> context, QPointF scenePos, QList<MediaCardMenuEntry> entries)
{
    if (!context || !context->window())
        co_return std::nullopt;
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        co_return std::nullopt;
    QVariantList rows;
    for (const auto &entry : entries) {
        rows.append(QVariantMap {{QStringLiteral("action"), mediaCardMenuActionName(entry.action)},
            {QStringLiteral("label"), entry.label}, {QStringLiteral("icon"), entry.icon}});
    }
    QQmlComponent component(engine);
    component.setData("import Orvanel.Shared\nMediaCardMenuPopup { }\n", QUrl());
    auto *choice = new PopupChoice;
    QObject *popup = component.createWithInitialProperties(
        {{QStringLiteral("entries"), rows}, {QStringLiteral("choice"), QVariant::fromValue<QObject *>(choice)},
            {QStringLiteral("parent"), QVariant::fromValue<QObject *>(context->window()->contentItem())}},
        qmlContext(context));
    if (!popup) {
        // The choice has no parent until the popup exists, so it must be deleted by hand here.
        // Afterwards the popup owns it and both go together.
        delete choice;
        co_return std::nullopt;
    }
    choice->setParent(popup);
    QMetaObject::invokeMethod(popup, "openAt", Q_ARG(QVariant, scenePos.x()), Q_ARG(QVariant, scenePos.y()));
    QPointer<QObject> guard(popup);
    // The popup (and the choice with it) can go without an answer when its window closes.
    auto name = std::make_shared<QString>();
    // Connected before the wait is set up: Qt calls slots in connection order, so the name is
    // already stored when the coroutine goes on. The shared string keeps the handler independent
    // of this coroutine's frame.
    QObject::connect(choice, &PopupChoice::done, choice, [name](const QString &action) { *name = action; });
    SignalWait done = nextSignal(choice, &PopupChoice::done);
    if (!co_await done)
        co_return std::nullopt;
    // Deletion is deferred because this code may still be running inside a signal sent by the
    // popup's own child.
    if (guard)
        guard->deleteLater();
    for (const auto &entry : entries) {
        if (mediaCardMenuActionName(entry.action) == *name)
            co_return entry.action;
    }
    co_return std::nullopt;
}

void ScopeMediaCardMenuServices::showMessage(QPointer<QQuickItem> context, const QString &text)
{
    showSnack(QPointer<QObject>(context.data()), text);
}

MediaCardMenu &MediaCardMenu::instance()
{
    static MediaCardMenu *menu = new MediaCardMenu;
    return *menu;
}

MediaCardMenu *MediaCardMenu::create(QQmlEngine *, QJSEngine *)
{
    MediaCardMenu *menu = &instance();
    // The object is a C++ static shared with instance(), so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(menu, QQmlEngine::CppOwnership);
    return menu;
}

void MediaCardMenu::setServices(std::shared_ptr<MediaCardMenuServices> services)
{
    // Replacing the services affects later menus only; one already open holds its own shared
    // pointer to the former set.
    m_services = std::move(services);
}

void MediaCardMenu::showMediaCardMenu(
    QQuickItem *context, const QVariantMap &target, QPointF scenePos, const QJSValue &onRemove)
{
    // Returning here starts no menu, so menuFinished is not emitted either.
    if (!m_services || !context)
        return;
    std::function<void()> remove;
    // A value that is not a function, such as undefined, leaves the callback empty, and the menu
    // then has no removal entry.
    if (onRemove.isCallable()) {
        remove = [onRemove]() mutable { onRemove.call(); };
    }
    auto services = m_services;
    QPointer<MediaCardMenu> self(this);
    // The lambda captures nothing and takes everything as parameters on purpose. A coroutine
    // copies its parameters into its frame, while captures would stay in the lambda object, which
    // is destroyed at the end of this statement.
    runDetached(
        [](QPointer<QQuickItem> context, std::shared_ptr<MediaCardMenuServices> services, MediaCardMenuTarget target,
            QPointF pos, std::function<void()> remove, QPointer<MediaCardMenu> self) -> QCoro::Task<> {
            co_await orvanel::showMediaCardMenu(context, *services, std::move(target), pos, std::move(remove));
            // Emitted once the flow returns, also when no menu was opened or nothing was chosen.
            // An exception from the flow skips it.
            if (self)
                Q_EMIT self->menuFinished();
        }(QPointer<QQuickItem>(context), services, MediaCardMenuTarget::fromVariant(target), scenePos,
                                                                                         std::move(remove), self),
        QStringLiteral("media card menu"));
}

QString MediaCardMenu::favoriteKeyOf(const QVariantMap &target)
{
    const auto t = MediaCardMenuTarget::fromVariant(target);
    return FavoritesNotifier::favoriteKey(t.favoriteType(), t.favoriteId());
}

} // namespace orvanel
