/*
 * Finds the genre families a profile watches most and picks catalog titles to recommend in them,
 * with JSON in and JSON out. The write...Item functions put catalog titles and history entries
 * into the message, and _homeGenreComputationInBackground reads them back under the same keys.
 * Movies and series run through parallel steps: history entries are matched to catalog records,
 * the families of the matches are counted, the counts are ranked, and the two leading families are
 * filled with the best scoring titles. The scoring steps also collect the watched ids, which the
 * recommendation scores need, so counting has to come before picking. Bad or absent input falls
 * back to empty or zero values instead of stopping the run.
 */
#include "core/media/discovery/home_genre_computation.h"

#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/discovery/discovery_genre.h"
#include "core/catalog/discovery/discovery_rail_picking.h"
#include "core/catalog/discovery/genre_labels.h"
#include "core/catalog/title_normalizer.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {

// One word list serves both the label splitting and the single label cleaning below, so the two
// agree on what is not a genre. It is built on the first call and only read afterwards.
const GenreNoiseWords &homeNoiseWords()
{
    static const GenreNoiseWords words {
        {QStringLiteral("all"), QStringLiteral("catalog"), QStringLiteral("category"), QStringLiteral("en"),
            QStringLiteral("film"), QStringLiteral("films"), QStringLiteral("fr"), QStringLiteral("hd"),
            QStringLiteral("movie"), QStringLiteral("movies"), QStringLiteral("serie"), QStringLiteral("series"),
            QStringLiteral("show"), QStringLiteral("shows"), QStringLiteral("tv"), QStringLiteral("uhd"),
            QStringLiteral("vf"), QStringLiteral("vod"), QStringLiteral("vostfr"), QStringLiteral("4k")}};
    return words;
}

// A movie as read from the message. A missing or unreadable id is 0, and an optional field is
// empty when its value was absent, null, blank or the text "null".
struct MovieRecord {
    std::int64_t id = 0;
    QString name;
    // Present only when above 0, so a stored 0 counts as unrated and lets rating5based decide.
    std::optional<double> rating;
    std::optional<QString> rating5based;
    std::optional<QString> added;
    std::optional<QString> genre;
    std::optional<QString> categoryId;
    std::optional<QString> releaseDate;
    std::optional<QString> year;
    std::optional<std::int64_t> tmdbId;
};

// Unlike a movie's, the rating stays text here and is parsed only when the show is scored. There
// is no added date, so a show's date comes from releaseDate or year.
struct SeriesRecord {
    std::int64_t id = 0;
    QString name;
    std::optional<QString> rating;
    std::optional<QString> genre;
    std::optional<QString> categoryId;
    std::optional<QString> releaseDate;
    std::optional<QString> year;
    std::optional<std::int64_t> tmdbId;
};

using CategoryNames = QHash<QString, QString>;

// The text form of any value ("" when absent or null).
QString textOf(const json::Value *value)
{
    if (!value || value->IsNull())
        return {};
    if (value->IsString())
        return json::toQString(*value);
    // Integers are tried before the general number case, which goes through double and could lose
    // digits of a large id.
    if (value->IsInt64())
        return QString::number(value->GetInt64());
    if (value->IsUint64())
        return QString::number(value->GetUint64());
    // The shortest text that reads back as the same double, so 7.5 gives "7.5" and not a long tail
    // of digits.
    if (value->IsNumber())
        return QString::number(value->GetDouble(), 'g', QLocale::FloatingPointShortest);
    if (value->IsBool())
        return value->GetBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Arrays and objects become their JSON text.
    return QString::fromUtf8(json::serialize(*value));
}

// Anything but an array gives an empty list, and items that are not objects are skipped. Catalog
// order and repeated ids are kept, because the later steps let the first record win.
QList<MovieRecord> readMovies(const json::Value *list)
{
    QList<MovieRecord> out;
    if (!list || !list->IsArray())
        return out;
    out.reserve(list->Size());
    for (const json::Value &item : list->GetArray()) {
        if (!item.IsObject())
            continue;
        MovieRecord r;
        r.id = _readIntValue(json::member(item, "id"));
        r.name = textOf(json::member(item, "name"));
        r.rating = _readNullableDoubleValue(json::member(item, "rating"));
        r.tmdbId = _readNullableIntValue(json::member(item, "tmdbId"));
        r.rating5based = _readNullableString(json::member(item, "rating5based"));
        r.added = _readNullableString(json::member(item, "added"));
        r.genre = _readNullableString(json::member(item, "genre"));
        r.categoryId = _readNullableString(json::member(item, "categoryId"));
        r.releaseDate = _readNullableString(json::member(item, "releaseDate"));
        r.year = _readNullableString(json::member(item, "year"));
        out.append(std::move(r));
    }
    return out;
}

QList<SeriesRecord> readSeries(const json::Value *list)
{
    QList<SeriesRecord> out;
    if (!list || !list->IsArray())
        return out;
    out.reserve(list->Size());
    for (const json::Value &item : list->GetArray()) {
        if (!item.IsObject())
            continue;
        SeriesRecord r;
        r.id = _readIntValue(json::member(item, "id"));
        r.name = textOf(json::member(item, "name"));
        r.tmdbId = _readNullableIntValue(json::member(item, "tmdbId"));
        r.rating = _readNullableString(json::member(item, "rating"));
        r.genre = _readNullableString(json::member(item, "genre"));
        r.categoryId = _readNullableString(json::member(item, "categoryId"));
        r.releaseDate = _readNullableString(json::member(item, "releaseDate"));
        r.year = _readNullableString(json::member(item, "year"));
        out.append(std::move(r));
    }
    return out;
}

// Keys and category ids both end up as text, so a movie whose categoryId is the number 12 finds
// the key "12". A key given twice keeps its last name.
CategoryNames readCategories(const json::Value *map)
{
    CategoryNames out;
    if (!map || !map->IsObject())
        return out;
    for (auto it = map->MemberBegin(); it != map->MemberEnd(); ++it)
        out.insert(json::toQString(it->name), textOf(&it->value));
    return out;
}

// Entries keep the order of the message, which decides the order of the watched ids in the result.
QList<HomeGenreHistoryItem> readHistory(const json::Value *list)
{
    QList<HomeGenreHistoryItem> out;
    if (!list || !list->IsArray())
        return out;
    for (const json::Value &item : list->GetArray()) {
        if (!item.IsObject())
            continue;
        out.append({textOf(json::member(item, "type")), _readIntValue(json::member(item, "id")),
            _readIntValue(json::member(item, "seriesId")), textOf(json::member(item, "name")),
            _readDoubleValue(json::member(item, "progress"))});
    }
    return out;
}

// Families of a title: its own genre's labels, else its category's name.
QStringList familiesOf(
    const std::optional<QString> &genre, const std::optional<QString> &categoryId, const CategoryNames &categories)
{
    QStringList labels = home_genre::_genreLabelsFrom(genre);
    // The category steps in only when the genre gives no label at all. A genre with labels that
    // belong to no known family still blocks it, and the title then has no family.
    if (labels.isEmpty() && categoryId) {
        const auto it = categories.constFind(*categoryId);
        if (it != categories.cend())
            labels = home_genre::_genreLabelsFrom(it.value());
    }
    return home_genre::_genreFamilies(labels);
}

// History names and catalog names must both go through this function, or equal titles would not
// compare equal.
QString titleKey(const QString &name)
{
    return normalizeForComparison(normalizeVodTitle(name).title);
}

// Catalog titles by id, and by title key (the first title in catalog order owns a key). The
// title keys are worked out only when a history entry is not found by id: normalising every
// name of a large catalog is most of the scan's cost.
template<typename Record> class CatalogIndex {
public:
    // The index keeps a reference to the list and stores positions in it, so the list must outlive
    // the index and stay unchanged while it is used. With a repeated id the first record is kept.
    explicit CatalogIndex(const QList<Record> &records) : m_records(records)
    {
        m_byId.reserve(records.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (!m_byId.contains(records.at(i).id))
                m_byId.insert(records.at(i).id, i);
        }
    }
    // Gives the position in the list, or -1 when the id is unknown.
    qsizetype byId(std::int64_t id) const { return m_byId.value(id, -1); }
    qsizetype byTitle(const QString &key)
    {
        // Names that normalise to nothing must not match one another, so an empty key finds
        // nothing, and it does not trigger the costly build either.
        if (key.isEmpty())
            return -1;
        // A separate flag, because an empty hash can also mean that no record had a usable title;
        // testing the hash would then repeat the whole scan on each lookup.
        if (!m_titlesBuilt) {
            m_titlesBuilt = true;
            for (qsizetype i = 0; i < m_records.size(); ++i) {
                const QString own = titleKey(m_records.at(i).name);
                if (!own.isEmpty() && !m_byTitle.contains(own))
                    m_byTitle.insert(own, i);
            }
        }
        return m_byTitle.value(key, -1);
    }

private:
    const QList<Record> &m_records;
    QHash<std::int64_t, qsizetype> m_byId;
    QHash<QString, qsizetype> m_byTitle;
    bool m_titlesBuilt = false;
};

// The outcome of matching history to the catalog. The list and the set hold the same ids: the list
// keeps the order for the output, the set makes the lookups of the scoring fast. Adding through
// addWatched keeps them in step.
struct Counts {
    QHash<QString, int> byFamily;
    QList<std::int64_t> watchedIds; // order of first appearance
    QSet<std::int64_t> watched;

    void addWatched(std::int64_t id)
    {
        if (!watched.contains(id)) {
            watched.insert(id);
            watchedIds.append(id);
        }
    }
};

// A movie adds 1 to each of its families however often it appears in the history, so rewatching
// does not raise a genre.
Counts scoreMovieGenres(
    const QList<HomeGenreHistoryItem> &history, const QList<MovieRecord> &movies, const CategoryNames &categories)
{
    CatalogIndex<MovieRecord> index(movies);
    Counts counts;
    for (const HomeGenreHistoryItem &entry : history) {
        // The negated comparison turns away NaN as well as negative progress. A progress of 0
        // still counts.
        if (entry.type != u"movie" || entry.id < 1 || !(entry.progress >= 0))
            continue;
        // The id is tried first; the title catches entries whose id the catalog does not hold.
        qsizetype at = index.byId(entry.id);
        if (at < 0)
            at = index.byTitle(titleKey(entry.name));
        if (at < 0)
            continue;
        const MovieRecord &movie = movies.at(at);
        // Tested with the catalog's id, not the entry's: one entry found by id and another found
        // by title can lead to the same movie, which must count once.
        if (counts.watched.contains(movie.id))
            continue;
        counts.addWatched(movie.id);
        for (const QString &family : familiesOf(movie.genre, movie.categoryId, categories))
            ++counts.byFamily[family];
    }
    return counts;
}

// Counts each distinct pair of show and entry id. Three entries of one show with different ids add
// 3 to each of its families, while the same entry listed twice adds 1, so a show followed at
// length weighs more than a single movie.
Counts scoreSeriesGenres(
    const QList<HomeGenreHistoryItem> &history, const QList<SeriesRecord> &series, const CategoryNames &categories)
{
    CatalogIndex<SeriesRecord> index(series);
    Counts counts;
    QSet<QString> pairs;
    for (const HomeGenreHistoryItem &entry : history) {
        if (entry.type != u"series" || entry.id < 1 || !(entry.progress >= 0))
            continue;
        // From the surest match to the loosest: the series id, then the entry's own id taken as a
        // series id, then the part of the name before the dash.
        qsizetype at = entry.seriesId >= 1 ? index.byId(entry.seriesId) : -1;
        if (at < 0)
            at = index.byId(entry.id);
        if (at < 0)
            at = index.byTitle(titleKey(home_genre::_seriesTitleKeyFromHistory(entry.name)));
        if (at < 0)
            continue;
        const SeriesRecord &show = series.at(at);
        // The colon keeps the pairs 1 and 23 apart from 12 and 3, which would both read "123"
        // without it.
        const QString pair = QString::number(show.id) + u':' + QString::number(entry.id);
        if (pairs.contains(pair))
            continue;
        pairs.insert(pair);
        counts.addWatched(show.id);
        for (const QString &family : familiesOf(show.genre, show.categoryId, categories))
            ++counts.byFamily[family];
    }
    return counts;
}

// A family with its count. A score of 0 marks a family that was added as a default and not
// counted.
struct RankedScore {
    QString familyKey;
    int score = 0;
};

// Higher counts come first, then the lower editorial rank for this kind of content, then the key
// in text order. The last step matters because a QHash is walked in no fixed order: without it,
// ties could come out differently from run to run.
QList<RankedScore> sortedGenreScoreRows(const QHash<QString, int> &counts, DiscoveryContentKind kind)
{
    QList<RankedScore> rows;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 0)
            rows.append({it.key(), it.value()});
    }
    std::sort(rows.begin(), rows.end(), [kind](const RankedScore &a, const RankedScore &b) {
        if (a.score != b.score)
            return a.score > b.score;
        const int rankA = discoveryGenreEditorialRank(a.familyKey, kind);
        const int rankB = discoveryGenreEditorialRank(b.familyKey, kind);
        if (rankA != rankB)
            return rankA < rankB;
        return a.familyKey < b.familyKey;
    });
    return rows;
}

// Exactly two families: the counted ones first, then "action" and "comedy" as needed.
QList<RankedScore> topOrDefaultGenreRows(const QList<RankedScore> &ranked)
{
    QList<RankedScore> chosen;
    QSet<QString> taken;
    // The input is already ranked, so the first two usable rows are the top two.
    for (const RankedScore &row : ranked) {
        if (chosen.size() >= 2)
            break;
        if (row.familyKey.isEmpty() || row.score < 1 || taken.contains(row.familyKey))
            continue;
        taken.insert(row.familyKey);
        chosen.append(row);
    }
    // Fills the free places with a score of 0. With only comedy counted 4 times, the result is
    // comedy with 4 and action with 0; with nothing counted it is action, then comedy.
    for (const QString &fallback : {QStringLiteral("action"), QStringLiteral("comedy")}) {
        if (chosen.size() >= 2)
            break;
        if (!taken.contains(fallback)) {
            taken.insert(fallback);
            chosen.append({fallback, 0});
        }
    }
    return chosen;
}

// A full date wins over a bare year, and a title with neither gets 0. The callers divide the
// result by 100000000, so the year 2020 adds only about 0.00002 and merely separates otherwise
// equal titles.
double dateScore(std::optional<std::int64_t> score, std::optional<int> year)
{
    if (score)
        return static_cast<double>(*score);
    if (year)
        return static_cast<double>(*year);
    return 0;
}

// A rating of 7.5 gives 750 and a TMDB id adds 32, so such a title has 782 before language and
// date. The rating adds at most 1000, which the 10000 taken off a watched movie outweighs. Watched
// movies are thus pushed down, not removed, and can still fill a short rail.
double movieRecommendationScore(const MovieRecord &m, const QSet<std::int64_t> &watched, const QString &language)
{
    double score = watched.contains(m.id) ? -10000.0 : 0.0;
    score += home_genre::_movieRating(m.rating, m.rating5based).value_or(0.0) * 100.0;
    score += vodCatalogLanguageBoost(language, m.name) * 0.35;
    score += m.tmdbId && *m.tmdbId >= 1 ? 32.0 : 0.0;
    // The date the movie was added is preferred to its release date, and the year is looked up
    // only when neither can be read.
    std::optional<std::int64_t> date = _catalogDateScore(m.added);
    if (!date)
        date = _catalogDateScore(m.releaseDate);
    score += dateScore(date, date ? std::nullopt : discoveryYearFrom({&m.year, &m.releaseDate})) / 100000000.0;
    return score;
}

// Uses the same weights as the movie score, so a rating text of "8.2" gives 820. The rating is
// taken as out of 10 with no doubling of small values, and text that is not a finite number counts
// as 0.
double seriesRecommendationScore(const SeriesRecord &s, const QSet<std::int64_t> &watched, const QString &language)
{
    double score = watched.contains(s.id) ? -10000.0 : 0.0;
    double rating = 0;
    if (s.rating) {
        bool ok = false;
        const double parsed = trimUnicode(*s.rating).toDouble(&ok);
        if (ok && std::isfinite(parsed))
            rating = std::clamp(parsed, 0.0, 10.0);
    }
    score += rating * 100.0;
    score += vodCatalogLanguageBoost(language, s.name) * 0.35;
    score += s.tmdbId && *s.tmdbId >= 1 ? 32.0 : 0.0;
    const std::optional<std::int64_t> date = _catalogDateScore(s.releaseDate);
    score += dateScore(date, date ? std::nullopt : discoveryYearFrom({&s.year, &s.releaseDate})) / 100000000.0;
    return score;
}

struct RailIds {
    QString familyKey;
    int score = 0;
    QList<std::int64_t> ids;
};

// One pass over the catalog collects the candidates of all chosen families, then each family is
// scored and cut to length. A title with both families can appear in both rails.
template<typename Record, typename Score>
QList<RailIds> recommendationRows(const QList<Record> &records, const CategoryNames &categories,
    const QList<RankedScore> &chosen, const Score &scoreOf)
{
    QHash<QString, QList<qsizetype>> candidates;
    QHash<QString, QSet<std::int64_t>> seen;
    for (const RankedScore &family : chosen) {
        // Only chosen families get an entry, so the lookup in the scan below drops all the others.
        if (!family.familyKey.isEmpty())
            candidates.insert(family.familyKey, {});
    }
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record &record = records.at(i);
        for (const QString &family : familiesOf(record.genre, record.categoryId, categories)) {
            auto it = candidates.find(family);
            if (it == candidates.end())
                continue;
            QSet<std::int64_t> &ids = seen[family];
            // A catalog can list an id more than once; the first record stands for it within a
            // family.
            if (ids.contains(record.id))
                continue;
            ids.insert(record.id);
            it->append(i);
        }
    }
    QList<RailIds> rails;
    for (const RankedScore &family : chosen) {
        const auto it = candidates.constFind(family.familyKey);
        // A family without any catalog title gives no rail, so the result has from 0 to 2 rails in
        // the order of the chosen families.
        if (it == candidates.cend() || it->isEmpty())
            continue;
        struct Scored {
            double score;
            std::int64_t id;
        };
        QList<Scored> scored;
        scored.reserve(it->size());
        // Scores are worked out once per candidate before sorting, since the comparison runs many
        // times and scoring parses dates and names.
        for (qsizetype index : *it)
            scored.append({scoreOf(records.at(index)), records.at(index).id});
        std::sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) {
            if (a.score != b.score)
                return a.score > b.score;
            // The lower id goes first on equal scores, which keeps the order repeatable as
            // std::sort does not preserve the input order of ties.
            return a.id < b.id;
        });
        RailIds rail {family.familyKey, family.score, {}};
        for (qsizetype i = 0; i < scored.size() && i < kHomeGenreRailLength; ++i)
            rail.ids.append(scored.at(i).id);
        rails.append(std::move(rail));
    }
    return rails;
}

void writeScores(json::Writer &writer, const QList<RankedScore> &scores)
{
    writer.startArray();
    for (const RankedScore &row : scores)
        writer.startObject().key("familyKey").value(row.familyKey).key("score").value(row.score).endObject();
    writer.endArray();
}

void writeIds(json::Writer &writer, const QList<std::int64_t> &ids)
{
    writer.startArray();
    for (std::int64_t id : ids)
        writer.value(id);
    writer.endArray();
}

// Writes bare objects into an array the caller has opened, which lets movie and series rails share
// one list, told apart by "kind".
void writeRails(json::Writer &writer, const char *kind, const QList<RailIds> &rails)
{
    for (const RailIds &rail : rails) {
        writer.startObject().key("kind").value(kind).key("familyKey").value(rail.familyKey);
        writer.key("score").value(rail.score).key("ids");
        writeIds(writer, rail.ids);
        writer.endObject();
    }
}

} // namespace

// Falls back to 0 for whatever cannot be read. Text may have spaces around it, so " 42 " gives 42,
// but "4.5" is not a whole number and gives 0.
std::int64_t _readIntValue(const json::Value *value)
{
    if (!value || value->IsNull())
        return 0;
    if (value->IsInt64())
        return value->GetInt64();
    if (value->IsNumber())
        return wholeNumber(value->GetDouble()).value_or(0);
    if (value->IsString()) {
        bool ok = false;
        const qlonglong parsed = trimUnicode(json::toQString(*value)).toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

double _readDoubleValue(const json::Value *value)
{
    if (!value || value->IsNull())
        return 0;
    if (value->IsNumber()) {
        const double number = value->GetDouble();
        return std::isfinite(number) ? number : 0;
    }
    if (value->IsString()) {
        bool ok = false;
        const double parsed = trimUnicode(json::toQString(*value)).toDouble(&ok);
        // Qt reads "nan" and "inf" as valid doubles, so success alone is not enough. A NaN let
        // through would break the ordering that the sort relies on.
        return ok && std::isfinite(parsed) ? parsed : 0;
    }
    return 0;
}

// Zero and negative numbers count as no id, which also covers the 0 that stands for unreadable
// input.
std::optional<std::int64_t> _readNullableIntValue(const json::Value *value)
{
    const std::int64_t number = _readIntValue(value);
    return number < 1 ? std::nullopt : std::optional<std::int64_t>(number);
}

std::optional<double> _readNullableDoubleValue(const json::Value *value)
{
    const double number = _readDoubleValue(value);
    return number > 0 ? std::optional<double>(number) : std::nullopt;
}

// Numbers pass too, through their text form: a year given as 2019 becomes "2019".
std::optional<QString> _readNullableString(const json::Value *value)
{
    if (!value || value->IsNull())
        return std::nullopt;
    const QString text = trimUnicode(textOf(value));
    if (text.isEmpty() || text.compare(u"null", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return text;
}

namespace home_genre {

QStringList _genreLabelsFrom(const std::optional<QString> &text)
{
    if (!text)
        return {};
    return genreLabelsWith(*text, homeNoiseWords());
}

std::optional<QString> _cleanGenreLabel(const QString &piece)
{
    return cleanGenreLabelWith(piece, homeNoiseWords());
}

// Looks at the first three labels only, whether or not they are recognised, so a known genre in
// fourth place is ignored. Labels of the same family give it once, which keeps a title from
// counting twice for it.
QStringList _genreFamilies(const QStringList &labels)
{
    QStringList families;
    for (qsizetype i = 0; i < labels.size() && i < 3; ++i) {
        const std::optional<QString> key = discoveryGenreFamilyKey(labels.at(i));
        if (key && !families.contains(*key))
            families.append(*key);
    }
    return families;
}

// Gives a rating out of 10, or nothing when there is none. A positive main rating wins and is
// capped at 10.
std::optional<double> _movieRating(std::optional<double> rating, const std::optional<QString> &rating5based)
{
    if (rating && *rating > 0)
        return std::clamp(*rating, 0.0, 10.0);
    if (!rating5based)
        return std::nullopt;
    bool ok = false;
    double value = trimUnicode(*rating5based).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    // Values up to 5 are doubled, so 4 becomes 8. Larger ones cannot be on a scale of 5 and are
    // taken as out of 10 already, so 8 stays 8.
    if (value <= 5)
        value *= 2;
    return std::clamp(value, 0.0, 10.0);
}

// Cuts at the first dash with space on both sides: "Dark - S01E02 - Lies" gives "Dark", while
// "Spider-Man" stays whole. If nothing stands before the dash, the full trimmed name is used.
QString _seriesTitleKeyFromHistory(const QString &name)
{
    static const QRegularExpression separator(ecmaSpace() + QStringLiteral("+-") + ecmaSpace() + u'+');
    const qsizetype at = name.indexOf(separator);
    const QString head = at >= 0 ? trimUnicode(name.left(at)) : QString();
    return head.isEmpty() ? trimUnicode(name) : head;
}

} // namespace home_genre

// The keys have to stay the same as those readMovies asks for: a renamed key would read as absent
// there, without an error.
void writeHomeGenreMovieItem(json::Writer &writer, const Movie &movie)
{
    writer.startObject().key("id").value(movie.streamId).key("name").value(movie.name);
    writer.field("rating", movie.rating)
        .field("rating5based", movie.rating5based)
        .field("added", movie.added)
        .field("genre", movie.genre)
        .field("categoryId", movie.categoryId)
        .field("releaseDate", movie.releaseDate)
        .field("year", movie.year)
        .field("tmdbId", movie.tmdbId);
    writer.endObject();
}

// The series id goes out as "id", which is what the seriesId of a history entry is matched
// against.
void writeHomeGenreSeriesItem(json::Writer &writer, const Series &series)
{
    writer.startObject().key("id").value(series.seriesId).key("name").value(series.name);
    writer.field("rating", series.rating)
        .field("genre", series.genre)
        .field("categoryId", series.categoryId)
        .field("releaseDate", series.releaseDate)
        .field("year", series.year)
        .field("tmdbId", series.tmdbId);
    writer.endObject();
}

// The counterpart of readHistory, under the same key names.
void writeHomeGenreHistoryItem(json::Writer &writer, const HomeGenreHistoryItem &item)
{
    writer.startObject()
        .key("type")
        .value(item.type)
        .key("id")
        .value(item.id)
        .key("seriesId")
        .value(item.seriesId)
        .key("name")
        .value(item.name)
        .key("progress")
        .value(item.progress)
        .endObject();
}

// A message that is not an object is treated as an empty one: the result still has all its keys,
// each with an empty array.
QByteArray _homeGenreComputationInBackground(const json::Value &message)
{
    const bool isMap = message.IsObject();
    const json::Value *lang = isMap ? json::member(message, "lang") : nullptr;
    const QString language = lang && !lang->IsNull() ? textOf(lang) : QStringLiteral("en-US");
    const QList<MovieRecord> movies = readMovies(isMap ? json::member(message, "movies") : nullptr);
    const QList<SeriesRecord> series = readSeries(isMap ? json::member(message, "series") : nullptr);
    const CategoryNames movieCategories = readCategories(isMap ? json::member(message, "movieCategories") : nullptr);
    const CategoryNames seriesCategories = readCategories(isMap ? json::member(message, "seriesCategories") : nullptr);
    const QList<HomeGenreHistoryItem> history = readHistory(isMap ? json::member(message, "history") : nullptr);

    const Counts movieCounts = scoreMovieGenres(history, movies, movieCategories);
    const Counts seriesCounts = scoreSeriesGenres(history, series, seriesCategories);
    const QList<RankedScore> movieRanked = sortedGenreScoreRows(movieCounts.byFamily, DiscoveryContentKind::movie);
    const QList<RankedScore> seriesRanked = sortedGenreScoreRows(seriesCounts.byFamily, DiscoveryContentKind::series);

    // The defaults are added only for the rails. The scores written below come from the plain
    // ranking, so a default family can appear in "rows" with score 0 and be absent from the score
    // lists.
    const QList<RailIds> movieRails = recommendationRows(movies, movieCategories, topOrDefaultGenreRows(movieRanked),
        [&](const MovieRecord &m) { return movieRecommendationScore(m, movieCounts.watched, language); });
    const QList<RailIds> seriesRails = recommendationRows(series, seriesCategories, topOrDefaultGenreRows(seriesRanked),
        [&](const SeriesRecord &s) { return seriesRecommendationScore(s, seriesCounts.watched, language); });

    json::Writer writer;
    writer.startObject();
    writer.key("movieScores");
    writeScores(writer, movieRanked);
    writer.key("seriesScores");
    writeScores(writer, seriesRanked);
    writer.key("watchedMovieIds");
    writeIds(writer, movieCounts.watchedIds);
    writer.key("watchedSeriesIds");
    writeIds(writer, seriesCounts.watchedIds);
    // Movie rails come before series rails, at most two of each.
    writer.key("rows").startArray();
    writeRails(writer, "movie", movieRails);
    writeRails(writer, "series", seriesRails);
    writer.endArray();
    writer.endObject();
    return writer.data();
}

} // namespace orvanel
