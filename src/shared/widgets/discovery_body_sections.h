#pragma once

// How a Discovery body (Movies or Series) picks its sections, from top to bottom: the trending
// rail, "Must-watch", "New arrivals", the popular-genre rails and the "Because you watched"
// rails. A failing section shows nothing; a loading one shows a loading rail. The rows are
// places (every row is one rail high): DiscoveryPlaces keeps a rail once on show in its place
// for as long as the catalog stays the same, and a new catalog starts from an empty body, none
// of the old catalog's rails on show. A `Kind` struct gives one tab's providers and rail
// builders. Included only by the bodies' .cpp.

#include "core/catalog_providers/catalog_generation.h"
#include "core/media/discovery/because_you_watched.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/utils/provider.h"
#include "shared/widgets/card_generation.h"
#include "shared/widgets/discovery_section_rows.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanel::discovery_body {

// A value read under another catalog generation (a provider not run again yet after a change of
// profile or playlist) belongs to the catalog before: its section shows as loading.
inline bool ofOpenCatalog(Scope &scope, const ProviderBase *provider)
{
    return cardGenerationOf(scope, provider) == handOverCardGeneration(scope);
}

template<typename P> bool showsLoading(Scope &scope, const P *provider)
{
    if (provider->isLoading() && !provider->hasValue())
        return true;
    return provider->hasValue() && !provider->hasError() && !ofOpenCatalog(scope, provider);
}

template<typename P> bool hasData(Scope &scope, const P *provider)
{
    return !provider->hasError() && provider->hasValue() && !showsLoading(scope, provider);
}

// The titles, made in the body's own translation context.
struct Titles {
    QString mustWatch;
    QString newArrivals;
    // Put before the genre's name.
    QString popular;
};

// The providers a body rebuilds on.
template<typename Kind> QList<ProviderBase *> inputs(Scope &scope)
{
    return {Kind::trendingProvider(scope), Kind::mustWatchProvider(scope), Kind::newArrivalsProvider(scope),
        Kind::genresProvider(scope), homeBecauseYouWatchedProvider(scope)};
}

// Calls `rebuild` whenever an input or the open catalog changes; a switch letting go of several
// inputs at once rebuilds the body once, when the last has gone.
template<typename Kind, typename Rebuild>
QList<QMetaObject::Connection> connectInputs(Scope &scope, QObject *body, Rebuild rebuild)
{
    const auto onChange = [body, rebuild] {
        if (!putOffRebuildWhileClosedValuesGo(body, rebuild))
            rebuild();
    };
    QList<QMetaObject::Connection> connections;
    for (ProviderBase *input : inputs<Kind>(scope))
        connections.append(QObject::connect(input, &ProviderBase::changed, body, onChange));
    connections.append(
        QObject::connect(catalogGenerationProvider(scope), &CatalogGenerationNotifier::changed, body, onChange));
    return connections;
}

// One row of a body: a rail, a loading rail, or a held place (no cards, not loading). `slot`
// names the section (see DiscoverySlot).
template<typename Data> struct Section {
    QString slot;
    Data data;
    bool loading = false;

    // A rail on show: not loading and with cards.
    bool shows() const { return !loading && !data.cards.isEmpty(); }
};

// Every section, in order, as its providers give it now; where each goes is DiscoveryPlaces'.
template<typename Kind> QList<Section<typename Kind::Data>> collectSections(Scope &scope, const Titles &titles)
{
    using Data = typename Kind::Data;
    QList<Section<Data>> out;
    const auto add = [&](QString slot, Data data, bool loading) {
        out.append(Section<Data> {std::move(slot), std::move(data), loading});
    };
    auto *trending = Kind::trendingProvider(scope);
    if (showsLoading(scope, trending)) {
        add(QStringLiteral("trending"), Data {}, true);
    } else if (hasData(scope, trending)) {
        if (std::optional<Data> rail = Kind::trendingSection(*trending->value()))
            add(QStringLiteral("trending"), std::move(*rail), false);
    }
    const auto catalogRail = [&](const auto *provider, const QString &slot, const QString &title) {
        if (showsLoading(scope, provider))
            add(slot, Data {}, true);
        else if (hasData(scope, provider) && !provider->value()->isEmpty())
            add(slot, Kind::catalogRail(title, *provider->value()), false);
    };
    catalogRail(Kind::mustWatchProvider(scope), QStringLiteral("mustWatch"), titles.mustWatch);
    catalogRail(Kind::newArrivalsProvider(scope), QStringLiteral("newArrivals"), titles.newArrivals);
    auto *genres = Kind::genresProvider(scope);
    if (showsLoading(scope, genres)) {
        add(QStringLiteral("genres"), Data {}, true);
    } else if (hasData(scope, genres)) {
        for (const auto &rail : *genres->value()) {
            if (!Kind::genreItems(rail).isEmpty()) {
                add(QStringLiteral("genre:") + rail.genre,
                    Kind::catalogRail(titles.popular + rail.genre, Kind::genreItems(rail)), false);
            }
        }
    }
    auto *history = homeBecauseYouWatchedProvider(scope);
    if (showsLoading(scope, history)) {
        add(QStringLiteral("history"), Data {}, true);
    } else if (hasData(scope, history)) {
        // The slot names the watched title, not the rail's translated title: another language
        // keeps every row's place.
        for (const BecauseYouWatchedRow &row : *history->value()) {
            for (Data &rail : Kind::historySections(QList<BecauseYouWatchedRow> {row}))
                add(QStringLiteral("history:") + row.watchedTitle, std::move(rail), false);
        }
    }
    return out;
}

// The catalog a body's places belong to: the open generation (another profile, another
// playlist, or its catalog replaced, starts the places afresh).
inline QString placesCatalog(Scope &scope)
{
    return handOverCardGeneration(scope).key();
}

// The body's rows: `sections` in the places `places` gives them, a held place as a row with no
// cards.
template<typename Data>
QList<Section<Data>> arrangeSections(DiscoveryPlaces &places, Scope &scope, const QList<Section<Data>> &sections)
{
    QList<DiscoverySlot> slots;
    for (const Section<Data> &section : sections)
        slots.append(DiscoverySlot {section.slot, section.loading, section.shows()});
    QList<Section<Data>> rows;
    for (const qsizetype k : places.arrange(placesCatalog(scope), slots))
        rows.append(k >= 0 ? sections.at(k) : Section<Data> {});
    return rows;
}

// A rail that did not change keeps its object, so its strip keeps its scroll and cards.
template<typename Rail, typename Data>
void keepOrMakeRail(const QList<Rail *> &current, QList<Rail *> &out, const Data &data, bool loading, QObject *parent)
{
    for (Rail *existing : current) {
        if (existing->isLoading() == loading && existing->data() == data && !out.contains(existing)) {
            out.append(existing);
            return;
        }
    }
    out.append(new Rail(data, loading, parent));
}

// The rails are stamped with the generation their titles were read under: only sections read
// under the open one show.
template<typename Rail> void handOverRails(const QList<Rail *> &rails, Scope &scope)
{
    const CardGeneration generation = handOverCardGeneration(scope);
    for (Rail *rail : rails)
        rail->setGeneration(generation);
}

// No rail, and every section's provider settled without failing: the kind has no titles at
// all (a playlist of channels only), which the body says instead of showing a blank page.
template<typename Kind> bool hasNoTitles(Scope &scope, qsizetype rails)
{
    if (rails > 0)
        return false;
    for (const ProviderBase *input : inputs<Kind>(scope)) {
        if (input->isLoading() || input->hasError())
            return false;
    }
    return true;
}

// Takes `next` as the sections; the rails it leaves out go. False when nothing changed.
template<typename Rail> bool replaceSections(QList<Rail *> &sections, const QList<Rail *> &next)
{
    if (next == sections)
        return false;
    const QList<Rail *> previous = sections;
    sections = next;
    for (Rail *rail : previous) {
        if (!sections.contains(rail))
            rail->deleteLater();
    }
    return true;
}

} // namespace orvanel::discovery_body
