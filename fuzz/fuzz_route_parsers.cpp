// Router locations and the player route: any location parses; a query value survives its
// encoding; a player route request read back through its location keeps its fields.

#include "fuzz_support.h"

#include "player_route.h"
#include "route_location.h"

using namespace orvanel;

// Treats the same text in two ways: first as a location to parse and read as player arguments,
// then as the lines of a player request that is written to a location and parsed back. The first
// way only has to return; the second compares the leading segment, the type and the id.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QString text = mode % 2 ? input.restUtf16() : QString::fromUtf8(input.rest());

    const RouteLocation location = RouteLocation::parse(text);
    Q_UNUSED(decodePathSegment(text));
    Q_UNUSED(decodeQueryComponent(text));
    // Segment 0 is passed over without a check, so the player reader also meets locations of other
    // routes; a missing segment reads as an empty string.
    const QString type = location.segments.value(1);
    const QString id = location.segments.value(2);
    const PlayerRouteArgs args
        = readPlayerRouteArgs(type, id, location.query, QVariant(), [] { return QStringLiteral("ts"); });
    Q_UNUSED(args.toVariantMap());

    // Well-formed text (no lone surrogates) survives the query encoding.
    const QString wellFormed = QString::fromUtf8(text.toUtf8());
    if (wellFormed == text)
        FUZZ_CHECK(decodeQueryComponent(encodeQueryComponent(text)) == text);

    // The cleaned text is used here because a lone surrogate has no UTF-8 form and could not come
    // back unchanged from a percent-encoded location.
    const QStringList parts = wellFormed.split(u'\n');
    PlayerRouteRequest request;
    // Parity chose the text decoding and the remainder by 3 chooses the type, so all six pairs
    // occur: mode 4 is UTF-8 with "movie".
    request.type = mode % 3 == 0 ? QStringLiteral("live")
        : mode % 3 == 1          ? QStringLiteral("movie")
                                 : QStringLiteral("series");
    request.id = parts.value(0);
    request.extension = parts.value(1);
    request.title = parts.value(2);
    // The poster stays at its default unless a fourth line exists, so requests with and without
    // one are built.
    if (parts.size() > 3)
        request.poster = parts.value(3);
    request.resumeMs = static_cast<qint64>(mode) * 1000;
    const RouteLocation back = RouteLocation::parse(playerRouteLocation(request));
    FUZZ_CHECK(back.segments.value(0) == QStringLiteral("player"));
    FUZZ_CHECK(back.segments.value(1) == request.type);
    // An empty id or one with a slash is still built and parsed above, but its segment is not
    // compared.
    if (!request.id.isEmpty() && !request.id.contains(u'/'))
        FUZZ_CHECK(back.segments.value(2) == request.id);
    return 0;
}
