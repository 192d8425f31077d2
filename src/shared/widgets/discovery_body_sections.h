#pragma once

// How a Discovery body (Movies or Series) picks its sections, from top to bottom: the trending
// rail, "Must-watch", "New arrivals", the popular-genre rails and the "Because you watched"
// rails. A failing or loading section shows nothing, apart from the two loading rails. A
// `Kind` struct gives one tab's providers and rail builders. Included only by the bodies' .cpp.

#include "core/media/discovery/because_you_watched.h"
#include "core/utils/provider.h"
#include "shared/widgets/card_generation.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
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

// Hands each section to `add` in order, with whether it is a loading rail.
template<typename Kind>
void collectSections(
    Scope &scope, const Titles &titles, const std::function<void(const typename Kind::Data &, bool)> &add)
{
    using Data = typename Kind::Data;
    auto *trending = Kind::trendingProvider(scope);
    if (hasData(trending)) {
        if (const std::optional<Data> rail = Kind::trendingSection(*trending->value()))
            add(*rail, false);
    }
    auto *mustWatch = Kind::mustWatchProvider(scope);
    if (showsLoading(mustWatch))
        add(Data {}, true);
    else if (hasData(mustWatch) && !mustWatch->value()->isEmpty())
        add(Kind::catalogRail(titles.mustWatch, *mustWatch->value()), false);
    auto *newArrivals = Kind::newArrivalsProvider(scope);
    if (hasData(newArrivals) && !newArrivals->value()->isEmpty())
        add(Kind::catalogRail(titles.newArrivals, *newArrivals->value()), false);
    auto *genres = Kind::genresProvider(scope);
    if (showsLoading(genres)) {
        add(Data {}, true);
    } else if (hasData(genres)) {
        for (const auto &rail : *genres->value()) {
            if (!Kind::genreItems(rail).isEmpty())
                add(Kind::catalogRail(titles.popular + rail.genre, Kind::genreItems(rail)), false);
        }
    }
    auto *history = homeBecauseYouWatchedProvider(scope);
    if (hasData(history)) {
        for (const Data &rail : Kind::historySections(*history->value()))
            add(rail, false);
    }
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

// The rails are stamped with the generation their titles were read under. While any section
// still holds a value read under another generation (a provider not rebuilt yet after a change),
// every rail carries that one: a card clicked in that moment opens nothing.
template<typename Kind, typename Rail> void handOverRails(const QList<Rail *> &rails, Scope &scope)
{
    CardGeneration generation = handOverCardGeneration(scope);
    for (const ProviderBase *input : inputs<Kind>(scope)) {
        if (!input->holdsValue() || input->hasError())
            continue;
        const CardGeneration read = cardGenerationOf(scope, input);
        if (read != generation) {
            generation = read;
            break;
        }
    }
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
