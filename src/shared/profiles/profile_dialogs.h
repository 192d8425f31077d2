#pragma once

// The modal dialogs a profile flow shows over the screen that started it: the profile editor
// and the yes-or-no confirmations. The screen implements them; tests answer them directly.

#include "core/values/viewer_profile.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// What a new profile does for its playlist.
enum class NewProfilePlaylistMode { inheritFirstProfile, newPlaylist };

// What Save of the editor returns.
struct ProfileEditorResult {
    ViewerProfile profile;
    NewProfilePlaylistMode mode = NewProfilePlaylistMode::newPlaylist;
};

struct ProfileConfirmRequest {
    QString title;
    QString body;
    QString confirmLabel;
    bool destructive = false;
};

class ProfileDialogs {
public:
    virtual ~ProfileDialogs() = default;
    // `profile` none: a new profile. `inheritSource`: a profile whose playlist a new one may take.
    // None when cancelled or dismissed.
    virtual QCoro::Task<std::optional<ProfileEditorResult>> showProfileEditorDialog(
        std::optional<ViewerProfile> profile, std::optional<ViewerProfile> inheritSource)
        = 0;
    // Closing without a button answers false.
    virtual QCoro::Task<bool> showConfirmDialog(ProfileConfirmRequest request) = 0;
};

} // namespace orvanel
