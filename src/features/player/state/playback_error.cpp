/*
 * Turns a player's raw error text into a kind and, for that kind, a sentence to show. The text is
 * scrubbed and its white space collapsed first, then searched for keywords in table order; text
 * without a keyword is kept, shortened if long. Translation waits until localized is called, so a
 * stored result follows a later change of language.
 */
#include "playback_error.h"

#include "core/observability/telemetry_scrubber.h"
#include "core/utils/text.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace orvanel {

namespace {

QString collapseWhiteSpace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inSpace = false;
    for (const QChar c : text) {
        if (isEcmaSpace(c.unicode())) {
            inSpace = true;
            continue;
        }
        // The blank is written just before the next visible character, so white space at the start
        // or end leaves nothing behind.
        if (inSpace && !out.isEmpty())
            out += QLatin1Char(' ');
        inSpace = false;
        out += c;
    }
    return out;
}

// Keywords in the order they are tried: the first one found decides.
const std::array<std::pair<PlaybackErrorKind, std::array<QLatin1StringView, 4>>, 4> &keywordTable()
{
    // A text holding both "404" and "timeout" is notFound, as that row comes first. Rows with
    // fewer than four keywords are filled up with empty views.
    static const std::array<std::pair<PlaybackErrorKind, std::array<QLatin1StringView, 4>>, 4> table {{
        {PlaybackErrorKind::notFound, {QLatin1StringView("404"), QLatin1StringView("not found")}},
        {PlaybackErrorKind::forbidden,
            {QLatin1StringView("403"), QLatin1StringView("forbidden"), QLatin1StringView("unauthorized")}},
        {PlaybackErrorKind::timeout, {QLatin1StringView("timeout"), QLatin1StringView("timed out")}},
        {PlaybackErrorKind::cannotOpen,
            {QLatin1StringView("failed to open"), QLatin1StringView("could not open"),
                QLatin1StringView("no such file"), QLatin1StringView("invalid data")}},
    }};
    return table;
}

} // namespace

PlaybackErrorInfo _classifyPlaybackError(const QString &errorText)
{
    // Scrubbing comes before the cut below, which could otherwise split a secret so that it is no
    // longer recognised.
    const QString cleaned = collapseWhiteSpace(scrubSensitiveText(errorText));
    if (cleaned.isEmpty())
        return {PlaybackErrorKind::noDetails, {}};
    // The keywords are lower case; `cleaned` keeps its own case for display.
    const QString lower = cleaned.toLower();
    for (const auto &[kind, keywords] : keywordTable()) {
        for (const QLatin1StringView keyword : keywords) {
            // Every text contains the empty string, so without the first test the filler in the
            // notFound row would match any text.
            if (!keyword.isEmpty() && lower.contains(keyword))
                return {kind, {}};
        }
    }
    if (cleaned.size() <= kPlaybackErrorDetailMax)
        return {PlaybackErrorKind::verbatim, cleaned};
    // Lengths count UTF-16 units. If unit 179 is the first half of a pair, 179 units are kept
    // instead of 180, and the dots come on top.
    qsizetype cut = kPlaybackErrorDetailMax;
    // Never leave half of a surrogate pair at the end.
    if (cleaned.at(cut - 1).isHighSurrogate())
        --cut;
    return {PlaybackErrorKind::verbatim, cleaned.left(cut) + QStringLiteral("...")};
}

QString PlaybackErrorInfo::localized() const
{
    switch (kind) {
    case PlaybackErrorKind::noDetails:
        return QCoreApplication::translate("PlaybackError", "The player did not provide more details.");
    case PlaybackErrorKind::notFound:
        return QCoreApplication::translate(
            "PlaybackError", "The provider says this stream was not found. It may be offline or expired.");
    case PlaybackErrorKind::forbidden:
        return QCoreApplication::translate(
            "PlaybackError", "The provider refused access to this stream. The playlist credentials may have expired.");
    case PlaybackErrorKind::timeout:
        return QCoreApplication::translate("PlaybackError", "The stream timed out before playback could begin.");
    case PlaybackErrorKind::cannotOpen:
        return QCoreApplication::translate(
            "PlaybackError", "The player could not open this stream. It may be unavailable from the provider.");
    case PlaybackErrorKind::verbatim:
        return detail;
    }
    return detail;
}

} // namespace orvanel
