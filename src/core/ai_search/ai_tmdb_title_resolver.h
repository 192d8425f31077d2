#pragma once

// Other titles TMDB knows a suggested title by, for suggestions the catalog did not find under
// the assistant's titles. Answers, failures included, are remembered (up to 500), so one title is
// not asked twice while its answer is kept.

#include "core/api/tmdb/tmdb_records.h"
#include "core/backend/ai/ai_suggestion_models.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class TmdbService;

// The two TMDB searches the resolver uses; tests pass fakes.
struct AiTmdbTitleSearch {
    std::function<QCoro::Task<std::optional<TmdbMovie>>(QString title, QString yearText, QString language)> movie;
    std::function<QCoro::Task<std::optional<TmdbShow>>(QString title)> show;

    static AiTmdbTitleSearch over(std::shared_ptr<const TmdbService> service);
};

class AiTmdbTitleResolver {
public:
    static constexpr qsizetype kMemoCapacity = 500;

    explicit AiTmdbTitleResolver(AiTmdbTitleSearch search);

    // Trimmed titles whose comparison key is new (not one of the suggestion's own keys nor a
    // repeat), in TMDB's order; empty when TMDB's year is more than one off or the lookup fails.
    QCoro::Task<QStringList> extraTitles(AiSuggestion suggestion, QString locale);

    qsizetype memoSize() const { return m_state->memo.size(); }

private:
    struct State {
        AiTmdbTitleSearch search;
        QHash<QString, QStringList> memo;
    };
    static QCoro::Task<QStringList> resolve(std::shared_ptr<State> state, AiSuggestion suggestion, QString locale);

    std::shared_ptr<State> m_state;
};

} // namespace orvanel
