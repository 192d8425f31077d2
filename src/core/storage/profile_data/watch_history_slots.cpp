/*
 * Finds, places and compares the history entries that share one type and id. entriesOfId gathers
 * the candidates from the box, pick chooses the one a change means by playlist, title and age, and
 * freeKey gives a place when none fits. The functions only read the box and take no lock, so a
 * caller that writes on their result has to hold the history lock from the lookup to the write.
 */
#include "core/storage/profile_data/watch_history_slots.h"

#include "core/catalog/title_key.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/whole_number.h"

namespace orvanel::history_slots {

namespace {

// These field names must match the ones the history store writes, or entries would seem to have no
// name, playlist or time.
const QString kType = QStringLiteral("type");
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kPlaylist = QStringLiteral("playlist");
const QString kTimestamp = QStringLiteral("timestamp");
const QString kSeries = QStringLiteral("series");
const QString kEpisodeSeparator = QStringLiteral(" - ");

// An absent field, a null one and a value with no text form all come out as empty text.
QString textOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// A number truncated to an integer (a numeric text too); 0 for anything else.
qint64 integerOf(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? wholeNumber(number).value_or(0) : 0;
}

// What a name may stand for: the whole name and, for an episode ("Show - Pilot"), the show's part
// before each " - ".
QList<TitleKey> titleKeysOf(const QString &type, const QString &name)
{
    QList<TitleKey> out;
    const auto add = [&out](const QString &text) {
        TitleKey key = titleComparisonKey(text);
        if (!key.key.isEmpty())
            out.append(std::move(key));
    };
    const QString trimmed = name.trimmed();
    add(trimmed);
    if (type == kSeries) {
        // Each separator adds the text before it, since a show's own name may contain one: "Show -
        // Part 1 - Pilot" adds "Show" and then "Show - Part 1" beside the whole name.
        for (qsizetype at = trimmed.indexOf(kEpisodeSeparator); at > 0; at = trimmed.indexOf(kEpisodeSeparator, at + 1))
            add(trimmed.left(at));
    }
    return out;
}

bool isNewer(const QVariantMap &a, const QVariantMap &b)
{
    return timestampOf(a) > timestampOf(b);
}

} // namespace

std::optional<QString> playlistOf(const QVariantMap &entry)
{
    const QString text = textOf(entry.value(kPlaylist)).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

qint64 timestampOf(const QVariantMap &entry)
{
    const QVariant value = entry.value(kTimestamp);
    // Unlike an id in integerOf, a time stored as text is not converted: it counts as 0 and so as
    // the oldest.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return wholeNumber(value.toDouble()).value_or(0);
    default:
        return 0;
    }
}

QList<StoredEntry> entriesOfId(const Box &box, const QString &prefix, const QString &type, qint64 id)
{
    const QString base = prefix + WatchHistoryStore::entryKey(type, id);
    QList<StoredEntry> out;
    for (const QString &key : box.keysWithPrefix(base)) {
        // "movie_12" is a prefix of "movie_123" too.
        if (key.size() != base.size() && key.at(base.size()) != u'@')
            continue;
        const auto value = box.get(key);
        if (value && value->typeId() == QMetaType::QVariantMap)
            out.append(StoredEntry {key, value->toMap()});
    }
    return out;
}

QString freeKey(
    const Box &box, const QString &prefix, const QString &type, qint64 id, const std::optional<QString> &playlist)
{
    const QString base = prefix + WatchHistoryStore::entryKey(type, id);
    if (!box.contains(base))
        return base;
    // Without a playlist the "@" is still added: with "movie_12" taken the next keys are
    // "movie_12@", "movie_12@#2" and so on. entriesOfId relies on that "@" to find them again.
    const QString after = base + u'@' + playlist.value_or(QString());
    if (!box.contains(after))
        return after;
    for (int n = 2;; ++n) {
        const QString numbered = after + u'#' + QString::number(n);
        if (!box.contains(numbered))
            return numbered;
    }
}

bool saysNoTitle(const QVariantMap &entry)
{
    const QString name = textOf(entry.value(kName)).trimmed();
    // The number comes from the entry itself: "Movie 12" is a placeholder under id 12 but a real
    // name under id 13.
    const QString id = QString::number(integerOf(entry.value(kId)));
    return name.isEmpty() || name == QStringLiteral("Movie ") + id || name == QStringLiteral("Episode ") + id;
}

bool namesSameTitle(const QVariantMap &entry, const QString &name)
{
    const QString type = textOf(entry.value(kType));
    const QList<TitleKey> stored = titleKeysOf(type, textOf(entry.value(kName)));
    const QList<TitleKey> given = titleKeysOf(type, name);
    // Names that give nothing to compare count as the same title, so a play refreshes such an
    // entry instead of adding a second one beside it.
    if (saysNoTitle(entry) || stored.isEmpty() || given.isEmpty())
        return true;
    for (const TitleKey &a : stored) {
        for (const TitleKey &b : given) {
            if (sameTitleKey(a, b))
                return true;
        }
    }
    return false;
}

bool writtenUnder(const QVariantMap &entry, const std::optional<QString> &playlist)
{
    if (!playlist)
        return true;
    const std::optional<QString> own = playlistOf(entry);
    // An empty filter accepts only entries that name no playlist; any other text has to equal the
    // entry's trimmed playlist.
    return playlist->isEmpty() ? !own : own == playlist;
}

std::optional<StoredEntry> pick(const QList<StoredEntry> &entries, const std::optional<QString> &playlist,
    const std::function<bool(const QVariantMap &)> &sameTitle)
{
    const auto newestOf = [&entries](const std::function<bool(const QVariantMap &)> &accepts) {
        const StoredEntry *best = nullptr;
        for (const StoredEntry &stored : entries) {
            // Only a strictly newer entry replaces the best so far, so with equal times the first
            // in the list wins.
            if (accepts(stored.entry) && (!best || isNewer(stored.entry, best->entry)))
                best = &stored;
        }
        return best ? std::optional<StoredEntry>(*best) : std::nullopt;
    };
    const auto titleAccepts = [&sameTitle](const QVariantMap &entry) { return !sameTitle || sameTitle(entry); };
    // An entry of the asked playlist wins without the title test, because an id is unique within
    // its playlist. A renamed title therefore keeps its entry.
    if (playlist && !playlist->isEmpty()) {
        if (auto own = newestOf([&](const QVariantMap &entry) { return writtenUnder(entry, playlist); }))
            return own;
    }
    // With a playlist given, only entries naming none are left to choose from, so another
    // playlist's entry is not taken. With none given, the filter stays open to every entry.
    const std::optional<QString> among = playlist ? std::optional<QString>(QString()) : std::nullopt;
    return newestOf([&](const QVariantMap &entry) { return writtenUnder(entry, among) && titleAccepts(entry); });
}

} // namespace orvanel::history_slots
