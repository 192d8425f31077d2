#pragma once

// What removing a viewer profile deletes of its downloads: the media and poster files its
// records name (only inside an offline folder, and never a file another profile's record still
// names) and then the records.

#include "core/storage/profile_data/profile_data_removal.h"
#include "core/utils/clock.h"

namespace orvanel {

class OfflineProfileDownloads : public ProfileDownloads {
public:
    explicit OfflineProfileDownloads(LocalStorage &storage, Clock &clock = Clock::system())
        : m_storage(&storage), m_clock(&clock)
    {
    }

    QCoro::Task<QList<std::optional<QString>>> localPathsForProfile(QString profileId) override;
    QCoro::Task<> deleteAllForProfile(QString profileId) override;

private:
    LocalStorage *m_storage;
    Clock *m_clock;
};

} // namespace orvanel
