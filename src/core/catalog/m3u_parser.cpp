#include "core/catalog/m3u_parser.h"

#include "core/utils/text.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace orvanel {

namespace {

constexpr std::uint32_t kFnvOffset = 0x811C9DC5u;
constexpr std::uint32_t kFnvPrime = 0x01000193u;

std::uint32_t fnvLow8(std::uint32_t hash, QStringView text)
{
    for (QChar c : text) {
        hash ^= c.unicode() & 0xFFu;
        hash *= kFnvPrime;
    }
    return hash;
}

QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEcmaSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isEcmaSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

bool isWordChar(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isAsciiDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiAlnum(char16_t c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::optional<QString> nullIfEmpty(QStringView text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text.toString());
}

// Episode markers: "S01E02" (any separators of space, dot, underscore or dash between) and
// "1x02" standing alone.
const QRegularExpression &sxxexxRegExp()
{
    static const QRegularExpression re(QStringLiteral("[sS](\\d{1,2})[ ._-]*[eE](\\d{1,3})"));
    return re;
}

const QRegularExpression &numxnumRegExp()
{
    static const QRegularExpression re(QStringLiteral("(?<![\\dxX])(\\d{1,2})[xX](\\d{1,3})(?![\\dxX])"));
    return re;
}

const QStringList &videoExtensions()
{
    static const QStringList list = {QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("avi"),
        QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("flv"), QStringLiteral("wmv"),
        QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("webm")};
    return list;
}

struct PendingEntry {
    QString name;
    std::optional<QString> tvgId;
    std::optional<QString> logo;
    std::optional<QString> group;
};

enum class EntryKind { live, movie, series };

struct ParsedEpisode {
    QString seriesName;
    std::optional<std::int64_t> season;
    std::optional<std::int64_t> episode;
    std::optional<QString> title;
};

// `#EXTINF:<attributes>,<title>`: the last comma outside double quotes divides attributes
// from title. Attributes follow key="value" with keys of word characters and hyphens.
PendingEntry parseExtInf(QStringView line)
{
    const QStringView text = line.size() < 9 ? QStringView() : line.sliced(8);
    bool quoted = false;
    qsizetype comma = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            comma = i;
    }
    const QStringView attributes = comma < 0 ? text : text.first(comma);
    const QStringView title = comma < 0 ? QStringView() : text.sliced(comma + 1);

    // A hand-written scan equal to a global match of ([\w-]+)="([^"]*)": a run of key
    // characters matches only when it ends right before =" and a closing quote follows.
    QStringView tvgName, tvgId, tvgLogo, groupTitle;
    bool hasTvgName = false;
    qsizetype i = 0;
    const qsizetype n = attributes.size();
    while (i < n) {
        const char16_t c = attributes[i].unicode();
        if (!isWordChar(c) && c != '-') {
            ++i;
            continue;
        }
        const qsizetype keyStart = i;
        while (i < n && (isWordChar(attributes[i].unicode()) || attributes[i] == u'-'))
            ++i;
        if (i + 1 >= n || attributes[i] != u'=' || attributes[i + 1] != u'"')
            continue;
        const qsizetype valueStart = i + 2;
        const qsizetype close = attributes.indexOf(QLatin1Char('"'), valueStart);
        if (close < 0)
            break; // no closing quote anywhere further: nothing else can match
        const QStringView key = attributes.sliced(keyStart, i - keyStart);
        const QStringView value = trimmedView(attributes.sliced(valueStart, close - valueStart));
        // Later attributes replace earlier ones; keys compare without letter case.
        if (key.compare(u"tvg-name", Qt::CaseInsensitive) == 0) {
            tvgName = value;
            hasTvgName = true;
        } else if (key.compare(u"tvg-id", Qt::CaseInsensitive) == 0) {
            tvgId = value;
        } else if (key.compare(u"tvg-logo", Qt::CaseInsensitive) == 0) {
            tvgLogo = value;
        } else if (key.compare(u"group-title", Qt::CaseInsensitive) == 0) {
            groupTitle = value;
        }
        i = close + 1;
    }

    PendingEntry entry;
    QStringView name = title;
    if (trimmedView(name).isEmpty())
        name = hasTvgName ? tvgName : QStringView();
    entry.name = trimmedView(name).toString();
    entry.tvgId = nullIfEmpty(tvgId);
    entry.logo = nullIfEmpty(tvgLogo);
    entry.group = nullIfEmpty(groupTitle);
    return entry;
}

struct UrlParts {
    QStringView scheme;
    QStringView path;
};

// Scheme and path of a URL; a text that does not parse as a URI is its own path.
UrlParts splitUrl(QStringView url)
{
    UrlParts parts;
    parts.path = url;
    qsizetype i = 0;
    if (url.isEmpty() || !((url[0] >= u'a' && url[0] <= u'z') || (url[0] >= u'A' && url[0] <= u'Z')))
        return parts;
    while (i < url.size()) {
        const char16_t c = url[i].unicode();
        if (isAsciiAlnum(c) || c == '+' || c == '-' || c == '.')
            ++i;
        else
            break;
    }
    if (i >= url.size() || url[i] != u':')
        return parts;
    const QStringView scheme = url.first(i);
    qsizetype pos = i + 1;
    if (url.sliced(pos).startsWith(u"//")) {
        pos += 2;
        qsizetype end = pos;
        while (end < url.size() && url[end] != u'/' && url[end] != u'?' && url[end] != u'#')
            ++end;
        // A port that is not a number does not parse.
        const QStringView authority = url.sliced(pos, end - pos);
        const QStringView hostPort = authority.sliced(authority.lastIndexOf(QLatin1Char('@')) + 1);
        const qsizetype bracket = hostPort.lastIndexOf(QLatin1Char(']'));
        const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
        if (colon > bracket) {
            for (QChar c : hostPort.sliced(colon + 1)) {
                if (!isAsciiDigit(c.unicode()))
                    return parts;
            }
        }
        pos = end;
    }
    qsizetype pathEnd = pos;
    while (pathEnd < url.size() && url[pathEnd] != u'?' && url[pathEnd] != u'#')
        ++pathEnd;
    parts.scheme = scheme;
    parts.path = url.sliced(pos, pathEnd - pos);
    return parts;
}

// Only network streams may come out of a playlist: never local files or player pseudo-protocols.
bool isNetworkStreamScheme(QStringView scheme)
{
    static const char16_t *const allowed[] = {u"http", u"https", u"rtmp", u"rtsp", u"rtp", u"udp"};
    for (const char16_t *s : allowed) {
        if (scheme.compare(QStringView(s), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The lower-cased extension of the path's last segment, when 2 to 4 ASCII letters or digits.
std::optional<QString> extractExtension(QStringView path)
{
    const QStringView last = path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == last.size() - 1)
        return std::nullopt;
    const QString extension = last.sliced(dot + 1).toString().toLower();
    if (extension.size() < 2 || extension.size() > 4)
        return std::nullopt;
    for (QChar c : extension) {
        const char16_t u = c.unicode();
        if (!(isAsciiDigit(u) || (u >= 'a' && u <= 'z')))
            return std::nullopt;
    }
    return extension;
}

bool hasEpisodePattern(const QString &name)
{
    return sxxexxRegExp().match(name).hasMatch() || numxnumRegExp().match(name).hasMatch();
}

EntryKind classify(QStringView path, const std::optional<QString> &extension, const QString &name)
{
    const QString lower = path.toString().toLower();
    if (lower.contains(u"/series/"))
        return EntryKind::series;
    if (lower.contains(u"/movie/") || lower.contains(u"/vod/"))
        return EntryKind::movie;
    if (lower.contains(u"/live/"))
        return EntryKind::live;
    if (!extension)
        return EntryKind::live;
    if (videoExtensions().contains(*extension))
        return hasEpisodePattern(name) ? EntryKind::series : EntryKind::movie;
    return EntryKind::live;
}

QString cleanSeriesName(QStringView text)
{
    auto junk = [](QChar c) {
        const char16_t u = c.unicode();
        return isEcmaSpace(u) || u == '.' || u == '_' || u == '-';
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && junk(text[begin]))
        ++begin;
    while (end > begin && junk(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

ParsedEpisode parseEpisodeName(const QString &name)
{
    QRegularExpressionMatch match = sxxexxRegExp().match(name);
    if (!match.hasMatch())
        match = numxnumRegExp().match(name);
    ParsedEpisode parsed;
    if (!match.hasMatch()) {
        parsed.seriesName = cleanSeriesName(name);
        return parsed;
    }
    parsed.season = match.capturedView(1).toLongLong();
    parsed.episode = match.capturedView(2).toLongLong();
    const QStringView before = QStringView(name).first(match.capturedStart(0));
    parsed.seriesName = cleanSeriesName(before.isEmpty() ? QStringView(name) : before);
    const QString title = cleanSeriesName(trimmedView(QStringView(name).sliced(match.capturedEnd(0))));
    if (!title.isEmpty())
        parsed.title = title;
    return parsed;
}

// Digits of a path ending in "/<digits>.<ext>", as Xtream episode ids look.
std::optional<QString> episodeFileId(QStringView path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == path.size() - 1)
        return std::nullopt;
    for (QChar c : path.sliced(dot + 1)) {
        if (!isAsciiAlnum(c.unicode()))
            return std::nullopt;
    }
    qsizetype start = dot;
    while (start > 0 && isAsciiDigit(path[start - 1].unicode()))
        --start;
    if (start == dot || start == 0 || path[start - 1] != u'/')
        return std::nullopt;
    return path.sliced(start, dot - start).toString();
}

QString slug(const QString &name)
{
    const QString lower = name.toLower();
    QString out;
    out.reserve(lower.size());
    bool inRun = false;
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || isAsciiDigit(u)) {
            out.append(c);
            inRun = false;
        } else if (!inRun) {
            out.append(QLatin1Char('-'));
            inRun = true;
        }
    }
    qsizetype begin = 0;
    qsizetype end = out.size();
    while (begin < end && out[begin] == u'-')
        ++begin;
    while (end > begin && out[end - 1] == u'-')
        --end;
    out = out.sliced(begin, end - begin);
    return out.isEmpty() ? QStringLiteral("x") : out;
}

class CategoryAccumulator {
public:
    explicit CategoryAccumulator(QString prefix) : m_prefix(std::move(prefix)) { }

    QString idFor(const std::optional<QString> &group)
    {
        const QString name = group && !group->isEmpty() ? *group : QStringLiteral("Autres");
        // Many entries share a group: the id is computed once per name and then shared.
        if (const auto it = m_idByName.constFind(name); it != m_idByName.constEnd())
            return it.value();
        const QString id = m_prefix + QLatin1Char(':') + slug(name);
        if (!m_known.contains(id)) {
            m_known.insert(id);
            m_categories.append(Category {id, name, std::nullopt});
        }
        m_idByName.insert(name, id);
        return id;
    }

    QList<Category> categories() const { return m_categories; }

private:
    QString m_prefix;
    QList<Category> m_categories;
    QSet<QString> m_known;
    QHash<QString, QString> m_idByName;
};

struct SeriesBucket {
    std::int64_t id = 0;
    QString name;
    std::optional<QString> cover;
    QString categoryId;
    std::map<std::int64_t, QList<Episode>> episodesBySeason;

    SeriesInfo toSeriesInfo() &&
    {
        SeriesInfo info;
        info.series.seriesId = id;
        info.series.name = std::move(name);
        info.series.cover = std::move(cover);
        info.series.categoryId = std::move(categoryId);
        for (auto &[number, episodes] : episodesBySeason) {
            std::stable_sort(episodes.begin(), episodes.end(),
                [](const Episode &a, const Episode &b) { return a.episodeNum < b.episodeNum; });
            info.seasons.append(Season {number, std::move(episodes)});
        }
        return info;
    }
};

// Hands out 31-bit ids so that two different texts never share one within a parse: a text
// whose hash is taken by another is re-hashed with "#1", "#2", ... appended. The same text
// always gets the same id, and an unchanged playlist keeps its ids.
class IdAllocator {
public:
    std::int64_t idFor(const QString &text)
    {
        const std::uint32_t base = fnvLow8(kFnvOffset, text);
        std::uint32_t candidate = base & 0x7FFFFFFFu;
        for (int attempt = 1;; ++attempt) {
            const auto it = m_owner.constFind(candidate);
            if (it == m_owner.constEnd()) {
                m_owner.insert(candidate, text);
                return candidate;
            }
            if (it.value() == text)
                return candidate;
            const std::uint32_t salted = fnvLow8(fnvLow8(base, u"#"), QString::number(attempt));
            candidate = salted & 0x7FFFFFFFu;
        }
    }

private:
    QHash<std::uint32_t, QString> m_owner;
};

class Parser {
public:
    explicit Parser(QList<M3uItemRef> *order) : m_order(order) { }

    void feed(QStringView rawLine)
    {
        const QStringView line = trimmedView(rawLine);
        if (line.isEmpty())
            return;
        if (line.startsWith(u"#EXTINF")) {
            m_pending = parseExtInf(line);
            return;
        }
        if (line.startsWith(u"#EXTGRP:")) {
            const QStringView group = trimmedView(line.sliced(8));
            // A group-title attribute wins over #EXTGRP.
            if (m_pending && !group.isEmpty() && !m_pending->group)
                m_pending->group = group.toString();
            return;
        }
        if (line.startsWith(u'#'))
            return;
        if (!m_pending)
            return;
        PendingEntry entry = std::move(*m_pending);
        m_pending.reset();
        addEntry(std::move(entry), line.toString());
    }

    M3uCatalog finish() &&
    {
        M3uCatalog catalog;
        catalog.live = std::move(m_live);
        catalog.movies = std::move(m_movies);
        catalog.series.reserve(m_buckets.size());
        for (SeriesBucket &bucket : m_buckets)
            catalog.series.append(std::move(bucket).toSeriesInfo());
        catalog.liveCategories = m_liveCategories.categories();
        catalog.vodCategories = m_vodCategories.categories();
        catalog.seriesCategories = m_seriesCategories.categories();
        return catalog;
    }

private:
    void addEntry(PendingEntry entry, QString url)
    {
        const UrlParts parts = splitUrl(url);
        if (!isNetworkStreamScheme(parts.scheme))
            return;
        const std::optional<QString> extension = extractExtension(parts.path);
        const std::int64_t urlId = m_streamIds.idFor(url);
        switch (classify(parts.path, extension, entry.name)) {
        case EntryKind::live: {
            StreamItem item;
            item.streamId = urlId;
            item.name = std::move(entry.name);
            item.streamIcon = std::move(entry.logo);
            item.epgChannelId = std::move(entry.tvgId);
            item.categoryId = m_liveCategories.idFor(entry.group);
            item.directUrl = std::move(url);
            record(M3uItemRef::Kind::live, m_live.size());
            m_live.append(std::move(item));
            break;
        }
        case EntryKind::movie: {
            Movie movie;
            movie.streamId = urlId;
            movie.name = std::move(entry.name);
            movie.streamIcon = std::move(entry.logo);
            movie.categoryId = m_vodCategories.idFor(entry.group);
            movie.containerExtension = extension;
            movie.directUrl = std::move(url);
            record(M3uItemRef::Kind::movie, m_movies.size());
            m_movies.append(std::move(movie));
            break;
        }
        case EntryKind::series:
            addEpisode(std::move(entry), std::move(url), parts.path, extension, urlId);
            break;
        }
    }

    void addEpisode(
        PendingEntry entry, QString url, QStringView path, const std::optional<QString> &extension, std::int64_t urlId)
    {
        ParsedEpisode parsed = parseEpisodeName(entry.name);
        const QString key = parsed.seriesName.toLower();
        // The category is registered even when the series already exists.
        const QString categoryId = m_seriesCategories.idFor(entry.group);
        qsizetype bucketIndex;
        if (const auto it = m_bucketByKey.constFind(key); it != m_bucketByKey.constEnd()) {
            bucketIndex = it.value();
        } else {
            bucketIndex = m_buckets.size();
            SeriesBucket bucket;
            bucket.id = m_seriesIds.idFor(QStringLiteral("series:") + key);
            bucket.name = parsed.seriesName;
            bucket.cover = entry.logo;
            bucket.categoryId = categoryId;
            m_buckets.append(std::move(bucket));
            m_bucketByKey.insert(key, bucketIndex);
            record(M3uItemRef::Kind::series, bucketIndex);
        }

        Episode episode;
        const std::int64_t season = parsed.season.value_or(1);
        // One running counter for the whole playlist, not per series.
        episode.episodeNum = parsed.episode ? *parsed.episode : ++m_episodeCounter;
        episode.id = episodeFileId(path).value_or(QString::number(urlId));
        episode.title = parsed.title ? *parsed.title : QStringLiteral("Épisode ") + QString::number(episode.episodeNum);
        episode.containerExtension = extension;
        episode.image = std::move(entry.logo);
        episode.season = season;
        episode.directUrl = std::move(url);
        m_buckets[bucketIndex].episodesBySeason[season].append(std::move(episode));
    }

    void record(M3uItemRef::Kind kind, qsizetype index)
    {
        if (m_order)
            m_order->append(M3uItemRef {kind, index});
    }

    QList<M3uItemRef> *m_order;
    std::optional<PendingEntry> m_pending;
    std::int64_t m_episodeCounter = 0;
    IdAllocator m_streamIds;
    IdAllocator m_seriesIds;
    QList<StreamItem> m_live;
    QList<Movie> m_movies;
    QList<SeriesBucket> m_buckets;
    QHash<QString, qsizetype> m_bucketByKey;
    CategoryAccumulator m_liveCategories {QStringLiteral("live")};
    CategoryAccumulator m_vodCategories {QStringLiteral("vod")};
    CategoryAccumulator m_seriesCategories {QStringLiteral("series")};
};

} // namespace

std::uint32_t m3uStreamId(QStringView text)
{
    return fnvLow8(kFnvOffset, text) & 0x7FFFFFFFu;
}

M3uCatalog parseM3uPlaylist(QStringView text, QList<M3uItemRef> *order)
{
    Parser parser(order);
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != '\n' && c != '\r')
            continue;
        parser.feed(text.sliced(start, i - start));
        if (c == '\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        parser.feed(text.sliced(start));
    return std::move(parser).finish();
}

M3uCatalog parseM3uPlaylistUtf8(QByteArrayView utf8, QList<M3uItemRef> *order)
{
    Parser parser(order);
    qsizetype start = 0;
    const qsizetype n = utf8.size();
    const char *data = utf8.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        parser.feed(QString::fromUtf8(utf8.sliced(start, i - start)));
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        parser.feed(QString::fromUtf8(utf8.sliced(start)));
    return std::move(parser).finish();
}

} // namespace orvanel
