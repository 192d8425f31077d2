/*
 * Gives the fuzz targets their input reader, their failure exit and the shared provider parse. A
 * reader keeps one cursor into the caller's buffer: reads move it forward and stop at the end, so
 * a target takes its selector bytes before asking for the rest. The buffer is not copied by the
 * reader and must outlive it, while the byte arrays handed out are copies.
 */
#include "fuzz_support.h"

#include "core/api/xtream_client.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace orvanel::fuzz {

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "property failed: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Static because QCoreApplication keeps a reference to argc and needs argv valid for its whole
    // life.
    static int argc = 1;
    static char name[] = "orvanel-fuzz";
    static char *argv[] = {name, nullptr};
    // Lives until the process ends: the fuzzer never returns to main's end.
    new QCoreApplication(argc, argv);
}

std::uint8_t Input::byte()
{
    return m_at < m_size ? m_data[m_at++] : 0;
}

QByteArray Input::take(std::size_t count)
{
    // The cursor never passes m_size, so the subtraction cannot wrap: asking for 23 bytes with 5
    // left gives 5.
    const std::size_t n = std::min(count, m_size - m_at);
    QByteArray out(reinterpret_cast<const char *>(m_data + m_at), static_cast<qsizetype>(n));
    m_at += n;
    return out;
}

QByteArray Input::rest()
{
    return take(m_size - m_at);
}

QString Input::restUtf16()
{
    const QByteArray bytes = rest();
    // An odd last byte is dropped: 5 bytes give 2 units, low byte first.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
    }
    return text;
}

QList<QByteArray> Input::restSplit(char separator, int limit)
{
    const QByteArray bytes = rest();
    QList<QByteArray> pieces;
    qsizetype from = 0;
    // With limit 3, "a|b|c|d" cut at '|' gives "a", "b" and "c|d". Empty input still gives one
    // empty piece.
    while (pieces.size() + 1 < limit) {
        const qsizetype at = bytes.indexOf(separator, from);
        if (at < 0)
            break;
        pieces.append(bytes.mid(from, at - from));
        from = at + 1;
    }
    pieces.append(bytes.mid(from));
    return pieces;
}

std::shared_ptr<const json::Document> parseProviderAnswer(QByteArrayView bytes)
{
    try {
        return parseXtreamJson(bytes);
    } catch (const XtreamFormatError &) {
        return nullptr;
    }
}

} // namespace orvanel::fuzz
