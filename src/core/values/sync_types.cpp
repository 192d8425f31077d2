/*
 * Checks item kinds, swaps the movie kind between its local and backend spellings, and parses
 * strict decimal text.
 */
#include "core/values/sync_types.h"

#include "core/utils/text.h"

namespace orvanel {

namespace sync_types {
bool isValidSyncType(const QString &type)
{
    return type == u"live" || type == u"vod" || type == u"movie" || type == u"series";
}

QString toBackendSyncType(const QString &type)
{
    return type == u"movie" ? QStringLiteral("vod") : type;
}

QString fromBackendSyncType(const QString &type)
{
    return type == u"vod" ? QStringLiteral("movie") : type;
}

std::optional<qint64> parseInteger(const QString &text)
{
    const QString trimmed = trimUnicode(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // This scan limits toLongLong to ASCII digits after an optional sign. A lone "-" fails because
    // a sign needs something after it.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        const bool sign = i == 0 && (c == u'+' || c == u'-') && trimmed.size() > 1;
        if (!sign && !(c >= u'0' && c <= u'9'))
            return std::nullopt;
    }
    bool ok = false;
    // Digits can still overflow: 9223372036854775808 is one past the largest qint64 and gives
    // none.
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}
} // namespace sync_types

} // namespace orvanel
