/*
 * Reads the catalog matches of one person from the detail services and turns them into card maps
 * for QML. New services, a new id or name, or a change reported by the services lead to _read,
 * which replaces the state and its generation together and emits changed. Lists, tile keys and
 * lookups are computed from that stored state on each call, so an index holds only until the next
 * read. Opening a tile goes through the dialog actions found from the QML context.
 */
#include "person_catalog_panel_model.h"

#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_urls.h"
#include "detail_dialog_actions.h"
#include "detail_services.h"
#include "shared/widgets/cards/media_card_menu.h"

namespace orvanel {

void PersonCatalogPanelModel::setServices(DetailServices *services)
{
    if (m_services == services)
        return;
    // Cuts all connections from the old services to this object, so their later changes no longer
    // start a read here.
    if (m_services)
        disconnect(m_services, nullptr, this, nullptr);
    m_services = services;
    if (m_services)
        connect(m_services, &DetailServices::changed, this, &PersonCatalogPanelModel::_read);
    _read();
}

void PersonCatalogPanelModel::setPersonId(qint64 id)
{
    if (m_personId == id)
        return;
    m_personId = id;
    _read();
}

void PersonCatalogPanelModel::setPersonName(const QString &name)
{
    if (m_personName == name)
        return;
    m_personName = name;
    _read();
}

void PersonCatalogPanelModel::_read()
{
    // Cleared before anything else, so a state read without a generation lookup does not carry the
    // generation of an earlier one.
    m_generation = {};
    // Ids start at 1; with 0, the default, the catalog is not asked at all.
    if (m_services && m_services->personCatalog && m_personId >= 1) {
        m_state = m_services->personCatalog(m_personId, m_personName);
        if (m_services->personCatalogGeneration)
            m_generation = m_services->personCatalogGeneration(m_personId, m_personName);
    } else {
        // The same value a new panel starts with, so the titles of a previous person do not stay
        // behind.
        m_state = PersonCatalogState {true, false, {}};
    }
    Q_EMIT changed();
}

QString PersonCatalogPanelModel::state() const
{
    // The order of these checks matters: loading hides a failure, and both hide the matches. Only
    // a finished, successful read is told apart as empty or loaded, and one movie or one series is
    // enough for loaded.
    if (m_state.loading)
        return QStringLiteral("loading");
    if (m_state.failed)
        return QStringLiteral("error");
    if (m_state.matches.movies.isEmpty() && m_state.matches.series.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("loaded");
}

QVariantList PersonCatalogPanelModel::movies() const
{
    QVariantList out;
    for (const Movie &movie : m_state.matches.movies) {
        std::optional<QString> poster;
        if (m_services && m_services->officialArtwork) {
            if (const auto official = m_services->officialArtwork(vodMovieArtworkKey(movie)))
                poster = cleanArtworkUrl(official->posterUrl);
        }
        // Reached when there is no official artwork and also when its URL does not survive the
        // cleaning.
        if (!poster)
            poster = cleanArtworkUrl(movie.streamIcon);
        MediaCardMenuTarget target;
        target.kind = QStringLiteral("movie");
        target.id = movie.streamId;
        target.containerExtension = movie.containerExtension.value_or(QString()).trimmed();
        // A missing or blank extension becomes mp4, while " mkv " is trimmed to "mkv" and kept.
        if (target.containerExtension.isEmpty())
            target.containerExtension = QStringLiteral("mp4");
        target.name = movie.name;
        target.poster = poster.value_or(QString());
        target.generation = m_generation;
        // One map is appended for each match, in the same order, so a position in this list is
        // also the index that openMovie and tileLookups expect.
        out.append(QVariantMap {{QStringLiteral("title"), movie.name},
            {QStringLiteral("subtitle"), movie.year.value_or(QString())},
            {QStringLiteral("posterUrl"), poster.value_or(QString())},
            {QStringLiteral("menuTarget"), target.toVariant()}});
    }
    return out;
}

QVariantList PersonCatalogPanelModel::series() const
{
    QVariantList out;
    for (const Series &series : m_state.matches.series) {
        // Series cards take only their own cover here; the official one reaches the tile through
        // tileLookups.
        const QString cover = cleanArtworkUrl(series.cover).value_or(QString());
        MediaCardMenuTarget target;
        target.kind = QStringLiteral("series");
        target.seriesId = series.seriesId;
        target.name = series.name;
        target.poster = cover;
        target.generation = m_generation;
        out.append(QVariantMap {{QStringLiteral("title"), series.name},
            {QStringLiteral("subtitle"), series.year.value_or(QString())}, {QStringLiteral("posterUrl"), cover},
            {QStringLiteral("menuTarget"), target.toVariant()}});
    }
    return out;
}

qint64 PersonCatalogPanelModel::tileKey(bool series, int index) const
{
    // A tile starts with index -1, and that has to give 0, the key for no tile, just like an index
    // past the end.
    if (index < 0)
        return 0;
    if (series)
        return index < m_state.matches.series.size() ? m_state.matches.series.at(index).seriesId : 0;
    return index < m_state.matches.movies.size() ? m_state.matches.movies.at(index).streamId : 0;
}

PersonTileLookups PersonCatalogPanelModel::tileLookups(bool series, int index) const
{
    PersonTileLookups lookups;
    // This check also keeps the index in range for the at() calls below, which have no check of
    // their own.
    if (tileKey(series, index) == 0)
        return lookups;
    const QPointer<DetailServices> services = m_services;
    // Each lookup reads the services when it runs: a page outliving them asks nothing.
    const auto bind = [services](auto member, auto item) {
        // The member pointer chooses which lookup is run. The item is captured by value, because a
        // later read may replace the matches before the lookup is called.
        return [services, member, item]() -> QCoro::Task<std::optional<QString>> {
            // Gives a task that yields no image instead of an empty task, so the caller can await
            // the result either way. The inner lambda captures nothing, so its coroutine does not
            // depend on a closure that is gone after the return.
            if (!services || !((*services).*member))
                return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
            return ((*services).*member)(item);
        };
    };
    if (series) {
        const Series item = m_state.matches.series.at(index);
        lookups.initial = [services, item]() -> std::optional<QString> {
            if (services && services->initialSeriesCover)
                return services->initialSeriesCover(item);
            return cleanArtworkUrl(item.cover);
        };
        lookups.provider = bind(&DetailServices::providerSeriesCover, item);
        lookups.official = bind(&DetailServices::officialSeriesCover, item);
        lookups.variant = bind(&DetailServices::variantSeriesCover, item);
        return lookups;
    }
    const Movie item = m_state.matches.movies.at(index);
    // Takes the poster from the card list so that the fallback is the image the card has, at the
    // price of building the whole list for one tile.
    const QVariantList shown = movies();
    const QString first = shown.at(index).toMap().value(QStringLiteral("posterUrl")).toString();
    lookups.initial = [services, item, first]() -> std::optional<QString> {
        if (services && services->initialMoviePoster)
            return services->initialMoviePoster(item);
        // The card map writes a missing poster as an empty string; this turns it back into no
        // value.
        return first.isEmpty() ? std::nullopt : std::optional(first);
    };
    lookups.provider = bind(&DetailServices::providerMoviePoster, item);
    lookups.official = bind(&DetailServices::officialMoviePoster, item);
    lookups.variant = bind(&DetailServices::variantMoviePoster, item);
    return lookups;
}

void PersonCatalogPanelModel::openMovie(QObject *context, int index)
{
    if (index < 0 || index >= m_state.matches.movies.size())
        return;
    if (DetailDialogActions *actions = DetailDialogActions::maybeOf(context))
        actions->replaceWithMovie(m_state.matches.movies.at(index), std::nullopt);
}

void PersonCatalogPanelModel::openSeries(QObject *context, int index)
{
    if (index < 0 || index >= m_state.matches.series.size())
        return;
    // No sequence is passed, so SeriesDetailDialogHost keeps the one it already steps through.
    if (DetailDialogActions *actions = DetailDialogActions::maybeOf(context))
        actions->replaceWithSeries(m_state.matches.series.at(index), std::nullopt);
}

} // namespace orvanel
