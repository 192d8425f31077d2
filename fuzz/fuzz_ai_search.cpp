// The AI search's readers of outside text: suggestion objects of the account service's reply,
// the matcher over a small catalog, and prompts through the recency reader.

#include "fuzz_support.h"

#include "core/ai_search/ai_catalog_matcher.h"
#include "core/ai_search/ai_prompt_recency.h"
#include "core/backend/ai/ai_suggestion_models.h"
#include "core/utils/json.h"

using namespace orvanel;

namespace {

// Feeds arbitrary bytes to the AI suggestion reader, the title matcher and the prompt recency
// reader, and checks rules that must hold for any input. The first byte picks the path: even
// values parse the rest as JSON suggestions, odd values treat it as a prompt. Both paths end in
// the same matching check against a small fixed list of labels, built once and shared by all runs.
// The labels mix language prefixes, years, quality tags and an accented letter, so that title
// clean-up has something to work on.
const QStringList &catalogLabels()
{
    static const QStringList labels {QStringLiteral("Sky Harbour 2 (2019)"),
        QStringLiteral("FR | Le Grand Voyage (2019)"), QStringLiteral("|EN| The Great Journey (2019) FHD"),
        QStringLiteral("Heat"), QStringLiteral("Nuit Blanche (2021) [HD]"), QStringLiteral("Le Samouraï (1967) VOSTFR"),
        QStringLiteral("Northern Signal"), QStringLiteral("Chapitre 12 (2020)")};
    return labels;
}

// Checks properties rather than a particular match: there are at most two lookup keys, none is
// empty, and a loose key has no spaces. Any index returned must lie inside the label list, and a
// suggestion without keys must not match at all.
void checkMatching(const AiSuggestion &suggestion)
{
    const QStringList keys = aiSuggestionLookupKeys(suggestion);
    FUZZ_CHECK(keys.size() <= 2);
    for (const QString &key : keys) {
        FUZZ_CHECK(!key.isEmpty());
        FUZZ_CHECK(!aiLooseTitleKey(key).contains(u' '));
    }
    const QStringList preferred {QStringLiteral("fr-FR"), QStringLiteral("en-US")};
    const std::optional<qsizetype> index = matchAiSuggestion(suggestion, catalogLabels(), preferred);
    FUZZ_CHECK(!index || (*index >= 0 && *index < catalogLabels().size()));
    if (keys.isEmpty())
        FUZZ_CHECK(!index);
}

void checkSuggestionObject(const json::Value &value)
{
    const std::optional<AiSuggestion> suggestion = AiSuggestion::fromJson(value);
    if (!suggestion)
        return;
    // Being refused by the reader is a valid outcome, but an accepted suggestion must carry both
    // titles.
    FUZZ_CHECK(!suggestion->title.isEmpty() && !suggestion->originalTitle.isEmpty());
    checkMatching(*suggestion);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    if (mode % 2 == 0) {
        const std::optional<json::Document> document = json::parse(input.rest());
        if (!document)
            return 0;
        if (document->IsObject()) {
            checkSuggestionObject(*document);
        } else if (document->IsArray()) {
            for (const json::Value &element : document->GetArray()) {
                if (element.IsObject())
                    checkSuggestionObject(element);
            }
        }
        return 0;
    }
    const QString prompt = input.restUtf16();
    // Only odd modes get here, so the year runs from 2001 to 2063. Mode 7 gives 2007 and, since
    // its second bit is set, the series kind further down.
    const int currentYear = 2000 + mode % 64;
    if (const std::optional<AiPromptRecency> intent = readRecencyIntent(prompt, currentYear)) {
        FUZZ_CHECK(std::abs(intent->year - currentYear) <= 1);
        FUZZ_CHECK(intent->wantsMovies || intent->wantsSeries);
        Q_UNUSED(tmdbMovieGenreId(intent->genreFamilyKey));
        Q_UNUSED(tmdbSeriesGenreId(intent->genreFamilyKey));
    }
    const AiSuggestionKind kind = mode & 2 ? AiSuggestionKind::series : AiSuggestionKind::movie;
    // Built directly, without the JSON reader, so an empty prompt reaches the matcher with empty
    // titles. Prompts over 12 characters give two different titles; shorter ones give the same
    // title twice.
    checkMatching(AiSuggestion {kind, prompt, prompt.left(12), 2019});
    return 0;
}
