/*
 * Feeds the live channel tray: a row of category chips with counts, the channels of the selected
 * chip, and a key position that moves through them as a grid. Changes in the scope's providers
 * lead to rebuildChips or rebuildBody, which read the providers afresh instead of patching old
 * results. The row of the playing channel is derived from the route id and found again whenever
 * the list or the route changes. Key movement starts from that row until a key position of its own
 * is set.
 */
#include "features/player/trays/live_channel_tray_model.h"

#include "core/api/playlist_scoped_details.h"
#include "core/live/live_catalog_providers.h"
#include "core/live/live_epg_provider.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "features/player/player_screen_services.h"

#include <QVariantMap>

#include <algorithm>

namespace orvanel {

namespace {

template<typename T> QString providerState(const ComputedProvider<T> *provider)
{
    // Loading is tested first, so it wins over a value or an error. The result "data" guarantees a
    // value, and the callers dereference value() on the strength of it.
    if (provider->isLoading())
        return QStringLiteral("loading");
    return provider->hasError() || !provider->hasValue() ? QStringLiteral("error") : QStringLiteral("data");
}

QString liveFavoriteKey(std::int64_t streamId)
{
    return FavoritesNotifier::favoriteKey(QStringLiteral("live"), streamId);
}

} // namespace

QList<LiveTrayChip> liveTrayChips(const QList<Category> &categories, const QSet<QString> &hidden)
{
    // The two fixed chips come first and have no label; `kind` tells them apart.
    QList<LiveTrayChip> chips {
        {QStringLiteral("all"), std::nullopt, QString()},
        {QStringLiteral("favorites"), kLiveFavoritesKey, QString()},
    };
    for (const Category &category : categories) {
        // A blank id is left out because select reads an empty id as the whole list.
        if (category.categoryId.trimmed().isEmpty() || hidden.contains(category.categoryId))
            continue;
        chips.append({QStringLiteral("category"), category.categoryId, category.categoryName});
    }
    return chips;
}

int liveTrayChipCount(const LiveTrayChip &chip, const QList<StreamItem> &all, const QSet<QString> &favorites)
{
    // The chip without an id stands for the whole list, so its count is the list's size.
    if (!chip.id)
        return static_cast<int>(all.size());
    int count = 0;
    if (*chip.id == kLiveFavoritesKey) {
        for (const StreamItem &channel : all)
            count += favorites.contains(liveFavoriteKey(channel.streamId)) ? 1 : 0;
        return count;
    }
    for (const StreamItem &channel : all)
        count += channel.categoryId == *chip.id ? 1 : 0;
    return count;
}

std::optional<std::int64_t> liveTrayCurrentStreamId(const QString &routeId)
{
    bool ok = false;
    // " 42 " gives 42; text that is not a number, or one too large for 64 bits, gives none.
    const qint64 id = routeId.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(id) : std::nullopt;
}

// --- LiveTrayChannelModel ---

int LiveTrayChannelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant LiveTrayChannelModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StreamItem &channel = m_channels.at(index.row());
    switch (static_cast<Role>(role)) {
    case Role::StreamId:
        return QVariant::fromValue<qint64>(channel.streamId);
    case Role::Name:
        return channel.name;
    case Role::Icon:
        return channel.streamIcon.value_or(QString()).trimmed();
    case Role::CurrentProgram:
        return channel.currentProgram.value_or(QString()).trimmed();
    }
    return {};
}

QHash<int, QByteArray> LiveTrayChannelModel::roleNames() const
{
    return {{int(Role::StreamId), "streamId"}, {int(Role::Name), "name"}, {int(Role::Icon), "icon"},
        {int(Role::CurrentProgram), "currentProgram"}};
}

void LiveTrayChannelModel::setChannels(const QList<StreamItem> &channels)
{
    // QList shares its data between copies, so the same pointer and size mean the same list, and
    // the rows need no comparison.
    if (channels.constData() == m_channels.constData() && channels.size() == m_channels.size())
        return;
    const int before = count();
    QList<std::int64_t> oldIds;
    QList<std::int64_t> newIds;
    oldIds.reserve(m_channels.size());
    newIds.reserve(channels.size());
    for (const StreamItem &channel : std::as_const(m_channels))
        oldIds.append(channel.streamId);
    for (const StreamItem &channel : channels)
        newIds.append(channel.streamId);
    // The ids of both lists are gathered beforehand, as the callback overwrites the old list.
    replaceRows(oldIds, newIds, [this, &channels] { m_channels = channels; });
    if (count() != before)
        Q_EMIT countChanged();
}

qint64 LiveTrayChannelModel::streamIdAt(int row) const
{
    // -1 stands for a row outside the list.
    return row >= 0 && row < count() ? m_channels.at(row).streamId : -1;
}

// --- LiveChannelTrayModel ---

LiveChannelTrayModel::LiveChannelTrayModel(QObject *parent)
    : QObject(parent), m_channels(new LiveTrayChannelModel(this))
{
}

LiveChannelTrayModel::~LiveChannelTrayModel()
{
    releaseRequests();
}

void LiveChannelTrayModel::releaseRequests()
{
    // Closing the tray gives up the guide requests still waiting or running, as leaving the tab does.
    if (m_services)
        liveEpgRequestsProvider(m_services->scope())->setActive(false);
}

void LiveChannelTrayModel::setServices(PlayerScreenServices *services)
{
    if (m_services == services)
        return;
    // Must run before m_services changes, since it acts on the scope of the old services; later,
    // the old scope's requests would stay active.
    releaseRequests();
    m_services = services;
    connectServices();
    Q_EMIT servicesChanged();
}

void LiveChannelTrayModel::setRouteId(const QString &routeId)
{
    if (m_routeId == routeId)
        return;
    m_routeId = routeId;
    m_currentStreamId = liveTrayCurrentStreamId(routeId);
    // Updated before the signal, so a listener of routeIdChanged already reads the new row.
    updateCurrentIndex();
    Q_EMIT routeIdChanged();
}

void LiveChannelTrayModel::setZapMode(const QString &mode)
{
    // Any mode other than "guide" becomes "grid".
    const QString next = mode == QLatin1String("guide") ? QStringLiteral("guide") : QStringLiteral("grid");
    if (next == m_zapMode)
        return;
    m_zapMode = next;
    Q_EMIT zapModeChanged();
}

void LiveChannelTrayModel::select(const QString &id)
{
    // rebuildChips writes a missing id as empty text; here it turns back into none, the whole
    // list.
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (next == m_selected)
        return;
    m_selected = next;
    // The key position is a row of the old list and means nothing in the new one.
    setKeyIndex(-1);
    watchSelection();
    Q_EMIT selectionChanged();
    rebuildBody();
}

void LiveChannelTrayModel::connectServices()
{
    // Without this, the providers of the previous scope would go on triggering rebuilds here.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (m_services) {
        Scope &scope = m_services->scope();
        liveEpgRequestsProvider(scope)->setActive(true);
        const auto watch = [this](auto *sender, auto signal, auto slot) {
            m_connections.append(connect(sender, signal, this, slot));
        };
        watch(liveCategoriesProvider(scope), &ProviderBase::changed, &LiveChannelTrayModel::rebuildChips);
        watch(hiddenLiveCategoryIdsProvider(scope), &StateNotifier::changed, &LiveChannelTrayModel::rebuildChips);
        watch(favoritesProvider(scope), &StateNotifier::changed, &LiveChannelTrayModel::rebuildChips);
        // The full list is watched as well, because the counts of the chips are taken from it.
        watch(liveStreamsForCategoryProvider(scope, std::nullopt), &ProviderBase::changed,
            &LiveChannelTrayModel::rebuildChips);
    }
    watchSelection();
    rebuildChips();
    rebuildBody();
}

void LiveChannelTrayModel::watchSelection()
{
    // One list is watched at a time, the selected one; the previous connection goes even when no
    // services follow.
    disconnect(m_selectionConnection);
    if (!m_services)
        return;
    LiveListProvider *streams = liveStreamsForCategoryProvider(m_services->scope(), m_selected);
    m_selectionConnection = connect(streams, &ProviderBase::changed, this, &LiveChannelTrayModel::rebuildBody);
}

void LiveChannelTrayModel::rebuildChips()
{
    QVariantList chips;
    QString state = QStringLiteral("loading");
    if (m_services) {
        Scope &scope = m_services->scope();
        LiveCategoriesProvider *categories = liveCategoriesProvider(scope);
        state = providerState(categories);
        // While categories load or fail, the list is empty and just the two fixed chips remain.
        const QList<Category> shown = state == QLatin1String("data") ? *categories->value() : QList<Category> {};
        LiveListProvider *all = liveStreamsForCategoryProvider(scope, std::nullopt);
        // The counts depend on a different provider than the chips, so chips can appear first with
        // -1, meaning not counted yet.
        const bool counted = providerState(all) == QLatin1String("data");
        const QSet<QString> favorites = favoritesProvider(scope)->state().keysOf(openPlaylistOf(scope));
        for (const LiveTrayChip &chip : liveTrayChips(shown, hiddenLiveCategoryIdsProvider(scope)->stateSet())) {
            chips.append(QVariantMap {{QStringLiteral("kind"), chip.kind},
                {QStringLiteral("id"), chip.id.value_or(QString())}, {QStringLiteral("label"), chip.label},
                {QStringLiteral("count"), counted ? liveTrayChipCount(chip, *all->value(), favorites) : -1}});
        }
    } else {
        for (const LiveTrayChip &chip : liveTrayChips({}, {}))
            chips.append(
                QVariantMap {{QStringLiteral("kind"), chip.kind}, {QStringLiteral("id"), chip.id.value_or(QString())},
                    {QStringLiteral("label"), chip.label}, {QStringLiteral("count"), -1}});
    }
    // An update that changes neither state nor chips, such as a favourite outside the counted
    // list, sends no signal.
    if (state == m_categoriesState && chips == m_chips)
        return;
    m_categoriesState = state;
    m_chips = chips;
    Q_EMIT chipsChanged();
}

void LiveChannelTrayModel::rebuildBody()
{
    QString state = QStringLiteral("loading");
    QString error;
    if (m_services) {
        LiveListProvider *streams = liveStreamsForCategoryProvider(m_services->scope(), m_selected);
        state = providerState(streams);
        if (state == QLatin1String("error")) {
            // The text may quote a request address, which carries the playlist's credential.
            error = scrubSensitiveText(streams->errorText());
        } else if (state == QLatin1String("data")) {
            m_channels->setChannels(*streams->value());
            state = streams->value()->isEmpty() ? QStringLiteral("empty") : QStringLiteral("channels");
        }
    }
    // Loading, error and empty states clear the rows, so channels of an earlier selection do not
    // remain under them.
    if (state != QLatin1String("channels"))
        m_channels->setChannels({});
    // State and error are stored before updateCurrentIndex, which may itself emit bodyChanged; its
    // listeners would otherwise read the old state.
    m_bodyState = state;
    m_errorText = error;
    updateCurrentIndex();
    // With the key at row 7 and a new list of 5 channels, the position is dropped rather than
    // moved to the end.
    if (m_keyIndex >= m_channels->count())
        setKeyIndex(-1);
    Q_EMIT bodyChanged();
}

void LiveChannelTrayModel::setKeyIndex(int index)
{
    if (index == m_keyIndex)
        return;
    m_keyIndex = index;
    Q_EMIT keyIndexChanged();
}

// Moves by whole rows and tells whether the key was used up. Up from the first row returns false
// and leaves the position alone; Down returns true even when nothing can move.
bool LiveChannelTrayModel::moveKey(int rows, int columns)
{
    const int count = m_channels->count();
    columns = std::max(1, columns);
    const int from = m_keyIndex >= 0 ? m_keyIndex : m_currentIndex;
    if (rows == 0)
        return false;
    if (count == 0 || from < 0) {
        // Nothing to stand on yet: Down starts at the first channel.
        if (rows < 0 || count == 0)
            return rows > 0;
        setKeyIndex(0);
        return true;
    }
    const int target = from + rows * columns;
    if (target < 0) {
        // Reached by a jump of several rows: with 3 columns, three rows up from 4 gives -5, and
        // since 4 is not in the first row the move ends at 0.
        if (from >= columns) {
            setKeyIndex(0);
            return true;
        }
        return false;
    }
    // Down into a last row that is shorter lands on its last channel.
    const int lastRow = (count - 1) / columns;
    // With 8 channels in 3 columns, Down from 5 aims at 8 and lands on 7, in the last row. From 6,
    // already in that row, it stays at 6.
    if (target >= count)
        setKeyIndex(from / columns < lastRow ? count - 1 : from);
    else
        setKeyIndex(target);
    return true;
}

// Moves one channel sideways in a grid; with a single column the key is left unused.
bool LiveChannelTrayModel::moveKeyAcross(int step, int columns)
{
    const int count = m_channels->count();
    if (step == 0 || columns <= 1 || count == 0)
        return false;
    const int from = m_keyIndex >= 0 ? m_keyIndex : m_currentIndex;
    if (from < 0) {
        // Nothing to stand on yet: Right starts at the first channel, as Down does.
        if (step < 0)
            return false;
        setKeyIndex(0);
        return true;
    }
    // Just the sign of `step` counts. The move runs on across row ends: in 3 columns, Right from 2
    // goes to 3, the start of the next row.
    const int target = from + (step < 0 ? -1 : 1);
    if (target < 0 || target >= count)
        return false;
    setKeyIndex(target);
    return true;
}

QVariantMap LiveChannelTrayModel::keyChannel() const
{
    // The same fallback as in the moves, so the channel returned is the one the next key press
    // starts from.
    const int row = m_keyIndex >= 0 ? m_keyIndex : m_currentIndex;
    const QList<StreamItem> &channels = m_channels->channels();
    if (row < 0 || row >= channels.size())
        return {};
    const StreamItem &channel = channels.at(row);
    return {{QStringLiteral("streamId"), qint64(channel.streamId)}, {QStringLiteral("name"), channel.name},
        {QStringLiteral("icon"), channel.streamIcon.value_or(QString()).trimmed()}};
}

void LiveChannelTrayModel::updateCurrentIndex()
{
    // Stays -1 when the route has no numeric id or the playing channel is not in the selected
    // list. If an id occurs twice, the first row wins.
    int index = -1;
    if (m_currentStreamId) {
        const QList<StreamItem> &channels = m_channels->channels();
        for (int row = 0; row < channels.size(); ++row) {
            if (channels.at(row).streamId == *m_currentStreamId) {
                index = row;
                break;
            }
        }
    }
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    // Needed for setRouteId, which has no body signal of its own; within rebuildBody it comes in
    // addition to the final one.
    Q_EMIT bodyChanged();
}

} // namespace orvanel
