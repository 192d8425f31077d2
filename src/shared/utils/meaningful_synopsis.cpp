/*
 * Drops synopsis texts that say nothing and trims the rest.
 */
#include "shared/utils/meaningful_synopsis.h"

#include "core/utils/text.h"

namespace orvanel {

std::optional<QString> meaningfulSynopsis(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = trimUnicode(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = trimmed.toLower();
    // The whole text must match: "N/A" is dropped, while "Null Island" stays, in its own letter
    // case.
    if (lower == u"null" || lower == u"n/a" || lower == u"nan" || lower == u"-" || lower == u"\u2014")
        return std::nullopt;
    return trimmed;
}

} // namespace orvanel
