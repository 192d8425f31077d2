/*
 * Splits dotted versions into numbers and compares them part by part, so 1.10 ranks above 1.9,
 * which a text comparison would reverse. The beta test uses the same digit reader. The built
 * version comes from two macros that fall back to zeros when the build defines none.
 */
#include "core/app_info/app_version.h"

#include <QStringList>

#include <algorithm>

#ifndef ORVANEL_APP_VERSION
#define ORVANEL_APP_VERSION "0.0.0"
#endif
#ifndef ORVANEL_BUILD_NUMBER
#define ORVANEL_BUILD_NUMBER "0"
#endif

namespace orvanel {
namespace {

// The leading decimal digits of the trimmed part; 0 without any (or when they overflow).
qint64 leadingNumber(const QString &part)
{
    const QString trimmed = part.trimmed();
    qsizetype digits = 0;
    // Only ASCII digits count: "3-rc1" gives 3 and "rc1" gives 0.
    while (digits < trimmed.size() && trimmed.at(digits) >= u'0' && trimmed.at(digits) <= u'9')
        ++digits;
    if (digits == 0)
        return 0;
    bool ok = false;
    const qint64 value = trimmed.left(digits).toLongLong(&ok);
    return ok ? value : 0;
}

QList<qint64> versionNumbers(const QString &version)
{
    QList<qint64> numbers;
    for (const QString &part : version.split(u'.'))
        numbers.append(leadingNumber(part));
    return numbers;
}

} // namespace

bool AppVersion::isBeta() const
{
    // Splitting an empty text still gives one empty part, so constFirst has an element to read.
    return leadingNumber(version.split(u'.').constFirst()) < 1;
}

int compareAppVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = versionNumbers(a);
    const QList<qint64> right = versionNumbers(b);
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        // "1.4" against "1.4.2" compares 0 with 2 in the third round and gives -1.
        const qint64 x = i < left.size() ? left.at(i) : 0;
        const qint64 y = i < right.size() ? right.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

AppVersion builtAppVersion()
{
    return {QStringLiteral(ORVANEL_APP_VERSION), QStringLiteral(ORVANEL_BUILD_NUMBER)};
}

} // namespace orvanel
