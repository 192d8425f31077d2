/*
 * Builds the list of alternative sources for the title on screen and hands it to the player. Each
 * populate method checks that its title is shown, waits for playback to start, gathers variants
 * from a raw catalog or a variant index, and publishes through replaceSourceOptions only when at
 * least two sources remain. The player or its title can go away during a co_await, so both are
 * checked again before anything is published. Ranking comes before the removal of repeated
 * streams, so the best place of a stream survives. With showRawIptvSources set, live and movie
 * lists hold just the requested stream and series get none.
 */
#include "features/player/player_source_options.h"

#include "core/api/xtream_service.h"
#include "core/catalog/grouping/stream_variant_order.h"
#include "core/catalog/grouping/variant_scoring.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/json.h"
#include "core/utils/provider.h"
#include "features/player/player_notifier.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orvanel {

namespace {

// A missing width or height counts as 0, so there is a picture only once both dimensions are known
// and at least 1.
bool hasPicture(const PlaybackEngine &engine)
{
    const PlaybackVideoParams params = engine.videoParams();
    return params.width.value_or(0) >= 1 && params.height.value_or(0) >= 1;
}

// False while the player has no state, so code that has just seen true may dereference
// player.state() as long as nothing suspends in between.
bool showsStream(const PlayerNotifier &player, const QString &type, qint64 streamId)
{
    const std::optional<PlayerState> &state = player.state();
    return state && state->type() == type && state->streamId() == streamId;
}

// Compares the series id, because streamId() is the episode for a series: moving to another
// episode of the same series still counts as the same title.
bool showsSeries(const PlayerNotifier &player, qint64 seriesId)
{
    const std::optional<PlayerState> &state = player.state();
    return state && state->type() == player_types::series && state->seriesId() == seriesId;
}

// A variant's `id` as a whole number: integers as they are, reals truncated.
std::optional<std::int64_t> variantId(const json::Value &variant)
{
    const json::Value *id = json::member(variant, "id");
    if (!id || !id->IsNumber())
        return std::nullopt;
    if (id->IsInt64())
        return id->GetInt64();
    // Reached by reals and by unsigned integers too large for int64. 12.9 becomes 12.
    const double real = std::trunc(id->GetDouble());
    // The upper bound is exclusive because 2^63 is one more than the largest int64, while -2^63
    // itself fits. Without this test the cast below would be undefined for NaN, infinity and
    // values out of range.
    if (!std::isfinite(real) || real < -9223372036854775808.0 || real >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(real);
}

void applySignals(PlaybackSourceOption &option, const CatalogVariantSignals &signalSet)
{
    option.quality = signalSet.qualityLabel;
    option.languageLabel = _sourceLanguageLabel(signalSet);
    option.isBackup = signalSet.backupSource;
}

// A stream listed more than once (a channel or a film under several categories, an index
// group naming one id twice) is one source: its first place is kept.
QList<PlaybackSourceOption> withoutRepeatedStreams(QList<PlaybackSourceOption> options)
{
    QSet<qint64> seen;
    // The predicate meets the options front to back, so ids 5, 7, 5 leave 5, 7 in that order. Run
    // on a ranked list, this keeps the best-ranked copy.
    options.removeIf([&seen](const PlaybackSourceOption &option) {
        const bool repeated = seen.contains(option.streamId);
        seen.insert(option.streamId);
        return repeated;
    });
    return options;
}

// Gives -1 when the stream is absent, and the callers differ on that: the live fill publishes
// nothing, the movie fill keeps the current index and the series fill selects the first option.
int indexOfStream(const QList<PlaybackSourceOption> &options, qint64 streamId)
{
    for (int i = 0; i < options.size(); ++i) {
        if (options[i].streamId == streamId)
            return i;
    }
    return -1;
}

} // namespace

// None, rather than an empty string, lets callers fall back with value_or to the extension they
// were given.
std::optional<QString> _cleanExt(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return trimmed;
}

// An original-language variant with audio "fr" and "en" and subtitles "fr" gives "VO EN FR Sub
// FR". With no signals the label is empty.
QString _sourceLanguageLabel(const CatalogVariantSignals &signalSet)
{
    QStringList parts;
    if (signalSet.multiAudio)
        parts << QStringLiteral("Multi");
    if (signalSet.original)
        parts << QStringLiteral("VO");
    // A copy is sorted, so the label does not depend on the order in which the languages were
    // detected and the caller's signals stay unchanged.
    QStringList audio = signalSet.audioLanguages;
    std::sort(audio.begin(), audio.end());
    for (const QString &language : std::as_const(audio))
        parts << language.toUpper();
    if (!signalSet.subtitleLanguages.isEmpty()) {
        QStringList subtitles = signalSet.subtitleLanguages;
        std::sort(subtitles.begin(), subtitles.end());
        for (QString &language : subtitles)
            language = language.toUpper();
        parts << QStringLiteral("Sub ") + subtitles.join(QLatin1Char('/'));
    }
    return parts.join(QLatin1Char(' '));
}

PlaybackSourceOption _livePlaybackOption(const QString &ext, const XtreamService &service, const StreamItem &channel)
{
    PlaybackSourceOption option;
    option.streamId = channel.streamId;
    option.name = channel.name;
    option.ext = ext;
    option.url = service.liveStreamUrl(channel.streamId, ext);
    applySignals(option, detectCatalogVariantSignals(channel.name, std::nullopt, true));
    return option;
}

PlaybackSourceOption _moviePlaybackOption(const QString &ext, const Movie &movie, const XtreamService &service)
{
    // The movie's own extension wins over the requested one, and the same value goes into the
    // option, the URL and the signal detection. " mp4 " with a requested "mkv" gives "mp4"; "null"
    // gives "mkv".
    const QString extension = _cleanExt(movie.containerExtension).value_or(ext);
    PlaybackSourceOption option;
    option.streamId = movie.streamId;
    option.name = movie.name;
    option.ext = extension;
    option.url = service.movieStreamUrl(movie.streamId, extension);
    applySignals(option, detectCatalogVariantSignals(movie.name, extension));
    return option;
}

// Works only on its input message and touches neither the scope nor a provider, which lets it run
// as a catalog job. A null catalog gives an empty list.
QList<std::int64_t> _movieVariantStreamIdsInBackground(const MovieVariantRankingInput &input)
{
    QList<std::int64_t> ids;
    if (!input.movies)
        return ids;
    const QList<Movie> sorted = sortedMovieVariantsForStream(*input.movies, input.streamId, input.preferences);
    ids.reserve(sorted.size());
    for (const Movie &movie : sorted)
        ids.append(movie.streamId);
    return ids;
}

PlayerSourceOptions::PlayerSourceOptions(Scope &scope, Clock &clock, QObject *parent)
    : PlayerSourceOptionsSource(parent), m_scope(scope), m_clock(clock)
{
}

// The result is a reference to the notifier's state. A coroutine that needs it beyond a co_await
// takes a copy, as _movieSourceOptions does.
const CatalogProfilePreferences &PlayerSourceOptions::preferences() const
{
    return catalogProfilePreferencesProvider(m_scope)->state();
}

// May be null, which callers turn into an empty list. Holding the shared pointer keeps the service
// alive across their suspensions.
std::shared_ptr<const XtreamService> PlayerSourceOptions::service() const
{
    return xtreamServiceProvider(m_scope)->service();
}

QList<PlaybackSourceOption> PlayerSourceOptions::rankedLive(
    const QList<StreamItem> &channels, const QString &ext, qint64 streamId, const XtreamService &service) const
{
    const CatalogProfilePreferences &prefs = preferences();
    QList<PlaybackSourceOption> options;
    // Raw mode skips the ranking and takes exact id matches. They all carry the same id, so at
    // most one option is left, too few for populateLiveSourceOptions to publish.
    if (prefs.showRawIptvSources) {
        for (const StreamItem &channel : channels) {
            if (channel.streamId == streamId)
                options.append(_livePlaybackOption(ext, service, channel));
        }
        return withoutRepeatedStreams(std::move(options));
    }
    for (const StreamItem &channel : sortedLiveVariantsForPlayback(channels, streamId, prefs))
        options.append(_livePlaybackOption(ext, service, channel));
    return withoutRepeatedStreams(std::move(options));
}

// The immediate counterpart of _liveSourceOptions: it never waits for the catalog, so a channel
// list that has not loaded yet gives an empty result.
QList<PlaybackSourceOption> PlayerSourceOptions::liveSourceOptions(qint64 streamId, const QString &ext, const QString &)
{
    try {
        const std::shared_ptr<const XtreamService> provider = service();
        LiveListProvider *live = liveStreamsCatalogRawProvider(m_scope);
        if (!provider || !live || !live->hasValue())
            return {};
        return rankedLive(*live->value(), ext, streamId, *provider);
    } catch (...) {
        return {};
    }
}

// `ext` is taken by value so that the coroutine frame owns it; a reference could dangle once the
// caller moves on during the wait.
QCoro::Task<QList<PlaybackSourceOption>> PlayerSourceOptions::_liveSourceOptions(QString ext, qint64 streamId)
{
    try {
        const std::shared_ptr<const XtreamService> provider = service();
        if (!provider)
            co_return QList<PlaybackSourceOption>();
        auto wait = awaitProviderValue<QList<StreamItem>>(liveStreamsCatalogRawProvider(m_scope));
        const QList<StreamItem> channels = co_await std::move(wait);
        co_return rankedLive(channels, ext, streamId, *provider);
    } catch (...) {
        co_return QList<PlaybackSourceOption>();
    }
}

// The two kinds of missing result differ: none sends _movieSourceOptions on to the full catalog,
// while an empty list is a final answer that there are no alternatives.
QCoro::Task<std::optional<QList<PlaybackSourceOption>>> PlayerSourceOptions::_movieSourceOptionsFromIndex(
    CatalogProfilePreferences prefs, QString ext, qint64 streamId)
{
    auto wait = awaitProviderValue<SourceVariantIndex>(movieSourceVariantIndexProvider(m_scope));
    const SourceVariantIndex index = co_await std::move(wait);
    if (!index)
        co_return std::nullopt;
    const CatalogVariantGroup group = index->value(streamId);
    QList<PlaybackSourceOption> options;
    // An absent group or a single variant offers no choice, so the costlier catalog ranking is not
    // tried either.
    if (!group || !group->IsArray() || group->Size() < 2)
        co_return options;
    const std::optional<Credential> &credential = credentialProvider(m_scope)->state();
    if (!credential)
        co_return options;

    struct Scored {
        PlaybackSourceOption option;
        int score;
    };
    std::vector<Scored> scored;
    for (const json::Value &variant : group->GetArray()) {
        const std::optional<std::int64_t> id = variantId(variant);
        // A variant without a usable id is skipped, since neither a URL nor a selection could be
        // made for it.
        if (!id)
            continue;
        PlaybackSourceOption option;
        option.streamId = *id;
        option.name = json::optString(json::member(variant, "n")).value_or(QString());
        // A missing, blank or "null" extension falls back to the requested one before the URL and
        // the signals are derived from it.
        option.ext = _cleanExt(json::optString(json::member(variant, "x"))).value_or(ext);
        option.url = credential->streamUrl(u"movie", *id, option.ext);
        const CatalogVariantSignals signalSet = detectCatalogVariantSignals(option.name, option.ext);
        applySignals(option, signalSet);
        scored.push_back(Scored {std::move(option), catalogVariantScoreForMedia(signalSet, prefs)});
    }
    // Highest score first. Stability keeps the index order among equals: scores 40, 70, 40 become
    // 70, then the first 40, then the second.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });
    for (Scored &entry : scored)
        options.append(std::move(entry.option));
    options = withoutRepeatedStreams(std::move(options));
    // A group of two entries that name the same id shrinks to one here and then counts as having
    // no alternatives.
    if (options.size() < 2)
        options.clear();
    co_return options;
}

QCoro::Task<QList<PlaybackSourceOption>> PlayerSourceOptions::_movieSourceOptions(QString ext, qint64 streamId)
{
    try {
        const std::shared_ptr<const XtreamService> provider = service();
        if (!provider)
            co_return QList<PlaybackSourceOption>();
        // Copied, so the whole build follows one set of preferences even if they change while it
        // is suspended.
        const CatalogProfilePreferences prefs = preferences();
        if (!prefs.showRawIptvSources) {
            auto fromIndex = _movieSourceOptionsFromIndex(prefs, ext, streamId);
            std::optional<QList<PlaybackSourceOption>> indexed = co_await std::move(fromIndex);
            if (indexed)
                co_return std::move(*indexed);
        }
        auto wait = awaitProviderValue<QList<Movie>>(vodMoviesCatalogRawProvider(m_scope));
        // Shared ownership lets the ranking job and this coroutine read one list without copying
        // the catalog.
        auto movies = std::make_shared<const QList<Movie>>(co_await std::move(wait));
        QList<PlaybackSourceOption> options;
        if (prefs.showRawIptvSources) {
            for (const Movie &movie : *movies) {
                if (movie.streamId == streamId)
                    options.append(_moviePlaybackOption(ext, movie, *provider));
            }
            co_return withoutRepeatedStreams(std::move(options));
        }
        // The catalog is shared read-only with the job; only the ids come back.
        MovieVariantRankingInput input {movies, prefs, streamId};
        auto rank = gatedCatalogCompute(
            [](MovieVariantRankingInput message) { return _movieVariantStreamIdsInBackground(message); },
            std::move(input), QStringLiteral("movie_variant_ids"));
        const QList<std::int64_t> ids = co_await std::move(rank);
        // Only the answered ids are indexed (a later duplicate wins), not the whole catalog.
        QHash<std::int64_t, qsizetype> byId;
        // -1 marks an id whose movie has not been found yet; such ids are left out of the options
        // below.
        for (const std::int64_t id : ids)
            byId.insert(id, -1);
        for (qsizetype i = 0; i < movies->size(); ++i) {
            const auto found = byId.find(movies->at(i).streamId);
            if (found != byId.end())
                found.value() = i;
        }
        // Walks the ids and not the hash, because only the ids carry the ranking. With ids 7, 3
        // and catalog movies 3, 7, 3, the hash holds 7 at 1 and 3 at 2, and the options come out
        // as 7, 3.
        for (const std::int64_t id : ids) {
            const qsizetype at = byId.value(id, -1);
            if (at >= 0)
                options.append(_moviePlaybackOption(ext, movies->at(at), *provider));
        }
        co_return withoutRepeatedStreams(std::move(options));
    } catch (...) {
        co_return QList<PlaybackSourceOption>();
    }
}

// Returns nothing about why the wait ended: a start, a changed title, a destroyed player or engine
// and the deadline look alike. Callers must therefore check the player and the title again.
QCoro::Task<> PlayerSourceOptions::waitForPlaybackStarted(PlayerNotifier &player, std::function<bool()> sameTitle)
{
    const QPointer<PlayerNotifier> alive(&player);
    const QPointer<PlaybackEngine> engine(player.engine());
    const std::int64_t deadline = m_clock.monotonicMs() + kSourceOptionsStartDeadline.count();
    while (m_clock.monotonicMs() < deadline) {
        // The order matters: `sameTitle` reads the player through a reference, so `alive` has to
        // be tested first, and `engine` before it is dereferenced.
        if (!alive || !engine || !sameTitle() || hasPicture(*engine) || engine->playing())
            co_return;
        // With an 8000 ms deadline and a 250 ms poll this makes about 32 looks at most.
        co_await sleepFor(m_clock, kSourceOptionsStartPoll);
    }
}

QCoro::Task<> PlayerSourceOptions::populateLiveSourceOptions(PlayerNotifier &player, qint64 streamId)
{
    const QPointer<PlayerNotifier> alive(&player);
    // Captures the player by reference, so after any suspension it may be called only once `alive`
    // has been tested.
    const auto shown = [&player, streamId] { return showsStream(player, player_types::live, streamId); };
    if (!shown())
        co_return;
    // Copied before the first wait, because the state can be replaced while this coroutine is
    // suspended.
    const QString ext = player.state()->ext();
    co_await waitForPlaybackStarted(player, shown);
    if (!alive || !shown())
        co_return;
    auto build = _liveSourceOptions(ext, streamId);
    QList<PlaybackSourceOption> options = co_await std::move(build);
    if (!alive || options.size() <= 1)
        co_return;
    const int index = indexOfStream(options, streamId);
    // A list without the playing stream is dropped, as there would be no entry to mark as
    // selected.
    if (index >= 0 && shown())
        player.replaceSourceOptions(streamId, std::move(options), index);
}

QCoro::Task<> PlayerSourceOptions::populateMovieSourceOptions(PlayerNotifier &player, QString ext, qint64 streamId)
{
    const QPointer<PlayerNotifier> alive(&player);
    const auto shown = [&player, streamId] { return showsStream(player, player_types::movie, streamId); };
    if (!shown())
        co_return;
    co_await waitForPlaybackStarted(player, shown);
    if (!alive || !shown())
        co_return;
    // A second wait after the start of playback, so the player and title need another check before
    // the catalog work begins.
    co_await sleepFor(m_clock, kMovieSourceOptionsDelay);
    if (!alive || !shown())
        co_return;
    auto build = _movieSourceOptions(ext, streamId);
    QList<PlaybackSourceOption> options = co_await std::move(build);
    if (!alive || options.size() <= 1 || !shown())
        co_return;
    int index = indexOfStream(options, streamId);
    if (index < 0)
        index = player.state()->selectedSourceIndex();
    player.replaceSourceOptions(streamId, std::move(options), index);
}

QCoro::Task<> PlayerSourceOptions::populateSeriesSourceOptions(PlayerNotifier &player, qint64 seriesId)
{
    const QPointer<PlayerNotifier> alive(&player);
    const auto shown = [&player, seriesId] { return showsSeries(player, seriesId); };
    // Series have no raw listing, so raw mode leaves before any waiting.
    if (!shown() || preferences().showRawIptvSources)
        co_return;
    co_await waitForPlaybackStarted(player, shown);
    if (!alive || !shown())
        co_return;
    auto wait = awaitProviderValue<SourceVariantIndex>(seriesSourceVariantIndexProvider(m_scope));
    const SourceVariantIndex index = co_await std::move(wait);
    if (!alive || !index)
        co_return;
    const CatalogVariantGroup group = index->value(seriesId);
    if (!group || !group->IsArray() || group->Size() < 2)
        co_return;
    QList<PlaybackSourceOption> options;
    for (const json::Value &variant : group->GetArray()) {
        const std::optional<std::int64_t> id = variantId(variant);
        if (!id)
            continue;
        // Options of whole series: the screen opens the same episode there, never a URL.
        PlaybackSourceOption option;
        option.streamId = *id;
        option.name = json::optString(json::member(variant, "n")).value_or(QString());
        applySignals(option, detectCatalogVariantSignals(option.name));
        options.append(option);
    }
    options = withoutRepeatedStreams(std::move(options));
    // The title is checked after the last suspension, which also guarantees that the state read
    // below exists.
    if (options.size() < 2 || !shown())
        co_return;
    // An absent series gives -1, which becomes 0, the first option.
    const int selected = std::max(0, indexOfStream(options, seriesId));
    // The first argument is the id of the playing episode, whereas the options and `selected`
    // refer to series ids.
    player.replaceSourceOptions(player.state()->streamId(), std::move(options), selected);
}

} // namespace orvanel
