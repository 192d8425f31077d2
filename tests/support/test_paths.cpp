/*
 * Appends a caller's suffix to folder paths fixed at compile time.
 */
#include "test_paths.h"

namespace orvanel::testing {

QString sourcePath(QStringView relative)
{
    // No separator is inserted, so `relative` must start with its own slash.
    QString path = QStringLiteral(ORVANEL_SOURCE_DIR);
    path.append(relative);
    return path;
}

QString binaryPath(QStringView relative)
{
    QString path = QStringLiteral(ORVANEL_BINARY_DIR);
    path.append(relative);
    return path;
}

} // namespace orvanel::testing
