#pragma once

// Reals at and past the ends of the int64 range, as a damaged store, a foreign writer or the
// player may hand them over, each with the whole number a reader may take from it (none: no
// int64 holds it). The readers' tables build their rows from these.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <limits>
#include <optional>

namespace orvanel::testing {

struct WholeNumberCase {
    const char *name;
    double number;
    std::optional<qint64> whole;
};

inline const QList<WholeNumberCase> &wholeNumberCases()
{
    static const QList<WholeNumberCase> cases {
        {"far past the range", 1e300, std::nullopt},
        {"far below the range", -1e300, std::nullopt},
        {"2^63", 9223372036854775808.0, std::nullopt},
        {"just inside the range", 9223372036854774784.0, qint64(9223372036854774784LL)},
        {"lowest int64", -9223372036854775808.0, std::numeric_limits<qint64>::min()},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {"infinity", std::numeric_limits<double>::infinity(), std::nullopt},
        {"minus infinity", -std::numeric_limits<double>::infinity(), std::nullopt},
    };
    return cases;
}

// JSON has no NaN or infinity: the finite cases, with the number written so that it reads back
// exactly.
inline QByteArray jsonNumber(double number)
{
    return QByteArray::number(number, 'g', 17);
}

} // namespace orvanel::testing
