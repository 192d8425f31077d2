/*
 * Builds the home screen's rails of continue watching, trending series and recommended titles.
 * HomeRailSection holds what they share: setServices connects a section to its providers and
 * builds it, and each later provider signal goes through _rebuildNow to the section's own rebuild.
 * A rebuild reads the providers afresh, writes the cards or rows for the view and sets the state
 * to rail, loading or empty. Clicks and hovers come back as a card index, so the lists a rebuild
 * fills must stay in the same order as its cards. The free functions turn stored history maps into
 * entries, routes, menu targets and removals.
 */
#include "home_rails.h"

#include "core/api/tmdb/enrichment_service.h"
#include "core/catalog/discovery/discovery_genre.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/media/history/history_title_identity.h"
#include "core/media/history/history_tmdb_names.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/media/trending/trending_providers.h"
#include "core/offline/offline_downloads.h"
#include "core/offline/offline_paths.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/utils/async.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"
#include "features/home/rails/continue_watching_titles.h"
#include "l10n/app_translations.h"
#include "shared/router/player_route.h"
#include "shared/widgets/app_snack_host.h"
#include "shared/widgets/catalog_load_failure.h"

#include <QRegularExpression>

#include <cmath>

namespace orvanel {

namespace {

// Numbers go through double, so a value stored as text, such as "42", is read as well. Missing,
// null or unreadable values give none, and each caller chooses what that means.
std::optional<qint64> integerOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? wholeNumber(number) : std::nullopt;
}

// The extension ends up in a route, so only a short plain one passes: "mkv" stays, while "tar.gz"
// (a dot) and an empty text become mp4.
QString safeExtension(const QString &ext)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    return safe.match(ext).hasMatch() ? ext : QStringLiteral("mp4");
}

// Borrowed from the provider's current value, so it is fetched anew for each use and not stored.
// No value, an error or an empty value all give null, and the callers pass that on as no index.
const ContinueWatchingVariantIndex *indexOf(SourceVariantIndexProvider *provider)
{
    if (!provider->hasValue() || provider->hasError() || !provider->value()->has_value())
        return nullptr;
    return &**provider->value();
}

} // namespace

// Reads a stored history map defensively: a field that is missing or malformed falls back on its
// own and does not cost the entry. id and position become 0, while seriesId stays unset, so "no
// show known" can be told from a number.
ContinueWatchingEntry _continueWatchingEntry(const QVariantMap &entry)
{
    ContinueWatchingEntry out;
    const QVariant type = entry.value(QStringLiteral("type"));
    if (type.isValid() && !type.isNull())
        out.type = type.toString();
    out.id = integerOf(entry.value(QStringLiteral("id"))).value_or(0);
    const QVariant ext = entry.value(QStringLiteral("ext"));
    if (ext.isValid() && !ext.isNull()) {
        // A stored text "null", in any case, counts as no extension, as blank text does. The entry
        // then keeps its default.
        const QString trimmed = trimUnicode(ext.toString());
        if (!trimmed.isEmpty() && trimmed.compare(u"null", Qt::CaseInsensitive) != 0)
            out.ext = trimmed;
    }
    out.name = entry.value(QStringLiteral("name")).toString();
    const QVariant poster = entry.value(QStringLiteral("poster"));
    if (poster.isValid() && !poster.isNull())
        out.poster = poster.toString();
    out.lastPositionMs = integerOf(entry.value(QStringLiteral("lastPositionMs"))).value_or(0);
    bool ok = false;
    const double progress = entry.value(QStringLiteral("progress")).toDouble(&ok);
    // An infinite or NaN share would spoil the subtitle and the progress bar, so it counts as 0.
    out.progress = ok && std::isfinite(progress) ? progress : 0.0;
    out.seriesId = integerOf(entry.value(QStringLiteral("seriesId")));
    const QString playlist = entry.value(QStringLiteral("playlist")).toString();
    if (!playlist.isEmpty())
        out.playlist = playlist;
    return out;
}

// The share runs from 0 to 1: 0.5 becomes 50 and shows as "50%". A NaN or huge share has no whole
// number and shows as "0%".
QString _continueWatchingSubtitle(double progress)
{
    // A share that no whole percentage holds shows as none watched.
    return QString::number(wholeNumber(progress * 100).value_or(0)) + QLatin1Char('%');
}

QString _continueWatchingRoute(const ContinueWatchingEntry &entry)
{
    PlayerRouteRequest request;
    request.type = entry.type;
    request.id = QString::number(entry.id);
    request.extension = safeExtension(entry.ext);
    request.title = entry.name;
    request.poster = entry.poster;
    request.resumeMs = entry.lastPositionMs;
    // The show's id goes along only when it is a real one. A series entry without it still gets a
    // route, by its episode id alone.
    if (entry.type == u"series" && entry.seriesId && *entry.seriesId > 0) {
        request.seriesId = entry.seriesId;
        request.extFromHistory = true;
    }
    return playerRouteLocation(request);
}

// Finds the downloaded file that can play in place of the stream. The first record that passes
// every test wins; channels and unknown types have none.
std::optional<OfflinePlaybackArgs> _continueWatchingOfflineArgs(
    const ContinueWatchingEntry &entry, const QList<OfflineDownloadRecord> &downloads)
{
    TitleIdentity title {entry.playlist, TitleKind::movie, entry.id};
    // A history entry of type series holds an episode's id in its id field, so it is matched as an
    // episode and not as a show.
    if (entry.type == u"series")
        title.kind = TitleKind::episode;
    else if (entry.type != u"movie")
        return std::nullopt;
    for (const OfflineDownloadRecord &record : downloads) {
        // The file of this entry's title only, under the playlist the entry was watched in: the
        // open playlist's download under the same id is another title.
        if (!record.isCompleted() || !offlineDownloadPairsWith(record, title, entry.name)
            || !offlineLocalMediaFileExists(*record.localPath))
            continue;
        return OfflinePlaybackArgs(
            *record.localPath, entry.type, entry.id, entry.name, entry.poster, entry.lastPositionMs);
    }
    return std::nullopt;
}

// The last branch takes in every type that is neither live nor series, so an unknown type gets a
// movie's menu. A channel has no place to resume from, hence its position of 0.
QVariantMap _continueWatchingMenuTarget(const ContinueWatchingEntry &entry)
{
    QVariantMap target {{QStringLiteral("id"), entry.id}, {QStringLiteral("containerExtension"), entry.ext},
        {QStringLiteral("name"), entry.name}, {QStringLiteral("poster"), entry.poster.value_or(QString())}};
    if (entry.type == u"live") {
        target.insert(QStringLiteral("kind"), QStringLiteral("live"));
        target.insert(QStringLiteral("lastPositionMs"), 0);
    } else if (entry.type == u"series") {
        target.insert(QStringLiteral("kind"), QStringLiteral("series"));
        target.insert(QStringLiteral("seriesId"), entry.seriesId && *entry.seriesId >= 1 ? *entry.seriesId : 0);
        target.insert(QStringLiteral("lastPositionMs"), entry.lastPositionMs);
    } else {
        target.insert(QStringLiteral("kind"), QStringLiteral("movie"));
        target.insert(QStringLiteral("lastPositionMs"), entry.lastPositionMs);
    }
    return target;
}

// Joins an entry with what the open catalog found for it. No item means the title is not there. An
// item not found by name leaves the entry as stored; one found by name lends its id, show, name
// and, if it has one, its extension.
std::optional<ContinueWatchingEntry> _continueWatchingPlayable(
    const ContinueWatchingEntry &entry, const std::optional<HistoryPlayItem> &item)
{
    if (!item)
        return std::nullopt;
    if (!item->byName)
        return entry;
    // The copy keeps the stored type, poster, position and progress, so a title found under a new
    // id still resumes where it was left.
    ContinueWatchingEntry moved = entry;
    moved.id = item->id;
    moved.seriesId = item->seriesId;
    moved.name = item->name;
    if (item->containerExtension)
        moved.ext = *item->containerExtension;
    return moved;
}

// Only this target carries the "playable" key; the plain menu target has none, so a missing key
// has to be read as playable.
QVariantMap _continueWatchingUnplayableMenuTarget(const ContinueWatchingEntry &entry)
{
    QVariantMap target = _continueWatchingMenuTarget(entry);
    target.insert(QStringLiteral("playable"), false);
    return target;
}

// Folding comes before the visibility test and the limit, so copies of one title take one place
// and hidden cards take none. With a limit of 10 and 2 hidden among the first 12 cards, all 10
// places are still filled.
QList<QVariantMap> _continueWatchingEntries(const QList<QVariantMap> &history,
    const ContinueWatchingVariantIndex *movieIndex, const ContinueWatchingVariantIndex *seriesIndex,
    const std::optional<QString> &openPlaylist)
{
    QList<QVariantMap> out;
    for (const QVariantMap &entry : collapseContinueWatchingCards(history, movieIndex, seriesIndex, openPlaylist)) {
        if (!isContinueWatchingVisible(entry))
            continue;
        out.append(entry);
        if (out.size() == kContinueWatchingCards)
            break;
    }
    return out;
}

// Gives every history entry that was folded into the card, found by folding the history again with
// the same inputs as the rail. Removing just the card's own entry would let another copy of the
// title come up in its place.
QList<QVariantMap> _continueWatchingCardRemoval(const QVariantMap &card, const QList<QVariantMap> &history,
    const ContinueWatchingVariantIndex *movieIndex, const ContinueWatchingVariantIndex *seriesIndex,
    const std::optional<QString> &openPlaylist)
{
    // One id may hold an entry of each playlist: the card's own entry is the one of its title.
    const TitleIdentity cardTitle = historyEntryTitle(card);
    const auto ofCard = [&](const QVariantMap &entry) { return historyEntryTitle(entry) == cardTitle; };
    for (const QList<qsizetype> &folded : continueWatchingCards(history, movieIndex, seriesIndex, openPlaylist)) {
        // Each group holds positions in history, not entries, so history must be the very list
        // that was passed to the folding.
        if (std::none_of(folded.cbegin(), folded.cend(), [&](qsizetype at) { return ofCard(history.at(at)); }))
            continue;
        QList<QVariantMap> out;
        for (const qsizetype at : folded)
            out.append(history.at(at));
        return out;
    }
    // The history may have changed since the card was drawn. With no group left for it, the card's
    // own entry is still handed on for removal.
    return {card};
}

// --- HomeRailSection ---

void HomeRailSection::setServices(HomeServices *services)
{
    if (m_services == services)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_services = services;
    Q_EMIT servicesChanged();
    if (services) {
        connectInputs(services->scope());
        rebuild();
    }
}

// Keeps the connection so that setServices can undo it. The signal is matched by its text at run
// time, so a misspelt name or a _rebuildNow that is no slot compiles and then never fires.
void HomeRailSection::watchSignal(QObject *sender, const char *signal)
{
    m_connections.append(connect(sender, signal, this, SLOT(_rebuildNow())));
}

void HomeRailSection::_rebuildNow()
{
    // A switch letting go of several inputs rebuilds the section once.
    std::function<void()> dropNow;
    // drop is handed over only by sections that ask for it; the others keep their cards until the
    // put-off rebuild runs.
    if (rebuildsLaterOnASwitch())
        dropNow = [this] { drop(); };
    // A true result means the rebuild has been taken over and will run later. Rebuilding here too
    // would do the work twice.
    if (!putOffRebuildWhileClosedValuesGo(
            this, [this] { rebuild(); }, std::move(dropNow)))
        rebuild();
}

void HomeRailSection::setState(const QString &state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void HomeRailSection::ambientFromPoster(const QString &poster) const
{
    if (m_services && m_services->activateShellAmbientFromPoster)
        m_services->activateShellAmbientFromPoster(poster);
}

void HomeRailSection::hoverExit() const
{
    if (m_services && m_services->scheduleShellAmbientClear)
        m_services->scheduleShellAmbientClear();
}

// --- ContinueWatchingSection ---

ContinueWatchingSection::ContinueWatchingSection(QObject *parent) : HomeRailSection(parent)
{
    // The cards carry translated texts ("Not in this playlist"): written again in the new language.
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this, [this] { rebuild(); });
}

void ContinueWatchingSection::connectInputs(Scope &scope)
{
    watchSignal(watchHistoryProvider(scope), SIGNAL(changed()));
    watchSignal(movieSourceVariantIndexProvider(scope), SIGNAL(changed()));
    watchSignal(seriesSourceVariantIndexProvider(scope), SIGNAL(changed()));
    // Read now, not at the first click: the records take a few turns to come, and a click on a
    // downloaded title plays its file.
    offlineDownloadsProvider(scope);
    // setServices has just dropped the connections, the catalog's among them, so the next rebuild
    // that needs the catalog must connect to it again.
    m_catalogWatched = false;
}

// Fills m_entries, m_entryMaps and m_playable with one item per card in the same order; play,
// remove and the hover calls look them up by card index. They are refilled even when the cards
// come out equal, since what a card plays can change without changing its looks.
void ContinueWatchingSection::rebuild()
{
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    WatchHistoryNotifier *history = watchHistoryProvider(scope);
    const std::optional<QString> openPlaylist = history->openPlaylist();
    // Right after a switch the history still holds the closed profile's entries: no card is made
    // for them (against the open profile's catalog) only to go when its own history is read.
    const bool loading = history->isLoading() || history->valueProfileId() != activeProfileIdProvider(scope)->state();
    QList<QVariantMap> entries;
    if (!loading) {
        entries = _continueWatchingEntries(history->entries(), indexOf(movieSourceVariantIndexProvider(scope)),
            indexOf(seriesSourceVariantIndexProvider(scope)), openPlaylist);
    }
    m_entries.clear();
    m_entryMaps = entries;
    m_playable.clear();
    m_generation = handOverCardGeneration(scope);
    // The open catalog decides what each film or episode card plays; it is read only once a
    // card needs it (a history of channels alone, or none, reads no catalog list).
    const bool needsCatalog = std::any_of(entries.cbegin(), entries.cend(), [](const QVariantMap &map) {
        const QString type = map.value(QStringLiteral("type")).toString();
        return type == u"movie" || type == u"series";
    });
    ContinueWatchingTitlesProvider *titles = needsCatalog ? continueWatchingTitlesProvider(scope) : nullptr;
    // Connected once per set of services. Without the flag each rebuild would add a connection,
    // and one catalog change would then rebuild the section several times over.
    if (needsCatalog && !m_catalogWatched) {
        m_catalogWatched = true;
        watchSignal(titles, SIGNAL(changed()));
    }
    // Only an index of the open generation answers: until it is built, the cards wait.
    const HistoryTitleIndex *index
        = needsCatalog ? continueWatchingTitlesUnder(titles, catalogGenerationProvider(scope)->key()) : nullptr;
    // The catalog could not be read (its first load failed): no card can be resolved, and each says so.
    m_catalogFailed = needsCatalog && !index && titles->hasError();
    // An entry named by TMDB (sent from a trending card) names the catalog's title of its id and year.
    HistoryTmdbNames tmdbNames;
    if (index) {
        tmdbNames = cachedHistoryTmdbNames(entries, index->moviesUnder(entries), index->seriesUnder(entries),
            enrichmentServiceProvider(scope)->service());
    }
    QVariantList cards;
    for (const QVariantMap &map : entries) {
        const ContinueWatchingEntry entry = _continueWatchingEntry(map);
        m_entries.append(entry);
        // The stored id is the playlist's of the day it was watched: the title decides.
        std::optional<std::optional<ContinueWatchingEntry>> playable;
        // Channels and other types are resolved without the catalog, so they can play while the
        // index is missing or has failed.
        if (entry.type != u"movie" && entry.type != u"series")
            playable = _continueWatchingPlayable(entry, resolveHistoryEntry(map, {}, {}));
        else if (index)
            playable = _continueWatchingPlayable(entry, index->resolve(map, tmdbNames, openPlaylist));
        m_playable.append(playable);
        const bool absent = playable && !*playable;
        const bool unresolved = !playable && m_catalogFailed;
        // A card still waiting for the catalog gets the unplayable menu too, until a rebuild with
        // the index replaces it.
        QVariantMap menuTarget = playable && *playable ? _continueWatchingMenuTarget(**playable)
                                                       : _continueWatchingUnplayableMenuTarget(entry);
        menuTarget.insert(QStringLiteral("catalogKey"), m_generation.key());
        cards.append(QVariantMap {{QStringLiteral("poster"), entry.poster.value_or(QString())},
            {QStringLiteral("name"), entry.name},
            {QStringLiteral("subtitle"),
                absent ? tr("Not in this playlist")
                       : (unresolved ? tr("Playlist not loaded") : _continueWatchingSubtitle(entry.progress))},
            {QStringLiteral("progress"), entry.progress}, {QStringLiteral("isLive"), entry.type == u"live"},
            {QStringLiteral("menuTarget"), menuTarget}});
    }
    // Rebuilds are frequent, and most views recreate their cards on this signal, so it goes out
    // only when something visible differs.
    if (cards != m_cards) {
        m_cards = cards;
        Q_EMIT cardsChanged();
    }
    if (!m_entries.isEmpty())
        setState(QStringLiteral("rail"));
    else
        setState(loading ? QStringLiteral("loading") : QStringLiteral("empty"));
}

// Tries the download first, then what the catalog decided: still unknown, absent, a show to choose
// from, or a title to play. The checks must stay in this order, since each later step relies on
// the earlier ones.
void ContinueWatchingSection::play(int index) const
{
    if (!m_services || index < 0 || index >= m_entries.size())
        return;
    // The cards may have been made under a generation that is no longer open, whose ids would name
    // other titles now.
    if (!cardMayOpen(&m_services->scope(), m_generation))
        return;
    const ContinueWatchingEntry &entry = m_entries.at(index);
    // The file plays without a playlist or a network, as the detail's Play does.
    if (m_services->playOffline) {
        const auto offline
            = _continueWatchingOfflineArgs(entry, offlineDownloadsProvider(m_services->scope())->state());
        if (offline) {
            m_services->playOffline(*offline);
            return;
        }
    }
    // Nothing is asked of the provider before the open catalog says what the card is there.
    const std::optional<std::optional<ContinueWatchingEntry>> &playable = m_playable.at(index);
    if (!playable) {
        // While the index is merely being built the click does nothing; only a failed load is
        // reported.
        if (m_catalogFailed)
            _sayCatalogFailed(entry);
        return;
    }
    if (!*playable) {
        // The card is all that is left of the title here: say so, and offer to take it away.
        QPointer<ContinueWatchingSection> self(const_cast<ContinueWatchingSection *>(this));
        const QVariantMap card = m_entryMaps.at(index);
        AppSnackHost::ActionSnack snack;
        snack.text = tr("“%1” is not in this playlist.").arg(entry.name);
        snack.actionLabel = tr("Remove");
        snack.onAction = [self, card] {
            if (self)
                self->_removeCard(card);
        };
        AppSnackHost::instance().showActionSnack(std::move(snack));
        return;
    }
    const ContinueWatchingEntry &target = **playable;
    if (target.type == u"series" && target.id <= 0) {
        // A copy of the show under another id: its episodes are its own, chosen in its detail.
        SeriesListProvider *series = vodSeriesCatalogRawProvider(m_services->scope());
        if (!m_services->showSeriesDetailDialog || !series->hasValue())
            return;
        // The dialog needs the whole show, which only the raw series list has. If the list is not
        // there or no longer holds the show, the click does nothing.
        for (const Series &show : *series->value()) {
            if (target.seriesId && qint64(show.seriesId) == *target.seriesId) {
                m_services->showSeriesDetailDialog(show, {}, -1);
                return;
            }
        }
        return;
    }
    if (m_services->pushRoute)
        m_services->pushRoute(_continueWatchingRoute(target));
}

// Offers Retry only when there is a recorded load failure to retry; otherwise the text is shown
// alone.
void ContinueWatchingSection::_sayCatalogFailed(const ContinueWatchingEntry &entry) const
{
    const QString text = tr("“%1” cannot play: the playlist did not load.").arg(entry.name);
    Scope &scope = m_services->scope();
    if (!openCatalogLoadFailure(scope)) {
        showSnack(QPointer<QObject>(const_cast<ContinueWatchingSection *>(this)), text);
        return;
    }
    // The load that failed is the one to try again, as the home screen's own notice offers.
    QPointer<HomeServices> services(m_services);
    AppSnackHost::ActionSnack snack;
    snack.text = text;
    snack.actionLabel = tr("Retry");
    snack.onAction = [services] {
        if (services)
            retryFailedCatalogLoad(services->scope());
    };
    AppSnackHost::instance().showActionSnack(std::move(snack));
}

void ContinueWatchingSection::remove(int index)
{
    if (!m_services || index < 0 || index >= m_entryMaps.size())
        return;
    _removeCard(m_entryMaps.at(index));
}

void ContinueWatchingSection::_removeCard(const QVariantMap &card)
{
    if (!m_services)
        return;
    runDetached(removeEntry(QPointer<ContinueWatchingSection>(this), m_services, card),
        QStringLiteral("home_continue_watching_remove"));
}

// Static, with its arguments held by value or QPointer, so the removal carries on when the section
// goes away meanwhile. The services are used only before the first wait, so checking them once is
// enough.
QCoro::Task<> ContinueWatchingSection::removeEntry(
    QPointer<ContinueWatchingSection> self, QPointer<HomeServices> services, QVariantMap card)
{
    if (!services)
        co_return;
    Scope &scope = services->scope();
    WatchHistoryNotifier *history = watchHistoryProvider(scope);
    const ContinueWatchingEntry entry = _continueWatchingEntry(card);
    // Films and series are folded into cards and so may stand for several entries; a channel
    // stands for itself and is removed by its id and type.
    if (entry.type == u"movie" || entry.type == u"series") {
        // The entries this card stands for, and no other: another playlist's title under an id
        // of the open catalog's group keeps its own entry, here and in the account.
        QList<QVariantMap> entries
            = _continueWatchingCardRemoval(card, history->entries(), indexOf(movieSourceVariantIndexProvider(scope)),
                indexOf(seriesSourceVariantIndexProvider(scope)), history->openPlaylist());
        auto pending1 = history->removeHistoryEntries(std::move(entries));
        co_await std::move(pending1);
    } else {
        auto pending2 = history->removeEntry(entry.id, entry.seriesId, entry.type);
        co_await std::move(pending2);
    }
    // Reached only when the removal did not throw, and shown only if the section is still there.
    if (self)
        showSnack(QPointer<QObject>(self.data()), tr("Removed from Continue watching"));
}

void ContinueWatchingSection::hoverEnter(int index) const
{
    if (!m_services || index < 0 || index >= m_entries.size())
        return;
    const ContinueWatchingEntry &entry = m_entries.at(index);
    // A channel's picture is a logo and not a poster, so it has its own call, which takes the name
    // as well.
    if (entry.type == u"live") {
        if (m_services->activateShellAmbientFromLiveLogo)
            m_services->activateShellAmbientFromLiveLogo(entry.poster.value_or(QString()), entry.name);
    } else {
        ambientFromPoster(entry.poster.value_or(QString()));
    }
}

// Passes the entry as stored, not the title the catalog resolved it to, because it is the
// history's own record that is to be repaired.
void ContinueWatchingSection::posterFailed(int index) const
{
    if (!m_services || index < 0 || index >= m_entries.size())
        return;
    const ContinueWatchingEntry &entry = m_entries.at(index);
    watchHistoryProvider(m_services->scope())
        ->repairPosterLater(entry.poster.value_or(QString()), entry.id, entry.name, entry.type);
}

// --- TrendingSeriesSection ---

TrendingSeriesSection::TrendingSeriesSection(QObject *parent) : HomeRailSection(parent), m_list(new HomeTitleList(this))
{
}

// The list gets its services here, before the first rebuild fills it, since opening a card goes
// through the list.
void TrendingSeriesSection::connectInputs(Scope &scope)
{
    m_list->setServices(m_services);
    watchSignal(matchedTrendingShowsProvider(scope), SIGNAL(changed()));
    watchSignal(cachedMatchedTrendingShowsProvider(scope), SIGNAL(changed()));
}

// Shows the fresh matches, or the cached ones while the fresh are missing, failed or empty. The
// cards and m_list are filled from the same shortened list, so an index means the same show in
// both.
void TrendingSeriesSection::rebuild()
{
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    MatchedTrendingShowsProvider *fresh = matchedTrendingShowsProvider(scope);
    MatchedTrendingShowsProvider *cached = cachedMatchedTrendingShowsProvider(scope);
    QList<MatchedTrendingShow> shows;
    CardGeneration generation;
    if (fresh->hasValue() && !fresh->hasError() && !fresh->value()->isEmpty()) {
        shows = *fresh->value();
        // The generation must come from the provider whose shows were taken: cached shows stamped
        // with the fresh one's generation could open under ids that are not theirs.
        generation = cardGenerationOf(scope, fresh);
    } else if (cached->hasValue() && !cached->hasError()) {
        shows = *cached->value();
        generation = cardGenerationOf(scope, cached);
    }
    shows = shows.mid(0, kTrendingSeriesCards);

    QList<Series> series;
    QVariantList cards;
    for (const MatchedTrendingShow &show : std::as_const(shows)) {
        series.append(show.iptv);
        const QString poster = show.tmdb.posterUrl().value_or(QString());
        cards.append(QVariantMap {{QStringLiteral("poster"), poster}, {QStringLiteral("name"), show.tmdb.name},
            {QStringLiteral("menuTarget"),
                QVariantMap {{QStringLiteral("kind"), QStringLiteral("series")}, {QStringLiteral("id"), 0},
                    {QStringLiteral("containerExtension"), QStringLiteral("mp4")},
                    {QStringLiteral("seriesId"), static_cast<qint64>(show.iptv.seriesId)},
                    // Sent and cast under the catalog's own name: the history entry it
                    // becomes must name the title as the playlist does.
                    {QStringLiteral("name"), show.iptv.name}, {QStringLiteral("poster"), poster},
                    {QStringLiteral("lastPositionMs"), 0},
                    {QStringLiteral("catalogKey"), generation.isStamped() ? generation.key() : QString()}}}});
    }
    // Set even when the cards turn out equal, because the generation or the catalog's own fields
    // may have changed behind the same poster and name.
    m_list->setSeries(series, generation);
    if (cards != m_cards) {
        m_cards = cards;
        Q_EMIT cardsChanged();
    }
    if (!cards.isEmpty())
        setState(QStringLiteral("rail"));
    else
        setState(fresh->isLoading() || cached->isLoading() ? QStringLiteral("loading") : QStringLiteral("empty"));
}

void TrendingSeriesSection::open(int index) const
{
    m_list->open(index);
}

void TrendingSeriesSection::hoverEnter(int index) const
{
    if (index >= 0 && index < m_cards.size())
        ambientFromPoster(m_cards.at(index).toMap().value(QStringLiteral("poster")).toString());
}

// --- HomeTitleRowsSection ---

void HomeTitleRowsSection::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    rebuild();
}

// A row with a genre key gets that genre's name in the content language; a row without one uses
// its label as it stands. The sentence around it follows the app's language, so the two may
// differ.
QString HomeTitleRowsSection::rowTitle(const QString &kind, const HomeTitleRow &row, const QString &contentLanguage)
{
    if (kind == u"becauseYouWatched")
        return tr("Because you watched %1").arg(row.label);
    const QString label = row.genreKey.isEmpty() ? row.label : discoveryGenreLabel(row.genreKey, contentLanguage);
    return row.isSeries ? tr("Because you like %1 series").arg(label) : tr("Because you like %1 movies").arg(label);
}

void HomeTitleRowsSection::drop()
{
    // The rails go at once; the next profile's are made in the rebuild.
    if (!m_rows.isEmpty()) {
        m_rows.clear();
        Q_EMIT rowsChanged();
    }
    setState(QStringLiteral("loading"));
}

void HomeTitleRowsSection::connectInputs(Scope &scope)
{
    watchSignal(homeRailSourcesProvider(scope), SIGNAL(changed()));
    watchSignal(tmdbContentLanguageProvider(scope), SIGNAL(changed()));
    // The titles are written in the current language.
    watchSignal(&AppTranslations::instance(), SIGNAL(languageChanged()));
}

// Rows without titles are left out first, so the remaining rows and m_lists pair up by position
// without gaps.
void HomeTitleRowsSection::rebuild()
{
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    HomeRailSources *sources = homeRailSourcesProvider(scope);
    const HomeTitleRows snapshot
        = m_kind == u"becauseYouWatched" ? sources->becauseYouWatched(scope) : sources->genreRows(scope);
    QList<HomeTitleRow> rows;
    for (const HomeTitleRow &row : snapshot.rows) {
        if (!row.movies.isEmpty() || !row.series.isEmpty())
            rows.append(row);
    }
    // The pool grows to the largest number of rows seen and never shrinks. With 3 lists and 5 rows
    // two are added; if 2 rows come next, the other three lists wait unused. A row's list
    // therefore stays the same object from one rebuild to the next.
    while (m_lists.size() < rows.size()) {
        auto *list = new HomeTitleList(this);
        list->setServices(m_services);
        m_lists.append(list);
    }
    QVariantList out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const HomeTitleRow &row = rows.at(i);
        HomeTitleList *list = m_lists.at(i);
        // An empty key gives an unstamped generation, so the row is not tied to a catalog it was
        // not read under.
        const CardGeneration generation
            = snapshot.generation.isEmpty() ? CardGeneration() : CardGeneration::of(snapshot.generation);
        if (row.isSeries)
            list->setSeries(row.series, generation);
        else
            list->setMovies(row.movies, generation);
        list->setFaces(row.faces);
        out.append(
            QVariantMap {{QStringLiteral("title"), rowTitle(m_kind, row, tmdbContentLanguageProvider(scope)->state())},
                {QStringLiteral("list"), QVariant::fromValue(list)}});
    }
    // Rows compare by heading and list pointer. New titles in the same list under the same heading
    // do not count as a change here; they reach the cards through the list itself.
    if (out != m_rows) {
        m_rows = out;
        Q_EMIT rowsChanged();
    }
    if (!out.isEmpty())
        setState(QStringLiteral("rail"));
    else
        setState(snapshot.loading ? QStringLiteral("loading") : QStringLiteral("empty"));
}

} // namespace orvanel
