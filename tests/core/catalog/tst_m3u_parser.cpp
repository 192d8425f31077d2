/*
 * Checks how playlist text becomes channels, movies, series and categories, and which ids they
 * get. Many tests parse a small text, turn the catalog into lines with summary() in the order the
 * parser reports, and compare them with the expected lines. Others look at the ids, where equal
 * hashes of different URLs must be told apart by playlist order. The large playlist is parsed once
 * from a QString and then from bytes with several thread counts, and the results must agree.
 */
#include "core/catalog/m3u_parser.h"
#include "test_paths.h"

#include <QFile>
#include <QtTest>

using namespace orvanel;

namespace {

// An absent value prints as a dash and an empty one as nothing, so expected lines can tell the two
// apart.
QString orDash(const std::optional<QString> &v)
{
    return v.value_or(QStringLiteral("-"));
}

// One line per item in playlist order; a series lists its episodes season by season.
QStringList summary(const M3uCatalog &catalog, const QList<M3uItemRef> &order)
{
    QStringList lines;
    // Each reference holds a kind and an index into that kind's list, since the separate lists do
    // not keep the playlist order across kinds.
    for (const M3uItemRef &ref : order) {
        switch (ref.kind) {
        case M3uItemRef::Kind::live: {
            const StreamItem &s = catalog.live.at(ref.index);
            lines << QStringLiteral("live|%1|%2|%3|%4")
                         .arg(s.name, orDash(s.categoryId), orDash(s.epgChannelId), orDash(s.streamIcon));
            break;
        }
        case M3uItemRef::Kind::movie: {
            const Movie &m = catalog.movies.at(ref.index);
            lines << QStringLiteral("movie|%1|%2|%3").arg(m.name, orDash(m.categoryId), orDash(m.containerExtension));
            break;
        }
        case M3uItemRef::Kind::series: {
            const SeriesInfo &info = catalog.series.at(ref.index);
            lines << QStringLiteral("series|%1|%2|%3")
                         .arg(info.series.name, orDash(info.series.categoryId), orDash(info.series.cover));
            for (const Season &season : info.seasons) {
                for (const Episode &e : season.episodes) {
                    // No expected list contains this line, so an episode filed under the wrong
                    // season makes the comparison fail.
                    if (e.season != season.seasonNumber)
                        lines << QStringLiteral("  season field differs");
                    // The three texts go in through one arg() call, so a percent sign and digit
                    // inside a title is not taken for a placeholder.
                    lines << QStringLiteral("  S%1E%2|%3|%4|%5")
                                 .arg(season.seasonNumber)
                                 .arg(e.episodeNum)
                                 .arg(e.title, e.id, orDash(e.containerExtension));
                }
            }
            break;
        }
        }
    }
    return lines;
}

QStringList categoryLines(const QList<Category> &categories)
{
    QStringList lines;
    for (const Category &c : categories)
        lines << c.categoryId + QLatin1Char('=') + c.categoryName;
    return lines;
}

QString urlId(const char *url)
{
    return QString::number(m3uStreamId(QString::fromUtf8(url)));
}

QByteArray readFixture(const char *name)
{
    QFile file(orvanel::testing::sourcePath(u"/tests/core/catalog/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// A playlist of several read pieces: live channels, movies and long series whose episodes cross piece
// boundaries, and the two colliding URLs far apart, so ids must be settled in playlist order.
QByteArray largePlaylist(const QByteArray &newline)
{
    QByteArray out = "#EXTM3U" + newline;
    for (int i = 0; i < 12000; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 4) {
        case 0:
            out += "#EXTINF:-1 tvg-id=\"ch" + n + "\" group-title=\"News " + QByteArray::number(i % 7) + "\",Channel "
                + n + newline + "http://h.test/live/u/p/" + n + ".ts" + newline;
            break;
        case 1:
            out += "#EXTINF:-1 group-title=\"Films\",Film " + n + " (2001)" + newline + "http://h.test/movie/u/p/" + n
                + ".mkv" + newline;
            break;
        default:
            // Quotient and remainder by 37 spread the episodes over 37 shows without repeating a
            // number within a show; the highest is 11999 / 37 = 324, still within the three digits
            // the parser reads.
            out += "#EXTINF:-1 group-title=\"Shows\",Show " + QByteArray::number(i % 37) + " S01E"
                + QByteArray::number(i / 37) + newline + "http://h.test/series/u/p/" + n + ".mp4" + newline;
            break;
        }
        // The file numbers of Early and Late are above 12000, so no generated entry shares their
        // URLs.
        if (i == 100)
            out += "#EXTINF:-1,Early" + newline + "http://h.test/live/u/p/38903.ts" + newline;
        if (i == 11000)
            out += "#EXTINF:-1,Late" + newline + "http://h.test/live/u/p/279700.ts" + newline;
    }
    return out;
}

} // namespace

class M3uParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mixedPlaylistInEveryLineEnding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray lf = readFixture("m3u_mixed.m3u");
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        QByteArray cr = lf;
        cr.replace('\n', '\r');
        QByteArray mixed;
        int i = 0;
        for (const QByteArray &line : lf.split('\n'))
            mixed += line + (i++ % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
        QTest::addRow("LF") << lf;
        QTest::addRow("CRLF") << crlf;
        QTest::addRow("CR") << cr;
        // The three bytes in front are a UTF-8 byte order mark, and trimmed() removes the closing
        // line end, so the last line is ended by the end of the input.
        QTest::addRow("mixed, BOM, no final newline") << QByteArray("\xEF\xBB\xBF") + mixed.trimmed();
        QTest::addRow("indented lines") << QByteArray(lf).replace("\n", "\n \t");
    }
    void mixedPlaylistInEveryLineEnding()
    {
        QFETCH(QByteArray, bytes);
        QList<M3uItemRef> order;
        const M3uCatalog catalog = parseM3uPlaylist(QString::fromUtf8(bytes), &order);
        // Episodes are gathered under their series, which appears once, ahead of the channel
        // Second Wins. The first episode has the numeric id 1234; the other two fall back to the
        // hash of their URL.
        const QStringList expected = {
            "live|Channel One|live:news|ch1|http://logo.test/1.png",
            "live|World|live:news|-|-",
            "live|From Attribute|live:sports|-|-",
            "live|Radio|live:news|-|-",
            "movie|Movie One|vod:action|mkv",
            "movie|Plain Film|vod:action|mp4",
            "movie|Vod Path Entry|vod:autres|webm",
            "series|Show|series:s-ries-fr|http://logo.test/show.jpg",
            "  S1E1|Épisode 1|1234|mp4",
            "  S1E2|Pilot|" + urlId("http://srv.test/x/a.mkv") + "|mkv",
            "  S1E3|Next One|" + urlId("http://srv.test/x/b.mkv") + "|mkv",
            "live|Second Wins|live:autres|-|-",
        };
        QCOMPARE(summary(catalog, order), expected);
        QCOMPARE(categoryLines(catalog.liveCategories),
            (QStringList {"live:news=News", "live:sports=Sports", "live:autres=Autres"}));
        QCOMPARE(categoryLines(catalog.vodCategories), (QStringList {"vod:action=Action", "vod:autres=Autres"}));
        // Other is listed although the single series sits under Séries FR, so a category can exist
        // without any series in it.
        QCOMPARE(categoryLines(catalog.seriesCategories),
            (QStringList {QString::fromUtf8("series:s-ries-fr=Séries FR"), "series:other=Other"}));

        QCOMPARE(catalog.live.first().streamId, qint64(m3uStreamId(u"http://srv.test:8080/live/u/p/1.ts")));
        QCOMPARE(catalog.live.first().directUrl, std::optional<QString>("http://srv.test:8080/live/u/p/1.ts"));
        // The URL stays as written, with its capitals and query, while the expected line gives the
        // extension as mp4: what follows the question mark does not count.
        QCOMPARE(catalog.movies.at(1).directUrl, std::optional<QString>("http://srv.test/films/a.MP4?token=1.ts"));
        QCOMPARE(catalog.movies.first().streamIcon, std::optional<QString>("http://logo.test/m.jpg"));
        // Hash of series:show, the value idVectors() lists: the lower-cased name after a prefix is
        // what identifies a series.
        QCOMPARE(catalog.series.first().series.seriesId, qint64(1566862243));
        QCOMPARE(catalog.series.first().seasons.first().episodes.at(1).image,
            std::optional<QString>("http://logo.test/show.jpg"));

        // The byte overload decodes line by line and gives the same catalog.
        QList<M3uItemRef> byteOrder;
        const M3uCatalog fromBytes = parseM3uPlaylistUtf8(bytes, &byteOrder);
        QCOMPARE(summary(fromBytes, byteOrder), expected);
        // The summary leaves out the ids and URLs of channels and movies, so the lists are
        // compared directly as well.
        QVERIFY(fromBytes.live == catalog.live);
        QVERIFY(fromBytes.movies == catalog.movies);
        QVERIFY(fromBytes.series == catalog.series);
    }

    void entryRules_data()
    {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QStringList>("expected");
        // The title starts after the last comma outside quotes, which turns Hello, World into
        // World.
        QTest::addRow("comma inside quotes does not divide")
            << "#EXTINF:-1 tvg-name=\"A, B\",Hello, World\nhttp://h/1.ts" << QStringList {"live|World|live:autres|-|-"};
        QTest::addRow("empty title takes tvg-name")
            << "#EXTINF:-1 tvg-name=\" Named \",  \nhttp://h/1.ts" << QStringList {"live|Named|live:autres|-|-"};
        QTest::addRow("neither title nor tvg-name")
            << "#EXTINF:-1,\nhttp://h/1.ts" << QStringList {"live||live:autres|-|-"};
        QTest::addRow("bare EXTINF") << "#EXTINF\nhttp://h/1.ts" << QStringList {"live||live:autres|-|-"};
        // The blank logo becomes absent, not empty, hence the dash.
        QTest::addRow("keys in any case, later attribute wins")
            << "#EXTINF:-1 TVG-ID=\"a\" tvg-id=\"b\" Group-Title=\"G\" tvg-logo=\" \",N\nhttp://h/1.ts"
            << QStringList {"live|N|live:g|b|-"};
        // With the quote open to the end of the line there is no dividing comma, so the name stays
        // empty; the closed tvg-id before it is still read.
        QTest::addRow("unclosed quote swallows the comma")
            << "#EXTINF:-1 tvg-id=\"a\" tvg-logo=\"x,Name\nhttp://h/1.ts" << QStringList {"live||live:autres|a|-"};
        // A dot or an accented letter is not part of a key, so tvg-id and group-title are found
        // behind them. A hyphen is, which makes -tvg-logo a different key and leaves the logo
        // absent.
        QTest::addRow("key glued to other text")
            << "#EXTINF:-1 x.tvg-id=\"a\"égroup-title=\"G\" -tvg-logo=\"L\",N\nhttp://h/1.ts"
            << QStringList {"live|N|live:g|a|-"};
        QTest::addRow("EXTGRP before any EXTINF does nothing")
            << "#EXTGRP:Sports\n#EXTINF:-1,N\nhttp://h/1.ts" << QStringList {"live|N|live:autres|-|-"};
        // A blank group neither sets nor ends anything: the next line still supplies Kids,
        // trimmed.
        QTest::addRow("blank EXTGRP is skipped")
            << "#EXTINF:-1,N\n#EXTGRP:  \n#EXTGRP: Kids \nhttp://h/1.ts" << QStringList {"live|N|live:kids|-|-"};
        // The line passes for a comment, and a URL without an EXTINF before it yields no item.
        QTest::addRow("EXTINF is case-sensitive") << "#extinf:-1,N\nhttp://h/1.ts" << QStringList {};
        QTest::addRow("same video path, no episode marker: movie")
            << "#EXTINF:-1,Show\nhttp://h/x/a.mkv" << QStringList {"movie|Show|vod:autres|mkv"};
        // 20x108 inside the number would read as season 20 if the digits before it were ignored.
        QTest::addRow("resolution is not an episode")
            << "#EXTINF:-1,Film 1920x1080\nhttp://h/f.mkv" << QStringList {"movie|Film 1920x1080|vod:autres|mkv"};
        QTest::addRow("three-digit season is no marker")
            << "#EXTINF:-1,Show S123E01\nhttp://h/x/a.mkv" << QStringList {"movie|Show S123E01|vod:autres|mkv"};
        // An mkv under LIVE stays a channel, and S01E01 under Movie does not make a series; the
        // path words match in any case.
        QTest::addRow("path words win over extensions")
            << "#EXTINF:-1,A\nhttp://h/LIVE/x.mkv\n#EXTINF:-1,B S01E01\nhttp://h/Movie/x.ts\n#EXTINF:-1,C\nhttp://h/"
               "vod/x"
            << QStringList {"live|A|live:autres|-|-", "movie|B S01E01|vod:autres|ts", "movie|C|vod:autres|-"};
        // The end of the path decides: .mp4 in a middle segment is ignored, and query and fragment
        // are cut off first, so .mpeg and .avi win over the .ts behind them. An unknown or empty
        // extension falls back to a channel. The Kelvin sign lower-cases to a plain k, which makes
        // the last one mkv.
        QTest::addRow("extensions")
            << "#EXTINF:-1,a\nhttp://h/a.x\n#EXTINF:-1,b\nhttp://h/a.mpeg4\n#EXTINF:-1,c\nhttp://h/a.\n"
               "#EXTINF:-1,d\nhttp://h/d.mp4/stream\n#EXTINF:-1,e\nhttp://h/e.mpeg?x=1.ts\n#EXTINF:-1,f\nhttp://h/f."
               "avi#frag.ts\n#EXTINF:-1,kelvin sign lower-cases to k\nhttp://h/g.M\u212AV"
            << QStringList {"live|a|live:autres|-|-", "live|b|live:autres|-|-", "live|c|live:autres|-|-",
                   "live|d|live:autres|-|-", "movie|e|vod:autres|mpeg", "movie|f|vod:autres|avi",
                   "movie|kelvin sign lower-cases to k|vod:autres|mkv"};
        QTest::addRow("network schemes only")
            << "#EXTINF:-1,udp\nudp://@239.0.0.1:1234\n#EXTINF:-1,rtsp\nRTSP://cam.test/s\n#EXTINF:-1,rtp\nrtp://"
               "239.0.0.2:5004\n#EXTINF:-1,https\nHTTPS://h/a.mp4\n"
               "#EXTINF:-1,file\nfile:///m.mkv\n#EXTINF:-1,local\n/media/m.mkv\n#EXTINF:-1,drive\nC:\\m.mkv\n"
               "#EXTINF:-1,js\njavascript:alert(1)\n#EXTINF:-1,data\ndata:video/mp4;base64,AAAA\n"
               "#EXTINF:-1,relative\nmovies/m.mkv\n#EXTINF:-1,mpv\nav://lavfi:testsrc\nhttp://h/orphan.ts"
            << QStringList {"live|udp|live:autres|-|-", "live|rtsp|live:autres|-|-", "live|rtp|live:autres|-|-",
                   "movie|https|vod:autres|mp4"};
    }
    void entryRules()
    {
        QFETCH(QString, playlist);
        QFETCH(QStringList, expected);
        QList<M3uItemRef> order;
        const M3uCatalog catalog = parseM3uPlaylist(playlist, &order);
        QCOMPARE(summary(catalog, order), expected);
    }

    void seriesRules_data()
    {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QStringList>("expected");
        // Sorted by season and episode, whatever the playlist order; the digits of each file name
        // serve as ids and show where an episode came from. Text after the marker is the title
        // once separators are stripped, as in ._Two_, and Épisode plus the number stands in when
        // none is left.
        QTest::addRow("seasons and episodes sorted")
            << "#EXTINF:-1,Show S02E01\nhttp://h/x/1.mkv\n#EXTINF:-1,Show S01E03 Third\nhttp://h/x/2.mkv\n"
               "#EXTINF:-1,Show s01e01\nhttp://h/x/3.mkv\n#EXTINF:-1,Show.S01.E02._Two_\nhttp://h/x/4.mkv"
            << QStringList {"series|Show|series:autres|-", "  S1E1|Épisode 1|3|mkv", "  S1E2|Two|4|mkv",
                   "  S1E3|Third|2|mkv", "  S2E1|Épisode 1|1|mkv"};
        // Entries under a series path without a marker are numbered in playlist order across
        // series: Alpha gets 1, Beta 2 and ALPHA 3, which joins Alpha because names ignore case.
        // An explicit S03E09 keeps its own numbers.
        QTest::addRow("running counter shared by every series")
            << "#EXTINF:-1,Alpha\nhttp://h/series/a/1.mp4\n#EXTINF:-1,Beta\nhttp://h/series/b/7.mp4\n"
               "#EXTINF:-1,ALPHA\nhttp://h/series/a/2.mp4\n#EXTINF:-1,Alpha S03E09\nhttp://h/series/a/3.mp4"
            << QStringList {"series|Alpha|series:autres|-", "  S1E1|Épisode 1|1|mp4", "  S1E3|Épisode 3|2|mp4",
                   "  S3E9|Épisode 9|3|mp4", "series|Beta|series:autres|-", "  S1E2|Épisode 2|7|mp4"};
        // Name, category and cover come from the entry that is first in the playlist, even though
        // its episode 2x05 sorts after S01E01. Separators around the name are stripped.
        QTest::addRow("first episode names the series")
            << "#EXTINF:-1 tvg-logo=\"c1\" group-title=\"G1\",- The Show - 2x05 -\nhttp://h/x/1.mkv\n"
               "#EXTINF:-1 tvg-logo=\"c2\" group-title=\"G2\",the show S01E01\nhttp://h/x/2.mkv"
            << QStringList {"series|The Show|series:g1|c1", "  S1E1|Épisode 1|2|mkv", "  S2E5|Épisode 5|1|mkv"};
        // 123 is the episode and the leftover 4 is read as the title.
        QTest::addRow("episode digits stop at three")
            << "#EXTINF:-1,Show S01E1234\nhttp://h/x/1.mkv"
            << QStringList {"series|Show|series:autres|-", "  S1E123|4|1|mkv"};
        QTest::addRow("1x02 marker between separators")
            << "#EXTINF:-1,Show_2x07.Name\nhttp://h/x/1.mkv"
            << QStringList {"series|Show|series:autres|-", "  S2E7|Name|1|mkv"};
        // Nothing stands before the marker to name the series, so the full text does.
        QTest::addRow("marker at the start keeps the whole name")
            << "#EXTINF:-1,S01E04 Title\nhttp://h/x/1.mkv"
            << QStringList {"series|S01E04 Title|series:autres|-", "  S1E4|Title|1|mkv"};
        // a1 is not a number, so the URL's hash serves as id; 12 is one, and the 3 in the query
        // plays no part.
        QTest::addRow("file id needs digits only")
            << "#EXTINF:-1,Show S01E01\nhttp://h/x/a1.mkv\n#EXTINF:-1,Show S01E02\nhttp://h/x/12.mkv?id=3"
            << QStringList {"series|Show|series:autres|-", "  S1E1|Épisode 1|" + urlId("http://h/x/a1.mkv") + "|mkv",
                   "  S1E2|Épisode 2|12|mkv"};
    }
    void seriesRules()
    {
        QFETCH(QString, playlist);
        QFETCH(QStringList, expected);
        QList<M3uItemRef> order;
        const M3uCatalog catalog = parseM3uPlaylist(playlist, &order);
        QCOMPARE(summary(catalog, order), expected);
    }

    void categorySlugs_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("id");
        QTest::addRow("plain") << "Action"
                               << "vod:action";
        // Each run of other characters becomes one hyphen, the ends are trimmed and letters are
        // lower-cased.
        QTest::addRow("punctuation runs") << "  FR | Films -- 2024!! "
                                          << "vod:fr-films-2024";
        // Nothing is left of the name, and x keeps the id from being a bare prefix.
        QTest::addRow("non-ASCII letters only") << QString::fromUtf8("日本") << "vod:x";
        QTest::addRow("accented letters") << QString::fromUtf8("Comédie") << "vod:com-die";
        QTest::addRow("missing") << ""
                                 << "vod:autres";
    }
    void categorySlugs()
    {
        QFETCH(QString, group);
        QFETCH(QString, id);
        const QString playlist = QStringLiteral("#EXTINF:-1 group-title=\"%1\",M\nhttp://h/m.mp4").arg(group);
        const M3uCatalog catalog = parseM3uPlaylist(playlist);
        QCOMPARE(catalog.movies.size(), 1);
        QCOMPARE(catalog.movies.first().categoryId, std::optional<QString>(id));
    }

    void categoriesKeepFirstName()
    {
        const M3uCatalog catalog = parseM3uPlaylist(u"#EXTINF:-1 group-title=\"ACTION!\",A\nhttp://h/a.mp4\n#EXTINF:-1 "
                                                    u"group-title=\"Action\",B\nhttp://h/b.mp4\n"
                                                    "#EXTINF:-1 group-title=\"Action\",C\nhttp://h/c.ts");
        // ACTION! and Action share the slug action, so the first spelling names the movie
        // category; channels have their own list, where Action is the first.
        QCOMPARE(categoryLines(catalog.vodCategories), QStringList {"vod:action=ACTION!"});
        QCOMPARE(categoryLines(catalog.liveCategories), QStringList {"live:action=Action"});
        QCOMPARE(catalog.movies.at(1).categoryId, std::optional<QString>("vod:action"));
    }

    void idVectors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("id");
        QTest::addRow("abc") << "abc" << 440920331u;
        // € is U+20AC and ¬ is U+00AC; just the low byte AC enters the hash, so both texts get the
        // same id.
        QTest::addRow("euro sign, low byte only") << QString::fromUtf8("a€") << 2133152896u;
        QTest::addRow("not sign, same low byte") << QString::fromUtf8("a¬") << 2133152896u;
        QTest::addRow("series key") << "series:show" << 1566862243u;
        // With no text the id is the hash's starting value with its top bit cleared, which keeps
        // ids within 31 bits.
        QTest::addRow("empty") << "" << (0x811C9DC5u & 0x7FFFFFFFu);
    }
    void idVectors()
    {
        QFETCH(QString, text);
        QFETCH(uint, id);
        QCOMPARE(m3uStreamId(text), id);
    }

    void sameUrlSameIdNothingMerged()
    {
        const M3uCatalog catalog = parseM3uPlaylist(
            u"#EXTINF:-1,A\nhttp://h/1.ts\n#EXTINF:-1,B\nhttp://h/1.ts\n#EXTINF:-1,C\nhttp://h/2.ts");
        QCOMPARE(catalog.live.size(), 3);
        // A repeated URL is not a collision: both entries stay and share the id.
        QCOMPARE(catalog.live.at(0).streamId, catalog.live.at(1).streamId);
        QVERIFY(catalog.live.at(2).streamId != catalog.live.at(0).streamId);
    }

    void collidingUrlsGetDistinctIds_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::addRow("playlist order") << false;
        QTest::addRow("reversed order") << true;
    }
    void collidingUrlsGetDistinctIds()
    {
        QFETCH(bool, reversed);
        // These two URLs share their 31-bit hash (866038778).
        QString first = QStringLiteral("http://h.test/live/u/p/38903.ts");
        QString second = QStringLiteral("http://h.test/live/u/p/279700.ts");
        QCOMPARE(m3uStreamId(first), m3uStreamId(second));
        // Swapping shows that the position in the playlist decides which URL keeps the hash, not
        // the URL itself.
        if (reversed)
            std::swap(first, second);
        // Both URLs come back later in the list, to check that a repeat finds the id its URL
        // already got and is not re-hashed once more.
        const QString playlist = QStringLiteral("#EXTINF:-1,One\n%1\n#EXTINF:-1,Two\n%2\n#EXTINF:-1,Again\n%2\n"
                                                "#EXTINF:-1,First again\n%1\n#EXTINF:-1,Clip\n%3")
                                     .arg(first, second, QStringLiteral("http://h.test/clip.mp4"));
        const M3uCatalog catalog = parseM3uPlaylist(playlist);
        QCOMPARE(catalog.live.size(), 4);
        // The earlier URL keeps its hash; the later one is re-hashed, the same way each time.
        QCOMPARE(catalog.live.at(0).streamId, qint64(866038778));
        QCOMPARE(catalog.live.at(1).streamId, qint64(m3uStreamId(second + QStringLiteral("#1"))));
        QCOMPARE(catalog.live.at(2).streamId, catalog.live.at(1).streamId);
        QCOMPARE(catalog.live.at(3).streamId, catalog.live.at(0).streamId);
        QCOMPARE(catalog.movies.first().streamId, qint64(m3uStreamId(u"http://h.test/clip.mp4")));
        // An unchanged playlist keeps its ids.
        QVERIFY(parseM3uPlaylist(playlist).live == catalog.live);
    }

    void collidingSeriesNamesStayApart()
    {
        // "series:show 1298b" and "series:show 598b8" share their 31-bit hash.
        const M3uCatalog catalog = parseM3uPlaylist(
            u"#EXTINF:-1,Show 1298b S01E01\nhttp://h/x/1.mkv\n#EXTINF:-1,Show 598b8 S01E01\nhttp://h/x/2.mkv");
        QCOMPARE(catalog.series.size(), 2);
        QCOMPARE(catalog.series.at(0).series.seriesId, qint64(570853983));
        // The suffix goes on the whole key, prefix and lower-cased name included, before hashing
        // again.
        QCOMPARE(catalog.series.at(1).series.seriesId, qint64(m3uStreamId(u"series:show 598b8#1")));
    }

    void largePlaylistDoesNotDependOnThreads_data()
    {
        QTest::addColumn<QByteArray>("newline");
        QTest::addRow("LF") << QByteArray("\n");
        QTest::addRow("CRLF") << QByteArray("\r\n");
        QTest::addRow("CR") << QByteArray("\r");
    }
    void largePlaylistDoesNotDependOnThreads()
    {
        QFETCH(QByteArray, newline);
        const QByteArray playlist = largePlaylist(newline);
        // Guards the purpose of the test: a much shorter playlist might fit into one piece, and
        // nothing would then cross a boundary.
        QVERIFY(playlist.size() > 3 * 256 * 1024);

        QList<M3uItemRef> sequentialOrder;
        const M3uCatalog sequential = parseM3uPlaylist(QString::fromUtf8(playlist), &sequentialOrder);
        for (int threads : {1, 3, 8}) {
            QList<M3uItemRef> order;
            const M3uCatalog parsed = parseM3uPlaylistUtf8(playlist, &order, threads);
            QCOMPARE(summary(parsed, order), summary(sequential, sequentialOrder));
            QVERIFY(parsed.live == sequential.live);
            QVERIFY(parsed.movies == sequential.movies);
            // The sizes are enough here, as the summary already compares each series with its
            // episodes.
            QCOMPARE(parsed.series.size(), sequential.series.size());
            QCOMPARE(categoryLines(parsed.liveCategories), categoryLines(sequential.liveCategories));
            QCOMPARE(categoryLines(parsed.seriesCategories), categoryLines(sequential.seriesCategories));
        }
        // The later of the two colliding URLs is the one re-hashed, even pieces apart.
        const auto late = std::find_if(sequential.live.begin(), sequential.live.end(),
            [](const StreamItem &s) { return s.name == QLatin1String("Late"); });
        // find_if() gives end() when nothing matches, and the next line dereferences the result.
        QVERIFY(late != sequential.live.end());
        QCOMPARE(late->streamId, qint64(m3uStreamId(u"http://h.test/live/u/p/279700.ts#1")));
    }

    void junkNeverFails()
    {
        const M3uCatalog empty = parseM3uPlaylist(u"");
        QVERIFY(empty.live.isEmpty() && empty.movies.isEmpty() && empty.series.isEmpty());
        // The length is passed because the text holds a NUL byte, where a plain C string would
        // end. The EXTINF has no URL after it and so yields no item.
        const M3uCatalog junk = parseM3uPlaylistUtf8(QByteArray("\xff\xfe\x00garbage\n#EXTINF:-1,\xc3\n\r\n\r#\n", 26));
        QVERIFY(junk.live.isEmpty() && junk.movies.isEmpty());
    }
};

QTEST_GUILESS_MAIN(M3uParserTest)
#include "tst_m3u_parser.moc"
