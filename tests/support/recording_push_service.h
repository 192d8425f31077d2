#pragma once

// Stands in for the account synchronisation: records each push it is asked for, with
// whatever the test wants to see at that moment (the stored value, the notifier's state).

#include "core/preferences/remote_sync_push_service.h"

#include <QStringList>

#include <functional>

namespace orvanel::testing {

class RecordingPushService final : public RemoteSyncPushService {
public:
    using RemoteSyncPushService::RemoteSyncPushService;

    // Appended to each record ("preferences" / "favorites" / "history" + ": " + probe()).
    std::function<QString()> probe;
    QStringList pushes;

    QCoro::Task<> pushPreferencesForActiveProfile() override
    {
        record(QStringLiteral("preferences"));
        co_return;
    }
    QCoro::Task<> pushFavoritesForActiveProfile() override
    {
        record(QStringLiteral("favorites"));
        co_return;
    }
    QCoro::Task<> pushHistoryForActiveProfile(bool includePreferences = true) override
    {
        record(includePreferences ? QStringLiteral("history+preferences") : QStringLiteral("history"));
        co_return;
    }

private:
    void record(const QString &what) { pushes.append(probe ? what + QStringLiteral(": ") + probe() : what); }
};

} // namespace orvanel::testing
