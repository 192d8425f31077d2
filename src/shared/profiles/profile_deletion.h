#pragma once

// Deleting a profile (from the account first, then from this device) and resetting a
// profile's history, favourites and preferences, each after a confirmation. Started from the
// cards of the management panel.

#include "core/values/viewer_profile.h"

#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

class ProfileFlowHost;

QCoro::Task<> confirmDeleteProfile(std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile);
QCoro::Task<> confirmClearProfileData(std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile);

} // namespace orvanel
