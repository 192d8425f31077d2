/*
 * Checks the binary form of cast messages in both directions. Encoding and framing are compared
 * with exact bytes, decoding is fed unusual and damaged records, and CastFrameReader has to
 * rebuild messages from a stream cut at awkward places. The decoding rows spell out their records
 * in hex, so they do not lean on the encoder they sit next to.
 */
#include "core/cast/cast_message.h"

#include <QtTest>

using namespace orvanel;

namespace {

// 39 bytes long, which is the length byte 27 (hex) in the expected frame below.
const QString kHeartbeat = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");

QByteArray pingFrame()
{
    return CastMessageCodec::frame(CastMessageCodec::encode(
        QStringLiteral("sender-0"), QStringLiteral("receiver-0"), kHeartbeat, QStringLiteral("{\"type\":\"PING\"}")));
}

QByteArray frameOf(const QString &source, const QString &payload)
{
    return CastMessageCodec::frame(CastMessageCodec::encode(source, QStringLiteral("receiver-0"), kHeartbeat, payload));
}

} // namespace

class MessageCodecTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodesEveryFieldAlways()
    {
        // Each of the six fields is written even when empty, as a tag byte and a zero.
        QCOMPARE(CastMessageCodec::encode({}, {}, {}, {}),
            QByteArray::fromHex("080012001a002200280032"
                                "00"));

        const QByteArray frame = pingFrame();
        // The fields take 2 + 10 + 12 + 41 + 2 + 17 = 84 bytes, 54 in hex, and the four-byte
        // big-endian length in front makes 88.
        QCOMPARE(frame.size(), 88);
        const QByteArray expected = QByteArray::fromHex("00000054"
                                                        "0800"
                                                        "1208")
            + "sender-0" + QByteArray::fromHex("1a0a") + "receiver-0" + QByteArray::fromHex("2227")
            + kHeartbeat.toUtf8()
            + QByteArray::fromHex("2800"
                                  "320f")
            + "{\"type\":\"PING\"}";
        QCOMPARE(frame, expected);

        // A length of 128 bytes or more takes two varint bytes; UTF-8 bytes are counted, not characters.
        const QString payload = QString(64, QChar(0xE9)); // 128 UTF-8 bytes
        const QByteArray record = CastMessageCodec::encode({}, {}, {}, payload);
        // The five empty fields before the payload take two bytes each, so its tag stands at
        // offset 10. The length 128 becomes 80 01: the low seven bits with the continuation bit,
        // then the rest.
        QCOMPARE(record.mid(10, 3), QByteArray::fromHex("328001"));
        QCOMPARE(CastMessageCodec::decode(record).payload, payload);
    }

    void decodesTolerantly_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("fields");

        const QByteArray head = QByteArray::fromHex("0800"
                                                    "1203")
            + "src" + QByteArray::fromHex("1a03") + "dst" + QByteArray::fromHex("2203") + "ns!";
        // Tag 3a is field 7 with a length; its three bytes are stepped over and the payload behind
        // it is still read.
        QTest::addRow("binary payload field skipped") << head
                + QByteArray::fromHex("2800"
                                      "3a03010203"
                                      "3202")
                + "{}" << QStringList {"src", "dst", "ns!", "{}"};
        // Tag 3d has wire type 5, at which decoding stops, so the payload that follows stays
        // empty.
        QTest::addRow("fixed 32-bit field stops with what came before") << head
                + QByteArray::fromHex("3d01020304"
                                      "3202")
                + "{}" << QStringList {"src", "dst", "ns!", ""};
        // 64 in hex announces 100 bytes where two are left.
        QTest::addRow("length past the end keeps earlier fields")
            << head + QByteArray::fromHex("3264") + "{}" << QStringList {"src", "dst", "ns!", ""};
        QTest::addRow("later field replaces earlier")
            << head + QByteArray::fromHex("1201") + "x" << QStringList {"x", "dst", "ns!", ""};
        // Bytes with the high bit set continue the varint, so it ends at 7f and the payload after
        // it must still be found.
        QTest::addRow("overlong varint value") << head
                + QByteArray::fromHex("28ffffffffffffffffffff7f"
                                      "3202")
                + "{}" << QStringList {"src", "dst", "ns!", "{}"};
        QTest::addRow("empty") << QByteArray() << QStringList {"", "", "", ""};
    }

    void decodesTolerantly()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, fields);
        const CastMessage m = CastMessageCodec::decode(record);
        QCOMPARE((QStringList {m.sourceId, m.destinationId, m.namespaceName, m.payload}), fields);
    }

    void malformedUtf8Throws()
    {
        // c3 opens a two-byte character, but 28 cannot continue one. Unlike a record cut short,
        // this is an error.
        const QByteArray record = QByteArray::fromHex("3202c328");
        QVERIFY_THROWS_EXCEPTION(CastDecodeError, CastMessageCodec::decode(record));
    }

    void payloadJson_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("members"); // -1: none
        QTest::addRow("object") << "{\"type\":\"PING\",\"requestId\":3}" << 2;
        QTest::addRow("empty object") << "{}" << 0;
        // Valid JSON, but only an object counts as a document.
        QTest::addRow("array") << "[1,2]" << -1;
        QTest::addRow("not json") << "PING" << -1;
        QTest::addRow("empty") << "" << -1;
    }

    void payloadJson()
    {
        QFETCH(QString, payload);
        QFETCH(int, members);
        CastMessage m;
        m.payload = payload;
        const auto doc = m.payloadJson();
        QCOMPARE(doc.has_value(), members >= 0);
        if (doc)
            QCOMPARE(int(doc->MemberCount()), members);
    }

    void reassembly_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("sources"); // decoded after the last chunk, in order
        QTest::addColumn<QList<int>>("countsAfterChunk");
        QTest::addColumn<bool>("broken");

        const QByteArray a = frameOf("a", "{}");
        const QByteArray b = frameOf("b", "{}");
        QTest::addRow("two frames in one chunk")
            << QList<QByteArray> {a + b} << QStringList {"a", "b"} << QList<int> {2} << false;
        // The first chunk holds three of the four length bytes, so not even the frame's size is
        // known yet.
        QTest::addRow("one frame in three chunks") << QList<QByteArray> {a.left(3), a.mid(3, 10), a.mid(13)}
                                                   << QStringList {"a"} << QList<int> {0, 0, 1} << false;
        QTest::addRow("chunk ends inside the length")
            << QList<QByteArray> {a + b.left(2), b.mid(2)} << QStringList {"a", "b"} << QList<int> {1, 1} << false;
        // The frame's length is right and only its content is malformed, so the reader can drop it
        // and go on with the next.
        const QByteArray bad = CastMessageCodec::frame(QByteArray::fromHex("3202c328"));
        QTest::addRow("malformed then good frame")
            << QList<QByteArray> {bad + b} << QStringList {"b"} << QList<int> {1} << false;
        // The length is 65537, one more than 64 KiB. The frame before it is still delivered, but
        // the reader is broken from then on and ignores the good frame in the next chunk.
        QByteArray huge = QByteArray::fromHex("00010001") + QByteArray(16, 'x');
        QTest::addRow("oversized length")
            << QList<QByteArray> {a + huge, b} << QStringList {"a"} << QList<int> {1, 0} << true;
    }

    void reassembly()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, sources);
        QFETCH(QList<int>, countsAfterChunk);
        QFETCH(bool, broken);

        CastFrameReader reader;
        QStringList seen;
        for (int i = 0; i < chunks.size(); ++i) {
            reader.append(chunks[i]);
            // Taken after every chunk, so a message that comes too early or too late shows up in
            // the counts.
            const QList<CastMessage> messages = reader.takeMessages();
            QCOMPARE(messages.size(), countsAfterChunk[i]);
            for (const CastMessage &m : messages)
                seen << m.sourceId;
        }
        QCOMPARE(seen, sources);
        QCOMPARE(reader.isBroken(), broken);
        // A healthy reader must have used up every byte; a broken one makes no such promise here.
        if (!broken)
            QCOMPARE(reader.buffered(), 0);
    }
};

// The codec needs no GUI, so a plain QCoreApplication is enough.
QTEST_GUILESS_MAIN(MessageCodecTest)
#include "tst_message_codec.moc"
