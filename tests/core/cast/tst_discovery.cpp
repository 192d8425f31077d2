/*
 * Tests cast device discovery at two levels. Most cases hand bytes to the cast_wire functions and
 * compare the parsed name, host, port or location, with hand-built DNS packets as the mDNS input.
 * The rest run a whole CastDiscovery against UDP answerers on loopback and, for descriptions, a
 * local HTTP server. In those runs discovery time comes from a fake clock while sockets work in
 * real time, so a test waits for traffic to arrive before it advances the clock.
 */
#include "core/app_info/env_config.h"
#include "core/cast/cast_discovery.h"
#include "core/utils/http_client.h"

#include "cast_receiver_stand_in.h"
#include "started_task.h"
#include "test_http_server.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Builds mDNS answers by hand.
class DnsPacket {
public:
    // The fixed bytes are id 0, flags 0x8400 (an authoritative response) and no questions. The
    // answer count is whatever the caller passes; adding records does not change it, so it has to
    // match the chain of calls unless a mismatch is wanted.
    explicit DnsPacket(int answers) { m_bytes = QByteArray::fromHex("000084000000") + u16(answers) + u16(0) + u16(0); }

    // Big-endian, as DNS wants it: 8010 is 0x1F4A and becomes the bytes 1F 4A.
    static QByteArray u16(int v) { return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF)); }
    // Each label becomes a length byte followed by its text, with a zero byte at the end.
    // "abc.local" gives 03 abc 05 local 00, 11 bytes. Compression pointers are not produced here;
    // cases that need them append raw hex. Labels must stay under 64 bytes, since larger length
    // bytes mean something else in DNS.
    static QByteArray name(const QString &dotted)
    {
        QByteArray out;
        for (const QString &label : dotted.split('.')) {
            out.append(char(label.toUtf8().size()));
            out.append(label.toUtf8());
        }
        return out + QByteArray(1, '\0');
    }
    DnsPacket &record(const QByteArray &owner, int type, const QByteArray &data)
    {
        // Class 0x8001 is IN with the mDNS cache-flush bit set, and 0x1194 is a TTL of 4500
        // seconds. The data length is taken from the data itself, so a record with a false length
        // has to go through raw().
        m_bytes += owner + u16(type) + u16(0x8001) + QByteArray::fromHex("00001194") + u16(int(data.size())) + data;
        return *this;
    }
    DnsPacket &ptr(const QString &instance) { return record(name("_googlecast._tcp.local"), 12, name(instance)); }
    DnsPacket &srv(const QString &instance, int port, const QString &target)
    {
        // SRV data starts with priority and weight, both zero here, and only then the port and
        // target.
        return record(name(instance), 33, u16(0) + u16(0) + u16(port) + name(target));
    }
    DnsPacket &a(const QString &host, const QByteArray &octets) { return record(name(host), 1, octets); }
    DnsPacket &txt(const QString &instance, const QList<QByteArray> &entries)
    {
        // TXT data is a run of strings, each behind a one-byte length, so an entry can hold at
        // most 255 bytes.
        QByteArray data;
        for (const QByteArray &e : entries)
            data += char(e.size()) + e;
        return record(name(instance), 16, data);
    }
    // Appends bytes unchecked, for records that are cut short on purpose.
    DnsPacket &raw(const QByteArray &bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A loopback UDP peer that answers each query with fixed datagrams.
class UdpAnswerer : public QObject {
public:
    explicit UdpAnswerer(QList<QByteArray> replies) : m_replies(std::move(replies))
    {
        // Port 0 lets the system pick a free port, so tests don't collide. port() reads back the
        // chosen one, which goes into the discovery settings.
        m_socket.bind(QHostAddress::LocalHost, 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            // One readyRead can stand for several datagrams, so the queue is drained. The query is
            // recorded before the replies go out, and an empty reply list makes a peer that
            // records queries and stays silent.
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram query = m_socket.receiveDatagram();
                queries.append(query.data());
                for (const QByteArray &reply : std::as_const(m_replies))
                    m_socket.writeDatagram(reply, query.senderAddress(), query.senderPort());
            }
        });
    }
    quint16 port() const { return m_socket.localPort(); }
    QList<QByteArray> queries;

private:
    QUdpSocket m_socket;
    QList<QByteArray> m_replies;
};

// The ST line carries the DIAL service type, which marks the answer as coming from a cast device
// even without a SERVER line.
QByteArray ssdpReply(const QString &location)
{
    return QStringLiteral("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nLOCATION: %1\r\n"
                          "ST: urn:dial-multiscreen-org:service:dial:1\r\n\r\n")
        .arg(location)
        .toUtf8();
}

// Points both methods at local answerers in place of the multicast groups, so a run never depends
// on the real network.
CastDiscoverySettings loopbackSettings(quint16 ssdpPort, quint16 mdnsPort)
{
    CastDiscoverySettings s;
    s.ssdpTarget = QHostAddress::LocalHost;
    s.ssdpPort = ssdpPort;
    s.mdnsTarget = QHostAddress::LocalHost;
    s.mdnsPort = mdnsPort;
    s.mdnsMulticastListener = false;
    // The optional holds an empty list, which is not the same as nullopt, and keeps the machine's
    // own interfaces out of the test.
    s.interfaceAddresses = [] { return std::optional<QList<QHostAddress>>(QList<QHostAddress> {}); };
    return s;
}

// Waits in real time while the event loop runs, so replies already on their way over loopback are
// handled before the fake clock jumps. The fake clock does not move during this wait.
void settle(int ms = 150)
{
    QTest::qWait(ms);
}

} // namespace

// Qt Test runs the private slots, and a slot named with _data fills the table for the slot it is
// named after, which then runs once per row. Each test builds its own servers, clock and client,
// so no state passes between rows.
class DiscoveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void queriesAreTheWirePackets()
    {
        const QByteArray search = cast_wire::ssdpSearchDatagram();
        QCOMPARE(search.size(), 125);
        QVERIFY(search.contains("MAN: \"ssdp:discover\"\r\n"));
        const QByteArray query = cast_wire::buildMdnsQuery(true);
        // 12 header bytes, 24 for the name and 4 for type and class make 40. The name is 12 + 5 +
        // 6 bytes for its three labels plus the closing zero.
        QCOMPARE(query.size(), 40);
        QCOMPARE(query.mid(12, 24), DnsPacket::name("_googlecast._tcp.local"));
        // Type 12 is PTR. The top bit of the class asks for a unicast reply, and the argument to
        // buildMdnsQuery switches it: 8001 with true, 0001 with false.
        QCOMPARE(query.right(4), QByteArray::fromHex("000c8001"));
        QCOMPARE(cast_wire::buildMdnsQuery(false).right(4), QByteArray::fromHex("000c0001"));
    }

    void mdnsParsing_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("expected"); // name@host:port, comma-separated

        const QString inst = "Living-Room-abc._googlecast._tcp.local";
        QTest::addRow("full answer") << DnsPacket(4)
                                            .ptr(inst)
                                            .srv(inst, 8010, "abc.local")
                                            .a("abc.local", QByteArray::fromHex("c0a80114"))
                                            .txt(inst, {"id=1", "fn=Living Room TV", "flag"})
                                            .bytes()
                                     << "192.168.1.99"
                                     << "Living Room TV@192.168.1.20:8010";
        // Without a TXT record the name is the first label of the instance.
        QTest::addRow("no A record: sender's address")
            << DnsPacket(2).ptr(inst).srv(inst, 8009, "abc.local").bytes() << "192.168.1.77"
            << "Living-Room-abc@192.168.1.77:8009";
        // The upper-case service name checks that the suffix is matched without regard to case
        // before it is stripped to leave "Den".
        QTest::addRow("no SRV: sender and 8009") << DnsPacket(1).ptr("Den._GOOGLECAST._TCP.LOCAL").bytes() << "10.0.0.8"
                                                 << "Den@10.0.0.8:8009";
        // a9fe0102 is 169.254.1.2. The device is dropped altogether; the parser does not fall back
        // to the sender's usable address.
        QTest::addRow("link-local host dropped") << DnsPacket(3)
                                                        .ptr(inst)
                                                        .srv(inst, 8009, "abc.local")
                                                        .a("abc.local", QByteArray::fromHex("a9fe0102"))
                                                        .bytes()
                                                 << "192.168.1.99"
                                                 << "";
        QTest::addRow("loopback sender dropped") << DnsPacket(1).ptr(inst).bytes() << "127.0.0.1"
                                                 << "";
        // Shorter than the 12-byte DNS header.
        QTest::addRow("ten bytes") << QByteArray(10, '\0') << "192.168.1.2"
                                   << "";
        // The header promises one question, but the packet ends after its name, where four bytes
        // of type and class belong.
        QTest::addRow("question past the end")
            << QByteArray::fromHex("000000000001000000000000") + DnsPacket::name("x.local") << "192.168.1.2"
            << "";
        // The PTR's target points at itself: read up to the repeated pointer.
        QByteArray loop = QByteArray::fromHex("000084000000000100000000") + DnsPacket::name("_googlecast._tcp.local")
            + QByteArray::fromHex("000c8001000011940006") + QByteArray::fromHex("03616263c02e");
        // The header (12), owner name (24) and fixed record fields (10) put the PTR data at offset
        // 46, or 0x2e. There "abc" is followed by c02e, a pointer back to 46. The label is read,
        // the pointer followed once and the label read again, then the second meeting with the
        // pointer ends the name: "abc.abc".
        QTest::addRow("pointer loop") << loop << "192.168.1.5"
                                      << "abc.abc@192.168.1.5:8009";
        // The second record declares four bytes of data and has one. Parsing stops there, but the
        // PTR read before it still yields a device.
        QTest::addRow("record data past the end")
            << DnsPacket(2).ptr(inst).raw(DnsPacket::name("x") + QByteArray::fromHex("00010001000000000004c0")).bytes()
            << "192.168.1.3"
            << "Living-Room-abc@192.168.1.3:8009";
    }

    void mdnsParsing()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, sender);
        QFETCH(QString, expected);
        QStringList found;
        // Devices are flattened to text so that one column can describe them. No devices give an
        // empty string, which is what the dropped and malformed rows expect.
        for (const CastDevice &d : cast_wire::parseMdnsResponse(packet, sender))
            found << QStringLiteral("%1@%2:%3").arg(d.name, d.host).arg(d.port);
        QCOMPARE(found.join(','), expected);
    }

    // A name is at most 255 bytes on the wire and is cut there: label runs a peer reaches again
    // through pointers are not read over and over.
    void dnsNameLengths_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("labels");
        const QByteArray label62 = char(62) + QByteArray(62, 'a');
        const QByteArray one = QByteArray::fromHex("0161");
        // Each label takes 63 bytes with its length byte. Four make 252, plus the closing zero
        // 253, which fits in 255; a fifth would reach 316 and is left out.
        QTest::addRow("four labels of 62 bytes") << label62.repeated(4) + '\0' << 4;
        QTest::addRow("five labels of 62 bytes") << label62.repeated(5) + '\0' << 4;
        // The 100 two-byte labels fill offsets 0 to 199, then c002 jumps back to the second label.
        // Reading on stops at 127 labels, because 127 * 2 + 1 is exactly 255; without the limit
        // the one jump would give 199.
        QTest::addRow("pointer back into the run") << one.repeated(100) + QByteArray::fromHex("c002") << 127;
    }
    void dnsNameLengths()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, labels);
        QCOMPARE(cast_wire::readDnsName(packet, 0).name.split(u'.').size(), labels);
    }

    void descriptionNames_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        // The expected text shows that an entity exposed by decoding another is decoded too:
        // &amp;lt; becomes &lt; and then <.
        QTest::addRow("friendly name, entities")
            << QByteArray("<root><device>\n<friendlyName>Den &amp;lt; &quot;TV&quot;"
                          "</friendlyName>\n<modelName>Chromecast</modelName>")
            << "Den < \"TV\"";
        // An empty friendlyName counts as missing, so the model name is next in line.
        QTest::addRow("model name") << QByteArray(
            "<friendlyName></friendlyName><modelName>Chromecast Ultra</modelName>")
                                    << "Chromecast Ultra";
        // A value that runs over a line break is not accepted as a name, which leaves the fixed
        // fallback.
        QTest::addRow("across lines") << QByteArray("<friendlyName>a\n</friendlyName>") << "Cast Device";
        QTest::addRow("neither") << QByteArray("<root/>") << "Cast Device";
    }

    void descriptionNames()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QCOMPARE(cast_wire::deviceNameFromDescription(body), name);
    }

    void descriptionMustBeUtf8()
    {
        // The byte 0xff cannot occur in UTF-8. Such a body raises an error and does not turn into
        // the fallback name.
        QVERIFY_THROWS_EXCEPTION(CastDescriptionError,
            cast_wire::deviceNameFromDescription(QByteArray("<friendlyName>\xff</friendlyName>")));
    }

    // An mDNS port is announced, an SSDP one assumed: in either order the announced port stays.
    void tableMergesByHost_data()
    {
        QTest::addColumn<bool>("ssdpFirst");
        QTest::addRow("mDNS, then SSDP") << false;
        QTest::addRow("SSDP, then mDNS") << true;
    }
    void tableMergesByHost()
    {
        QFETCH(bool, ssdpFirst);
        using cast_wire::CastPortSource;
        QMap<QString, CastDevice> table;
        const auto ssdp = [&table] {
            // An SSDP hit without a description uses its address as the name. That counts as a
            // placeholder, which a real name may replace later.
            cast_wire::addOrUpdateDevice(table, {"192.168.1.5", "192.168.1.5", 8009}, CastPortSource::assumed);
        };
        if (ssdpFirst)
            ssdp();
        cast_wire::addOrUpdateDevice(table, {"Living Room", "192.168.1.5", 8010}, CastPortSource::announced);
        if (!ssdpFirst)
            ssdp();
        // A second announcement with another name and port 0 must change neither: the first real
        // name stays, and 0 does not overwrite 8010.
        cast_wire::addOrUpdateDevice(table, {"Other name", "192.168.1.5", 0}, CastPortSource::announced);
        QCOMPARE(table.value("192.168.1.5"), (CastDevice {"Living Room", "192.168.1.5", 8010}));

        cast_wire::addOrUpdateDevice(table, {"10.0.0.2", "10.0.0.2", 8009}, CastPortSource::assumed);
        // Same host again, so the entry is updated, not added: "bedroom" replaces the placeholder
        // name and the table keeps two devices.
        cast_wire::addOrUpdateDevice(table, {"bedroom", "10.0.0.2", 8009}, CastPortSource::assumed);
        const QList<CastDevice> sorted = cast_wire::sortedByName(table);
        QCOMPARE(sorted.size(), 2);
        // Plain code-unit order would put "L" (0x4C) before "b" (0x62), so this result needs a
        // case-insensitive sort.
        QCOMPARE(sorted[0].name, QStringLiteral("bedroom")); // "b…" before "L…"
        QCOMPARE(sorted[1].name, QStringLiteral("Living Room"));
    }

    void ssdpLocations_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("location"); // "-" for none
        QTest::addRow("dial answer") << ssdpReply("http://10.0.0.2:8008/ssdp/device-desc.xml")
                                     << "http://10.0.0.2:8008/ssdp/device-desc.xml";
        // It has a location, but neither its ST nor any other line marks a cast device.
        QTest::addRow("other device") << QByteArray(
            "HTTP/1.1 200 OK\r\nLOCATION: http://x/\r\nST: upnp:rootdevice\r\n\r\n")
                                      << "-";
        QTest::addRow("no location") << QByteArray("HTTP/1.1 200 OK\r\nSERVER: Chromecast\r\n\r\n") << "-";
        // Lines end at CR, LF or both; the last may have no end at all.
        QTest::addRow("bare line feeds") << QByteArray(
            "HTTP/1.1 200 OK\nSERVER: Chromecast\nlocation:  http://a/d.xml \n")
                                         << "http://a/d.xml";
        QTest::addRow("bare carriage returns")
            << QByteArray("HTTP/1.1 200 OK\rSERVER: Chromecast\rLocation:http://a/d.xml\rST: x") << "http://a/d.xml";
        // Leading blank lines must not end the search early, and a SERVER line naming google is
        // enough of a marker.
        QTest::addRow("last line") << QByteArray("\r\n\r\nSERVER: google\r\nLOCATION: http://a/d.xml")
                                   << "http://a/d.xml";
        // A header name counts only at the start of a line.
        QTest::addRow("location inside a line") << QByteArray("SERVER: Chromecast location: http://a/d.xml\r\n") << "-";
    }

    void ssdpLocations()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, location);
        QCOMPARE(cast_wire::ssdpLocation(datagram).value_or("-"), location);
    }

    // Both methods against loopback answerers, on the fake clock: the three sends, the window,
    // the description fetch and the merged, sorted result.
    void discoversOverBothMethods()
    {
        TestHttpServer http;
        QVERIFY(http.listen());
        http.route("/ssdp/device-desc.xml", [](const HttpRequest &) {
            return HttpReply::text("<root>\n<friendlyName>Kitchen &amp; Den</friendlyName>\n</root>", 200, "text/xml");
        });
        const QString inst = "bedroom-1._googlecast._tcp.local";
        UdpAnswerer mdns({DnsPacket(4)
                              .ptr(inst)
                              .srv(inst, 8010, "bed.local")
                              .a("bed.local", QByteArray::fromHex("c0a80114"))
                              .txt(inst, {"fn=bedroom"})
                              .bytes()});
        // The second datagram is noise that must neither add a device nor stop the run.
        UdpAnswerer ssdp({ssdpReply(http.baseUrl().toString() + "/ssdp/device-desc.xml"), QByteArray("junk")});

        FakeClock clock;
        HttpClient client;
        CastDiscovery discovery(client, clock, loopbackSettings(ssdp.port(), mdns.port()));
        StartedTask<QList<CastDevice>> run(discovery.discoverDevices());
        // Both first sends must have arrived before the clock moves, so that each later count
        // belongs to a known step: the second SSDP send by 500 ms, the third mDNS send by 1500 ms.
        QTRY_COMPARE(ssdp.queries.size(), 1);
        QTRY_COMPARE(mdns.queries.size(), 1);
        QCOMPARE(ssdp.queries[0], cast_wire::ssdpSearchDatagram());
        QCOMPARE(mdns.queries[0], cast_wire::buildMdnsQuery(true));
        clock.advance(Millis(500));
        QTRY_COMPARE(ssdp.queries.size(), 2);
        clock.advance(Millis(1000));
        QTRY_COMPARE(mdns.queries.size(), 3);
        QTRY_VERIFY(http.requestCount("/ssdp/device-desc.xml") >= 1);
        settle();
        // Brings the fake time to 4000 ms in all, the end of the listening window.
        clock.advance(Millis(2500));
        // Every retry moves the clock another 100 ms, so timers that start only after the window
        // still run out. The extra parentheses keep the comma from splitting the macro's
        // arguments.
        QTRY_VERIFY((clock.advance(Millis(100)), run.finished()));
        QVERIFY2(run.result().ok(), qPrintable(run.result().errorText()));
        const QList<CastDevice> devices = *run.result().value;
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[0], (CastDevice {"bedroom", "192.168.1.20", 8010}));
        // SSDP results on loopback are kept, unlike mDNS ones. The port is the assumed 8009, not
        // the one the description was served from.
        QCOMPARE(devices[1], (CastDevice {"Kitchen & Den", "127.0.0.1", 8009}));
        QCOMPARE(ssdp.queries.size(), 3);
    }

    // A description slower than the grace leaves the address as the name; a location on
    // another host is never fetched.
    void descriptionGraceAndHostCheck_data()
    {
        QTest::addColumn<bool>("otherHost");
        QTest::addRow("slow description") << false;
        QTest::addRow("location on another host") << true;
    }

    void descriptionGraceAndHostCheck()
    {
        QFETCH(bool, otherHost);
        TestHttpServer http;
        QVERIFY(http.listen());
        http.route("/d.xml", [](const HttpRequest &) {
            HttpReply r = HttpReply::text("<friendlyName>Late</friendlyName>", 200, "text/xml");
            // This delay is real time, far longer than the test takes to step the fake clock past
            // the grace, so the run finishes before the reply arrives.
            r.delayMs = 1500;
            return r;
        });
        // The name localhost leads to the same server, but its text differs from the sender's
        // 127.0.0.1. If the host check let it through, the request count would show it.
        const QString location = otherHost ? QStringLiteral("http://localhost:%1/d.xml").arg(http.port())
                                           : http.baseUrl().toString() + "/d.xml";
        UdpAnswerer ssdp({ssdpReply(location)});
        UdpAnswerer mdns({});
        FakeClock clock;
        HttpClient client;
        CastDiscovery discovery(client, clock, loopbackSettings(ssdp.port(), mdns.port()));
        StartedTask<QList<CastDevice>> run(discovery.discoverDevices());
        QTRY_COMPARE(ssdp.queries.size(), 1);
        settle();
        clock.advance(Millis(4000));
        QTRY_VERIFY((clock.advance(Millis(100)), run.finished()));
        QVERIFY(run.result().ok());
        QCOMPARE(*run.result().value, (QList<CastDevice> {{"127.0.0.1", "127.0.0.1", 8009}}));
        // The count tells apart two rows with the same result: the slow description was requested
        // and given up on, the other never asked for.
        QCOMPARE(http.requestCount("/d.xml"), otherHost ? 0 : 1);
    }

    // The demo's answerers: SSDP names the receiver through its description and the receiver's
    // port comes from the setting; the mDNS answer points at loopback and is dropped.
    void findsTheStandInAnswerers()
    {
        CastDiscoveryAnswerers answerers("Salon & Chromecast", 18487);
        QVERIFY(answerers.listen());
        FakeClock clock;
        HttpClient client;
        CastDiscoverySettings settings = loopbackSettings(answerers.ssdpPort(), answerers.mdnsPort());
        settings.ssdpReceiverPort = 18487;
        CastDiscovery discovery(client, clock, settings);
        StartedTask<QList<CastDevice>> run(discovery.discoverDevices());
        // One query for each method.
        QTRY_COMPARE(answerers.queriesAnswered(), 2);
        // The sender here is an ordinary LAN address, so the empty result comes from the loopback
        // address inside the answer itself.
        QVERIFY(cast_wire::parseMdnsResponse(CastDiscoveryAnswerers::mdnsAnswer("x", 18487), "192.168.1.2").isEmpty());
        settle();
        clock.advance(Millis(4000));
        QTRY_VERIFY((clock.advance(Millis(100)), run.finished()));
        QCOMPARE(*run.result().value, (QList<CastDevice> {{"Salon & Chromecast", "127.0.0.1", 18487}}));
    }

    // Each unusable value falls back to its own default without an error: a target with no port,
    // port 0, and 70000, which is above the 16-bit limit of 65535.
    void targetsFromSettings()
    {
        const CastDiscoverySettings defaults = CastDiscoverySettings::fromEnv(
            EnvConfig::parse("ORVANEL_CAST_SSDP_TARGET=nowhere\nORVANEL_CAST_MDNS_TARGET=127.0.0.1:0\n"
                             "ORVANEL_CAST_SSDP_RECEIVER_PORT=70000\n"));
        QCOMPARE(defaults.ssdpTarget, QHostAddress("239.255.255.250"));
        QCOMPARE(defaults.ssdpPort, quint16(1900));
        QCOMPARE(defaults.mdnsTarget, QHostAddress("224.0.0.251"));
        QVERIFY(defaults.mdnsMulticastListener);
        QCOMPARE(defaults.ssdpReceiverPort, 8009);

        const CastDiscoverySettings demo = CastDiscoverySettings::fromEnv(
            EnvConfig::parse("ORVANEL_CAST_SSDP_TARGET=127.0.0.1:18489\nORVANEL_CAST_MDNS_TARGET=127.0.0.1:18490\n"
                             "ORVANEL_CAST_SSDP_RECEIVER_PORT=18489\n"));
        QCOMPARE(demo.ssdpTarget, QHostAddress::LocalHost);
        QCOMPARE(demo.ssdpPort, quint16(18489));
        QCOMPARE(demo.mdnsPort, quint16(18490));
        // A target given as a loopback address turns the multicast listener off, while the default
        // group address above leaves it on.
        QVERIFY(!demo.mdnsMulticastListener);
        QCOMPARE(demo.ssdpReceiverPort, 18489);
    }

    void socketFailures_data()
    {
        QTest::addColumn<bool>("multicastSocketOpens");
        QTest::addColumn<QString>("error");
        QTest::addRow("both methods fail")
            << false << "Network discovery failed. Check your firewall and network connection.";
        QTest::addRow("one fails, other finds nothing") << true << "";
    }

    void socketFailures()
    {
        QFETCH(bool, multicastSocketOpens);
        QFETCH(QString, error);
        CastDiscoverySettings settings = loopbackSettings(9, 9);
        // loopbackSettings switches the listener off; it is needed here so that a socket on the
        // mDNS port 5353 is requested at all.
        settings.mdnsMulticastListener = true;
        // A null socket stands for a failed bind. In the second row only the request for port 5353
        // succeeds, and it gets a socket on a free loopback port, so the test never occupies the
        // real 5353.
        settings.bindSocket = [multicastSocketOpens](const QHostAddress &, quint16 port) {
            std::unique_ptr<QUdpSocket> socket;
            if (port == 5353 && multicastSocketOpens) {
                socket = std::make_unique<QUdpSocket>();
                socket->bind(QHostAddress::LocalHost, 0);
            }
            return socket;
        };
        FakeClock clock;
        HttpClient client;
        CastDiscovery discovery(client, clock, settings);
        StartedTask<QList<CastDevice>> run(discovery.discoverDevices());
        clock.advance(Millis(4000));
        QTRY_VERIFY(run.finished());
        // Only the failure of both methods is an error. If one still works, finding nothing is a
        // successful run with an empty list, and only then is there a value to look into.
        QCOMPARE(run.result().errorText(), error);
        if (error.isEmpty())
            QVERIFY(run.result().value->isEmpty());
    }
};

// The generated main creates a QCoreApplication, so no display is needed while sockets still get
// an event loop. The moc include after it is required because a Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(DiscoveryTest)
#include "tst_discovery.moc"
