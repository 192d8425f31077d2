#pragma once

// Looking up a host name within a time-out, behind a seam so tests answer for the resolver.

#include "core/utils/clock.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace orvanel {

enum class HostLookupOutcome {
    addresses, // at least one address
    noAddresses, // the resolver answered nothing
    notFound, // the resolver said the host does not exist (or no resolver is reachable)
    timedOut,
    failed, // any other error
};

class HostResolver {
public:
    virtual ~HostResolver() = default;
    // Never throws; a look-up still running at the time-out is aborted.
    virtual QCoro::Task<HostLookupOutcome> lookup(QString host, Millis timeout) = 0;
};

// QHostInfo, timed on `clock`.
class SystemHostResolver final : public HostResolver {
public:
    explicit SystemHostResolver(Clock &clock = Clock::system()) : m_clock(clock) { }
    QCoro::Task<HostLookupOutcome> lookup(QString host, Millis timeout) override;

private:
    Clock &m_clock;
};

} // namespace orvanel
