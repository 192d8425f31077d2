#pragma once

// Records and refusals of the account service's title suggestions.

#include "core/utils/errors.h"
#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace orvanel {

enum class AiSuggestionKind { movie, series };

namespace ai_suggestion_kind {
// Trimmed text compared exactly: "movie" or "series"; anything else (and none) gives none.
std::optional<AiSuggestionKind> fromWire(const std::optional<QString> &text);
QString toWire(AiSuggestionKind kind);
} // namespace ai_suggestion_kind

struct AiSuggestion {
    AiSuggestionKind kind = AiSuggestionKind::movie;
    QString title;
    QString originalTitle;
    int year = 0;

    // None when the kind or the year is missing or both titles are empty.
    static std::optional<AiSuggestion> fromJson(const json::Value &object);
    bool operator==(const AiSuggestion &) const = default;
};

enum class AiQuotaScope { day, minute };

namespace ai_quota_scope {
// "day" after trimming gives the day scope; everything else, none included, the minute one.
AiQuotaScope fromWire(const std::optional<QString> &text);
// "AiQuotaScope.day" / "AiQuotaScope.minute".
QString textForm(AiQuotaScope scope);
} // namespace ai_quota_scope

// The suggestion service refused because a quota is used up.
class AiQuotaExceededException : public AppException {
public:
    AiQuotaExceededException(AiQuotaScope scope, std::optional<int> retryAfterSeconds);
    AiQuotaScope scope() const { return m_scope; }
    std::optional<int> retryAfterSeconds() const { return m_retryAfterSeconds; }

private:
    AiQuotaScope m_scope;
    std::optional<int> m_retryAfterSeconds;
};

// The suggestion service is not available.
class AiUnavailableException : public AppException {
public:
    AiUnavailableException() : AppException(QStringLiteral("AiUnavailableException")) { }
};

} // namespace orvanel
