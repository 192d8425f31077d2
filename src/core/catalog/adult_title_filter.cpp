/*
 * Decides whether a title opens with the adult marker: it is trimmed, lower-cased and stripped of
 * leading punctuation, then matched against one anchored pattern.
 */
#include "core/catalog/adult_title_filter.h"

#include "core/utils/text.h"

namespace orvanel {

namespace {

const QRegularExpression &_leadingPunctuation()
{
    static const QRegularExpression re = ecmaRegex(u"^[^a-z0-9]+");
    return re;
}

const QRegularExpression &_adultMarker()
{
    static const QRegularExpression re = ecmaRegex(u"^xxx?($|[^a-z])");
    return re;
}

} // namespace

bool isLikelyAdultVodTitle(const std::optional<QString> &title)
{
    if (!title)
        return false;
    QString text = trimUnicode(*title);
    if (text.isEmpty())
        return false;
    // Must come before the patterns, which know only lower-case letters: "XXX" would otherwise be
    // stripped as punctuation.
    text = text.toLower();
    text.remove(_leadingPunctuation());
    return _adultMarker().match(text).hasMatch();
}

QList<NamedPattern> adultTitlePatterns()
{
    return {
        {"_leadingPunctuation", &_leadingPunctuation()},
        {"_adultMarker", &_adultMarker()},
    };
}

} // namespace orvanel
