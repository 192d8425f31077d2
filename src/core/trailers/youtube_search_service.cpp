/*
 * Fetches a results page and turns its HTML into id and title pairs. The search sends one request
 * under a deadline token and hands the body of a 2xx answer to the parser, which cuts the embedded
 * JSON object out of the page and walks it. If that yields nothing, the raw page text is scanned
 * with patterns instead. Both paths skip repeated ids and entries without a title. The provider at
 * the end keeps the service in a holder owned by the scope.
 */
#include "core/trailers/youtube_search_service.h"

#include "core/trailers/video_site_config.h"

#include "core/api/tmdb/tmdb_providers.h"
#include "core/utils/http_client.h"
#include "core/utils/json.h"
#include "core/utils/provider.h"
#include "core/utils/text.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace orvanel {

using namespace youtube_search_internal;

namespace {

// `_youtubeText`: "simpleText" when not blank, else the joined "runs" texts.
std::optional<QString> _youtubeText(const json::Value *node)
{
    if (!node || !node->IsObject())
        return std::nullopt;
    const json::Value *simple = json::member(*node, "simpleText");
    if (simple && simple->IsString()) {
        const QString text = json::toQString(*simple);
        // A blank "simpleText" falls through to "runs". The text is returned untrimmed, so the
        // caller trims it.
        if (!trimUnicode(text).isEmpty())
            return text;
    }
    const json::Value *runs = json::member(*node, "runs");
    if (runs && runs->IsArray()) {
        QString joined;
        for (const json::Value &run : runs->GetArray()) {
            if (!run.IsObject())
                continue;
            const json::Value *text = json::member(run, "text");
            if (text && text->IsString())
                joined += json::toQString(*text);
        }
        // Trimmed only after joining, so spaces at the edges of single runs survive: "Dune" and "
        // Part Two" give "Dune Part Two".
        joined = trimUnicode(joined);
        if (!joined.isEmpty())
            return joined;
    }
    return std::nullopt;
}

// Depth first; stops at 12 results. An explicit stack keeps deeply nested pages from
// exhausting the call stack.
void _collectVideoRenderers(const json::Value &root, QList<YoutubeSearchResult> &results, QSet<QString> &seen)
{
    std::vector<const json::Value *> stack {&root};
    while (!stack.empty() && results.size() < kYoutubeSearchMaxResults) {
        const json::Value *node = stack.back();
        stack.pop_back();
        if (node->IsObject()) {
            const json::Value *renderer = json::member(*node, "videoRenderer");
            if (renderer && renderer->IsObject()) {
                const json::Value *idValue = json::member(*renderer, "videoId");
                const QString id = idValue && idValue->IsString() ? trimUnicode(json::toQString(*idValue)) : QString();
                const auto title = _youtubeText(json::member(*renderer, "title"));
                // An id is marked as seen only together with a usable title, so an untitled
                // renderer does not block a later one with the same id.
                if (isValidYoutubeVideoId(id) && title && !trimUnicode(*title).isEmpty() && !seen.contains(id)) {
                    seen.insert(id);
                    results.append({id, trimUnicode(*title)});
                }
            }
            // Children pushed in reverse, so they are visited in the node's order.
            const qsizetype at = qsizetype(stack.size());
            // The children of a videoRenderer node are walked too, so renderers nested deeper are
            // still found.
            for (auto it = node->MemberBegin(); it != node->MemberEnd(); ++it)
                stack.push_back(&it->value);
            // Only the part just pushed is reversed. With x waiting and children a, b the stack
            // goes from x, a, b to x, b, a: a is popped next and x stays last.
            std::reverse(stack.begin() + at, stack.end());
        } else if (node->IsArray()) {
            const qsizetype at = qsizetype(stack.size());
            for (const json::Value &item : node->GetArray())
                stack.push_back(&item);
            std::reverse(stack.begin() + at, stack.end());
        }
    }
}

} // namespace

namespace youtube_search_internal {

// Finds the end of the object by counting braces outside string literals, so a "}" inside a title
// does not close it. It does not validate the JSON; that is left to the parser. Gives nullopt when
// no brace opens or the text ends before the object closes.
std::optional<QString> _extractJsonObjectAfter(const QString &page, qsizetype start)
{
    const qsizetype open = page.indexOf(u'{', std::max<qsizetype>(0, start));
    if (open < 0)
        return std::nullopt;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = open; i < page.size(); ++i) {
        const QChar c = page.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            // Depth 1 means this brace matches the one at open. In {"a":{}} the first "}" lowers
            // the depth from 2 to 1 and the second returns all 8 characters.
            if (depth == 1)
                return page.mid(open, i - open + 1);
            --depth;
        }
    }
    return std::nullopt;
}

std::optional<QString> _extractYtInitialData(const QString &page)
{
    static const QStringList markers {QStringLiteral("var ytInitialData ="), QStringLiteral("ytInitialData ="),
        QStringLiteral("window[\"ytInitialData\"] =")};
    for (const QString &marker : markers) {
        // The search for the brace may start at the marker itself, as no marker contains one. A
        // marker with no complete object after it lets the next marker have its turn.
        const qsizetype at = page.indexOf(marker);
        if (at < 0)
            continue;
        if (auto object = _extractJsonObjectAfter(page, at))
            return object;
    }
    return std::nullopt;
}

std::optional<QString> _extractRegexTitle(QStringView window)
{
    // The group accepts a backslash with its following character as one unit, so an escaped quote
    // does not cut the title short.
    static const QRegularExpression runs(QStringLiteral(R"re("title":\{"runs":\[\{"text":"((?:\\.|[^"\\])*)")re"));
    static const QRegularExpression simple(QStringLiteral(R"re("title":\{"simpleText":"((?:\\.|[^"\\])*)")re"));
    // A "runs" title anywhere in the window wins over a "simpleText" one, even if that stands
    // earlier.
    QRegularExpressionMatch match = runs.match(window);
    if (!match.hasMatch())
        match = simple.match(window);
    if (!match.hasMatch())
        return std::nullopt;
    const QString body = match.captured(1);
    const QByteArray quoted = '"' + body.toUtf8() + '"';
    if (auto doc = json::parse(quoted); doc && doc->IsString())
        return json::toQString(*doc);
    // When the parser rejects the text, only escaped quotes and backslashes are undone; other
    // sequences stay as they are.
    QString fallback = body;
    fallback.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    fallback.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return fallback;
}

QList<YoutubeSearchResult> _parseSearchResultsWithRegex(const QString &page)
{
    static const QRegularExpression videoId(QStringLiteral(R"re("videoId":"([A-Za-z0-9_-]{11})")re"));
    QList<YoutubeSearchResult> results;
    QSet<QString> seen;
    auto it = videoId.globalMatch(page);
    while (it.hasNext() && results.size() < kYoutubeSearchMaxResults) {
        const QRegularExpressionMatch match = it.next();
        const QString id = trimUnicode(match.captured(1));
        if (!isValidYoutubeVideoId(id) || seen.contains(id))
            continue;
        seen.insert(id);
        const qsizetype start = match.capturedStart(0);
        // The window opens at the id, so only a title that follows it within the limit is paired
        // with it. The view copies nothing and relies on the page outliving it.
        const QStringView window = QStringView(page).mid(start, YoutubeSearchService::kRegexTitleWindow);
        const auto title = _extractRegexTitle(window);
        if (!title || trimUnicode(*title).isEmpty())
            continue;
        results.append({id, trimUnicode(*title)});
    }
    return results;
}

QList<YoutubeSearchResult> _parseSearchResults(const QString &page)
{
    // A missing object, a failed parse and a walk without results all lead to the pattern scan
    // below.
    if (const auto data = _extractYtInitialData(page)) {
        if (auto doc = json::parse(data->toUtf8())) {
            QList<YoutubeSearchResult> results;
            QSet<QString> seen;
            _collectVideoRenderers(*doc, results, seen);
            if (!results.isEmpty())
                return results;
        }
    }
    return _parseSearchResultsWithRegex(page);
}

} // namespace youtube_search_internal

QUrl YoutubeSearchService::_searchUrl(const QString &query, bool french)
{
    // Fully percent-encoded, so "+" and "&" in a title arrive as written.
    QByteArray encoded = "search_query=" + QUrl::toPercentEncoding(query);
    encoded += french ? "&hl=fr&gl=FR" : "&hl=en&gl=US";
    QUrl url(videoSiteOrigin() + QStringLiteral("/results"));
    // The string is encoded already, for example "Fast%20%26%20Furious". DecodedMode would encode
    // its percent signs a second time.
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

// The strings are taken by value so that the coroutine frame owns them while it is suspended. The
// member is read before the first suspension only, but the client's clock is used again at the end
// and must still live then.
QCoro::Task<QList<YoutubeSearchResult>> YoutubeSearchService::search(QString query, QString language) const
{
    const bool french = preferredTrailerLanguageCode(language) == u"fr";
    HttpClient *client = m_client;
    HttpRequestOptions options;
    options.url = _searchUrl(query, french);
    options.setHeader("accept-language", french ? "fr-FR,fr;q=0.9,en;q=0.6" : "en-US,en;q=0.9");
    options.setHeader("user-agent", kUserAgent);
    options.connectTimeout = kRequestTimeout;
    options.receiveTimeout = kRequestTimeout;
    // The status is judged below, where anything outside 200 to 299 leaves the list empty.
    options.throwOnErrorStatus = false;
    // The whole exchange ends after 8 s: a stalled page must not hold the trailer lookup.
    CancelToken deadline;
    options.cancel = deadline;
    Clock &clock = client->clock();
    // Copies of a token share one state, so cancelling the lambda's copy also cancels the one in
    // the request options.
    const Clock::TimerId timer = clock.schedule(kRequestTimeout, [deadline]() mutable { deadline.cancel(); });
    QList<YoutubeSearchResult> results;
    try {
        auto sending = client->send(std::move(options));
        const HttpResponse response = co_await std::move(sending);
        if (response.status >= 200 && response.status <= 299)
            results = _parseSearchResults(QString::fromUtf8(response.body)).mid(0, kYoutubeSearchMaxResults);
    } catch (...) {
        // Catches everything, including the deadline's cancellation and the OperationCancelled of
        // a closing application, so callers see an empty list for those as well.
        results.clear();
    }
    // Reached after success and failure alike, so no timer stays pending for a finished search.
    clock.cancel(timer);
    co_return results;
}

namespace {

// Wraps the plain service in a QObject, the type the scope lookup works with. Being a child of the
// scope, it is deleted along with it.
class YoutubeSearchServiceHolder : public QObject {
public:
    explicit YoutubeSearchServiceHolder(Scope &scope) : QObject(&scope), service(tmdbHttpClientProvider(scope)) { }
    YoutubeSearchService service;
};

} // namespace

YoutubeSearchService *youtubeSearchServiceProvider(Scope &scope)
{
    auto *holder = scope.get<QObject>(QStringLiteral("youtubeSearchServiceProvider"),
        [](Scope &owner) -> QObject * { return new YoutubeSearchServiceHolder(owner); });
    // The cast is unchecked, so this key must stay bound to this holder type. The pointer leads
    // into the holder, and callers must not delete it.
    return &static_cast<YoutubeSearchServiceHolder *>(holder)->service;
}

} // namespace orvanel
