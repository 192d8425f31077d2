/*
 * Turns catalog dates and years into numbers, weighs watch-history entries, and builds the genre
 * rails of a discovery page. The rail builder groups candidates into one bucket per family, leaves
 * out small buckets and sorts the rest by priority. It then handles the families in that order.
 * Each accepted rail updates the shown ids and the remembered id sets, which decide what later
 * families can offer, so changing the family order can change the content of the rails as well as
 * their places.
 */
#include "core/catalog/discovery/discovery_rail_picking.h"

#include "core/catalog/discovery/vod_discovery_ranking.h"
#include "core/utils/json.h"
#include "core/utils/text.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace orvanel {

namespace {

// The comparison is strict: 1'700'000'000'000 is divided down to 1'700'000'000 seconds, while
// exactly 100'000'000'000 is still taken as seconds.
constexpr std::int64_t kMillisecondsFrom = 100'000'000'000LL;
constexpr int kDuplicateWindow = 12;
constexpr int kShownPerRail = 8;
// Applied twice: to the distinct members of a bucket before sorting, and again to the ids left
// after spreading.
constexpr int kMinRail = 8;
constexpr int kMaxRails = 8;

} // namespace

std::optional<std::int64_t> _catalogDateScore(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString text = trimUnicode(*value);
    if (text.isEmpty() || text.compare(u"null", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // Integers are tried before dates, so a bare "2024" comes back as 2024, the same number a year
    // fallback would give. Zero and negative integers fall through to the date parsing, which
    // rejects them.
    bool isInteger = false;
    const qlonglong number = text.toLongLong(&isInteger);
    if (isInteger && number > 0)
        return number > kMillisecondsFrom ? number / 1000 : number;
    QString iso = text;
    // "2024-01-15 10:30:00" becomes "2024-01-15T10:30:00", the separator ISO parsing expects. Only
    // the first space is replaced.
    if (const qsizetype space = iso.indexOf(u' '); space > 0)
        iso[space] = u'T';
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        // When the date-time parse fails, a readable date still counts, from the start of that day
        // in local time.
        const QDate date = QDate::fromString(iso, Qt::ISODate);
        if (date.isValid())
            parsed = date.startOfDay();
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toSecsSinceEpoch();
}

std::optional<int> discoveryYearFrom(std::initializer_list<const std::optional<QString> *> texts)
{
    // The pattern has no word boundaries, so it takes the first match even inside a longer text:
    // "2019-05-03" gives 2019.
    static const QRegularExpression pattern(QStringLiteral("(19|20)\\d{2}"));
    // Null pointers and empty optionals are skipped, and a text without a match passes the search
    // on to the next one, so callers list their preferred source first.
    for (const std::optional<QString> *text : texts) {
        if (!text || !*text)
            continue;
        const QRegularExpressionMatch match = pattern.match(**text);
        if (match.hasMatch())
            return match.captured(0).toInt();
    }
    return std::nullopt;
}

double discoveryHistoryWeight(double progress, qsizetype position)
{
    // Progress below 0.12 keeps this base weight, so even a barely started title counts a little.
    // For example, progress 0.7 at position 5 gives 2.4 / 1.4, about 1.71.
    double weight = 0.45;
    if (progress >= 0.9)
        weight = 3;
    else if (progress >= 0.65)
        weight = 2.4;
    else if (progress >= 0.35)
        weight = 1.7;
    else if (progress >= 0.12)
        weight = 1.1;
    return weight / (1 + 0.08 * static_cast<double>(position));
}

QString _discoveryCategoryNamesJson(const DiscoveryCategoryNames &categoryNames)
{
    // QMap iterates in UTF-16 code-unit order: "10" before "2".
    json::Writer writer;
    // This text becomes part of the disk signature, so equal names must give equal bytes whatever
    // order they were inserted in.
    writer.startObject();
    for (auto it = categoryNames.cbegin(); it != categoryNames.cend(); ++it)
        writer.key(it.key()).value(it.value());
    writer.endObject();
    return writer.text();
}

QList<VodGenreRailIds> pickDiscoveryGenreRails(const QList<GenreRailCandidate> &candidates,
    const QHash<QString, double> &affinity, const QString &language, DiscoveryContentKind kind)
{
    // The candidates of one family. Members are kept as indexes so that scores and ids can be
    // looked up later without copying candidates.
    struct Bucket {
        QString key;
        QList<qsizetype> members; // indexes into candidates
        QSet<std::int64_t> ids;
    };
    QList<Bucket> buckets;
    QHash<QString, qsizetype> bucketOf;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        for (const QString &family : candidates.at(i).families) {
            // The hash holds positions rather than pointers because appending to the list may move
            // the buckets. The reference below is taken only after any append.
            qsizetype b = bucketOf.value(family, -1);
            if (b < 0) {
                b = buckets.size();
                bucketOf.insert(family, b);
                buckets.append(Bucket {family, {}, {}});
            }
            Bucket &bucket = buckets[b];
            // A candidate may name the same family twice, and two candidates may share an id. The
            // first one wins, so the member count is a count of distinct titles.
            if (bucket.ids.contains(candidates.at(i).id))
                continue;
            bucket.ids.insert(candidates.at(i).id);
            bucket.members.append(i);
        }
    }

    struct Family {
        qsizetype bucket;
        double priority;
        int rank;
        qsizetype size;
        QString key;
    };
    std::vector<Family> families;
    for (qsizetype b = 0; b < buckets.size(); ++b) {
        const Bucket &bucket = buckets.at(b);
        if (bucket.members.size() < kMinRail)
            continue;
        const int size = static_cast<int>(bucket.members.size());
        families.push_back({b, discoveryGenreRailPriority(size, bucket.key, kind, affinity.value(bucket.key, 0)),
            discoveryGenreEditorialRank(bucket.key, kind), bucket.members.size(), bucket.key});
    }
    // Family keys are unique among the buckets, so the last comparison settles any remaining tie
    // and the order does not depend on the input order.
    std::sort(families.begin(), families.end(), [](const Family &a, const Family &b) {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.size != b.size)
            return a.size > b.size;
        return a.key < b.key;
    });

    QList<VodGenreRailIds> rails;
    QSet<int> shown;
    QList<QSet<int>> earlier;
    for (const Family &family : families) {
        const Bucket &bucket = buckets.at(family.bucket);
        std::vector<qsizetype> ordered(bucket.members.cbegin(), bucket.members.cend());
        // Ids are unique within a bucket, so the smaller id gives equal scores a fixed order.
        std::sort(ordered.begin(), ordered.end(), [&](qsizetype a, qsizetype b) {
            const GenreRailCandidate &x = candidates.at(a);
            const GenreRailCandidate &y = candidates.at(b);
            if (x.editorialScore != y.editorialScore)
                return x.editorialScore > y.editorialScore;
            return x.id < y.id;
        });
        // The rail rules work on 32-bit ids; catalog ids fit.
        QList<int> ids;
        ids.reserve(static_cast<qsizetype>(ordered.size()));
        for (qsizetype index : ordered)
            ids.append(static_cast<int>(candidates.at(index).id));
        const QList<int> spread = spreadDiscoveryGenreRailIds(ids, shown);
        // A rejected family leaves both the shown ids and the earlier sets untouched, so the next
        // family is judged as if this one had not been tried.
        if (spread.size() < kMinRail || duplicatesDiscoveryGenreRail(spread, earlier))
            continue;
        rails.append(VodGenreRailIds {
            discoveryGenreLabel(bucket.key, language), QList<std::int64_t>(spread.cbegin(), spread.cend())});
        earlier.append(
            QSet<int>(spread.cbegin(), spread.cbegin() + std::min<qsizetype>(spread.size(), kDuplicateWindow)));
        // Only the leading ids count as shown. In a rail of 18, the ids from the ninth on still
        // count as fresh for later rails unless an earlier rail already marked them.
        for (qsizetype i = 0; i < spread.size() && i < kShownPerRail; ++i)
            shown.insert(spread.at(i));
        if (rails.size() >= kMaxRails)
            break;
    }
    return rails;
}

} // namespace orvanel
