// mDNS answers from the network: the parser never reads outside the datagram, ends on pointer
// loops, and gives only usable IPv4 hosts.

#include "fuzz_support.h"

#include "core/cast/cast_discovery.h"

#include <QHostAddress>

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t offset = input.byte();
    const QByteArray packet = input.rest();

    for (const CastDevice &device : cast_wire::parseMdnsResponse(packet, QStringLiteral("192.168.1.9"))) {
        const QHostAddress host(device.host);
        FUZZ_CHECK(host.protocol() == QAbstractSocket::IPv4Protocol && !host.isLoopback() && !host.isLinkLocal());
        FUZZ_CHECK(device.port >= 0 && device.port <= 65535);
    }
    const cast_wire::DnsName name = cast_wire::readDnsName(packet, offset);
    FUZZ_CHECK(name.next >= 0);
    cast_wire::readTxtRecord(packet, std::min<qsizetype>(offset, packet.size()), packet.size());
    return 0;
}
