#include "core/catalog/m3u_parser.h"

#include "core/utils/text.h"

#include <QFuture>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <vector>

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

// Episode markers, matched by hand (they run on every video entry's name):
//   S01E02:  [sS](\d{1,2})[ ._-]*[eE](\d{1,3})
//   1x02:    (?<![\dxX])(\d{1,2})[xX](\d{1,3})(?![\dxX])
// Neither pattern can succeed by backtracking from a greedy quantifier (what follows each one
// never starts with a character it consumed), so one greedy pass per start position gives the
// leftmost match exactly as the regular expressions would.
struct MarkerMatch {
    qsizetype start = -1;
    qsizetype end = -1;
    std::int64_t season = 0;
    std::int64_t episode = 0;
    bool found() const { return start >= 0; }
};

qsizetype digitRun(QStringView text, qsizetype from, qsizetype maxDigits)
{
    qsizetype n = 0;
    while (n < maxDigits && from + n < text.size() && isAsciiDigit(text[from + n].unicode()))
        ++n;
    return n;
}

std::int64_t digitsValue(QStringView text, qsizetype from, qsizetype count)
{
    std::int64_t v = 0;
    for (qsizetype i = 0; i < count; ++i)
        v = v * 10 + (text[from + i].unicode() - '0');
    return v;
}

MarkerMatch findSxxExx(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u's' && text[i] != u'S')
            continue;
        const qsizetype seasonDigits = digitRun(text, i + 1, 2);
        if (seasonDigits == 0)
            continue;
        qsizetype pos = i + 1 + seasonDigits;
        while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'.' || text[pos] == u'_' || text[pos] == u'-'))
            ++pos;
        if (pos >= text.size() || (text[pos] != u'e' && text[pos] != u'E'))
            continue;
        const qsizetype episodeDigits = digitRun(text, pos + 1, 3);
        if (episodeDigits == 0)
            continue;
        return MarkerMatch {i, pos + 1 + episodeDigits, digitsValue(text, i + 1, seasonDigits),
            digitsValue(text, pos + 1, episodeDigits)};
    }
    return {};
}

MarkerMatch findNumXNum(QStringView text)
{
    auto digitOrX = [&](qsizetype at) {
        const char16_t c = text[at].unicode();
        return isAsciiDigit(c) || c == 'x' || c == 'X';
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i].unicode()) || (i > 0 && digitOrX(i - 1)))
            continue;
        const qsizetype seasonDigits = digitRun(text, i, 2);
        const qsizetype x = i + seasonDigits;
        if (x >= text.size() || (text[x] != u'x' && text[x] != u'X'))
            continue;
        const qsizetype episodeDigits = digitRun(text, x + 1, 3);
        if (episodeDigits == 0)
            continue;
        const qsizetype end = x + 1 + episodeDigits;
        if (end < text.size() && digitOrX(end))
            continue;
        return MarkerMatch {i, end, digitsValue(text, i, seasonDigits), digitsValue(text, x + 1, episodeDigits)};
    }
    return {};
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
    int group = -1; // index into the piece's group texts; -1: none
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
// Equal texts; a shared one is recognised without comparing it.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The group texts of one piece, each made once; entries refer to them by index, so that the
// category of each is looked up once per piece rather than once per entry.
class GroupTable {
public:
    int indexOf(QStringView text)
    {
        // Neighbouring entries mostly share their group.
        if (m_last >= 0 && m_texts[static_cast<size_t>(m_last)] == text)
            return m_last;
        if (const auto it = m_index.constFind(text); it != m_index.constEnd())
            return m_last = it.value();
        const int index = m_last = static_cast<int>(m_texts.size());
        m_texts.push_back(text.toString());
        m_index.insert(QStringView(m_texts.back()), index); // the text's characters never move
        return index;
    }

    std::vector<QString> take()
    {
        m_index.clear();
        m_last = -1;
        return std::exchange(m_texts, {});
    }

private:
    QHash<QStringView, int> m_index;
    std::vector<QString> m_texts;
    int m_last = -1;
};

// Neighbouring entries mostly repeat their guide id: such a text is made once per run
// of repeats and shared by every record that carries it.
template<int kSize = 4> class RecentTexts {
public:
    QString get(QStringView text)
    {
        for (const QString &known : m_recent) {
            // Logo and guide texts mostly differ only near their end: look there first.
            if (known.size() == text.size() && !text.isEmpty() && known.back() == text.back() && known == text)
                return known;
        }
        QString made = text.toString();
        m_recent[m_next] = made;
        m_next = (m_next + 1) % kSize;
        return made;
    }

    std::optional<QString> nullIfEmpty(QStringView text)
    {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(get(text));
    }

private:
    std::array<QString, kSize> m_recent;
    int m_next = 0;
};

PendingEntry parseExtInf(QStringView line, GroupTable &groups, RecentTexts<> &guideIds, RecentTexts<1> &logos)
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
        if (!isAsciiWordChar(c) && c != '-') {
            ++i;
            continue;
        }
        const qsizetype keyStart = i;
        while (i < n && (isAsciiWordChar(attributes[i].unicode()) || attributes[i] == u'-'))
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
        if (equalsAsciiLower(key, QLatin1StringView("tvg-name"))) {
            tvgName = value;
            hasTvgName = true;
        } else if (equalsAsciiLower(key, QLatin1StringView("tvg-id"))) {
            tvgId = value;
        } else if (equalsAsciiLower(key, QLatin1StringView("tvg-logo"))) {
            tvgLogo = value;
        } else if (equalsAsciiLower(key, QLatin1StringView("group-title"))) {
            groupTitle = value;
        }
        i = close + 1;
    }

    PendingEntry entry;
    QStringView name = title;
    if (trimmedView(name).isEmpty())
        name = hasTvgName ? tvgName : QStringView();
    entry.name = trimmedView(name).toString();
    entry.tvgId = guideIds.nullIfEmpty(tvgId);
    entry.logo = logos.nullIfEmpty(tvgLogo);
    entry.group = groupTitle.isEmpty() ? -1 : groups.indexOf(groupTitle);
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
    static const char *const allowed[] = {"http", "https", "rtmp", "rtsp", "rtp", "udp"};
    for (const char *name : allowed) {
        if (equalsAsciiLower(scheme, QLatin1StringView(name)))
            return true;
    }
    return false;
}

// The lower-cased extension of the path's last segment, when 2 to 4 ASCII letters or digits.
// Playlists use a handful of extensions, so each one is made once and shared by every record.
class ExtensionExtractor {
public:
    std::optional<QString> operator()(QStringView path)
    {
        const QStringView last = path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || dot == last.size() - 1)
            return std::nullopt;
        QStringView raw = last.sliced(dot + 1);
        QString folded;
        for (QChar c : raw) {
            if (c.unicode() >= 0x80) {
                // Full lower-casing can turn a non-ASCII letter into an ASCII one (KELVIN SIGN).
                folded = raw.toString().toLower();
                raw = folded;
                break;
            }
        }
        if (raw.size() < 2 || raw.size() > 4)
            return std::nullopt;
        char16_t lower[4];
        for (qsizetype i = 0; i < raw.size(); ++i) {
            lower[i] = asciiLower(raw[i].unicode());
            if (!(isAsciiDigit(lower[i]) || (lower[i] >= 'a' && lower[i] <= 'z')))
                return std::nullopt;
        }
        const QStringView extension(lower, raw.size());
        for (const QString &known : m_known) {
            if (known == extension)
                return known;
        }
        QString made = extension.toString();
        if (m_known.size() < 64)
            m_known.append(made);
        return made;
    }

private:
    QList<QString> m_known;
};

bool hasEpisodePattern(QStringView name)
{
    return findSxxExx(name).found() || findNumXNum(name).found();
}

EntryKind classify(QStringView path, const std::optional<QString> &extension, const QString &name)
{
    if (containsAsciiLower(path, QLatin1StringView("/series/")))
        return EntryKind::series;
    if (containsAsciiLower(path, QLatin1StringView("/movie/")) || containsAsciiLower(path, QLatin1StringView("/vod/")))
        return EntryKind::movie;
    if (containsAsciiLower(path, QLatin1StringView("/live/")))
        return EntryKind::live;
    if (!extension)
        return EntryKind::live;
    if (videoExtensions().contains(*extension))
        return hasEpisodePattern(name) ? EntryKind::series : EntryKind::movie;
    return EntryKind::live;
}

QStringView cleanSeriesName(QStringView text)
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
    return text.sliced(begin, end - begin);
}

// `seriesNames` shares the name among the episodes of one series that follow each other.
ParsedEpisode parseEpisodeName(QStringView name, RecentTexts<1> &seriesNames)
{
    MarkerMatch match = findSxxExx(name);
    if (!match.found())
        match = findNumXNum(name);
    ParsedEpisode parsed;
    if (!match.found()) {
        parsed.seriesName = seriesNames.get(cleanSeriesName(name));
        return parsed;
    }
    parsed.season = match.season;
    parsed.episode = match.episode;
    const QStringView before = name.first(match.start);
    parsed.seriesName = seriesNames.get(cleanSeriesName(before.isEmpty() ? name : before));
    const QStringView title = cleanSeriesName(trimmedView(name.sliced(match.end)));
    if (!title.isEmpty())
        parsed.title = title.toString();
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

    QString idFor(const QString &group) // null: none
    {
        static const QString fallback = QStringLiteral("Autres");
        const QString &name = !group.isEmpty() ? group : fallback;
        // Neighbouring entries mostly share their group (the very same shared text, as a rule);
        // each id is made once and then shared.
        if (!m_lastId.isNull()
            && ((name.constData() == m_lastName.constData() && name.size() == m_lastName.size()) || name == m_lastName))
            return m_lastId;
        m_lastName = name;
        if (const auto it = m_idByName.constFind(name); it != m_idByName.constEnd()) {
            m_lastId = it.value();
            return m_lastId;
        }
        const QString id = m_prefix + QLatin1Char(':') + slug(name);
        if (!m_known.contains(id)) {
            m_known.insert(id);
            m_categories.append(Category {id, name, std::nullopt});
        }
        m_idByName.insert(name, id);
        m_lastId = id;
        return id;
    }

    QList<Category> categories() const { return m_categories; }

private:
    QString m_prefix;
    QList<Category> m_categories;
    QSet<QString> m_known;
    QHash<QString, QString> m_idByName;
    QString m_lastName;
    QString m_lastId;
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
// always gets the same id, and an unchanged playlist keeps its ids. An open-addressing table of
// (id, owner) pairs keeps this cheap for playlists of several 100,000 entries.
class IdAllocator {
public:
    // `text` must stay in place (unchanged) until the parse ends, unless `keepCopy`;
    // `hash` is fnvLow8(kFnvOffset, text).
    std::int64_t idFor(QStringView text, std::uint32_t hash, bool keepCopy = false)
    {
        if (m_slots.empty() || (m_owners.size() + 1) * 2 > m_slots.size())
            rebuild(std::max<size_t>(1024, m_slots.size() * 2));
        std::uint32_t candidate = hash & 0x7FFFFFFFu;
        for (int attempt = 1;; ++attempt) {
            size_t slot = indexOf(candidate);
            while (m_slots[slot].owner != 0 && m_slots[slot].id != candidate)
                slot = (slot + 1) & (m_slots.size() - 1);
            if (m_slots[slot].owner == 0) {
                if (keepCopy) {
                    m_kept.push_back(text.toString());
                    text = m_kept.back();
                }
                m_owners.push_back(text);
                m_slots[slot] = Slot {candidate, static_cast<std::uint32_t>(m_owners.size())};
                return candidate;
            }
            if (m_owners[m_slots[slot].owner - 1] == text)
                return candidate;
            candidate = fnvLow8(fnvLow8(hash, u"#"), QString::number(attempt)) & 0x7FFFFFFFu;
        }
    }

    void prefetch(std::uint32_t hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[indexOf(hash & 0x7FFFFFFFu)]);
    }

private:
    struct Slot {
        std::uint32_t id = 0;
        std::uint32_t owner = 0; // 1-based index into m_owners; 0 = free
    };

    size_t indexOf(std::uint32_t id) const
    {
        return static_cast<size_t>((id * 0x9E3779B1u) >> 7) & (m_slots.size() - 1);
    }

    void rebuild(size_t capacity)
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(capacity, Slot {});
        for (const Slot &s : old) {
            if (s.owner == 0)
                continue;
            size_t slot = indexOf(s.id);
            while (m_slots[slot].owner != 0)
                slot = (slot + 1) & (capacity - 1);
            m_slots[slot] = s;
        }
    }

    std::vector<Slot> m_slots;
    // Views of the records' own texts: no reference count is touched per entry.
    std::vector<QStringView> m_owners;
    std::deque<QString> m_kept; // never moves its texts
};

// One playlist entry as read from its lines, before ids, categories and series are settled
// (those depend on every entry before it, so they are done in playlist order). Kept small, as
// every draft is handed from the thread that read it to the one that settles it: a null text
// stands for none (a text that is there is never empty).
struct Draft {
    EntryKind kind = EntryKind::live;
    std::uint32_t urlHash = 0;
    std::int64_t urlId = 0; // set by assignIds
    QString name;
    QString logo;
    QString tvgId;
    int group = -1; // index into Piece::groups; -1: none
    QString extension;
    QString url;
    std::uint32_t episode = 0; // series: index into Piece::episodes
};

struct EpisodeParts {
    ParsedEpisode parsed;
    std::optional<QString> fileId;
};

struct Piece {
    std::vector<Draft> drafts;
    std::vector<EpisodeParts> episodes;
    std::vector<QString> groups;
};

std::optional<QString> orNone(QString &&text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(std::move(text));
}

QString orNull(std::optional<QString> &&text)
{
    return text ? std::move(*text) : QString();
}

// Turns lines into drafts. Whatever it needs from earlier lines is the pending #EXTINF, and an
// #EXTINF line replaces that: a stretch of the playlist that starts at one parses on its own.
class DraftMaker {
public:
    void feed(QStringView rawLine)
    {
        const QStringView line = trimmedView(rawLine);
        if (line.isEmpty())
            return;
        if (line.front() == u'#' && startsWithAscii(line, "#EXTINF")) {
            m_pending = parseExtInf(line, m_groups, m_guideIds, m_logos);
            return;
        }
        if (line.front() == u'#' && startsWithAscii(line, "#EXTGRP:")) {
            const QStringView group = trimmedView(line.sliced(8));
            // A group-title attribute wins over #EXTGRP.
            if (m_pending && !group.isEmpty() && m_pending->group < 0)
                m_pending->group = m_groups.indexOf(group);
            return;
        }
        if (line.front() == u'#')
            return;
        if (!m_pending)
            return;
        PendingEntry entry = std::move(*m_pending);
        m_pending.reset();
        addEntry(std::move(entry), line);
    }

    Piece take()
    {
        m_piece.groups = m_groups.take();
        return std::exchange(m_piece, {});
    }
    qsizetype size() const { return static_cast<qsizetype>(m_piece.drafts.size()); }

private:
    void addEntry(PendingEntry entry, QStringView url)
    {
        const UrlParts parts = splitUrl(url);
        if (!isNetworkStreamScheme(parts.scheme))
            return;
        Draft &draft = m_piece.drafts.emplace_back();
        draft.urlHash = fnvLow8(kFnvOffset, url);
        std::optional<QString> extension = m_extension(parts.path);
        draft.kind = classify(parts.path, extension, entry.name);
        if (draft.kind == EntryKind::series) {
            draft.episode = static_cast<std::uint32_t>(m_piece.episodes.size());
            EpisodeParts &episode = m_piece.episodes.emplace_back(
                EpisodeParts {parseEpisodeName(entry.name, m_seriesNames), episodeFileId(parts.path)});
            // A numbered episode without a title is named after its number; the title of one
            // without a number waits for the running count.
            if (episode.parsed.episode && !episode.parsed.title)
                episode.parsed.title = QStringLiteral("Épisode ") + QString::number(*episode.parsed.episode);
        }
        draft.extension = orNull(std::move(extension));
        draft.name = std::move(entry.name);
        draft.logo = orNull(std::move(entry.logo));
        draft.tvgId = orNull(std::move(entry.tvgId));
        draft.group = entry.group;
        draft.url = url.toString();
    }

    std::optional<PendingEntry> m_pending;
    ExtensionExtractor m_extension;
    GroupTable m_groups;
    RecentTexts<> m_guideIds;
    RecentTexts<1> m_logos; // episodes of one series mostly carry its cover
    RecentTexts<1> m_seriesNames;
    Piece m_piece;
};

// Stream ids, handed out piece by piece in playlist order. This runs apart from the assembly (on
// the thread that read the piece, once the piece before it has its ids), as the table is large
// and every look-up in it misses the caches.
void assignIds(Piece &piece, IdAllocator &ids)
{
    std::vector<Draft> &drafts = piece.drafts;
    constexpr size_t ahead = 16; // ask for an entry's slot a few entries ahead
    for (size_t i = 0; i < drafts.size(); ++i) {
        if (i + ahead < drafts.size())
            ids.prefetch(drafts[i + ahead].urlHash);
        drafts[i].urlId = ids.idFor(drafts[i].url, drafts[i].urlHash);
    }
}

// Settles categories and series from drafts taken in playlist order.
class Assembler {
public:
    explicit Assembler(QList<M3uItemRef> *order) : m_order(order) { }

    void add(Piece &&piece)
    {
        for (auto *ids : {&m_pieceLiveIds, &m_pieceVodIds, &m_pieceSeriesIds})
            ids->assign(piece.groups.size() + 1, QString());
        for (Draft &draft : piece.drafts)
            add(std::move(draft), piece);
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
    // The category id of a group of the piece; the first use of a group registers its category.
    QString categoryId(CategoryAccumulator &categories, std::vector<QString> &pieceIds, const Piece &piece, int group)
    {
        QString &id = pieceIds[static_cast<size_t>(group + 1)];
        if (id.isNull())
            id = categories.idFor(group < 0 ? QString() : piece.groups[static_cast<size_t>(group)]);
        return id;
    }

    void add(Draft &&draft, Piece &piece)
    {
        const std::int64_t urlId = draft.urlId;
        switch (draft.kind) {
        case EntryKind::live: {
            record(M3uItemRef::Kind::live, m_live.size());
            // Built in place: records are large and most of their fields stay none.
            StreamItem &item = m_live.emplaceBack();
            item.streamId = urlId;
            item.name = std::move(draft.name);
            item.streamIcon = orNone(std::move(draft.logo));
            item.epgChannelId = orNone(std::move(draft.tvgId));
            item.categoryId = categoryId(m_liveCategories, m_pieceLiveIds, piece, draft.group);
            item.directUrl = std::move(draft.url);
            break;
        }
        case EntryKind::movie: {
            record(M3uItemRef::Kind::movie, m_movies.size());
            Movie &movie = m_movies.emplaceBack();
            movie.streamId = urlId;
            movie.name = std::move(draft.name);
            movie.streamIcon = orNone(std::move(draft.logo));
            movie.categoryId = categoryId(m_vodCategories, m_pieceVodIds, piece, draft.group);
            movie.containerExtension = orNone(std::move(draft.extension));
            movie.directUrl = std::move(draft.url);
            break;
        }
        case EntryKind::series:
            addEpisode(std::move(draft), std::move(piece.episodes[draft.episode]),
                categoryId(m_seriesCategories, m_pieceSeriesIds, piece, draft.group), urlId);
            break;
        }
    }

    // The category is registered (by the caller) even when the series already exists.
    void addEpisode(Draft &&draft, EpisodeParts &&parts, const QString &categoryId, std::int64_t urlId)
    {
        ParsedEpisode &parsed = parts.parsed;
        qsizetype bucketIndex;
        if (m_lastBucket >= 0 && sameText(parsed.seriesName, m_lastSeriesName)) {
            // Episodes of one series usually follow each other.
            bucketIndex = m_lastBucket;
        } else if (const QString key = parsed.seriesName.toLower(); m_bucketByKey.contains(key)) {
            bucketIndex = m_bucketByKey.value(key);
        } else {
            bucketIndex = m_buckets.size();
            SeriesBucket bucket;
            const QString idText = QStringLiteral("series:") + key;
            bucket.id = m_seriesIds.idFor(idText, fnvLow8(kFnvOffset, idText), true);
            bucket.name = parsed.seriesName;
            bucket.cover = orNone(QString(draft.logo));
            bucket.categoryId = categoryId;
            m_buckets.append(std::move(bucket));
            m_bucketByKey.insert(key, bucketIndex);
            record(M3uItemRef::Kind::series, bucketIndex);
        }
        m_lastBucket = bucketIndex;
        if (m_lastSeriesName.constData() != parsed.seriesName.constData())
            m_lastSeriesName = parsed.seriesName;

        Episode episode;
        const std::int64_t season = parsed.season.value_or(1);
        // One running counter for the whole playlist, not per series.
        episode.episodeNum = parsed.episode ? *parsed.episode : ++m_episodeCounter;
        episode.id = parts.fileId ? std::move(*parts.fileId) : QString::number(urlId);
        episode.title = parsed.title ? std::move(*parsed.title)
                                     : QStringLiteral("Épisode ") + QString::number(episode.episodeNum);
        episode.containerExtension = orNone(std::move(draft.extension));
        // Episodes mostly carry their series' cover: share that text rather than keep a copy each.
        const SeriesBucket &bucket = m_buckets[bucketIndex];
        episode.image = !draft.logo.isNull() && bucket.cover && sameText(*bucket.cover, draft.logo)
            ? bucket.cover
            : orNone(std::move(draft.logo));
        episode.season = season;
        episode.directUrl = std::move(draft.url);
        m_buckets[bucketIndex].episodesBySeason[season].append(std::move(episode));
    }

    void record(M3uItemRef::Kind kind, qsizetype index)
    {
        if (m_order)
            m_order->append(M3uItemRef {kind, index});
    }

    QList<M3uItemRef> *m_order;
    std::int64_t m_episodeCounter = 0;
    IdAllocator m_seriesIds;
    // Category ids by group index of the piece being settled (index 0: no group).
    std::vector<QString> m_pieceLiveIds;
    std::vector<QString> m_pieceVodIds;
    std::vector<QString> m_pieceSeriesIds;
    QList<StreamItem> m_live;
    QList<Movie> m_movies;
    QList<SeriesBucket> m_buckets;
    QHash<QString, qsizetype> m_bucketByKey;
    qsizetype m_lastBucket = -1;
    QString m_lastSeriesName;
    CategoryAccumulator m_liveCategories {QStringLiteral("live")};
    CategoryAccumulator m_vodCategories {QStringLiteral("vod")};
    CategoryAccumulator m_seriesCategories {QStringLiteral("series")};
};

// Calls `feed` with each line of `utf8` (LF, CRLF or CR breaks), decoded on its own into one
// reused buffer: a malformed sequence never spills into the next line.
template<typename Feed> void forEachUtf8Line(QByteArrayView utf8, Feed &&feed)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString buffer;
    auto decode = [&](QByteArrayView line) {
        if (buffer.size() < decoder.requiredSpace(line.size()))
            buffer.resize(decoder.requiredSpace(line.size()) * 2);
        QChar *begin = buffer.data();
        const QChar *end = decoder.appendToBuffer(begin, line);
        feed(QStringView(begin, end - begin));
    };
    const char *data = utf8.data();
    const char *const end = data + utf8.size();
    const char *lineStart = data;
    const char *lf = data - 1; // the next line feed at or after lineStart, or nullptr for none
    while (lineStart < end) {
        // Line feeds are found fast; a carriage return (CRLF or CR-only files) is looked for
        // only up to the next line feed. The line feed found is kept, so CR-only files stay linear.
        if (lf && lf < lineStart)
            lf = static_cast<const char *>(std::memchr(lineStart, '\n', static_cast<size_t>(end - lineStart)));
        const char *stretchEnd = lf ? lf : end;
        const char *cr
            = static_cast<const char *>(std::memchr(lineStart, '\r', static_cast<size_t>(stretchEnd - lineStart)));
        if (cr) {
            decode(QByteArrayView(lineStart, cr));
            lineStart = (cr + 1 < end && cr[1] == '\n') ? cr + 2 : cr + 1;
            continue;
        }
        decode(QByteArrayView(lineStart, stretchEnd));
        lineStart = stretchEnd + 1;
    }
}

Piece draftsOf(QByteArrayView utf8)
{
    DraftMaker maker;
    forEachUtf8Line(utf8, [&](QStringView line) { maker.feed(line); });
    return maker.take();
}

// The pieces of a playlist are read on several threads while their drafts are assembled in
// playlist order.
constexpr QByteArrayView kEntryMarker("#EXTINF");

bool isEntryLineAt(QByteArrayView bytes, qsizetype at)
{
    return at > 0 && (bytes[at - 1] == '\n' || bytes[at - 1] == '\r');
}

// The first #EXTINF line start at or after `from`, or -1.
qsizetype nextEntryLine(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype at = bytes.indexOf(kEntryMarker, from); at >= 0; at = bytes.indexOf(kEntryMarker, at + 1)) {
        if (isEntryLineAt(bytes, at))
            return at;
    }
    return -1;
}

// The last #EXTINF line start after the first byte and at or after `from`, or -1. Only the
// bytes from `from` on are searched.
qsizetype lastEntryLine(QByteArrayView bytes, qsizetype from = 1)
{
    const qsizetype first = std::max<qsizetype>(from, 1);
    if (first >= bytes.size())
        return -1;
    const QByteArrayView tail = bytes.sliced(first);
    for (qsizetype at = tail.lastIndexOf(kEntryMarker); at >= 0;
         at = at > 0 ? tail.lastIndexOf(kEntryMarker, at - 1) : -1) {
        if (isEntryLineAt(bytes, first + at))
            return first + at;
    }
    return -1;
}

class PieceRunner {
public:
    PieceRunner(QList<M3uItemRef> *order, int threads)
        : m_assembler(order), m_threads(threads > 0 ? threads : std::max(1, QThread::idealThreadCount()))
    {
        if (m_threads > 1)
            m_pool.setMaxThreadCount(m_threads);
    }

    ~PieceRunner() { m_pool.waitForDone(); }

    // `keep` holds the bytes that `piece` views while it is read (empty when the caller keeps them).
    void add(QByteArrayView piece, QByteArray keep = {}, bool last = false)
    {
        // A playlist of one piece is read right here: no thread is worth starting for it.
        if (m_threads <= 1 || (last && m_running.empty())) {
            Piece drafts = draftsOf(piece);
            assignIds(drafts, m_streamIds);
            m_assembler.add(std::move(drafts));
            return;
        }
        // Pieces in flight are bounded, so drafts and bytes never pile up ahead of the assembly.
        while (m_running.size() >= static_cast<size_t>(2 * m_threads))
            settleFirst();
        // The pool starts pieces in the order given, so the piece waited for is always under way.
        auto idsDone = std::make_shared<std::promise<void>>();
        std::shared_future<void> previous = std::exchange(m_idsDone, idsDone->get_future().share());
        m_running.push_back(
            QtConcurrent::run(&m_pool, [piece, keep = std::move(keep), previous, idsDone, ids = &m_streamIds]() {
                const IdsDone release {*idsDone};
                Piece drafts = draftsOf(piece);
                previous.wait();
                assignIds(drafts, *ids);
                return drafts;
            }));
    }

    M3uCatalog finish() &&
    {
        while (!m_running.empty())
            settleFirst();
        return std::move(m_assembler).finish();
    }

private:
    void settleFirst()
    {
        QFuture<Piece> first = std::move(m_running.front());
        m_running.pop_front();
        m_assembler.add(first.takeResult());
    }

    // Lets the next piece hand out ids, however this one ends.
    struct IdsDone {
        std::promise<void> &promise;
        ~IdsDone() { promise.set_value(); }
    };

    static std::shared_future<void> ready()
    {
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    }

    Assembler m_assembler;
    IdAllocator m_streamIds;
    std::shared_future<void> m_idsDone = ready();
    int m_threads;
    QThreadPool m_pool;
    std::deque<QFuture<Piece>> m_running;
};

} // namespace

std::uint32_t m3uStreamId(QStringView text)
{
    return fnvLow8(kFnvOffset, text) & 0x7FFFFFFFu;
}

M3uCatalog parseM3uPlaylist(QStringView text, QList<M3uItemRef> *order)
{
    DraftMaker maker;
    IdAllocator ids;
    Assembler assembler(order);
    auto settle = [&] {
        Piece piece = maker.take();
        assignIds(piece, ids);
        assembler.add(std::move(piece));
    };
    auto feed = [&](QStringView line) {
        maker.feed(line);
        if (maker.size() >= 1024)
            settle();
    };
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != '\n' && c != '\r')
            continue;
        feed(text.sliced(start, i - start));
        if (c == '\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        feed(text.sliced(start));
    settle();
    return std::move(assembler).finish();
}

M3uCatalog parseM3uPlaylistUtf8(QByteArrayView utf8, QList<M3uItemRef> *order, int threads, qsizetype pieceBytes)
{
    pieceBytes = std::max<qsizetype>(pieceBytes, 1);
    PieceRunner runner(order, threads);
    qsizetype start = 0;
    while (start < utf8.size()) {
        const qsizetype cut
            = utf8.size() - start > pieceBytes ? nextEntryLine(utf8, start + pieceBytes) : qsizetype(-1);
        const qsizetype end = cut < 0 ? utf8.size() : cut;
        runner.add(utf8.sliced(start, end - start), {}, end == utf8.size());
        start = end;
    }
    return std::move(runner).finish();
}

std::optional<M3uCatalog> parseM3uPlaylist(
    QIODevice &device, QList<M3uItemRef> *order, int threads, qsizetype pieceBytes)
{
    pieceBytes = std::max<qsizetype>(pieceBytes, 1);
    PieceRunner runner(order, threads);
    QByteArray buffer;
    // Where the search for a cut goes on: a buffer without one (a playlist of one huge line)
    // is searched once, not again from its start after every read.
    qsizetype searched = 0;
    for (;;) {
        const qsizetype had = buffer.size();
        buffer.resize(had + pieceBytes);
        const qint64 got = device.read(buffer.data() + had, pieceBytes);
        if (got < 0)
            return std::nullopt;
        buffer.resize(had + got);
        if (got == 0)
            break;
        if (buffer.size() < pieceBytes)
            continue;
        const qsizetype cut = lastEntryLine(buffer, searched);
        if (cut < 0) {
            searched = std::max<qsizetype>(0, buffer.size() - kEntryMarker.size());
            continue;
        }
        searched = 0;
        // The piece keeps the whole buffer; only the unfinished tail is copied on.
        QByteArray rest = buffer.sliced(cut);
        const QByteArrayView piece(buffer.constData(), cut);
        runner.add(piece, std::exchange(buffer, std::move(rest)));
    }
    if (!buffer.isEmpty()) {
        const QByteArrayView piece(buffer);
        runner.add(piece, std::move(buffer), true);
    }
    return std::move(runner).finish();
}

} // namespace orvanel
