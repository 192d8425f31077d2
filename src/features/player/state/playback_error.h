#pragma once

// What the player shows for a failed open: the error's text sorted into a few kinds the
// viewer can act on, each with its sentence in the current language. Used by the failure
// panel, the error snack and the playback issue overlay.

#include <QString>

namespace orvanel {

enum class PlaybackErrorKind { noDetails, notFound, forbidden, timeout, cannotOpen, verbatim };

struct PlaybackErrorInfo {
    PlaybackErrorKind kind = PlaybackErrorKind::noDetails;
    // The cleaned error text for `verbatim`; empty for every other kind.
    QString detail;

    // The text to show, in the language of the installed translations.
    QString localized() const;

    bool operator==(const PlaybackErrorInfo &) const = default;
};

// Most of an error text a `verbatim` detail keeps; longer texts end in "...".
inline constexpr int kPlaybackErrorDetailMax = 180;

// Masks secrets (a stream URL's user name and password), collapses every run of white space
// into one blank and trims; then the first keyword found, in a fixed order, decides the kind.
PlaybackErrorInfo _classifyPlaybackError(const QString &errorText);

} // namespace orvanel
