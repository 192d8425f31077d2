#pragma once

#include <QString>
#include <QStringView>

namespace orvanel::testing {

// The checkout and the build folder, followed by `relative` ("/tests/..."). They are compiled into
// one source of the test support only, so no other test source holds an absolute path and the
// compiler cache serves a clone in another folder.
QString sourcePath(QStringView relative = {});
QString binaryPath(QStringView relative = {});

} // namespace orvanel::testing
