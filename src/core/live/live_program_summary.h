#pragma once

// What a channel's tile line or guide row shows of its programmes, worked out once for the Live
// TV tab and the player's channel tray: "Now" and "Next" from the short guide when it has
// listings, else the catalog's own current-programme text ("No guide data" when there is none).

#include "core/models/short_epg_listing.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvanel {

struct LiveProgramSummary {
    // The line under a tile's name; empty when there is nothing to show.
    QString lineText;
    // The line is a guide title rather than the catalog's text.
    bool lineFromGuide = false;
    // No listing and no catalog text: the "Now" block reads "No guide data".
    bool noGuideData = true;
    QString nowTitle;
    QString nowTime;
    // 0..1, or -1 without a bar.
    double nowProgress = -1;
    bool hasNext = false;
    QString nextTitle;
    QString nextTime;

    bool operator==(const LiveProgramSummary &) const = default;
};

// `listings` is none while the guide is off, loading or failed. The progress is taken at `now`.
LiveProgramSummary summarizeLivePrograms(
    const std::optional<QList<ShortEpgListing>> &listings, const QString &currentProgram, const QDateTime &now);

} // namespace orvanel
