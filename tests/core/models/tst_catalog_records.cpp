/*
 * Checks how catalog records are read from loosely typed JSON, written back, copied and ordered.
 * Most tests come in pairs: a `_data` slot fills a table, and the slot of the matching name runs
 * once for each row, fetching the columns by name. Categories, stream items, movies and series go
 * through one helper that compares the written bytes and then reads them again. Episodes, series
 * info, movie info and short listings are compared more directly, and plain slots cover reduced
 * reads, copies and episode order. Each test builds its records from literals, so the tests share
 * no state and can run alone.
 */
#include "core/models/catalog_records.h"

#include <QtTest>

using namespace orvanel;

namespace {
// JSON written with single quotes keeps the tables readable.
QByteArray q(const char *text)
{
    QByteArray bytes(text);
    // Every single quote is replaced, also inside a value, so no text in these tables can hold an
    // apostrophe.
    bytes.replace('\'', '"');
    return bytes;
}

// Gives the caller a document of its own. The input must be valid JSON, since these tests are
// about odd values and not about broken syntax.
json::Document doc(const QByteArray &text)
{
    auto parsed = json::parse(text);
    // qFatal ends the whole process, so a typo in a table stops the run instead of failing one
    // row, and the dereference below is reached only with a parsed document.
    if (!parsed)
        qFatal("bad test JSON: %s", text.constData());
    // The document sits inside a local result, and a dereferenced result is not moved on return by
    // itself; the explicit move avoids asking for a copy.
    return std::move(*parsed);
}

// Reads `input`, checks the written form, then checks that the written form reads back equal.
template<typename Record> void checkReadWriteRoundTrip(const QByteArray &input, const QByteArray &written)
{
    // A failed check here returns from this helper only, not from the test slot. The slots call it
    // as their last statement, so nothing runs on a half-checked record.
    const Record record = Record::fromJson(doc(input));
    // Bytes are compared, so key order and number form count: 8 and 8.0 are different answers, and
    // so are null and an empty text.
    QCOMPARE(record.toJson(), written);
    const Record again = Record::fromJson(doc(record.toJson()));
    QVERIFY(again == record);
    // Writing a second time must change nothing: the written form has to be stable, even where the
    // input was converted on the first read.
    QCOMPARE(again.toJson(), written);
}
} // namespace

// QtTest finds the private slots through the meta-object and calls them itself. A slot ending in
// `_data` is not a test but the row source for the slot named without that ending, so the two must
// be renamed together.
class CatalogRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void category_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        QTest::addRow("provider answer") << q("{'category_id':'12','category_name':'News','parent_id':0}")
                                         << q("{'category_id':'12','category_name':'News','parent_id':0}");
        // Each field has one target type. The number 12 becomes the text '12', 7.0 keeps its
        // decimal part as '7.0', and the text ' 7 ' is trimmed and becomes the number 7.
        QTest::addRow("numbers and texts swapped") << q("{'category_id':12,'category_name':7.0,'parent_id':' 7 '}")
                                                   << q("{'category_id':'12','category_name':'7.0','parent_id':7}");
        // A text field takes true as 'true' and null as an empty text, while the parent id has no
        // use for the fraction in 7.5 and becomes null.
        QTest::addRow("wrong kinds") << q("{'category_id':true,'category_name':null,'parent_id':7.5}")
                                     << q("{'category_id':'true','category_name':'','parent_id':null}");
        QTest::addRow("empty object") << q("{}") << q("{'category_id':'','category_name':'','parent_id':null}");
        // A list at the top level must read like an empty object and not fail, so a caller gets a
        // record with default values.
        QTest::addRow("not an object") << q("[1,2]") << q("{'category_id':'','category_name':'','parent_id':null}");
    }
    void category()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        checkReadWriteRoundTrip<Category>(input, written);
    }

    void streamItem_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        // The written keys follow a fixed order, and keys the record does not hold, such as 'num'
        // and 'stream_type', disappear. The extension is a number in this record, so 'ts' gives
        // null. The two empty texts differ: 'custom_sid' becomes null, but 'direct_url' stays
        // empty.
        QTest::addRow("provider answer")
            << q("{'num':1,'name':'Channel One','stream_type':'live','stream_id':'101','stream_icon':'http://l/1.png',"
                 "'epg_channel_id':'one.fr','added':'1700000000','category_id':3,'custom_sid':'',"
                 "'tv_archive':1,'direct_url':'','tv_archive_duration':'7','container_extension':'ts'}")
            << q("{'stream_id':101,'name':'Channel One','stream_icon':'http://l/1.png','epg_channel_id':'one.fr',"
                 "'category_id':'3','container_extension':null,'current_program':null,'added':1700000000,"
                 "'custom_sid':null,'tv_archive':1,'tv_archive_duration':7,'direct_url':''}");
        // The blank 'current_program' does not count as an answer, so the search goes on to
        // 'now_playing' and trims it. 'News' also has the length and letters of base64, yet it
        // must stay as it is.
        QTest::addRow("numeric extension, later programme key")
            << q("{'stream_id':5,'name':'A','container_extension':'8','current_program':'  ','now_playing':' News '}")
            << q("{'stream_id':5,'name':'A','stream_icon':null,'epg_channel_id':null,'category_id':null,"
                 "'container_extension':8,'current_program':'News','added':null,'custom_sid':null,'tv_archive':null,"
                 "'tv_archive_duration':null,'direct_url':null}");
        // A stream id given as a real is not accepted, so 42.0 ends as 0 and not 42. The programme
        // text is decoded from base64, and '0x10' is read as hexadecimal, giving 16. The second
        // read then sees plain 'Hello World' and must leave it alone.
        QTest::addRow("base64 programme, real id")
            << q("{'stream_id':42.0,'name':null,'epg_title':'SGVsbG8gV29ybGQ=','tv_archive':'0x10'}")
            << q("{'stream_id':0,'name':'','stream_icon':null,'epg_channel_id':null,'category_id':null,"
                 "'container_extension':null,'current_program':'Hello World','added':null,'custom_sid':null,"
                 "'tv_archive':16,'tv_archive_duration':null,'direct_url':null}");
    }
    void streamItem()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        checkReadWriteRoundTrip<StreamItem>(input, written);
    }

    void movie_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        // Types cross over in both directions: the rating goes from text to number, while
        // 'rating_5based', 'added' and 'year' go from number to text. Only the first backdrop is
        // kept, and it is written as a list of one so that the next read finds it again.
        QTest::addRow("provider answer")
            << q("{'stream_id':' 42 ','name':'Film','stream_icon':'http://p/1.jpg','rating':'7.5',"
                 "'rating_5based':3.8,'added':1700000000,'category_id':'9','container_extension':'mkv',"
                 "'genre':'Drama','plot':'P','cast':'C','director':'D','releaseDate':'2021-03-05','year':2021,"
                 "'duration':'01:30:00','backdrop_path':['http://b/1.jpg','http://b/2.jpg'],'tmdb_id':'550',"
                 "'direct_url':'http://x/1.mkv'}")
            << q("{'stream_id':42,'name':'Film','stream_icon':'http://p/1.jpg','rating':7.5,'rating_5based':'3.8',"
                 "'added':'1700000000','category_id':'9','container_extension':'mkv','genre':'Drama','plot':'P',"
                 "'cast':'C','director':'D','releaseDate':'2021-03-05','year':'2021','duration':'01:30:00',"
                 "'backdrop_path':['http://b/1.jpg'],'tmdb_id':550,'direct_url':'http://x/1.mkv'}");
        // A backdrop given as plain text is dropped here, as only a list is accepted. The integer
        // rating is written as 8.0 because the field is a real, and 'tmdbId' is read as another
        // spelling of 'tmdb_id'.
        QTest::addRow("real id, text backdrop, integer rating")
            << q("{'stream_id':42.0,'rating':8,'backdrop_path':'http://b/1.jpg','tmdbId':12}")
            << q("{'stream_id':0,'name':'','stream_icon':null,'rating':8.0,'rating_5based':null,'added':null,"
                 "'category_id':null,'container_extension':null,'genre':null,'plot':null,'cast':null,'director':null,"
                 "'releaseDate':null,'year':null,'duration':null,'backdrop_path':null,'tmdb_id':12,"
                 "'direct_url':null}");
        // The first key that is present decides among the top-level spellings: '0' in 'tmdb_id' is
        // no usable id, yet it still keeps 550 in 'tmdbId' from being tried. The nested 'info' is
        // then asked and gives 77.
        QTest::addRow("first tmdb key decides, then info")
            << q("{'stream_id':1,'name':'A','tmdb_id':'0','tmdbId':550,'info':{'tmdb':'77'}}")
            << q("{'stream_id':1,'name':'A','stream_icon':null,'rating':null,'rating_5based':null,'added':null,"
                 "'category_id':null,'container_extension':null,'genre':null,'plot':null,'cast':null,'director':null,"
                 "'releaseDate':null,'year':null,'duration':null,'backdrop_path':null,'tmdb_id':77,"
                 "'direct_url':null}");
        // A null 'tmdb_id' does not decide, so the search moves on to 'tmdbID', where -4 is
        // refused. 'NaN' would parse as a double but must not become a rating.
        QTest::addRow("unusable rating and backdrop")
            << q("{'stream_id':1,'name':'A','rating':'NaN','backdrop_path':[],'tmdb_id':null,'tmdbID':'-4'}")
            << q("{'stream_id':1,'name':'A','stream_icon':null,'rating':null,'rating_5based':null,'added':null,"
                 "'category_id':null,'container_extension':null,'genre':null,'plot':null,'cast':null,'director':null,"
                 "'releaseDate':null,'year':null,'duration':null,'backdrop_path':null,'tmdb_id':null,"
                 "'direct_url':null}");
        // Only the first list element is looked at. The null in front therefore gives no backdrop,
        // although a usable address follows it.
        QTest::addRow("null first element of backdrop")
            << q("{'stream_id':1,'name':'A','rating':'Infinity','backdrop_path':[null,'http://b/2.jpg']}")
            << q("{'stream_id':1,'name':'A','stream_icon':null,'rating':null,'rating_5based':null,'added':null,"
                 "'category_id':null,'container_extension':null,'genre':null,'plot':null,'cast':null,'director':null,"
                 "'releaseDate':null,'year':null,'duration':null,'backdrop_path':null,'tmdb_id':null,"
                 "'direct_url':null}");
    }
    void movie()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        checkReadWriteRoundTrip<Movie>(input, written);
    }

    void movieDiscoveryFieldsAndCopy()
    {
        // Every key the movie writer knows is filled here, so a field missing from the reduced
        // record was left out on purpose of the read and not for lack of input.
        const auto full = doc(q("{'stream_id':'42','name':'Film','stream_icon':'i','rating':7,'rating_5based':'3.5',"
                                "'added':'1','category_id':'9','container_extension':'mkv','genre':'Drama',"
                                "'plot':'P','cast':'C','director':'D','releaseDate':'2021','year':'2021',"
                                "'duration':'90','backdrop_path':['b'],'tmdb_id':5,'direct_url':'u'}"));
        const Movie m = Movie::discoveryFields(full);
        // Fields not set below must stay unset in the reduced record: icon, extension, plot, cast,
        // director, duration, backdrop and direct address.
        Movie expected;
        expected.streamId = 42;
        expected.name = QStringLiteral("Film");
        expected.rating = 7.0;
        expected.rating5based = QStringLiteral("3.5");
        expected.added = QStringLiteral("1");
        expected.categoryId = QStringLiteral("9");
        expected.genre = QStringLiteral("Drama");
        expected.releaseDate = QStringLiteral("2021");
        expected.year = QStringLiteral("2021");
        expected.tmdbId = 5;
        // The written forms show unset fields as null, so a field that is read by mistake shows up
        // just like one that is missing.
        QCOMPARE(m.toJson(), expected.toJson());

        // A member left unset in the changes means that the record keeps its own value, which the
        // icon and direct address below confirm.
        Movie::Changes changes;
        changes.backdrop = QStringLiteral("nb");
        changes.tmdbId = 9;
        const Movie changed = Movie::fromJson(full).copyWith(changes);
        QCOMPARE(changed.backdrop, std::optional<QString>(QStringLiteral("nb")));
        QCOMPARE(changed.tmdbId, std::optional<std::int64_t>(9));
        QCOMPARE(changed.streamIcon, std::optional<QString>(QStringLiteral("i")));
        QCOMPARE(changed.directUrl, std::optional<QString>(QStringLiteral("u")));
        // An empty set of changes must give an equal record, which catches a field forgotten in
        // the copy.
        QVERIFY(Movie::fromJson(full).copyWith({}) == Movie::fromJson(full));
    }

    void series_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        // Unlike in a movie, the rating of a series is text, so the number 8 is written as '8'.
        // The id arrives under 'tmdb' and leaves under 'tmdb_id', which the reader must accept too
        // for the second read to match.
        QTest::addRow("provider answer")
            << q("{'num':1,'name':'Show','series_id':77,'cover':'c','plot':'p','cast':'a','director':'d',"
                 "'genre':'g','releaseDate':'2020-01-01','rating':8,'category_id':3,"
                 "'backdrop_path':['b1','b2'],'year':'2020','tmdb':'1399'}")
            << q("{'series_id':77,'name':'Show','cover':'c','plot':'p','cast':'a','director':'d','genre':'g',"
                 "'releaseDate':'2020-01-01','rating':'8','category_id':'3','backdrop_path':['b1'],'year':'2020',"
                 "'tmdb_id':1399}");
        // As the rating is text, 7.0 keeps its decimal part. The id 'x' has no number in it and
        // gives 0, and the text backdrop is dropped as it is for movies.
        QTest::addRow("real rating stays text")
            << q("{'series_id':'x','rating':7.0,'backdrop_path':'b'}")
            << q("{'series_id':0,'name':'','cover':null,'plot':null,'cast':null,'director':null,'genre':null,"
                 "'releaseDate':null,'rating':'7.0','category_id':null,'backdrop_path':null,'year':null,"
                 "'tmdb_id':null}");
    }
    void series()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        checkReadWriteRoundTrip<Series>(input, written);
    }

    void seriesDiscoveryFieldsAndCopy()
    {
        const auto full = doc(q("{'series_id':7,'name':'S','cover':'c','plot':'p','genre':'g','releaseDate':'r',"
                                "'rating':'8','category_id':'3','backdrop_path':['b'],'year':'2020','tmdb_id':4}"));
        const Series s = Series::discoveryFields(full);
        // Cover, plot and backdrop are present in the input, so their nulls here show that the
        // reduced read skips them.
        QCOMPARE(s.toJson(),
            q("{'series_id':7,'name':'S','cover':null,'plot':null,'cast':null,'director':null,"
              "'genre':'g','releaseDate':'r','rating':'8','category_id':'3','backdrop_path':null,"
              "'year':'2020','tmdb_id':4}"));
        Series::Changes changes;
        changes.cover = QStringLiteral("nc");
        const Series changed = Series::fromJson(full).copyWith(changes);
        QCOMPARE(changed.cover, std::optional<QString>(QStringLiteral("nc")));
        // The backdrop is not named in the changes and must come through from the source record.
        QCOMPARE(changed.backdrop, std::optional<QString>(QStringLiteral("b")));
    }

    void episode_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        // The duration has its own column because the written JSON has no key for it. An empty
        // text in this column stands for no duration.
        QTest::addColumn<QString>("duration");
        // Duration, plot and image come from the nested 'info', and the plot is trimmed. Episode
        // number and season turn from text into numbers, while the id and 'added' stay text.
        QTest::addRow("provider answer")
            << q("{'id':'1201','episode_num':'3','title':'Pilot','container_extension':'mkv',"
                 "'info':{'duration':'00:42:00','plot':' From info ','movie_image':'http://i/1.jpg'},"
                 "'added':'1700000000','season':'2','direct_url':null}")
            << q("{'id':'1201','episode_num':3,'title':'Pilot','container_extension':'mkv','plot':'From info',"
                 "'image':'http://i/1.jpg','added':'1700000000','season':2,'direct_url':null}")
            << "00:42:00";
        // Reals are treated differently by field: the id 1201.0 becomes '1201', but the episode
        // number 1.0 is refused and gives 0. The blank 'plot' is passed over for 'description',
        // and both top-level texts win over what 'info' holds.
        QTest::addRow("real id, top-level plot and image")
            << q("{'id':1201.0,'episode_num':1.0,'plot':'  ','description':'Top','cover':' c.jpg ',"
                 "'info':{'plot':'Info','movie_image':''}}")
            << q("{'id':'1201','episode_num':0,'title':'','container_extension':null,'plot':'Top','image':'c.jpg',"
                 "'added':null,'season':null,'direct_url':null}")
            << "";
        // A null id lets 'stream_id' take over, trimmed to '77'. An 'info' that is a list is
        // treated as if it were absent.
        QTest::addRow("stream id when id is null")
            << q("{'id':null,'stream_id':' 77 ','info':[],'season':1}")
            << q("{'id':'77','episode_num':0,'title':'','container_extension':null,'plot':null,'image':null,"
                 "'added':null,'season':1,'direct_url':null}")
            << "";
        // -3.7 must give '-3', where rounding down would give '-4'.
        QTest::addRow("negative real id truncates toward zero")
            << q("{'id':-3.7}")
            << q("{'id':'-3','episode_num':0,'title':'','container_extension':null,'plot':null,'image':null,"
                 "'added':null,'season':null,'direct_url':null}")
            << "";
    }
    // The shared helper does not fit here: it wants the second read to equal the first, which
    // cannot hold for an episode with a duration.
    void episode()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        QFETCH(QString, duration);
        const Episode e = Episode::fromJson(doc(input));
        // An unset duration and an empty one look the same in this comparison.
        QCOMPARE(e.duration.value_or(QString()), duration);
        QCOMPARE(e.toJson(), written);
        // The writer drops the duration; everything else reads back the same.
        Episode withoutDuration = e;
        withoutDuration.duration.reset();
        QVERIFY(Episode::fromJson(doc(e.toJson())) == withoutDuration);
    }

    void seriesInfo_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // The id the caller asked for, which is the fallback when the answer has no usable id of
        // its own.
        QTest::addColumn<qint64>("requestedId");
        QTest::addColumn<qint64>("seriesId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<qint64>>("seasons");
        // Entry i belongs to entry i of `seasons`, so a row must give both lists the same length.
        QTest::addColumn<QList<int>>("episodeCounts");
        // Season '2' comes first in the input but 1 is expected first, so seasons are sorted by
        // number on reading. The counts follow that order: two episodes in season 1, one in season
        // 2.
        QTest::addRow("seasons keyed by number")
            << q("{'info':{'name':'Show','backdrop_path':['b']},'episodes':{'2':[{'id':'3'}],'1':[{'id':'1'},"
                 "{'id':'2'}]}}")
            << qint64(9) << qint64(9) << "Show" << QList<qint64> {1, 2} << QList<int> {2, 1};
        // Episodes may also sit in an object, whose entries are taken and whose non-object 'junk'
        // is skipped, leaving one. A season whose value is no container at all is kept with zero
        // episodes. The id '12' from 'info' wins over the requested 9.
        QTest::addRow("unparsable key is season 0")
            << q("{'info':{'series_id':'12'},'episodes':{'x':{'a':{'id':'1'},'b':'junk'},'3':'junk'}}") << qint64(9)
            << qint64(12) << "" << QList<qint64> {0, 3} << QList<int> {1, 0};
        // In a list the position is the season number, so the first inner list is season 0. The
        // stray 7 is not counted, and the series id is also found at the top level when there is
        // no 'info'.
        QTest::addRow("list of episode lists")
            << q("{'series_id':5,'episodes':[[{'id':'1'}],[{'id':'2'},{'id':'3'},7]]}") << qint64(9) << qint64(5) << ""
            << QList<qint64> {0, 1} << QList<int> {1, 2};
        QTest::addRow("no info, no episodes")
            << q("{}") << qint64(9) << qint64(9) << "" << QList<qint64> {} << QList<int> {};
        // 'abc' must not turn into id 0 here; the requested 9 stays.
        QTest::addRow("unusable id keeps the requested one")
            << q("{'info':{'series_id':'abc'},'episodes':null}") << qint64(9) << qint64(9) << "" << QList<qint64> {}
            << QList<int> {};
    }
    void seriesInfo()
    {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, requestedId);
        QFETCH(qint64, seriesId);
        QFETCH(QString, name);
        QFETCH(QList<qint64>, seasons);
        QFETCH(QList<int>, episodeCounts);
        const SeriesInfo info = SeriesInfo::fromJson(doc(answer), requestedId);
        QCOMPARE(info.series.seriesId, seriesId);
        QCOMPARE(info.series.name, name);
        // QCOMPARE returns from the slot when it fails, so the loop below never indexes past a
        // shorter list.
        QCOMPARE(info.seasons.size(), seasons.size());
        for (qsizetype i = 0; i < seasons.size(); ++i) {
            QCOMPARE(info.seasons[i].seasonNumber, seasons[i]);
            QCOMPARE(info.seasons[i].episodes.size(), episodeCounts[i]);
        }
    }

    void episodeOrder()
    {
        // Seasons stay in the order held; inside one, by number and then id.
        const SeriesInfo info
            = SeriesInfo::fromJson(doc(q("{'episodes':{'1':[{'id':'z','episode_num':2},{'id':'b','episode_num':1},"
                                         "{'id':'a','episode_num':1}],'0':[{'id':'s','episode_num':5}]}}")),
                1);
        SeriesInfo unsorted = info;
        // Reading gives the seasons as 0, 1. Swapping them makes the held order 1, 0, so a
        // function that sorted the seasons again would put 's' first and fail.
        std::swap(unsorted.seasons[0], unsorted.seasons[1]);
        const auto pairs = orderedEpisodesWithSeasonFlat(unsorted);
        QStringList ids;
        QList<qint64> seasonNumbers;
        for (const auto &p : pairs) {
            ids << p.episode.id;
            seasonNumbers << p.seasonNumber;
        }
        // In season 1, 'a' and 'b' share number 1, so the id places 'a' first although 'b' came
        // earlier in the input; 'z' has number 2. 's' comes last despite belonging to season 0.
        QCOMPARE(ids, (QStringList {"a", "b", "z", "s"}));
        QCOMPARE(seasonNumbers, (QList<qint64> {1, 1, 1, 0}));
        QCOMPARE(unsorted.seasons[0].episodes.first().id, QStringLiteral("z")); // the season itself is untouched

        const QList<Episode> flat = orderedEpisodesFlat(unsorted);
        QCOMPARE(flat.size(), 4);
        // Only the id is filled in, so the lookup has to work by id alone, with the spaces around
        // it ignored. The flat order is a, b, z, s, which puts 'b' at index 1.
        Episode probe;
        probe.id = QStringLiteral(" b ");
        QCOMPARE(indexOfEpisodeInOrderedFlat(flat, probe), 1);
        probe.id = QStringLiteral("missing");
        QCOMPARE(indexOfEpisodeInOrderedFlat(flat, probe), -1);
    }

    void episodeIds_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("match");
        QTest::addRow("same text") << "abc"
                                   << "abc" << true;
        QTest::addRow("spaces") << "12"
                                << " 12 " << true;
        QTest::addRow("real form") << "12"
                                   << "12.0" << true;
        // The fraction is cut off and not rounded: 12.9 matches 12.
        QTest::addRow("truncated real") << "12.9"
                                        << "12" << true;
        // The texts differ, so the match has to come from their numeric values, both 16.
        QTest::addRow("hex and decimal") << "0x10"
                                         << "16" << true;
        QTest::addRow("different numbers") << "12"
                                           << "13" << false;
        QTest::addRow("text and number") << "abc"
                                         << "12" << false;
        // Both begin like a number word, but neither gives a usable value, and the texts differ.
        QTest::addRow("not a number") << "NaN"
                                      << "NaN.0" << false;
        // 1e999 is beyond the range of a double, so both sides could end up as infinity. They must
        // not match on that ground.
        QTest::addRow("infinity") << "Infinity"
                                  << "1e999" << false;
    }
    void episodeIds()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, match);
        QCOMPARE(episodeIdsMatch(a, b), match);
        // The arguments are swapped to show that the order in which two ids are given does not
        // matter.
        QCOMPARE(episodeIdsMatch(b, a), match);
    }

    void movieInfo_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected"); // plot, image, backdrop, rating, releaseDate; "-" for none
        QTest::addRow("provider detail") << q(
            "{'plot':' Story ','movie_image':'i.jpg','backdrop_path':['b.jpg'],'rating':'7.1',"
            "'releasedate':'2021-03-05'}")
                                         << QStringList {"Story", "i.jpg", "b.jpg", "7.1", "2021-03-05"};
        // The text 'null' counts as no plot. An empty 'movie_image' is present, so it hides
        // 'cover_big' and the image is unset. Unlike in a movie record, a plain text backdrop is
        // accepted here.
        QTest::addRow("null texts and fallbacks") << q(
            "{'plot':' null ','movie_image':'','cover_big':'c.jpg','backdrop_path':'b.jpg','vote_average':6,"
            "'releaseDate':'2020'}") << QStringList {"-", "-", "b.jpg", "6", "2020"};
        // An empty rating still decides and blocks 'vote_average', whereas a missing 'movie_image'
        // lets 'cover_big' supply the image.
        QTest::addRow("blank rating hides vote average")
            << q("{'rating':'','vote_average':6,'cover_big':'c.jpg','backdrop_path':[]}")
            << QStringList {"-", "c.jpg", "-", "-", "-"};
        // Null differs from an empty text: it does not decide, so the rating comes from
        // 'rating_5based' and the image from 'stream_icon'.
        QTest::addRow("null first keys fall through")
            << q("{'rating':null,'rating_5based':'4','movie_image':null,'stream_icon':'s.png','backdrop_path':[null]}")
            << QStringList {"-", "s.png", "-", "4", "-"};
    }
    void movieInfo()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        const MovieInfo info = MovieInfo::fromJson(doc(input));
        // The dash keeps unset apart from empty: a field holding an empty text would show as empty
        // and fail against "-".
        auto show = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("-")); };
        QCOMPARE(show(info.plot), expected[0]);
        QCOMPARE(show(info.image), expected[1]);
        QCOMPARE(show(info.backdrop), expected[2]);
        // The rating is a number, so it is turned into text for the comparison; 6.0 shows as "6".
        QCOMPARE(info.rating ? QString::number(*info.rating) : QStringLiteral("-"), expected[3]);
        QCOMPARE(show(info.releaseDate), expected[4]);
    }

    void shortEpgListing()
    {
        const auto listing = ShortEpgListing::fromJson(
            doc(q("{'title':'SGVsbG8gV29ybGQ=','start':'2024-01-01 10:00:00','end':1700000000}")));
        QCOMPARE(listing.title, QStringLiteral("Hello World"));
        QCOMPARE(listing.start, std::optional<QString>(QStringLiteral("2024-01-01 10:00:00")));
        // The end time arrives as a number and is kept as its digits, not turned into a date.
        QCOMPARE(listing.end, std::optional<QString>(QStringLiteral("1700000000")));
        // A null title gives an empty text, while a start that is absent stays unset.
        const auto empty = ShortEpgListing::fromJson(doc(q("{'title':null}")));
        QCOMPARE(empty.title, QString());
        QVERIFY(!empty.start);
    }
};

// This main creates a QCoreApplication, so no display is needed. The .moc include below has to
// stay, as the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(CatalogRecordsTest)
#include "tst_catalog_records.moc"
