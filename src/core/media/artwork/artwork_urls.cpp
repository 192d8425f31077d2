/*
 * Cleans and rewrites artwork URLs as plain text and races several lookups for the first usable
 * one. The race starts a detached watcher per lookup; the watchers share one FirstArtworkState, on
 * which the calling coroutine waits until a clean value arrives or the last open lookup has found
 * nothing. What counts as usable is decided by cleanArtworkUrl, for the race as for the TMDB test.
 */
#include "core/media/artwork/artwork_urls.h"

#include "core/api/tmdb/tmdb_config.h"
#include "core/utils/async.h"

#include <QUrl>

#include <coroutine>
#include <memory>

namespace orvanel {

std::optional<QString> cleanArtworkUrl(const std::optional<QString> &url)
{
    if (!url)
        return std::nullopt;
    const QString trimmed = url->trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return trimmed;
}

namespace {

QString tmdbImageHost()
{
    return QUrl(tmdbImageOrigin()).host();
}

bool containsTmdbImageHost(const QString &url)
{
    const QString host = tmdbImageHost();
    // An empty host is ruled out first because every string contains the empty string. The search
    // covers the whole URL text, not only its host part.
    return !host.isEmpty() && url.contains(host, Qt::CaseInsensitive);
}

// The lookups' common answer: settled by the first clean value or by the last lookup.
struct FirstArtworkState {
    // Lookups that have not yet come back empty; a clean value ends the race without lowering it.
    qsizetype open = 0;
    bool answered = false;
    std::optional<QString> answer;
    std::coroutine_handle<> waiter;

    // Three lookups answering none, "null" and then a URL take the count from 3 to 2 to 1, and the
    // URL finishes the race. Had the third found nothing too, the count would reach 0 and the
    // answer would be none.
    void settle(std::optional<QString> value)
    {
        if (answered)
            return;
        if (auto clean = cleanArtworkUrl(value)) {
            finish(std::move(clean));
            return;
        }
        if (--open == 0)
            finish(std::nullopt);
    }
    void finish(std::optional<QString> value)
    {
        answered = true;
        answer = std::move(value);
        // The handle is taken out before it is resumed, so it can be resumed only once. It is
        // still empty when the race ends before the caller suspends; await_ready then sees the
        // answer.
        if (auto h = std::exchange(waiter, {}))
            resumeLater(h);
    }
};

// Holds a plain pointer: g++ 12 may destroy a co_await operand's temporary twice, which must
// not release a share of the state (the awaiting coroutine keeps it alive).
struct FirstArtworkAwaiter {
    FirstArtworkState *state;
    bool await_ready() const noexcept { return state->answered; }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    void await_resume() const noexcept { }
};

QCoro::Task<> watchLookup(std::shared_ptr<FirstArtworkState> state, QCoro::Task<std::optional<QString>> lookup)
{
    std::optional<QString> value;
    try {
        value = co_await std::move(lookup);
    } catch (...) {
        // A failed lookup found nothing.
    }
    state->settle(std::move(value));
}

} // namespace

bool isTmdbArtworkUrl(const std::optional<QString> &url)
{
    const std::optional<QString> clean = cleanArtworkUrl(url);
    return clean && containsTmdbImageHost(*clean);
}

QCoro::Task<std::optional<QString>> firstNonEmptyArtworkUrl(std::vector<QCoro::Task<std::optional<QString>>> lookups)
{
    if (lookups.empty())
        co_return std::nullopt;
    auto state = std::make_shared<FirstArtworkState>();
    // Set before the first watcher starts: a lookup that completes at once would otherwise count
    // down from 0 to -1, and an empty race would never end.
    state->open = static_cast<qsizetype>(lookups.size());
    // Each watcher runs on its own and holds the state until its lookup ends; a detached root,
    // so the application's close waits for it.
    for (auto &lookup : lookups)
        runDetached(watchLookup(state, std::move(lookup)), QStringLiteral("artwork.lookup"));
    co_await FirstArtworkAwaiter {state.get()};
    co_return static_cast<const std::optional<QString> &>(state->answer);
}

std::optional<QString> tmdbBackdropHeroUrl(const std::optional<QString> &url)
{
    if (!url || url->isEmpty())
        return url;
    static const QLatin1String marker("/t/p/w");
    qsizetype at = url->indexOf(marker);
    while (at >= 0) {
        const qsizetype digitsStart = at + marker.size();
        qsizetype end = digitsStart;
        while (end < url->size() && url->at(end).isDigit() && url->at(end).unicode() < 128)
            ++end;
        // "/t/p/w500/a.jpg" becomes "/t/p/w1280/a.jpg". A marker with no ASCII digit behind it, as
        // in "/t/p/wide/", is passed over and the search goes on one character further.
        if (end > digitsStart) {
            QString out = *url;
            out.replace(at, end - at, QStringLiteral("/t/p/w1280"));
            return out;
        }
        at = url->indexOf(marker, at + 1);
    }
    return url;
}

std::optional<QString> tmdbBackdropTrendingHeroUrl(const std::optional<QString> &url)
{
    if (!url || url->isEmpty() || !containsTmdbImageHost(*url))
        return url;
    static const QLatin1String marker("/t/p/");
    const qsizetype at = url->indexOf(marker);
    if (at < 0)
        return url;
    const qsizetype segmentStart = at + marker.size();
    // "/t/p/original/a.jpg" becomes "/t/p/w1920/a.jpg". Without a further slash the segment runs
    // to the end of the text.
    qsizetype segmentEnd = url->indexOf(QLatin1Char('/'), segmentStart);
    if (segmentEnd < 0)
        segmentEnd = url->size();
    QString out = *url;
    out.replace(segmentStart, segmentEnd - segmentStart, QStringLiteral("w1920"));
    return out;
}

} // namespace orvanel
