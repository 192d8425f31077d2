#pragma once

// What the refresh tests read back: generated provider catalogs, file lines, leftover
// temporary files.

#include "catalog_generator.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QStringList>

namespace orvanel::testing {

// Each kind's rows dealt over `categories` categories.
inline XtreamCatalog refreshTestCatalog(int channels, int movies, int series, int categories)
{
    CatalogGeneratorOptions options;
    options.channels = channels;
    options.movies = movies;
    options.series = series;
    options.categories = categories;
    return generateCatalog(options);
}

// The file's lines without their line feeds; none when it cannot be read.
inline QList<QByteArray> linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every ".tmp" file below `dir`.
inline QStringList temporaryFiles(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, {QStringLiteral("*.tmp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

} // namespace orvanel::testing
