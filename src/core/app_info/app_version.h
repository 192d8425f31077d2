#pragma once

// The installed application's version and build number, and how two dotted versions compare.

#include <QString>

namespace orvanel {

struct AppVersion {
    QString version; // dotted, e.g. 1.4.2
    QString buildNumber;

    // The major number (the first dotted part, 0 when it is not a number) is below 1.
    bool isBeta() const;
    bool operator==(const AppVersion &) const = default;
};

// -1, 0 or 1 as `a` is older than, equal to or newer than `b`. Each dotted part counts by its
// leading digits (none: 0) and a missing part counts 0, so "1.2" equals "1.2.0".
int compareAppVersions(const QString &a, const QString &b);

// The version and build number this binary was built with.
AppVersion builtAppVersion();

} // namespace orvanel
