#pragma once

// Creating and editing a viewer profile, always through the account: the limit of five
// profiles, the editor dialog, saving on the account first and storing what it answered,
// re-opening an edited open profile, then for a new profile either the copy of an existing
// profile's playlist or the playlist dialog. Started from the picker and the management panel.

#include "shared/profiles/profile_dialogs.h"

#include "core/models/credential.h"
#include "core/values/viewer_profile.h"

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class LocalStorage;
class ProfileFlowHost;
class Scope;

inline constexpr int kMaxViewerProfiles = 5;

// `profile` none: creates a new profile.
QCoro::Task<> openProfileEditor(std::shared_ptr<ProfileFlowHost> host, std::optional<ViewerProfile> profile);
// Loads the profile's account playlist when needed, then opens the playlist dialog for it.
QCoro::Task<> openProfilePlaylistEditor(std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile);

// Copies the source's playlist to the target on the account and locally; reports the outcome.
QCoro::Task<bool> _copyProfilePlaylistToProfile(
    std::shared_ptr<ProfileFlowHost> host, ViewerProfile source, ViewerProfile target);
// The profile's playlist as a detached copy, fetched from the account when only it holds it.
QCoro::Task<std::optional<Credential>> _loadProfilePlaylistCredential(ViewerProfile profile, Scope &scope);
// The first stored profile (linked or not) with a local playlist or one on the account.
std::optional<ViewerProfile> _firstProfileWithPlaylist(const LocalStorage &storage);

} // namespace orvanel
