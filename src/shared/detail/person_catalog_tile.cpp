/*
 * Carries one tile from its panel, kind and index to the poster it displays. Setting one of these,
 * or a change in the panel, leads to reload, which fetches the key and lookups of the title and
 * applies its initial image. The first sufficient visibility report starts the provider and
 * official lookups as detached coroutines, and the variant lookup follows when the official one
 * brings nothing new. m_generation ties each answer to the load it was asked in.
 */
#include "person_catalog_tile.h"

#include "core/media/artwork/artwork_urls.h"
#include "core/utils/async.h"
#include "detail_services.h"
#include "person_catalog_panel_model.h"

namespace orvanel {

void PersonCatalogTileState::setPanel(PersonCatalogPanelModel *panel)
{
    if (m_panel == panel)
        return;
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    if (m_panel)
        connect(m_panel, &PersonCatalogPanelModel::changed, this, &PersonCatalogTileState::reload);
    Q_EMIT tileChanged();
    reload();
}

void PersonCatalogTileState::setSeriesTile(bool series)
{
    if (m_series == series)
        return;
    m_series = series;
    Q_EMIT tileChanged();
    reload();
}

void PersonCatalogTileState::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT tileChanged();
    reload();
}

void PersonCatalogTileState::reload()
{
    const qint64 key = m_panel ? m_panel->tileKey(m_series, m_index) : 0;
    // An unchanged key, as after a panel change that left the title in place, keeps the image, the
    // flags and the running lookups. Key 0 goes on, so a tile without a title is cleared.
    if (key == m_key && key != 0)
        return;
    // Another title: the once-flags start over and late answers are dropped.
    m_key = key;
    ++m_generation;
    m_visibleHandled = false;
    m_variantRequested = false;
    m_lookups = m_panel && key ? m_panel->tileLookups(m_series, m_index) : PersonTileLookups {};
    m_poster = m_lookups.initial ? cleanArtworkUrl(m_lookups.initial()) : std::nullopt;
    Q_EMIT posterChanged();
    Q_EMIT tileChanged(); // the page asks again whether the new title shows
}

void PersonCatalogTileState::apply(std::optional<QString> poster)
{
    m_poster = std::move(poster);
    Q_EMIT posterChanged();
}

void PersonCatalogTileState::setVisibleFraction(double fraction)
{
    // Written as a negation so that NaN is turned away too. The limit itself is not enough: 0.06
    // returns, 0.07 goes on. A tile without a title returns before its one chance is used up.
    if (!(fraction > kVisibleThreshold) || m_visibleHandled || m_key == 0)
        return;
    m_visibleHandled = true;
    if (!isTmdbArtworkUrl(m_poster) && m_lookups.provider)
        runDetached(askProvider(this, m_generation, m_lookups.provider), QStringLiteral("person tile poster"));
    if (m_lookups.official)
        runDetached(askOfficial(this, m_generation, m_lookups.official), QStringLiteral("person tile artwork"));
    else
        requestVariant();
}

void PersonCatalogTileState::requestVariant()
{
    if (m_variantRequested || isTmdbArtworkUrl(m_poster) || !m_lookups.variant)
        return;
    m_variantRequested = true;
    runDetached(askVariant(this, m_generation, m_lookups.variant), QStringLiteral("person tile variant poster"));
}

// Static and with arguments by value: the coroutine holds its own copy of the lookup while reload
// may replace m_lookups, and the QPointer turns null if the tile is destroyed during the wait.
QCoro::Task<> PersonCatalogTileState::askProvider(
    QPointer<PersonCatalogTileState> self, int generation, std::function<QCoro::Task<std::optional<QString>>()> lookup)
{
    std::optional<QString> url;
    try {
        auto asking = lookup();
        const std::optional<QString> answer = co_await std::move(asking);
        url = cleanArtworkUrl(answer);
    } catch (...) {
        co_return; // the tile keeps its image
    }
    // The poster is checked again after the wait, because the official answer may have brought a
    // TMDB image in the meantime.
    if (!self || self->m_generation != generation || !url || url == self->m_poster || isTmdbArtworkUrl(self->m_poster))
        co_return;
    self->apply(url);
}

QCoro::Task<> PersonCatalogTileState::askOfficial(
    QPointer<PersonCatalogTileState> self, int generation, std::function<QCoro::Task<std::optional<QString>>()> lookup)
{
    std::optional<QString> url;
    bool failed = false;
    try {
        auto asking = lookup();
        const std::optional<QString> answer = co_await std::move(asking);
        url = cleanArtworkUrl(answer);
    } catch (...) {
        // Remembered instead of returning, since a failed official lookup still has to lead to the
        // variant.
        failed = true;
    }
    if (!self || self->m_generation != generation)
        co_return;
    if (!failed && url && url != self->m_poster) {
        self->apply(url); // the official image wins over any other
        co_return;
    }
    self->requestVariant();
}

QCoro::Task<> PersonCatalogTileState::askVariant(
    QPointer<PersonCatalogTileState> self, int generation, std::function<QCoro::Task<std::optional<QString>>()> lookup)
{
    std::optional<QString> url;
    try {
        auto asking = lookup();
        const std::optional<QString> answer = co_await std::move(asking);
        url = cleanArtworkUrl(answer);
    } catch (...) {
        co_return;
    }
    if (!self || self->m_generation != generation || !url || url == self->m_poster || isTmdbArtworkUrl(self->m_poster))
        co_return;
    self->apply(url);
}

} // namespace orvanel
