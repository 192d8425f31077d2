#pragma once

// Whether the host of a stream answers: a HEAD request and a DNS look-up run together, each
// bounded by 1.8 s. Any HTTP answer means online; a refused or unreachable connection, or a
// host the resolver does not know, means offline; the rest is unknown.

#include "core/utils/clock.h"

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

class HostResolver;
class HttpClient;

enum class StreamConnectivityStatus { online, offline, unknown };

inline constexpr Millis kStreamProbeTimeout {1800};

// The decision of recovery asks this; tests answer with their own.
class StreamConnectivityProbe {
public:
    virtual ~StreamConnectivityProbe() = default;
    virtual QCoro::Task<StreamConnectivityStatus> _checkStreamConnectivity(QString url) = 0;
};

// HEAD through the application's HTTP client (no redirects followed: a redirect is an answer).
class NetworkStreamConnectivityProbe final : public StreamConnectivityProbe {
public:
    // `resolver` defaults to QHostInfo on `clock`.
    explicit NetworkStreamConnectivityProbe(Clock &clock = Clock::system(), HostResolver *resolver = nullptr);
    ~NetworkStreamConnectivityProbe() override;

    QCoro::Task<StreamConnectivityStatus> _checkStreamConnectivity(QString url) override;

    QCoro::Task<StreamConnectivityStatus> _probeStreamHost(QString url);
    QCoro::Task<StreamConnectivityStatus> _probeDnsHost(QString host);

private:
    Clock &m_clock;
    std::unique_ptr<HostResolver> m_ownResolver;
    HostResolver *m_resolver;
};

} // namespace orvanel
