#pragma once

// Provider titles carry noise around the film's name: language prefixes ("FR | "), quality and
// codec words, bracketed tags, years in several shapes, backup markers and alternative titles
// separated by pipes. These pure functions turn a raw title into a clean title, a year and the
// removed tags, and build comparison keys and search texts on top of it. They are thread-safe
// (the patterns are compiled once and shared read-only).

#include "core/utils/ecma_regex.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace orvanel {

struct NormalizedTitle {
    // Cleaned title; empty when nothing but tags, quality or language words was left.
    QString title;
    // Release year found in the title (four digits).
    std::optional<QString> year;
    // Tags removed from the title, upper case, in the order found.
    QStringList tags;

    bool operator==(const NormalizedTitle &) const = default;
};

struct EpisodeTitleParts {
    QString title;
    std::optional<int> episode;
    std::optional<int> season;

    bool operator==(const EpisodeTitleParts &) const = default;
};

NormalizedTitle normalizeVodTitle(const QString &rawTitle);

// Lower-cased key: runs of anything but a-z, 0-9 and the French accented letters become one space.
QString normalizeForComparison(const QString &text);

// Expects comparison keys. Equal keys are always the same film; different known years never are.
bool titlesRepresentSameFilm(
    const QString &keyA, const QString &keyB, const std::optional<QString> &yearA, const std::optional<QString> &yearB);

// The cleaned title, or the trimmed raw title when cleaning leaves nothing.
QString titleForTmdbSearch(const QString &rawTitle);

// Splits "Show S02E05 - The Trip" into ("The Trip", episode 5, season 2).
EpisodeTitleParts parseIptvEpisodeTitleParts(const QString &episodeTitle, const QString &seriesName);

// Finds the words of a `\b(word|word|...)\b` pattern with ECMAScript's ASCII `\b`. A lower-case
// letter in an alternative matches either case, as the case-insensitive patterns fold (ASCII
// letters with ASCII letters only, a Latin-1 letter with its own capital); anything else, upper-
// case letters included, matches only itself.
// A plain scan instead of a regular expression: the title patterns run on every catalog title.
// Alternatives are tried in the given order at each word start, as the pattern tries them.
// Besides literal characters an alternative may hold "*" (`\s*`), "#" (`\d+`) and a "?" after
// a character (that character optional): "back*up", "server*#", "web-?dl". The greedy reading is the only one
// that can succeed, because the character after a quantified item never matches the item.
class WordAlternatives {
public:
    static constexpr char16_t kAnySpaces = u'*';
    static constexpr char16_t kDigits = u'#';

    struct Match {
        qsizetype start = -1;
        qsizetype end = -1;
        bool found() const { return start >= 0; }
    };

    WordAlternatives(std::initializer_list<const char16_t *> alternatives);

    // The first match starting at or after `from`.
    Match find(QStringView text, qsizetype from = 0) const;

    // The end of the first alternative that matches at `at`, which must be a word start (an
    // ASCII word character after a non-word one or the start); -1 when none does.
    qsizetype matchAtWordStart(QStringView text, qsizetype at) const;

    // Calls `fn(at)` for every word start of `text`, in order, until `fn` returns false.
    template<typename Fn> static void forEachWordStart(QStringView text, Fn fn)
    {
        const auto word = [](char16_t c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
        };
        qsizetype at = 0;
        const qsizetype size = text.size();
        while (at < size) {
            if (!word(text[at].unicode())) {
                ++at;
                continue;
            }
            if (!fn(at))
                return;
            while (at < size && word(text[at].unicode()))
                ++at;
        }
    }

private:
    struct Alternative {
        std::u16string_view text;
        // Only ASCII word characters: it matches exactly when the whole word equals it.
        bool plainWord = false;
    };

    static qsizetype matchAt(QStringView text, qsizetype at, std::u16string_view alternative);

    // Alternatives by their first (lower-case ASCII) character, in the given order.
    std::array<std::vector<Alternative>, 128> m_byFirst;
};

// Every pattern of the normaliser, for the test that checks they all compile.
QList<NamedPattern> titleNormalizerPatterns();

} // namespace orvanel
