#pragma once

// A channel's short guide for the live views: at most the provider's first listings, fetched
// once per channel and kept until the first listing has ended (so "Now" never shows a finished
// programme) or the EPG setting, the credential or the provider service changes. Nothing is
// asked for when the setting is off or the playlist is M3U; a failed request gives an empty
// list. Requests are bounded (4 in flight) and given up while the views are not shown.

#include "core/catalog_providers/catalog_view_provider.h"
#include "core/models/short_epg_listing.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

using ShortEpgProvider = CatalogViewProvider<QList<ShortEpgListing>>;

namespace live_provider_keys {
inline const QString shortEpgForStream = QStringLiteral("shortEpgForStreamProvider");
inline const QString liveEpgRequests = QStringLiteral("liveEpgRequests");
} // namespace live_provider_keys

class LiveEpgRequests : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxInFlight = 4;
    // A listing that ended before it was fetched is asked for again after this long at the soonest.
    static constexpr Millis kEndedRetry {60'000};

    using Request = std::function<QCoro::Task<QList<ShortEpgListing>>()>;

    explicit LiveEpgRequests(Scope &scope, Clock &clock = Clock::system(), QObject *parent = nullptr);

    // Runs `request` once one of the slots is free. Throws OperationCancelled when the views
    // were hidden before it started or while it ran (its answer is then dropped).
    QCoro::Task<QList<ShortEpgListing>> run(std::int64_t streamId, Request request);

    // Hidden: queued and running requests are given up, and so is every new one, until shown
    // again; then the channels given up are asked for again.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    int inFlight() const { return m_inFlight; }
    int waiting() const { return m_gate->waiting(); }
    Clock &clock() const { return *m_clock; }

    // Asks for the channel's guide again at its first listing's end.
    void scheduleExpiry(std::int64_t streamId, const QList<ShortEpgListing> &listings);
    bool hasExpiry(std::int64_t streamId) const { return m_expiries.contains(streamId); }

private:
    void refreshMember(std::int64_t streamId);

    Scope *m_scope;
    Clock *m_clock;
    std::shared_ptr<AsyncGate> m_gate = std::make_shared<AsyncGate>(kMaxInFlight);
    bool m_active = true;
    int m_epoch = 0;
    int m_inFlight = 0;
    QSet<std::int64_t> m_givenUp;
    QHash<std::int64_t, std::shared_ptr<ClockTimer>> m_expiries;
};

// `clock` is used when the object is first made.
LiveEpgRequests *liveEpgRequestsProvider(Scope &scope, Clock &clock = Clock::system());
ShortEpgProvider *shortEpgForStreamProvider(Scope &scope, std::int64_t streamId);
// The member when it was made already, else null (nothing is requested).
ShortEpgProvider *existingShortEpgForStream(Scope &scope, std::int64_t streamId);

} // namespace orvanel
