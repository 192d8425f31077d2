#pragma once

// Searches the video site's public results page for a title's trailer, as a browser would,
// and reads the results out of the page: the page's embedded initial-data JSON first, a
// pattern fallback second. One GET with an 8 s deadline; every failure is the empty list.

#include "core/api/trailer_scoring.h"
#include "core/utils/clock.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class HttpClient;
class Scope;

class YoutubeSearchService {
public:
    static constexpr Millis kRequestTimeout {8000};
    static constexpr int kRegexTitleWindow = 2500;
    static inline const QByteArray kUserAgent
        = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36";

    explicit YoutubeSearchService(HttpClient *client) : m_client(client) { }
    HttpClient *client() const { return m_client; }

    // At most 12 results in page order; never fails.
    QCoro::Task<QList<YoutubeSearchResult>> search(QString query, QString language) const;
    // The results page URL of a search (every query value percent-encoded).
    static QUrl _searchUrl(const QString &query, bool french);

private:
    HttpClient *m_client;
};

// Page readers, pure; exposed for the tests and the fuzz target.
namespace youtube_search_internal {
QList<YoutubeSearchResult> _parseSearchResults(const QString &page);
std::optional<QString> _extractYtInitialData(const QString &page);
std::optional<QString> _extractJsonObjectAfter(const QString &page, qsizetype start);
QList<YoutubeSearchResult> _parseSearchResultsWithRegex(const QString &page);
std::optional<QString> _extractRegexTitle(QStringView window);
} // namespace youtube_search_internal

// The service over the TMDB client's HTTP client; lives as long as the scope.
YoutubeSearchService *youtubeSearchServiceProvider(Scope &scope);

} // namespace orvanel
