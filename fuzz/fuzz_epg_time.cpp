// The short guide's programme times: any start and end text is read without failing; a progress
// lies within 0..1; a clock label is empty or "HH:mm"; the time text is empty exactly when the
// start has no label.

#include "fuzz_support.h"

#include "core/live/epg_time.h"

using namespace orvanel;

namespace {

bool isClockLabel(const QString &label)
{
    if (label.isEmpty())
        return true;
    return label.size() == 5 && label.at(2) == u':' && label.at(0).isDigit() && label.at(1).isDigit()
        && label.at(3).isDigit() && label.at(4).isDigit();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QString text = mode % 2 ? input.restUtf16() : QString::fromUtf8(input.rest());
    const qsizetype cut = text.indexOf(u'\n');
    const std::optional<QString> start = cut < 0 ? text : text.left(cut);
    const std::optional<QString> end = cut < 0 ? std::nullopt : std::optional<QString>(text.mid(cut + 1));

    Q_UNUSED(parseProgramTime(start));
    Q_UNUSED(parseProgramTime(end));
    // A fixed present inside the usual range, and one from the input's own start.
    const QDateTime fixed = QDateTime::fromSecsSinceEpoch(1'765'800'000);
    for (const QDateTime &now : {fixed, parseProgramTime(start).value_or(fixed)}) {
        if (const std::optional<double> progress = programProgress(start, end, now))
            FUZZ_CHECK(*progress >= 0 && *progress <= 1);
    }
    const QString from = clockLabel(start);
    const QString to = clockLabel(end);
    FUZZ_CHECK(isClockLabel(from) && isClockLabel(to));
    const QString label = programTimeLabel(start, end);
    FUZZ_CHECK(label.isEmpty() == from.isEmpty());
    FUZZ_CHECK(label == from || label == from + QStringLiteral(" - ") + to);
    return 0;
}
