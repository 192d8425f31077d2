#pragma once

// How a Discovery body (Movies or Series) picks its sections, from top to bottom: the trending
// rail, "Must-watch", "New arrivals", the popular-genre rails and the "Because you watched"
// rails. A failing section shows nothing; a loading one shows a loading rail in its place (the
// body makes every row one rail high, so a rail arriving there moves nothing), and one that goes
// above a rail on show leaves its place held, within one catalog. A `Kind` struct gives one tab's
// providers and rail builders. Included only by the bodies' .cpp.

#include "core/catalog_providers/catalog_generation.h"
#include "core/media/discovery/because_you_watched.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/utils/provider.h"
#include "shared/widgets/card_generation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace orvanel::discovery_body {

template<typename P> bool showsLoading(const P *provider)
{
    return provider->isLoading() && !provider->hasValue();
}

template<typename P> bool hasData(const P *provider)
{
    return !provider->hasError() && provider->hasValue() && !showsLoading(provider);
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

// Calls `rebuild` whenever an input changes; a switch letting go of several inputs at once
// rebuilds the body once, when the last has gone.
template<typename Kind, typename Rebuild>
QList<QMetaObject::Connection> connectInputs(Scope &scope, QObject *body, Rebuild rebuild)
{
    QList<QMetaObject::Connection> connections;
    for (ProviderBase *input : inputs<Kind>(scope)) {
        connections.append(QObject::connect(input, &ProviderBase::changed, body, [body, rebuild] {
            if (!putOffRebuildWhileClosedValuesGo(body, rebuild))
                rebuild();
        }));
    }
    return connections;
}

// The genre rails are ranked once, when the body shows them: a later answer (the history or the
// catalog read again) brings new movies to the genres on show, in their places, but no genre
// that would push the rails below them down. `shown` holds the genres on show, in order; an
// answer without any of them (another language's labels) is ranked afresh.
template<typename Rail> QList<Rail> inShownOrder(QStringList &shown, QList<Rail> rails)
{
    QList<Rail> ordered;
    for (const QString &label : std::as_const(shown)) {
        const auto it = std::find_if(rails.begin(), rails.end(), [&](const Rail &rail) { return rail.genre == label; });
        if (it != rails.end())
            ordered.append(*it);
    }
    if (ordered.isEmpty())
        ordered = std::move(rails);
    shown.clear();
    for (const Rail &rail : std::as_const(ordered))
        shown.append(rail.genre);
    return ordered;
}

// One row of a body: a rail, a loading rail, or a held place (no cards, not loading: a section
// that went while a rail below it stays on show). `slot` names the section ("trending",
// "mustWatch", "genre:Action", "history:<title>"), the same for its loading rail, its rail and
// its held place.
template<typename Data> struct Section {
    QString slot;
    Data data;
    bool loading = false;

    // A rail on show: not loading and with cards.
    bool shows() const { return !loading && !data.cards.isEmpty(); }
};

// The sections in order. A catalog section still loading shows its loading rail and nothing
// below it shows yet: its answer may bring several rails or none, and a rail already shown must
// not move for it. The trending rail, one rail at most and waiting on TMDB, holds its place while
// the catalog rails show below it. `genreOrder` keeps the genre rails' order between calls.
template<typename Kind>
QList<Section<typename Kind::Data>> collectSections(Scope &scope, const Titles &titles, QStringList &genreOrder)
{
    using Data = typename Kind::Data;
    QList<Section<Data>> out;
    const auto add = [&](QString slot, Data data, bool loading) {
        out.append(Section<Data> {std::move(slot), std::move(data), loading});
    };
    auto *trending = Kind::trendingProvider(scope);
    if (showsLoading(trending)) {
        add(QStringLiteral("trending"), Data {}, true);
    } else if (hasData(trending)) {
        if (std::optional<Data> rail = Kind::trendingSection(*trending->value()))
            add(QStringLiteral("trending"), std::move(*rail), false);
    }
    auto *mustWatch = Kind::mustWatchProvider(scope);
    auto *newArrivals = Kind::newArrivalsProvider(scope);
    auto *genres = Kind::genresProvider(scope);
    const auto stopsHere = [&](const auto *provider, const QString &slot) {
        if (!showsLoading(provider))
            return false;
        add(slot, Data {}, true);
        return true;
    };
    const QString mustWatchSlot = QStringLiteral("mustWatch");
    if (stopsHere(mustWatch, mustWatchSlot))
        return out;
    if (hasData(mustWatch) && !mustWatch->value()->isEmpty())
        add(mustWatchSlot, Kind::catalogRail(titles.mustWatch, *mustWatch->value()), false);
    const QString newArrivalsSlot = QStringLiteral("newArrivals");
    if (stopsHere(newArrivals, newArrivalsSlot))
        return out;
    if (hasData(newArrivals) && !newArrivals->value()->isEmpty())
        add(newArrivalsSlot, Kind::catalogRail(titles.newArrivals, *newArrivals->value()), false);
    if (!hasData(genres))
        genreOrder.clear(); // shown again, they are ranked again
    if (stopsHere(genres, QStringLiteral("genres")))
        return out;
    if (hasData(genres)) {
        auto shown = *genres->value();
        shown.removeIf([](const auto &rail) { return Kind::genreItems(rail).isEmpty(); });
        for (const auto &rail : inShownOrder(genreOrder, std::move(shown))) {
            add(QStringLiteral("genre:") + rail.genre,
                Kind::catalogRail(titles.popular + rail.genre, Kind::genreItems(rail)), false);
        }
    }
    auto *history = homeBecauseYouWatchedProvider(scope);
    if (showsLoading(history)) {
        add(QStringLiteral("history"), Data {}, true);
    } else if (hasData(history)) {
        for (Data &rail : Kind::historySections(*history->value()))
            add(QStringLiteral("history:") + rail.title, std::move(rail), false);
    }
    return out;
}

// A rail once shown never moves for a section above it: a section that goes (trending settling
// empty or failing once the catalog rails show below it, a genre a later answer no longer holds,
// a section whose refresh failed) leaves a held place, one row high like every row, for as long
// as a rail shown before below it still shows. With nothing below it on show it simply goes.
// A section coming back takes its held place. `previous` are the sections of the same catalog
// (placesCatalog); another catalog's hold nothing.
template<typename Data>
QList<Section<Data>> holdPlaces(const QList<Section<Data>> &previous, const QList<Section<Data>> &next)
{
    const auto indexIn = [&next](const QString &slot, qsizetype from) {
        for (qsizetype i = from; i < next.size(); ++i) {
            if (next.at(i).slot == slot)
                return i;
        }
        return qsizetype(-1);
    };
    const auto stillShows = [&](const Section<Data> &was) {
        if (!was.shows())
            return false;
        const qsizetype at = indexIn(was.slot, 0);
        return at >= 0 && next.at(at).shows();
    };
    QList<Section<Data>> out;
    qsizetype taken = 0;
    for (qsizetype i = 0; i < previous.size(); ++i) {
        const Section<Data> &was = previous.at(i);
        const qsizetype at = indexIn(was.slot, taken);
        if (at >= 0) {
            while (taken <= at)
                out.append(next.at(taken++));
            continue;
        }
        if (indexIn(was.slot, 0) >= 0)
            continue; // already placed
        if (std::any_of(previous.cbegin() + i + 1, previous.cend(), stillShows))
            out.append(Section<Data> {was.slot, Data {}, false});
    }
    while (taken < next.size())
        out.append(next.at(taken++));
    return out;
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

// The generation the sections' titles were read under: while any section still holds a value
// read under another generation (a provider not rebuilt yet after a change), that one.
template<typename Kind> CardGeneration readGeneration(Scope &scope)
{
    const CardGeneration open = handOverCardGeneration(scope);
    for (const ProviderBase *input : inputs<Kind>(scope)) {
        if (!input->holdsValue() || input->hasError())
            continue;
        const CardGeneration read = cardGenerationOf(scope, input);
        if (read != open)
            return read;
    }
    return open;
}

// The catalog a body's places belong to: the open generation and the one its titles were read
// under. Places are held within one catalog only: once either moves (another profile, another
// playlist, its catalog replaced, or the last value of the one before replaced), no place of
// the rails shown before is held and the genres are ranked afresh, so the new catalog's rails
// lay out from the top.
template<typename Kind> QString placesCatalog(Scope &scope)
{
    return catalogGenerationProvider(scope)->key() + u'\n' + readGeneration<Kind>(scope).key();
}

// The rails are stamped with the generation their titles were read under: a card clicked while
// a section still shows another generation's titles opens nothing.
template<typename Kind, typename Rail> void handOverRails(const QList<Rail *> &rails, Scope &scope)
{
    const CardGeneration generation = readGeneration<Kind>(scope);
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
