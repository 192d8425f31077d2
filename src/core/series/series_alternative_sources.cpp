/*
 * Finds the other catalog copies of one series and keeps the result as a scoped view. A run waits
 * for the raw series list, then for the variant index: with an index the copies come from the
 * series' group, without one the titles are normalized and matched in a gated catalog job. Both
 * roads end in a lookup by id through a map that is memoized per raw list, so details opened over
 * the same list can share one map. The loops that copy the catalog yield to the event loop at
 * intervals.
 */
#include "core/series/series_alternative_sources.h"

#include "core/api/playlist_scoped_details.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/catalog_providers/variant_group_members.h"
#include "core/models/credential_notifier.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/provider_memo.h"

namespace orvanel {

namespace {

constexpr int kYieldEvery = 750;

// The id map of one raw list, with the list it was built from (shared with the provider's
// value, so no copy): its data is the list's identity.
struct SeriesIdMap {
    // Holding the list keeps its shared buffer alive, so no later list can be allocated at the
    // same address and pass for this one in the pointer comparison.
    QList<Series> list;
    QHash<std::int64_t, Series> byId;
};

// Built once per raw list and shared by every detail until the provider lets go of the list.
QCoro::Task<std::shared_ptr<const SeriesIdMap>> _memoizedSeriesById(
    QPointer<SeriesListProvider> provider, QList<Series> raw)
{
    const QString memoName = QStringLiteral("seriesById");
    if (provider) {
        auto cached = std::static_pointer_cast<const SeriesIdMap>(ProviderMemo::of(provider, memoName)->value);
        // An equal data pointer and size mean the same shared buffer, which keeps the test cheap
        // on a large catalog. A list with equal content in another buffer counts as different and
        // gets a new map.
        if (cached && cached->list.constData() == raw.constData() && cached->list.size() == raw.size())
            co_return cached;
    }
    auto map = std::make_shared<SeriesIdMap>();
    map->list = raw;
    auto building = _seriesByIdCooperatively(raw);
    map->byId = co_await std::move(building);
    // Kept only while the provider still holds this very list (it may have moved on meanwhile).
    if (provider && provider->value() && provider->value()->constData() == raw.constData())
        ProviderMemo::of(provider, memoName)->value = map;
    co_return map;
}

// The parameters are taken by value because the coroutine goes on after the call that started it
// has returned.
QCoro::Task<QList<AlternativeSeriesSource>> computeSources(QPointer<Scope> scope, ViewRun run, TitleIdentity show)
{
    if (!scope)
        throw OperationCancelled();
    const std::int64_t seriesId = show.id;
    run.watch(credentialProvider(*scope), &CredentialNotifier::changed);
    auto rawWait = watchProviderValue<QList<Series>>(run, vodSeriesCatalogRawProvider(*scope));
    const QList<Series> raw = co_await std::move(rawWait);
    // The open catalog's copies are of its own show: another playlist's show of the id has none here.
    if (raw.isEmpty() || !scope || show.kind != TitleKind::series || !isAskedUnderOpenPlaylist(*scope, show))
        co_return QList<AlternativeSeriesSource> {};
    auto indexWait = watchProviderValue<SourceVariantIndex>(run, seriesSourceVariantIndexProvider(*scope));
    const SourceVariantIndex index = co_await std::move(indexWait);
    auto mapping = _memoizedSeriesById(vodSeriesCatalogRawProvider(*scope), raw);
    const std::shared_ptr<const SeriesIdMap> ids = co_await std::move(mapping);
    // An index settles the answer: title matching below is skipped even when the group yields no
    // copies.
    if (index)
        co_return _alternativeSeriesSourcesFromGroup(
            variantGroupMemberIds(index->value(seriesId)), seriesId, ids->byId);

    // The first entry with the id is the target, whereas the id map keeps the last one.
    const Series *target = nullptr;
    for (const Series &s : raw) {
        if (s.seriesId == seriesId) {
            target = &s;
            break;
        }
    }
    // A name that normalizes to nothing cannot be compared. Leaving here saves the payload and a
    // job that would return an empty list for the same reason.
    if (!target || normalizeForComparison(normalizeVodTitle(target->name).title).isEmpty())
        co_return QList<AlternativeSeriesSource> {};
    AltSeriesMatchInput input;
    input.seriesId = seriesId;
    input.targetName = target->name;
    input.targetYear = target->year;
    // The job gets slim rows of name, id and year, not whole series.
    auto payload = _alternativeSeriesCatalogPayload(raw);
    input.catalog = std::make_shared<const QList<AltSeriesCatalogRow>>(co_await std::move(payload));
    auto matching = gatedCatalogCompute(
        &_matchAlternativeSeriesSourcesCompute, std::move(input), QStringLiteral("alt_sources_series"));
    const QList<AltSeriesMatch> matches = co_await std::move(matching);
    QList<AlternativeSeriesSource> out;
    for (const AltSeriesMatch &match : matches) {
        // Matches carry ids only, so the map turns them back into series. The title parts come
        // from the match, which spares normalizing the name again.
        const auto it = ids->byId.constFind(match.seriesId);
        if (it == ids->byId.constEnd())
            continue;
        out.append({*it, NormalizedTitle {match.cleanTitle, match.extractedYear, match.tags}});
    }
    co_return out;
}

} // namespace

// Works from its input alone, without scope or providers, so it can run as a catalog job.
QList<AltSeriesMatch> _matchAlternativeSeriesSourcesCompute(const AltSeriesMatchInput &input)
{
    QList<AltSeriesMatch> out;
    const NormalizedTitle target = normalizeVodTitle(input.targetName);
    const QString key = normalizeForComparison(target.title);
    if (key.isEmpty() || !input.catalog)
        return out;
    // A year found in the name wins over the catalog's year field, for the target and for the rows
    // alike: with 2019 in the name and 2020 in the field, 2019 is compared.
    const std::optional<QString> targetYear = target.year ? target.year : input.targetYear;
    for (const AltSeriesCatalogRow &row : *input.catalog) {
        if (row.seriesId == input.seriesId)
            continue;
        const NormalizedTitle normalized = normalizeVodTitle(row.name);
        const QString rowKey = normalizeForComparison(normalized.title);
        if (rowKey.isEmpty())
            continue;
        const std::optional<QString> year = normalized.year ? normalized.year : row.year;
        // The match reports the year found in the name, even when the row's field was what the
        // comparison used.
        if (titlesRepresentSameFilm(key, rowKey, targetYear, year))
            out.append({normalized.title, normalized.year, row.seriesId, normalized.tags});
    }
    return out;
}

QCoro::Task<QList<AltSeriesCatalogRow>> _alternativeSeriesCatalogPayload(QList<Series> series)
{
    QList<AltSeriesCatalogRow> out;
    out.reserve(series.size());
    for (qsizetype i = 0; i < series.size(); ++i) {
        out.append({series.at(i).name, series.at(i).seriesId, series.at(i).year});
        // Counting finished items puts the first pause after item 750, not before the first one:
        // 1600 series pause after 750 and 1500.
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return out;
}

QCoro::Task<QHash<std::int64_t, Series>> _seriesByIdCooperatively(QList<Series> series)
{
    QHash<std::int64_t, Series> out;
    out.reserve(series.size());
    for (qsizetype i = 0; i < series.size(); ++i) {
        out.insert(series.at(i).seriesId, series.at(i));
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return out;
}

// Ids that the map does not hold are skipped. The group {7, 12, 30} asked for 12, with 30 missing
// from the map, gives just the series 7.
QList<AlternativeSeriesSource> _alternativeSeriesSourcesFromGroup(
    const QList<std::int64_t> &groupIds, std::int64_t seriesId, const QHash<std::int64_t, Series> &byId)
{
    QList<AlternativeSeriesSource> out;
    if (groupIds.size() < 2)
        return out;
    for (const std::int64_t id : groupIds) {
        if (id == seriesId)
            continue;
        const auto it = byId.constFind(id);
        if (it == byId.constEnd())
            continue;
        out.append({*it, normalizeVodTitle(it->name)});
    }
    return out;
}

AlternativeSeriesSourcesProvider *alternativeSeriesSourcesProvider(Scope &scope, const TitleIdentity &show)
{
    const QString key = QStringLiteral("alternativeSeriesSourcesProvider|") + show.key();
    // The view's closure keeps a QPointer, so a run that starts after the scope is gone ends in
    // OperationCancelled.
    QPointer<Scope> scopePtr(&scope);
    return scopedView<QList<AlternativeSeriesSource>>(
        scope, key, [scopePtr, show](ViewRun run) { return computeSources(scopePtr, run, show); });
}

} // namespace orvanel
