#pragma once

// What the title rule compares, shared by the walk over the catalog lists and the title index.

#include "core/catalog/title_key.h"
#include "core/models/movie.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace orvanel::history_keys {

// A name's title key and the longest word of its key: a catalog name that lacks that word
// cannot give the same key, so a lookup by name cleans only the names that hold it.
struct EntryKey {
    TitleKey title;
    QString longestWord;
};

QString textOf(const QVariant &value);

EntryKey entryKey(const QString &name);

// What the entry's name may stand for: the whole name and, for an episode ("Show - Pilot"),
// the show's part before each " - ". Nothing for a blank or placeholder name.
QList<EntryKey> entryTitleKeys(const QVariantMap &entry);

// The catalog name may give one of the keys (it holds the longest word of one of them).
bool mayName(const QList<EntryKey> &entryKeys, const QString &catalogName);

// The film's container, none when the provider gives none or "null".
std::optional<QString> extensionOf(const Movie &movie);

} // namespace orvanel::history_keys
