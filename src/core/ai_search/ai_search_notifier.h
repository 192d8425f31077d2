#pragma once

// State of the AI search: asks the account service for titles, completes them with recent
// releases when the prompt asks for new ones, crosses them with the catalog and publishes the
// progress, the hits or the failure. Kept for the life of the application, so reopening the
// screen shows the last outcome.

#include "core/ai_search/ai_catalog_matcher.h"
#include "core/ai_search/ai_prompt_recency.h"
#include "core/backend/ai/ai_suggestion_models.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

enum class AiSearchPhase { understanding, matching, refining };
enum class AiSearchFailureKind { generic, unavailable, quota };

struct AiSearchIdle {
    bool operator==(const AiSearchIdle &) const = default;
};
struct AiSearchLoading {
    AiSearchPhase phase = AiSearchPhase::understanding;
    bool operator==(const AiSearchLoading &) const = default;
};
struct AiSearchData {
    // Empty: none of the suggested titles is in the catalog.
    QList<AiSearchHit> hits;
};
struct AiSearchFailure {
    AiSearchFailureKind kind = AiSearchFailureKind::generic;
    // Only for quota failures.
    std::optional<AiQuotaScope> scope;
    std::optional<int> retryAfterSeconds;
    bool operator==(const AiSearchFailure &) const = default;
};

using AiSearchState = std::variant<AiSearchIdle, AiSearchLoading, AiSearchData, AiSearchFailure>;

// The catalog as the crossing sees it.
struct AiCatalogSearch {
    QStringList preferredLanguages;
    // Rows of the search index for "movies" or "series", best first; none when the worker cannot
    // answer.
    std::function<QCoro::Task<std::optional<QList<QByteArray>>>(QString kind, QString key, int limit)> search;
};

// What the notifier needs of the rest of the application; tests pass fakes.
struct AiSearchBackend {
    // The language the titles are asked in: a base code ("fr") or a full tag ("fr-FR").
    std::function<QCoro::Task<QString>()> promptLocale;
    std::function<QCoro::Task<QList<AiSuggestion>>(
        QString locale, std::optional<int> previousKept, std::optional<int> previousReturned, QString prompt)>
        fetchSuggestions;
    // Recent releases for a prompt asking for new titles; never fails. Unset: no completion.
    std::function<QCoro::Task<QList<AiSuggestion>>(AiPromptRecency intent)> recentReleases;
    // None in raw-source mode or without a search index: every search then ends without hits.
    std::function<QCoro::Task<std::optional<AiCatalogSearch>>()> catalogSearch;
    // Other titles a suggestion is known by; never fails. Unset: no second pass.
    std::function<QCoro::Task<QStringList>(AiSuggestion suggestion, QString locale)> extraTitles;
    // Sends a failure report (the application's is rate-limited per context).
    std::function<void(std::exception_ptr error, QString context)> report;
    // The key of the catalog generation open now (the profile, its playlist and catalog stamp).
    // Unset: one generation for ever.
    std::function<QString()> catalogGeneration;
};

class AiSearchNotifier : public QObject {
    Q_OBJECT

public:
    // Missed suggestions asked for other titles at once.
    static constexpr int kRetryGroupSize = 6;
    static constexpr int kRowsPerKey = 12;

    explicit AiSearchNotifier(AiSearchBackend backend, Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~AiSearchNotifier() override;

    const AiSearchState &state() const { return m_state; }
    // The catalog generation the state belongs to: the one its search ran under (its hits are
    // that generation's titles).
    const QString &catalogKey() const { return m_catalogKey; }

    // Completes when the search has ended or was dropped; never throws. A blank prompt does nothing.
    QCoro::Task<> search(QString prompt);
    // Drops the running search and goes back to idle; nothing when no search runs.
    void cancel();
    // The catalog generation may have moved: the hits, failure or running search of another
    // generation are dropped and the state goes back to idle (ids of another playlist's titles
    // name nothing, or other titles, in the open one).
    void followCatalogGeneration();

    // The counters sent with the next request (tests and diagnostics).
    std::optional<int> previousKept() const { return m_previousKept; }
    std::optional<int> previousReturned() const { return m_previousReturned; }
    int generation() const { return m_generation; }

Q_SIGNALS:
    void stateChanged();

private:
    void setState(AiSearchState state);
    void fail(int generation, AiSearchFailure failure);
    // Still the newest search, and its catalog generation still the open one (a move seen
    // here is followed at once).
    bool current(int generation);
    QString openCatalogKey() const;

    QCoro::Task<AiCrossingResult> crossWithCatalog(
        QList<AiSuggestion> suggestions, QString locale, qsizetype modelCount, int generation);
    QCoro::Task<std::optional<AiSearchHit>> lookup(const AiCatalogSearch &catalog, const AiSuggestion &suggestion);
    QCoro::Task<> retryThroughTmdb(const AiCatalogSearch &catalog, int generation, QMap<qsizetype, AiSearchHit> &hits,
        QString locale, const QList<AiSuggestion> &suggestions, QList<qsizetype> misses);

    AiSearchBackend m_backend;
    Clock *m_clock;
    AiSearchState m_state = AiSearchIdle {};
    int m_generation = 0;
    QString m_catalogKey;
    std::optional<int> m_previousKept;
    std::optional<int> m_previousReturned;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The application's notifier, over the account client, the profile's catalog and the TMDB
// service; created on first use. It follows the catalog generation: another profile or playlist
// drops what the search of the closed one found or is finding.
AiSearchNotifier *aiSearchProvider(Scope &scope);

} // namespace orvanel
