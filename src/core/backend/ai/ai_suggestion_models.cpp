/*
 * Converts the suggestion service's wire texts into typed records and quota refusals. Suggestions
 * are read strictly: an unknown kind, an unusable year or two blank titles drop the whole item.
 * The quota scope is read leniently and falls back to the minute, so a refusal can be reported
 * even when its details are unclear.
 */
#include "core/backend/ai/ai_suggestion_models.h"

#include "core/utils/text.h"
#include "core/values/backend_models.h"

namespace orvanel {

std::optional<AiSuggestionKind> ai_suggestion_kind::fromWire(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = trimUnicode(*text);
    if (t == QLatin1String("movie"))
        return AiSuggestionKind::movie;
    if (t == QLatin1String("series"))
        return AiSuggestionKind::series;
    return std::nullopt;
}

QString ai_suggestion_kind::toWire(AiSuggestionKind kind)
{
    return kind == AiSuggestionKind::movie ? QStringLiteral("movie") : QStringLiteral("series");
}

std::optional<AiSuggestion> AiSuggestion::fromJson(const json::Value &object)
{
    const json::Value *kindValue = json::member(object, "kind");
    const auto kind = ai_suggestion_kind::fromWire(
        kindValue && !kindValue->IsNull() ? std::optional<QString>(backend_json::textOf(kindValue)) : std::nullopt);
    const QString local = trimUnicode(backend_json::textOf(json::member(object, "title_local")));
    const QString original = trimUnicode(backend_json::textOf(json::member(object, "title_original")));
    // The year's text form must be a plain decimal integer: 1995.0 does not parse.
    const json::Value *yearValue = json::member(object, "year");
    std::optional<int> year;
    if (yearValue && !yearValue->IsNull()) {
        bool ok = false;
        const int parsed = backend_json::textOf(yearValue).toInt(&ok, 10);
        // A JSON number must also be held as an integer, whatever its text looks like; the string
        // "1995" passes because it is not a number.
        if (ok && !(yearValue->IsNumber() && !yearValue->IsInt64() && !yearValue->IsUint64()))
            year = parsed;
    }
    if (!kind || !year || (local.isEmpty() && original.isEmpty()))
        return std::nullopt;
    AiSuggestion s;
    s.kind = *kind;
    // The check above leaves at least one title, and each stands in for the other: with only
    // "Amelie" as the local title, both fields receive it.
    s.title = local.isEmpty() ? original : local;
    s.originalTitle = original.isEmpty() ? local : original;
    s.year = *year;
    return s;
}

AiQuotaScope ai_quota_scope::fromWire(const std::optional<QString> &text)
{
    return text && trimUnicode(*text) == QLatin1String("day") ? AiQuotaScope::day : AiQuotaScope::minute;
}

QString ai_quota_scope::textForm(AiQuotaScope scope)
{
    return scope == AiQuotaScope::day ? QStringLiteral("AiQuotaScope.day") : QStringLiteral("AiQuotaScope.minute");
}

// The message names only the scope. The wait is carried as a separate field and is none when no
// readable number of seconds was given.
AiQuotaExceededException::AiQuotaExceededException(AiQuotaScope scope, std::optional<int> retryAfterSeconds)
    : AppException(QStringLiteral("AiQuotaExceededException(") + ai_quota_scope::textForm(scope) + u')'),
      m_scope(scope),
      m_retryAfterSeconds(retryAfterSeconds)
{
}

} // namespace orvanel
