#pragma once

// Runs SQL on a database file through a second connection: what another process or an older build
// would have done to the store.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

#include <sqlite3.h>

namespace orvanel::testing {

inline void execOnFile(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    QVERIFY(sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

} // namespace orvanel::testing
