/*
 * Turns a channel's listings, its catalog text and a moment in time into display fields, taking
 * the first listing as the current programme and the second as the next, without storing any
 * state.
 */
#include "core/live/live_program_summary.h"

#include "core/live/epg_time.h"

#include <algorithm>

namespace orvanel {

LiveProgramSummary summarizeLivePrograms(
    const std::optional<QList<ShortEpgListing>> &listings, const QString &currentProgram, const QDateTime &now)
{
    LiveProgramSummary summary;
    // An unread guide and an empty one are treated alike; a catalog text of blanks trims to
    // nothing and counts as no data.
    if (!listings || listings->isEmpty()) {
        const QString fallback = currentProgram.trimmed();
        summary.lineText = fallback;
        summary.noGuideData = fallback.isEmpty();
        summary.nowTitle = fallback;
        return summary;
    }
    const ShortEpgListing &current = listings->first();
    summary.lineText = current.title;
    summary.lineFromGuide = true;
    summary.noGuideData = false;
    summary.nowTitle = current.title;
    summary.nowTime = programTimeLabel(current.start, current.end);
    // Without a progress value the field keeps its -1; a value of 1.2 would become 1.0.
    if (const auto progress = programProgress(current.start, current.end, now))
        summary.nowProgress = std::clamp(*progress, 0.0, 1.0);
    if (listings->size() > 1 && !listings->at(1).title.trimmed().isEmpty()) {
        const ShortEpgListing &next = listings->at(1);
        summary.hasNext = true;
        summary.nextTitle = next.title;
        summary.nextTime = programTimeLabel(next.start, next.end);
    }
    return summary;
}

} // namespace orvanel
