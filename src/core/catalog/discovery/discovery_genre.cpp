/*
 * Maps free genre texts to a fixed set of genre families and supplies what genre rails are built
 * from: labels, ranks, priorities, duplicate checks and the choice of ids. A text is normalized,
 * checked against words that are no genre, then searched for the aliases of each family in list
 * order, and the answer is cached per thread. Family keys lead back to the table for labels and
 * ranks, with a fallback for unknown keys. A separate part condenses watch history into a short
 * list of entries and a signature.
 */
#include "core/catalog/discovery/discovery_genre.h"

#include "core/catalog/title_normalizer.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"

#include <QHash>
#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvanel {

namespace {

// List order matters: a text that fits several families gets the first, so "action comedy" is
// action, not comedy. The lookups below keep pointers to these elements, so the list must not
// change after it is built.
const QList<DiscoveryGenreFamily> kFamilies = {
    {u"action"_s, u"Action"_s, u"Action"_s, 1, 2,
        {u"action"_s, u"actions"_s, u"action adventure"_s, u"action and adventure"_s, u"adventure"_s, u"adventures"_s,
            u"aventure"_s, u"aventures"_s}},
    {u"comedy"_s, u"Comédie"_s, u"Comedy"_s, 2, 1,
        {u"comedy"_s, u"comedie"_s, u"comédie"_s, u"comedies"_s, u"comédies"_s, u"humour"_s, u"humor"_s, u"sitcom"_s}},
    {u"science_fiction"_s, u"Science-fiction"_s, u"Science Fiction"_s, 3, 3,
        {u"science fiction"_s, u"sci fi"_s, u"sci-fi"_s, u"scifi"_s, u"sf"_s, u"anticipation"_s}},
    {u"thriller"_s, u"Thriller"_s, u"Thriller"_s, 5, 5, {u"thriller"_s, u"thrillers"_s, u"suspense"_s}},
    {u"animation"_s, u"Animation"_s, u"Animation"_s, 6, 4,
        {u"animation"_s, u"animated"_s, u"anime"_s, u"animé"_s, u"animés"_s, u"manga"_s, u"dessin anime"_s,
            u"dessin animé"_s}},
    {u"fantasy"_s, u"Fantastique"_s, u"Fantasy"_s, 7, 7, {u"fantasy"_s, u"fantastique"_s, u"fantasy fantastique"_s}},
    {u"family"_s, u"Famille"_s, u"Family"_s, 8, 8,
        {u"family"_s, u"famille"_s, u"familial"_s, u"kids"_s, u"children"_s, u"enfant"_s, u"enfants"_s, u"jeunesse"_s}},
    {u"horror"_s, u"Horreur"_s, u"Horror"_s, 9, 10,
        {u"horror"_s, u"horreur"_s, u"epouvante"_s, u"épouvante"_s, u"frisson"_s}},
    {u"romance"_s, u"Romance"_s, u"Romance"_s, 10, 9,
        {u"romance"_s, u"romantic"_s, u"romantique"_s, u"love"_s, u"sentimental"_s}},
    {u"documentary"_s, u"Documentaire"_s, u"Documentary"_s, 11, 11,
        {u"documentary"_s, u"documentaire"_s, u"documentaires"_s, u"docu"_s}},
    {u"crime"_s, u"Policier"_s, u"Crime"_s, 12, 12,
        {u"crime"_s, u"crimes"_s, u"policier"_s, u"policiers"_s, u"detective"_s}},
    {u"mystery"_s, u"Mystère"_s, u"Mystery"_s, 13, 13,
        {u"mystery"_s, u"mystere"_s, u"mystère"_s, u"enigme"_s, u"énigme"_s}},
    {u"drama"_s, u"Drame"_s, u"Drama"_s, 14, 14,
        {u"drama"_s, u"drame"_s, u"drames"_s, u"dramatique"_s, u"k drama"_s, u"k-drama"_s}},
    {u"war"_s, u"Guerre"_s, u"War"_s, 15, 16, {u"war"_s, u"guerre"_s, u"military"_s, u"militaire"_s}},
    {u"western"_s, u"Western"_s, u"Western"_s, 16, 18, {u"western"_s, u"westerns"_s}},
    {u"history"_s, u"Histoire"_s, u"History"_s, 17, 17,
        {u"history"_s, u"histoire"_s, u"historique"_s, u"historiques"_s}},
    {u"music"_s, u"Musique"_s, u"Music"_s, 18, 20, {u"music"_s, u"musique"_s, u"musical"_s, u"concert"_s}},
    {u"reality"_s, u"Télé-réalité"_s, u"Reality"_s, 40, 15,
        {u"reality"_s, u"reality tv"_s, u"tele realite"_s, u"télé réalité"_s, u"telerealite"_s, u"téléréalité"_s}},
    {u"talk"_s, u"Talk-show"_s, u"Talk"_s, 41, 19, {u"talk"_s, u"talk show"_s, u"talk-show"_s}},
};

// Whole texts that name a kind of list, never a genre.
const QSet<QString> kNeverGenreWords = {
    u"all"_s,
    u"ancien"_s,
    u"anciens"_s,
    u"ancienne"_s,
    u"anciennes"_s,
    u"catalog"_s,
    u"catalogue"_s,
    u"classic"_s,
    u"classics"_s,
    u"classique"_s,
    u"classiques"_s,
    u"collection"_s,
    u"collections"_s,
    u"film"_s,
    u"films"_s,
    u"movie"_s,
    u"movies"_s,
    u"new"_s,
    u"nouveaute"_s,
    u"nouveautes"_s,
    u"nouveauté"_s,
    u"nouveautés"_s,
    u"old"_s,
    u"older"_s,
    u"popular"_s,
    u"populaire"_s,
    u"recent"_s,
    u"recents"_s,
    u"récent"_s,
    u"récents"_s,
    u"serie"_s,
    u"series"_s,
    u"show"_s,
    u"shows"_s,
    u"tv"_s,
};

// Compared with the whole text, like the words above: "netflix" is no genre, but "netflix action"
// still resolves to action.
const QSet<QString> kStreamingBrands = {
    u"amazon"_s,
    u"amazon prime"_s,
    u"apple tv"_s,
    u"canal"_s,
    u"disney"_s,
    u"disney plus"_s,
    u"hbo"_s,
    u"max"_s,
    u"netflix"_s,
    u"ocs"_s,
    u"paramount"_s,
    u"prime video"_s,
};

struct PreparedFamily {
    const DiscoveryGenreFamily *family;
    QStringList comparisonAliases;
};

// Built once, on first use. The aliases pass through the same normalizeForComparison() as the
// texts they are searched in; otherwise accents or hyphens in an alias could keep it from
// matching.
const QList<PreparedFamily> &preparedFamilies()
{
    static const QList<PreparedFamily> prepared = [] {
        QList<PreparedFamily> out;
        for (const auto &family : kFamilies) {
            PreparedFamily p {&family, {}};
            for (const auto &alias : family.aliases)
                p.comparisonAliases.append(normalizeForComparison(alias));
            out.append(p);
        }
        return out;
    }();
    return prepared;
}

const QHash<QString, const DiscoveryGenreFamily *> &_familiesByKey()
{
    static const QHash<QString, const DiscoveryGenreFamily *> byKey = [] {
        QHash<QString, const DiscoveryGenreFamily *> out;
        for (const auto &family : kFamilies)
            out.insert(family.key, &family);
        return out;
    }();
    return byKey;
}

// No family has the key "adventure", whose words are aliases of action. The mapping lets that key
// still find a label and a rank.
QString _canonicalGenreFamilyKey(const QString &key)
{
    return key == u"adventure" ? u"action"_s : key;
}

// Matches whole words only: "war" is found in "war movies" but not in "warrior". Both arguments
// must already be in comparison form, with words separated by single spaces.
bool _containsGenreAlias(const QString &text, const QString &alias)
{
    if (alias.isEmpty())
        return false;
    if (text == alias)
        return true;
    if (alias.size() <= 2) {
        const auto words = QStringView(text).split(u' ');
        return std::any_of(words.begin(), words.end(), [&](QStringView w) { return w == alias; });
    }
    return text.startsWith(alias + u' ') || text.endsWith(u' ' + alias) || text.contains(u' ' + alias + u' ');
}

bool isDigitsOnly(const QString &text)
{
    // Also true for an empty text, so the caller tests emptiness apart.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isAsciiDigit(c); });
}

// Counts full resolutions on this thread. Cache hits do not pass through here, so asking for the
// same text again leaves the count unchanged.
thread_local int t_resolveCount = 0;

std::optional<QString> _resolveGenreFamilyKey(const QString &text)
{
    ++t_resolveCount;
    const QString form = normalizeForComparison(text);
    if (form.isEmpty() || isDigitsOnly(form))
        return std::nullopt;
    // Only a text made up entirely of such a word is refused: "tv" stops here, while "reality tv"
    // goes on to the aliases.
    if (kNeverGenreWords.contains(form) || kStreamingBrands.contains(form))
        return std::nullopt;
    for (const auto &prepared : preparedFamilies()) {
        for (const auto &alias : prepared.comparisonAliases) {
            if (_containsGenreAlias(form, alias))
                return prepared.family->key;
        }
    }
    return std::nullopt;
}

// Per thread: the UI thread and each pool thread keep their own, so no lock is needed.
QHash<QString, std::optional<QString>> &_genreFamilyKeyCache()
{
    thread_local QHash<QString, std::optional<QString>> cache;
    return cache;
}

// Null for an unknown key, so each caller needs a fallback. The pointer leads into the static
// table and must not be deleted.
const DiscoveryGenreFamily *familyFor(const QString &key)
{
    return _familiesByKey().value(_canonicalGenreFamilyKey(key), nullptr);
}

// Accepts a number or a decimal string, and gives 0 for anything it can't read. The history reader
// below relies on that: an id of 0 drops the entry.
std::int64_t readInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return wholeNumber(value.toDouble()).value_or(0);
    case QMetaType::QString: {
        bool ok = false;
        const auto parsed = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? parsed : 0;
    }
    default:
        return 0;
    }
}

double readDouble(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(parsed) ? parsed : 0;
    }
    default:
        return 0;
    }
}

int progressBucket(double progress)
{
    if (progress >= 0.92)
        return 4;
    if (progress >= 0.65)
        return 3;
    if (progress >= 0.35)
        return 2;
    return 1;
}

} // namespace

const QList<DiscoveryGenreFamily> &discoveryGenreFamilies()
{
    return kFamilies;
}

// The cache is keyed by the text as given and also stores "no genre". A stored none is therefore a
// hit and spares another search through the aliases.
std::optional<QString> discoveryGenreFamilyKey(const QString &text)
{
    auto &cache = _genreFamilyKeyCache();
    const auto hit = cache.constFind(text);
    if (hit != cache.constEnd()) {
        if (!hit.value())
            return std::nullopt;
        return _canonicalGenreFamilyKey(*hit.value());
    }
    auto key = _resolveGenreFamilyKey(text);
    if (key)
        key = _canonicalGenreFamilyKey(*key);
    cache.insert(text, key);
    return key;
}

QString discoveryGenreLabel(const QString &familyKey, const QString &languageTag)
{
    const auto *family = familyFor(familyKey);
    if (!family)
        return familyKey;
    // Both "fr" and "FR-ca" give the French label; tags with another beginning give the English
    // one.
    return languageTag.toLower().startsWith(u"fr") ? family->labelFr : family->labelEn;
}

int discoveryGenreEditorialRank(const QString &familyKey, DiscoveryContentKind kind)
{
    const auto *family = familyFor(familyKey);
    // Places unknown families after the known ones, whose ranks end at 41.
    if (!family)
        return 999;
    return kind == DiscoveryContentKind::series ? family->seriesRank : family->movieRank;
}

// Affinity weighs most, then the rank, then the number of titles up to 80. For affinity 0.5, rank
// 2 and 100 titles: 60 + (190 - 18) + 80 * 0.35 = 260. From rank 22 on the rank part is 0, which
// covers the 999 of unknown families.
double discoveryGenreRailPriority(
    int titleCount, const QString &familyKey, DiscoveryContentKind kind, double affinityScore)
{
    const int rank = discoveryGenreEditorialRank(familyKey, kind);
    const double rankPart = std::clamp(190.0 - 9.0 * rank, 0.0, 190.0);
    return affinityScore * 120.0 + rankPart + std::min(titleCount, 80) * 0.35;
}

// Compares the first 12 candidate ids with each accepted set and measures the overlap against the
// smaller of the two. With 12 candidates and an accepted set of 10, 7 shared ids give 0.7 and make
// a duplicate; 6 give 0.6 and do not.
bool duplicatesDiscoveryGenreRail(const QList<int> &candidateIds, const QList<QSet<int>> &acceptedRailIdSets)
{
    QSet<int> candidate;
    for (qsizetype i = 0; i < std::min<qsizetype>(12, candidateIds.size()); ++i)
        candidate.insert(candidateIds.at(i));
    // Counted after repeated ids have merged. Fewer than five distinct ids are too few to call the
    // rail a duplicate.
    if (candidate.size() < 5)
        return false;
    for (const auto &accepted : acceptedRailIdSets) {
        const auto smaller = std::min(accepted.size(), candidate.size());
        // An empty accepted set has nothing to share and would make the division below one by
        // zero.
        if (smaller <= 0)
            continue;
        qsizetype shared = 0;
        for (int id : candidate)
            shared += accepted.contains(id) ? 1 : 0;
        if (double(shared) / double(smaller) >= 0.65)
            return true;
    }
    return false;
}

// Puts ids not shown yet first and fills up with shown ones, each group in candidate order. With
// 30 candidates of which 10 are new, the rail holds those 10 and then the first 8 shown ones.
QList<int> spreadDiscoveryGenreRailIds(const QList<int> &candidateIds, const QSet<int> &shownIds)
{
    constexpr qsizetype kRailLength = 18;
    if (shownIds.isEmpty())
        return candidateIds.mid(0, kRailLength);
    QList<int> fresh;
    QList<int> repeated;
    for (int id : candidateIds) {
        if (!shownIds.contains(id)) {
            fresh.append(id);
            // Eighteen new ids fill the rail, so the remaining candidates can't change the
            // outcome.
            if (fresh.size() >= kRailLength)
                break;
        } else {
            repeated.append(id);
        }
    }
    fresh.append(repeated);
    return fresh.mid(0, kRailLength);
}

DiscoveryHistorySnapshot::DiscoveryHistorySnapshot(QString signature, QList<DiscoveryHistoryEntry> entries)
    : m_signature(std::move(signature)), m_entries(std::move(entries))
{
}

// Keeps the first usable entry per title, so the order of `maps` decides which one survives and
// which titles fall past the limit of 36. Skipped maps do not count towards that limit.
DiscoveryHistorySnapshot discoveryHistorySnapshotFromMaps(
    const QList<QVariantMap> &maps, const std::optional<QString> &type)
{
    constexpr qsizetype kMaxEntries = 36;
    QList<DiscoveryHistoryEntry> entries;
    QSet<QString> seen;
    for (const auto &map : maps) {
        if (entries.size() >= kMaxEntries)
            break;
        const QString entryType = map.value(u"type"_s).toString();
        if (entryType != u"movie" && entryType != u"series")
            continue;
        if (type && entryType != *type)
            continue;
        const auto id = readInteger(map.value(u"id"_s));
        const QString name = trimUnicode(map.value(u"name"_s).toString());
        const QString title = trimUnicode(normalizeVodTitle(name).title);
        // The upper bound must hold before the id is narrowed to int below.
        if (id <= 0 || id > std::numeric_limits<int>::max() || title.isEmpty())
            continue;
        const double progress = readDouble(map.value(u"progress"_s));
        if (progress < 0.12)
            continue;
        // The type is part of the key, so a movie and a series of the same title both stay. The
        // cleaned title is used, so names that differ only in what cleaning removes count once.
        const QString seenKey = entryType + u'\n' + normalizeForComparison(title);
        if (seen.contains(seenKey))
            continue;
        seen.insert(seenKey);
        const QString playlist = map.value(u"playlist"_s).toString().trimmed();
        // Stores the trimmed name, not the cleaned title, which serves only for the checks above.
        entries.append({int(id), name, progress, readInteger(map.value(u"timestamp"_s)), entryType,
            playlist.isEmpty() ? std::nullopt : std::optional<QString>(playlist)});
    }
    // The signature lists type, id and progress step in entry order, such as
    // "movie:42:2|series:7:4". A change of name, timestamp or playlist alone leaves it the same.
    QStringList parts;
    parts.reserve(entries.size());
    for (const auto &e : entries)
        parts.append(e.type + u':' + QString::number(e.id) + u':' + QString::number(progressBucket(e.progress)));
    return DiscoveryHistorySnapshot(parts.join(u'|'), std::move(entries));
}

namespace discovery_genre_internal {
int resolveCountOnThisThread()
{
    return t_resolveCount;
}
} // namespace discovery_genre_internal

} // namespace orvanel
