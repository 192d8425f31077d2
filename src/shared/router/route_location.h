#pragma once

// A navigation target as the router reads it: the path with its segments decoded once, and
// the query as a form-encoded map ("+" is a space, "%XX" an escaped byte, the last of a
// repeated key wins).

#include <QHash>
#include <QString>
#include <QStringList>

namespace orvanel {

struct RouteLocation {
    QString location; // as given
    QString path; // without query or fragment, still encoded
    QStringList segments; // decoded once
    QHash<QString, QString> query;

    static RouteLocation parse(const QString &location);
};

// Form decoding of one query component.
QString decodeQueryComponent(QStringView text);
// Percent-decoding of one path segment ("+" stays).
QString decodePathSegment(QStringView text);
// Percent-encoding of one query value (everything outside the unreserved set).
QString encodeQueryComponent(const QString &text);

} // namespace orvanel
