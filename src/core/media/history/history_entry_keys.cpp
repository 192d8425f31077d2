/*
 * Turns a history entry's name into the title keys it may stand for, and gives a cheap test of
 * which catalog names are worth comparing with them. entryTitleKeys builds each key through
 * entryKey, and mayName then filters catalog names by those keys before a caller makes the exact
 * comparison.
 */
#include "core/media/history/history_entry_keys.h"

#include "core/media/history/history_entry.h"

namespace orvanel::history_keys {

namespace {

using history_entry::integerOf;
namespace keys = history_entry;

const QString kEpisodeSeparator = QStringLiteral(" - ");

} // namespace

QString textOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

EntryKey entryKey(const QString &name)
{
    EntryKey out {titleComparisonKey(name), {}};
    for (const QStringView word : QStringView(out.title.key).split(u' ')) {
        if (word.size() > out.longestWord.size())
            out.longestWord = word.toString();
    }
    return out;
}

QList<EntryKey> entryTitleKeys(const QVariantMap &entry)
{
    const QString name = textOf(entry.value(keys::name)).trimmed();
    if (name.isEmpty() || history_entry::isPlaceholderName(name, integerOf(entry.value(keys::id))))
        return {};
    QList<EntryKey> out;
    const auto add = [&out](const QString &text) {
        EntryKey key = entryKey(text);
        // An empty key is dropped: its empty longest word is contained in every catalog name, so
        // mayName would filter nothing.
        if (!key.title.key.isEmpty())
            out.append(std::move(key));
    };
    add(name);
    if (textOf(entry.value(keys::type)) == keys::series) {
        // "Show - Part - Pilot" gives the whole name, then "Show", then "Show - Part", since a
        // show's own name may hold the separator.
        for (qsizetype at = name.indexOf(kEpisodeSeparator); at > 0; at = name.indexOf(kEpisodeSeparator, at + 1))
            add(name.left(at));
    }
    return out;
}

bool mayName(const QList<EntryKey> &entryKeys, const QString &catalogName)
{
    for (const EntryKey &key : entryKeys) {
        if (catalogName.contains(key.longestWord, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<QString> extensionOf(const Movie &movie)
{
    if (!movie.containerExtension)
        return std::nullopt;
    const QString ext = movie.containerExtension->trimmed();
    if (ext.isEmpty() || ext.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return ext;
}

} // namespace orvanel::history_keys
