#pragma once

// Finds Google Cast receivers of the local IPv4 network by SSDP (DIAL search) and multicast
// DNS at once, over one UDP socket per interface address, in about four seconds.

#include "core/cast/cast_device.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QUdpSocket;

namespace orvanel {

class EnvConfig;
class HttpClient;

// A discovery method could not open any socket.
class CastSocketError : public AppException {
public:
    using AppException::AppException;
};

// Where the queries go and how sockets are opened. The defaults are the multicast groups;
// tests and the demo point the targets at loopback answerers.
struct CastDiscoverySettings {
    QHostAddress ssdpTarget {QStringLiteral("239.255.255.250")};
    quint16 ssdpPort = 1900;
    QHostAddress mdnsTarget {QStringLiteral("224.0.0.251")};
    quint16 mdnsPort = 5353;
    // The Cast port of a receiver found by SSDP, whose answer names none.
    int ssdpReceiverPort = kCastDefaultPort;
    // Also listen on the mDNS port itself, joined to the group (off for loopback targets).
    bool mdnsMulticastListener = true;
    // The machine's interface addresses; none when they cannot be listed.
    std::function<std::optional<QList<QHostAddress>>()> interfaceAddresses;
    // Binds a UDP socket (address reuse on); null when it cannot be bound.
    std::function<std::unique_ptr<QUdpSocket>(const QHostAddress &address, quint16 port)> bindSocket;

    // "host:port" in ORVANEL_CAST_SSDP_TARGET and ORVANEL_CAST_MDNS_TARGET replace the groups
    // (an mDNS target then also drops the port-5353 listener); ORVANEL_CAST_SSDP_RECEIVER_PORT
    // replaces 8009 for receivers found by SSDP (the demo's receiver is not on 8009).
    static CastDiscoverySettings fromEnv(const EnvConfig &env);
};

class CastDiscovery : public QObject {
    Q_OBJECT

public:
    explicit CastDiscovery(HttpClient &http, Clock &clock = Clock::system(), CastDiscoverySettings settings = {},
        QObject *parent = nullptr);
    ~CastDiscovery() override;

    // The receivers found, sorted by lower-cased name. Throws AppException with the network
    // discovery message when both methods failed and nothing was found.
    QCoro::Task<QList<CastDevice>> discoverDevices();

private:
    struct Run;
    QCoro::Task<> _discoverViaSsdp(std::shared_ptr<Run> run);
    QCoro::Task<> _discoverViaMdns(std::shared_ptr<Run> run);
    QCoro::Task<> _fetchDeviceName(std::shared_ptr<Run> run, QUrl location, QString host);
    std::vector<std::unique_ptr<QUdpSocket>> _openInterfaceSockets();
    std::unique_ptr<QUdpSocket> _tryOpenMdnsMulticastSocket();

    HttpClient *m_http;
    Clock *m_clock;
    CastDiscoverySettings m_settings;
};

// The readers and writers of the discovery packets, open to tests and fuzzing.
namespace cast_wire {

QByteArray ssdpSearchDatagram();
QByteArray buildMdnsQuery(bool unicastResponse);

struct DnsName {
    QString name;
    qsizetype next = 0; // the offset after the name
};
DnsName readDnsName(QByteArrayView bytes, qsizetype offset);
QMap<QString, QString> readTxtRecord(QByteArrayView bytes, qsizetype start, qsizetype end);
QList<CastDevice> parseMdnsResponse(QByteArrayView bytes, const QString &senderAddress);

// The location URL of an SSDP answer that names a Cast receiver; none otherwise.
std::optional<QString> ssdpLocation(QByteArrayView datagram);
// The receiver's name in a device description. Throws CastDescriptionError on invalid UTF-8.
QString deviceNameFromDescription(QByteArrayView body);
QString decodeXmlText(QString text);
// An mDNS answer announces the receiver's port; an SSDP answer names none, so its port is the
// default one, assumed.
enum class CastPortSource { announced, assumed };
// Keeps the table keyed by host: a real name replaces an address placeholder; an announced
// port above 0 replaces the stored one, an assumed one never does.
void addOrUpdateDevice(QMap<QString, CastDevice> &table, const CastDevice &device, CastPortSource source);
QList<CastDevice> sortedByName(const QMap<QString, CastDevice> &table);

} // namespace cast_wire

class CastDescriptionError : public AppException {
public:
    using AppException::AppException;
};

} // namespace orvanel
