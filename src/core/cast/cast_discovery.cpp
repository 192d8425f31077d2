/*
 * Finds Cast receivers on the local network by asking over mDNS and SSDP at the same time and
 * merging the answers into one table keyed by host. Both probes open UDP sockets, send their query
 * three times and let the socket callbacks fill a shared run state until a fixed window closes. An
 * SSDP answer carries no friendly name, so it also starts a detached HTTP lookup, which the caller
 * waits for briefly once the window is over. The functions in cast_wire only parse, build and
 * merge data and touch no socket, while the CastDiscovery methods own the sockets, timers and
 * lookups. The run state must be marked finished before the table is sorted and returned, so that
 * late lookups leave it alone.
 */
#include "core/cast/cast_discovery.h"

#include "core/app_info/env_config.h"
#include "core/cast/cast_wait.h"
#include "core/utils/async.h"
#include "core/utils/http_client.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUdpSocket>

#include <algorithm>

namespace orvanel {

namespace {

// This and the service name below must stay in lower case, because they are compared with text
// that has already been lowered.
const QString kDialTarget = QStringLiteral("urn:dial-multiscreen-org:service:dial:1");
const QString kCastService = QStringLiteral("_googlecast._tcp.local");
constexpr Millis kWindow {4000};
// Extra time for name lookups still running when the window closes, so a discovery with slow
// receivers takes about 4000 + 900 = 4900 ms.
constexpr Millis kNameGrace {900};
constexpr Millis kDescriptionConnectTimeout {3000};
// Pointers followed in one name before reading gives up; it bounds the work together with the set
// of visited targets.
constexpr int kMaxPointers = 21;
// A name's longest form on the wire (labels with their length bytes). Without the bound, an
// answer of 9 KB whose names follow pointers into long label runs took seconds to read.
constexpr qsizetype kMaxDnsNameBytes = 255;

// Big-endian, as DNS sends it: the bytes 0x1F 0x49 give 8009. The casts to unsigned keep a byte
// above 0x7F from being sign-extended. The caller must have checked that offset + 1 lies inside
// the data.
quint16 _readUint16(QByteArrayView bytes, qsizetype offset)
{
    return quint16((quint16(std::uint8_t(bytes[offset])) << 8) | std::uint8_t(bytes[offset + 1]));
}

void _writeUint16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8)).append(char(value & 0xFF));
}

// Writes each label behind its length byte and ends with a zero byte, so "_tcp.local" becomes 4
// "_tcp" 5 "local" 0. Empty labels are skipped because a zero length would end the name early.
void _writeDnsName(QByteArray &out, const QString &name)
{
    for (const QString &label : name.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const QByteArray bytes = label.toUtf8();
        out.append(char(bytes.size()));
        out.append(bytes);
    }
    out.append('\0');
}

// DNS names compare without regard to case, and a final dot is optional in text. Every key and
// lookup in the record maps goes through here so that records spelled differently still meet.
QString _normalizeDnsName(QString name)
{
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name.toLower();
}

// Fallback name when the TXT record has no "fn": "Kitchen._googlecast._tcp.local" gives "Kitchen".
// Other text is returned unchanged.
QString _nameFromMdnsInstance(const QString &instance)
{
    const QString suffix = QStringLiteral("._googlecast._tcp.local");
    if (instance.endsWith(suffix, Qt::CaseInsensitive))
        return instance.left(instance.size() - suffix.size());
    return instance;
}

// Malformed sequences become replacement characters, so bytes from the network never make the
// parsers fail here.
QString _lossyUtf8(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}

// Accepts only the four-part form, whereas QHostAddress would also take IPv6 text. The first part
// lands in the top byte.
std::optional<QHostAddress> _strictIpv4(const QString &text)
{
    const auto parts = castIpv4Parts(text);
    if (!parts)
        return std::nullopt;
    return QHostAddress(quint32((*parts)[0] << 24 | (*parts)[1] << 16 | (*parts)[2] << 8 | (*parts)[3]));
}

bool _isUsableMdnsHost(const QString &host)
{
    const auto address = _strictIpv4(host);
    return address && !address->isLoopback() && !address->isLinkLocal();
}

bool _isUsableIpv4(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() && !address.isLinkLocal()
        && address != QHostAddress(QHostAddress::AnyIPv4);
}

// True for a literal IP address. The merge uses it to tell a placeholder name, which is the host
// itself, from a real one.
bool _looksLikeHost(const QString &name)
{
    QHostAddress address;
    return address.setAddress(name);
}

// A dual-stack socket can report an IPv4 sender as an IPv4-mapped IPv6 address. Turning it back
// into dotted form keeps one table key per receiver and lets it match the host of a location URL.
QString _senderText(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

std::optional<QList<QHostAddress>> _systemInterfaceAddresses()
{
    return QNetworkInterface::allAddresses();
}

// Sharing the address lets port 5353 be bound while another mDNS program on the machine holds it,
// where that program shares it too. A failed bind gives null, which callers treat as one socket
// fewer.
std::unique_ptr<QUdpSocket> _systemBind(const QHostAddress &address, quint16 port)
{
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        return nullptr;
    return socket;
}

// Parses "address:port" by splitting at the last colon. The address must be a literal, as nothing
// is resolved here, and the port must be 1 to 65535; for example, a port of 70000 gives none.
std::optional<std::pair<QHostAddress, quint16>> _hostPort(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const qsizetype colon = text->lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const uint port = text->mid(colon + 1).toUInt(&ok);
    QHostAddress address;
    if (!ok || port == 0 || port > 65535 || !address.setAddress(text->left(colon)))
        return std::nullopt;
    return std::make_pair(address, quint16(port));
}

// Cancels clock timers when the discovery step ends, whichever way it ends.
struct TimerGuard {
    Clock &clock;
    std::vector<Clock::TimerId> ids;
    ~TimerGuard()
    {
        for (auto id : ids)
            clock.cancel(id);
    }
};

} // namespace

std::optional<std::array<int, 4>> castIpv4Parts(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> out {};
    for (int i = 0; i < 4; ++i) {
        const QString &part = parts[i];
        // The digit check comes first because toInt would also accept a sign or spaces. At most
        // three digits means the number cannot overflow, and 256 to 999 are refused below.
        if (part.isEmpty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            }))
            return std::nullopt;
        out[i] = part.toInt();
        if (out[i] > 255)
            return std::nullopt;
    }
    return out;
}

namespace cast_wire {

QByteArray ssdpSearchDatagram()
{
    return QByteArrayLiteral("M-SEARCH * HTTP/1.1\r\n"
                             "HOST: 239.255.255.250:1900\r\n"
                             "MAN: \"ssdp:discover\"\r\n"
                             "MX: 3\r\n"
                             "ST: urn:dial-multiscreen-org:service:dial:1\r\n"
                             "\r\n");
}

// A 12-byte header, the 24-byte service name and 4 bytes of type and class make the 40 bytes
// reserved.
QByteArray buildMdnsQuery(bool unicastResponse)
{
    QByteArray out;
    out.reserve(40);
    _writeUint16(out, 0); // id
    _writeUint16(out, 0); // flags
    _writeUint16(out, 1); // questions
    _writeUint16(out, 0);
    _writeUint16(out, 0);
    _writeUint16(out, 0);
    _writeDnsName(out, kCastService);
    _writeUint16(out, 12); // PTR
    // The low bits are the Internet class. The top bit asks responders to answer straight to the
    // sending socket, which is needed for sockets on a random port that have not joined the
    // multicast group.
    _writeUint16(out, unicastResponse ? 0x8001 : 0x0001);
    return out;
}

// Reads a possibly compressed name and returns it with the offset where the enclosing record goes
// on. A name that is cut off, too long or looping still returns the labels read so far. The view
// must be the whole message, since pointers count from its start.
DnsName readDnsName(QByteArrayView bytes, qsizetype offset)
{
    QStringList labels;
    qsizetype pos = offset;
    qsizetype next = -1;
    QSet<qsizetype> visited;
    int pointers = 0;
    qsizetype nameBytes = 0;
    while (pos < bytes.size()) {
        const auto length = std::uint8_t(bytes[pos]);
        if (length == 0) {
            if (next < 0)
                next = pos + 1;
            break;
        }
        // Two set top bits mark a pointer whose other 14 bits are an offset: 0xC0 0x0C continues
        // the name at byte 12.
        if ((length & 0xC0) == 0xC0) {
            if (pos + 1 >= bytes.size())
                break;
            const qsizetype target = (qsizetype(length & 0x3F) << 8) | std::uint8_t(bytes[pos + 1]);
            // Only the first pointer fixes where the record goes on. For a pointer at offset 60
            // that is 62, however far the name jumps afterwards.
            if (next < 0)
                next = pos + 2;
            // A target seen before means the pointers form a loop, which would otherwise never
            // end.
            if (visited.contains(target) || pointers >= kMaxPointers)
                break;
            visited.insert(target);
            ++pointers;
            pos = target;
            continue;
        }
        // Counts the length byte too, so "local" adds 6. The sum runs across pointers, which is
        // what bounds names stitched together from many places.
        nameBytes += 1 + length;
        if (pos + 1 + length > bytes.size() || nameBytes > kMaxDnsNameBytes)
            break;
        labels.append(_lossyUtf8(bytes.sliced(pos + 1, length)));
        pos += 1 + length;
    }
    // Cut off before its end: nothing after it can be read.
    if (next < 0)
        next = bytes.size() + 1;
    return {labels.join(QLatin1Char('.')), next};
}

// Splits length-prefixed strings into keys and values: "fn=Kitchen" gives "fn" and "Kitchen", and
// a string without "=" becomes a key with an empty value. The caller guarantees that end is within
// the data; a string running past it ends the reading and keeps the earlier entries.
QMap<QString, QString> readTxtRecord(QByteArrayView bytes, qsizetype start, qsizetype end)
{
    QMap<QString, QString> entries;
    qsizetype pos = start;
    while (pos < end) {
        const auto length = std::uint8_t(bytes[pos]);
        ++pos;
        if (pos + length > end)
            break;
        const QString entry = _lossyUtf8(bytes.sliced(pos, length));
        pos += length;
        // Only the first "=" after the key separates, so a value may contain more of them.
        const qsizetype eq = entry.indexOf(QLatin1Char('='), 1);
        if (eq > 0)
            entries.insert(entry.left(eq), entry.mid(eq + 1));
        else if (!entry.isEmpty())
            entries.insert(entry, QString());
    }
    return entries;
}

// Works in two passes: it first collects the records by type, then joins them per service
// instance. Data too short for its header or questions gives an empty list, while a record cut off
// later keeps what was read before it.
QList<CastDevice> parseMdnsResponse(QByteArrayView bytes, const QString &senderAddress)
{
    if (bytes.size() < 12)
        return {};
    const int questions = _readUint16(bytes, 4);
    // Answer, authority and additional records are read as one run, because responders often put
    // the SRV, TXT and A records beside the PTR answer in the additional section.
    const int records = _readUint16(bytes, 6) + _readUint16(bytes, 8) + _readUint16(bytes, 10);

    qsizetype pos = 12;
    for (int i = 0; i < questions; ++i) {
        // The 4 bytes after a question's name are its type and class.
        pos = readDnsName(bytes, pos).next + 4;
        if (pos > bytes.size())
            return {};
    }

    QStringList instances;
    QMap<QString, QString> addresses;
    QMap<QString, QMap<QString, QString>> texts;
    QMap<QString, std::pair<QString, int>> services;
    for (int i = 0; i < records; ++i) {
        const DnsName owner = readDnsName(bytes, pos);
        pos = owner.next;
        // Ten fixed bytes follow the owner name: type 2, class 2, time to live 4 and data length
        // 2. A truncated name returns an offset past the end, so it stops the loop here as well.
        if (pos + 10 > bytes.size())
            break;
        const int type = _readUint16(bytes, pos);
        const int length = _readUint16(bytes, pos + 8);
        const qsizetype data = pos + 10;
        if (data + length > bytes.size())
            break;
        // Moves on by the stated length before decoding, so an odd payload cannot shift the
        // reading of the next record.
        pos = data + length;
        const QString key = _normalizeDnsName(owner.name);
        switch (type) {
        case 12:
            if (key == kCastService)
                instances.append(readDnsName(bytes, data).name);
            break;
        case 1:
            if (length == 4) {
                addresses.insert(key,
                    QStringLiteral("%1.%2.%3.%4")
                        .arg(std::uint8_t(bytes[data]))
                        .arg(std::uint8_t(bytes[data + 1]))
                        .arg(std::uint8_t(bytes[data + 2]))
                        .arg(std::uint8_t(bytes[data + 3])));
            }
            break;
        case 16:
            texts.insert(key, readTxtRecord(bytes, data, data + length));
            break;
        case 33:
            // SRV data is priority, weight and port, 2 bytes each, then the target name. More than
            // 5 bytes therefore ensures the port at data + 4 can be read.
            if (length > 5)
                services.insert(key, {readDnsName(bytes, data + 6).name, _readUint16(bytes, data + 4)});
            break;
        default:
            break;
        }
    }

    // Joined only now because the records may come in any order: the instance leads to its SRV
    // target, the target to an A record and the instance again to its TXT entries.
    QList<CastDevice> devices;
    for (const QString &instance : std::as_const(instances)) {
        const QString key = _normalizeDnsName(instance);
        const auto service = services.constFind(key);
        QString host = senderAddress;
        // Without a matching A record the sender's own address stands in, as it does when there is
        // no SRV record at all.
        if (service != services.cend())
            host = addresses.value(_normalizeDnsName(service->first), senderAddress);
        if (!_isUsableMdnsHost(host))
            continue;
        QString name = texts.value(key).value(QStringLiteral("fn"));
        if (name.isEmpty())
            name = _nameFromMdnsInstance(instance);
        devices.append({name, host, service != services.cend() ? service->second : kCastDefaultPort});
    }
    return devices;
}

// Returns the first location header of an answer that mentions the DIAL target, "google" or
// "chromecast" anywhere in its text; other devices also answer on this port and are dropped. The
// header name matches in any case.
std::optional<QString> ssdpLocation(QByteArrayView datagram)
{
    const QString text = _lossyUtf8(datagram);
    const QString lower = text.toLower();
    if (!lower.contains(kDialTarget) && !lower.contains(QLatin1String("google"))
        && !lower.contains(QLatin1String("chromecast")))
        return std::nullopt;
    // Lines end at CR, LF or both. Scanned in place: a datagram of 64 KiB of line breaks from
    // any host on the network split by a regular expression held the loop for 170 ms.
    const QStringView view(text);
    for (qsizetype start = 0; start < view.size();) {
        qsizetype end = start;
        while (end < view.size() && view[end] != u'\r' && view[end] != u'\n')
            ++end;
        const QStringView line = view.sliced(start, end - start);
        // The 9 characters of "location:" are cut off, then the spaces around the value.
        if (line.startsWith(QLatin1String("location:"), Qt::CaseInsensitive))
            return line.sliced(9).trimmed().toString();
        start = end + 1;
    }
    return std::nullopt;
}

QString decodeXmlText(QString text)
{
    return text.replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"));
}

// Prefers a non-empty friendly name, then the model name, then a fixed text. Names broken over
// several lines do not match. Invalid UTF-8 throws, and the lookup then keeps the name already in
// the table.
QString deviceNameFromDescription(QByteArrayView body)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion to QString is what runs the decoder, so hasError means something only after
    // this line.
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        throw CastDescriptionError(QStringLiteral("Device description is not valid UTF-8"));
    static const QRegularExpression friendly(QStringLiteral("<friendlyName>([^\\r\\n]*?)</friendlyName>"));
    static const QRegularExpression model(QStringLiteral("<modelName>([^\\r\\n]*?)</modelName>"));
    for (const QRegularExpression *pattern : {&friendly, &model}) {
        const QRegularExpressionMatch match = pattern->match(text);
        if (match.hasMatch() && !match.capturedView(1).isEmpty())
            return decodeXmlText(match.captured(1));
    }
    return QStringLiteral("Cast Device");
}

// The first sighting of a host is stored whole. After that a name changes only from an address to
// a real name, so the first real name stays, and a port changes only when it was announced. An
// assumed port of 8009 thus gives way to an announced 32000, but never the other way round.
void addOrUpdateDevice(QMap<QString, CastDevice> &table, const CastDevice &device, CastPortSource source)
{
    auto it = table.find(device.host);
    if (it == table.end()) {
        table.insert(device.host, device);
        return;
    }
    if (_looksLikeHost(it->name) && !_looksLikeHost(device.name))
        it->name = device.name;
    if (device.port > 0 && source == CastPortSource::announced)
        it->port = device.port;
}

// The map hands out its values in host order and the sort is stable, so receivers whose names
// differ only in case keep that order.
QList<CastDevice> sortedByName(const QMap<QString, CastDevice> &table)
{
    QList<CastDevice> devices = table.values();
    std::stable_sort(devices.begin(), devices.end(),
        [](const CastDevice &a, const CastDevice &b) { return a.name.toLower() < b.name.toLower(); });
    return devices;
}

} // namespace cast_wire

// Each variable is read on its own, and a missing or malformed one leaves its default in place.
CastDiscoverySettings CastDiscoverySettings::fromEnv(const EnvConfig &env)
{
    CastDiscoverySettings settings;
    if (const auto ssdp = _hostPort(env.value(QStringLiteral("ORVANEL_CAST_SSDP_TARGET")))) {
        settings.ssdpTarget = ssdp->first;
        settings.ssdpPort = ssdp->second;
    }
    if (const auto mdns = _hostPort(env.value(QStringLiteral("ORVANEL_CAST_MDNS_TARGET")))) {
        settings.mdnsTarget = mdns->first;
        settings.mdnsPort = mdns->second;
        // With a target of its own, the query no longer goes to the standard group, so the
        // listener on port 5353 is left out.
        settings.mdnsMulticastListener = false;
    }
    bool ok = false;
    const uint receiverPort
        = env.value(QStringLiteral("ORVANEL_CAST_SSDP_RECEIVER_PORT")).value_or(QString()).toUInt(&ok);
    if (ok && receiverPort >= 1 && receiverPort <= 65535)
        settings.ssdpReceiverPort = int(receiverPort);
    return settings;
}

// State of one discovery, shared by both probes and the detached lookups. Shared ownership keeps
// it alive for a lookup that ends after discoverDevices has returned.
struct CastDiscovery::Run {
    QMap<QString, CastDevice> table;
    int pendingLookups = 0;
    // Exists only once discoverDevices starts waiting; until then a lookup that brings the count
    // to zero has nobody to wake.
    std::optional<CastOneShot> lookupsDone;
    CancelToken cancel;
    bool finished = false;
};

CastDiscovery::CastDiscovery(HttpClient &http, Clock &clock, CastDiscoverySettings settings, QObject *parent)
    : QObject(parent), m_http(&http), m_clock(&clock), m_settings(std::move(settings))
{
    if (!m_settings.interfaceAddresses)
        m_settings.interfaceAddresses = _systemInterfaceAddresses;
    if (!m_settings.bindSocket)
        m_settings.bindSocket = _systemBind;
}

CastDiscovery::~CastDiscovery() = default;

QCoro::Task<QList<CastDevice>> CastDiscovery::discoverDevices()
{
    auto run = std::make_shared<Run>();
    int failures = 0;
    // QCoro tasks start running when called, so creating both before the first await lets the two
    // 4-second windows overlap instead of adding up. An error from either is held until its await.
    auto mdns = _discoverViaMdns(run);
    auto ssdp = _discoverViaSsdp(run);
    try {
        co_await std::move(mdns);
    } catch (const OperationCancelled &) {
        throw;
    } catch (...) {
        // One failed probe is only counted, since the other may still find receivers. Cancellation
        // is passed on instead.
        ++failures;
    }
    try {
        co_await std::move(ssdp);
    } catch (const OperationCancelled &) {
        throw;
    } catch (...) {
        ++failures;
    }

    // Both probes have closed their sockets by now, so no new lookup can start and the count can
    // only fall. With none pending the wait is skipped.
    if (run->pendingLookups > 0) {
        run->lookupsDone.emplace();
        co_await run->lookupsDone->wait(*m_clock, kNameGrace);
    }
    // Set before cancelling, so a lookup that resumes because of the cancellation already sees
    // that the table is closed to it.
    run->finished = true;
    run->cancel.cancel();

    // An empty network is a normal, empty result. It is an error only when neither probe could do
    // its work.
    if (run->table.isEmpty() && failures == 2)
        throw AppException(QStringLiteral("Network discovery failed. Check your firewall and network connection."));
    co_return cast_wire::sortedByName(run->table);
}

// Opens one socket on the wildcard address and one per distinct usable IPv4 address, so that a
// machine on several networks asks from each of them. Addresses that fail to bind are skipped, and
// the result may be empty.
std::vector<std::unique_ptr<QUdpSocket>> CastDiscovery::_openInterfaceSockets()
{
    QList<QHostAddress> candidates {QHostAddress(QHostAddress::AnyIPv4)};
    QSet<QString> seen {candidates.first().toString()};
    if (const auto addresses = m_settings.interfaceAddresses()) {
        for (const QHostAddress &address : *addresses) {
            if (_isUsableIpv4(address) && !seen.contains(address.toString())) {
                seen.insert(address.toString());
                candidates.append(address);
            }
        }
    }
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    for (const QHostAddress &address : std::as_const(candidates)) {
        if (auto socket = m_settings.bindSocket(address, 0)) {
            // A time to live of 1 keeps the query from being routed beyond the local network.
            socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
            sockets.push_back(std::move(socket));
        }
    }
    return sockets;
}

// Hears answers sent to the whole group, which the sockets on random ports do not receive. Results
// of joining are ignored, so an interface that cannot join does not cost the others.
std::unique_ptr<QUdpSocket> CastDiscovery::_tryOpenMdnsMulticastSocket()
{
    auto socket = m_settings.bindSocket(QHostAddress(QHostAddress::AnyIPv4), 5353);
    if (!socket)
        return nullptr;
    const QHostAddress group(QStringLiteral("224.0.0.251"));
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    if (interfaces.isEmpty())
        socket->joinMulticastGroup(group);
    for (const QNetworkInterface &iface : interfaces)
        socket->joinMulticastGroup(group, iface);
    return socket;
}

QCoro::Task<> CastDiscovery::_discoverViaSsdp(std::shared_ptr<Run> run)
{
    auto sockets = _openInterfaceSockets();
    if (sockets.empty())
        throw CastSocketError(QStringLiteral("Could not open UDP discovery socket."));

    for (auto &socket : sockets) {
        socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
        QUdpSocket *s = socket.get();
        connect(s, &QUdpSocket::readyRead, s, [this, s, run] {
            // Reads until nothing is left, because Qt does not signal readyRead again for
            // datagrams that were left pending.
            while (s->hasPendingDatagrams()) {
                const QNetworkDatagram datagram = s->receiveDatagram();
                const auto location = cast_wire::ssdpLocation(datagram.data());
                if (!location)
                    continue;
                const QString host = _senderText(datagram.senderAddress());
                // Listed at once with its address as the name, so the receiver stays in the result
                // even if its description never arrives.
                cast_wire::addOrUpdateDevice(
                    run->table, {host, host, m_settings.ssdpReceiverPort}, cast_wire::CastPortSource::assumed);
                // The description is fetched only from the answering receiver itself.
                const QUrl url(*location);
                if ((url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
                    || url.host() != host)
                    continue;
                // Counted before the start, because the task runs at once and might finish within
                // the call; its decrement would then go below zero and miss the test for zero. The
                // count is of lookups, not receivers, as one receiver may answer several sends.
                ++run->pendingLookups;
                runDetached(_fetchDeviceName(run, url, host), QStringLiteral("cast description"));
            }
        });
    }

    const QByteArray query = cast_wire::ssdpSearchDatagram();
    auto sendAll = [&sockets, &query, this] {
        for (auto &socket : sockets)
            socket->writeDatagram(query, m_settings.ssdpTarget, m_settings.ssdpPort);
    };
    // Declared after the sockets, the query and sendAll so that it is destroyed first. The
    // scheduled callbacks hold references to those locals and must be cancelled before they go.
    TimerGuard timers {*m_clock, {}};
    sendAll();
    timers.ids.push_back(m_clock->schedule(Millis(500), sendAll));
    timers.ids.push_back(m_clock->schedule(Millis(1500), sendAll));
    // The search allows receivers up to 3 seconds to answer (MX: 3). Sends at 0 and 500 ms are
    // thus covered in full by the 4000 ms window, and the one at 1500 ms for 2500 ms.
    co_await sleepFor(*m_clock, kWindow);
    for (auto &socket : sockets)
        socket->close();
}

// Replaces the placeholder name with the one from the receiver's description. The parameters are
// taken by value because the task is detached and outlives the callback that started it.
QCoro::Task<> CastDiscovery::_fetchDeviceName(std::shared_ptr<Run> run, QUrl location, QString host)
{
    try {
        HttpRequestOptions options;
        options.connectTimeout = kDescriptionConnectTimeout;
        // Following a redirect could lead away from the host that was checked before the lookup.
        options.redirects = RedirectPolicy::None;
        options.cancel = run->cancel;
        auto request = m_http->get(location, options);
        const HttpResponse response = co_await std::move(request);
        const QString name = cast_wire::deviceNameFromDescription(response.body);
        // The caller may have returned its list already; a late name is then dropped.
        if (!run->finished)
            cast_wire::addOrUpdateDevice(
                run->table, {name, host, m_settings.ssdpReceiverPort}, cast_wire::CastPortSource::assumed);
    } catch (...) {
    }
    // Outside the try block so that success, failure and cancellation all count down. A path that
    // skipped it would leave the caller waiting for the full grace time.
    if (--run->pendingLookups == 0 && run->lookupsDone)
        run->lookupsDone->fire();
}

// Same course as the SSDP probe, but the answers already carry name and port, so no lookup follows
// and the ports merge as announced.
QCoro::Task<> CastDiscovery::_discoverViaMdns(std::shared_ptr<Run> run)
{
    struct Entry {
        std::unique_ptr<QUdpSocket> socket;
        // Selects which of the two queries the socket sends: the group listener asks for ordinary
        // multicast answers, the others for direct ones.
        bool unicastResponse;
    };
    std::vector<Entry> sockets;
    for (auto &socket : _openInterfaceSockets())
        sockets.push_back({std::move(socket), true});
    if (m_settings.mdnsMulticastListener) {
        if (auto socket = _tryOpenMdnsMulticastSocket())
            sockets.push_back({std::move(socket), false});
    }
    // Reached only when every bind failed; a single open socket is enough to go on.
    if (sockets.empty())
        throw CastSocketError(QStringLiteral("Could not open mDNS discovery socket."));

    for (auto &entry : sockets) {
        entry.socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
        QUdpSocket *s = entry.socket.get();
        connect(s, &QUdpSocket::readyRead, s, [s, run] {
            while (s->hasPendingDatagrams()) {
                const QNetworkDatagram datagram = s->receiveDatagram();
                const QString sender = _senderText(datagram.senderAddress());
                for (const CastDevice &device : cast_wire::parseMdnsResponse(datagram.data(), sender))
                    cast_wire::addOrUpdateDevice(run->table, device, cast_wire::CastPortSource::announced);
            }
        });
    }

    const QByteArray unicastQuery = cast_wire::buildMdnsQuery(true);
    const QByteArray multicastQuery = cast_wire::buildMdnsQuery(false);
    auto sendAll = [&] {
        for (auto &entry : sockets) {
            entry.socket->writeDatagram(
                entry.unicastResponse ? unicastQuery : multicastQuery, m_settings.mdnsTarget, m_settings.mdnsPort);
        }
    };
    TimerGuard timers {*m_clock, {}};
    sendAll();
    timers.ids.push_back(m_clock->schedule(Millis(500), sendAll));
    timers.ids.push_back(m_clock->schedule(Millis(1500), sendAll));
    co_await sleepFor(*m_clock, kWindow);
    for (auto &entry : sockets)
        entry.socket->close();
}

} // namespace orvanel
