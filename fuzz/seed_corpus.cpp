// Writes the seed corpus of every fuzz target into <folder>/<target>/seed-*: the stand-ins'
// catalog answers, their malformed playlists and a few hand-written awkward forms. Run once
// when a reader is added; the fuzzer's finds and crashes are added beside the seeds.

#include "core/models/credential.h"
#include "core/models/movie.h"
#include "core/models/stream_item.h"
#include "core/storage/boxes/box_value_codec.h"
#include "core/storage/boxes/credential_box_adapter.h"
#include "m3u_host.h"
#include "video_site_stand_in.h"
#include "xtream_catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Writes one file per seed and numbers the seeds of each target separately. The numbers follow the
// order of the calls, so a second run with the same calls writes over the same names; inserting a
// call in the middle shifts the later seeds of its target.
class CorpusWriter {
public:
    explicit CorpusWriter(QString root) : m_root(std::move(root)) { }

    // Writes the bytes unchanged, without a mode byte. The folder is created on demand, and
    // opening with WriteOnly empties an existing file, so a shorter seed leaves no old tail
    // behind.
    void add(const QString &target, const QByteArray &bytes)
    {
        QDir().mkpath(m_root + u'/' + target);
        // A target not met before starts at zero, so its first seed is seed-000 and its second
        // seed-001. The number is used up even when the write fails.
        const int n = m_counts[target]++;
        QFile file(QStringLiteral("%1/%2/seed-%3").arg(m_root, target).arg(n, 3, 10, QChar(u'0')));
        // A short write counts as a failure too. The message goes to stderr and the run continues
        // with the next seed.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    }
    // The mode becomes the first byte of the file, in front of the payload. Mode 0 is a real zero
    // byte, not an empty prefix.
    void add(const QString &target, char mode, const QByteArray &bytes) { add(target, QByteArray(1, mode) + bytes); }
    // Stores each UTF-16 unit low byte first, whatever the byte order of the machine: é (U+00E9)
    // becomes E9 00. A character beyond U+FFFF takes two units, so U+1F3AC becomes 3C D8 AC DF.
    void addUtf16(const QString &target, char mode, const QString &text)
    {
        QByteArray bytes(1, mode);
        for (const QChar c : text) {
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
            bytes.append(static_cast<char>(c.unicode() >> 8));
        }
        add(target, bytes);
    }

private:
    QString m_root;
    QHash<QString, int> m_counts;
};

// Takes the JSON by value, so the catalog keeps its token while every occurrence in the copy is
// replaced. The address is the one the playlist seeds are given.
QByteArray withBaseUrl(QByteArray json)
{
    return json.replace(kBaseUrlToken, "http://127.0.0.1:18480");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exactly one argument is accepted; otherwise the run ends before any folder is made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_corpus <corpus folder>\n");
        return 2;
    }
    CorpusWriter out(QString::fromLocal8Bit(argv[1]));
    const XtreamCatalog catalog = XtreamCatalog::small();

    // Playlists: the catalog's export, the malformed ones, and the export as a large list.
    const QByteArray playlist
        = catalog.m3uPlaylist(QStringLiteral("http://127.0.0.1:18480"), QStringLiteral("user"), QStringLiteral("pass"));
    out.add(QStringLiteral("m3u_parser"), 0, playlist);
    // The same bytes as the seed before, apart from the mode byte.
    out.add(QStringLiteral("m3u_parser"), 63, playlist);
    for (const QString &name : M3uHost::malformedPlaylistNames())
        out.add(QStringLiteral("m3u_parser"), 0, M3uHost::malformedPlaylist(name));

    // The order matters: the index below is also the mode byte, so Live lists carry 0, Movie lists
    // 1 and Series lists 2.
    const CatalogKind kinds[] = {CatalogKind::Live, CatalogKind::Movie, CatalogKind::Series};
    for (int k = 0; k < 3; ++k) {
        out.add(QStringLiteral("xtream_stream_lists"), char(k), withBaseUrl(catalog.streamsJson(kinds[k])));
        // Category seeds carry no mode byte; the file starts directly with the JSON.
        out.add(QStringLiteral("xtream_categories"), withBaseUrl(catalog.categoriesJson(kinds[k])));
    }
    out.add(QStringLiteral("xtream_stream_lists"), char(126), withBaseUrl(catalog.streamsJson(CatalogKind::Live)));
    // An object in place of the expected list, as a server may answer when it refuses a request.
    out.add(QStringLiteral("xtream_stream_lists"), 1, "{\"error\":\"not a list\"}");
    // The cast keeps the low eight bits of the id: 300 would give 44. Series whose ids differ by
    // 256 would share a mode byte.
    for (const CatalogEntry &series : catalog.series)
        out.add(QStringLiteral("xtream_series_info"), char(series.id), withBaseUrl(catalog.seriesInfoJson(series.id)));
    for (const CatalogEntry &movie : catalog.movies)
        out.add(QStringLiteral("xtream_movie_info"), withBaseUrl(catalog.vodInfoJson(movie.id)));
    // mid clamps to the list, so a catalog with fewer than four channels simply gives fewer seeds.
    for (const CatalogEntry &channel : catalog.live.mid(0, 4))
        out.add(QStringLiteral("xtream_short_epg"), 0, catalog.shortEpgJson(channel.id, 4));
    // Mode 1 gets bare text instead of JSON: first valid Base64 of a title with accents and a
    // dash, then a string whose spaces lie outside the Base64 alphabet.
    out.add(QStringLiteral("xtream_short_epg"), 1, base64Text(QStringLiteral("Le Journal de 20 h — édition spéciale")));
    out.add(QStringLiteral("xtream_short_epg"), 1, "not base64 at all");

    // The expiry under several key names and forms. The first two name the same instant,
    // 1767225600 in seconds and 1767225600000 in milliseconds, once as a string and once as a
    // number. The last three are not objects, and the final unquoted date is not valid JSON at
    // all.
    for (const char *answer : {"{\"user_info\":{\"username\":\"u\",\"exp_date\":\"1767225600\",\"status\":\"Active\"}}",
             "{\"userInfo\":{\"expiration\":1767225600000}}",
             "{\"user_info\":{\"exp_date\":null},\"expires_at\":"
             "\"2027-01-31 23:59:00\"}",
             "{\"expiry_date\":\"2027-01-31T23:59:00Z\"}", "{\"user_info\":{\"exp_date\":\"unlimited\"}}", "\"never\"",
             "1767225600", "2026-12-31T12:00:00+02:00"})
        out.add(QStringLiteral("xtream_account_info"), answer);

    // The position in this array is the mode byte of the record, so a new record belongs at the
    // end. Neighbouring literals without a comma form one record. Among the awkward values are an
    // address without a scheme, a colour above the signed 32-bit range and a position given once
    // as a number and once as a string.
    const char *records[] = {
        "{\"access_token\":\"a.b.c\",\"refresh_token\":\"r\",\"saved_at\":\"2026-12-01T10:00:00.000Z\","
        "\"account_email\":\"v@example.test\"}",
        "{\"email\":\"v@example.test\",\"id\":\"p1\",\"name\":\"Kids\",\"avatar\":\"fox\",\"has_credentials\":true,"
        "\"accent_color\":4283215696}",
        "{\"kind\":\"xtream\",\"xtream_url\":\"panel.example:8080/x?y=1\",\"xtream_username\":\"u\","
        "\"xtream_password\":\"p w\"}",
        "{\"key\":\"app_language\",\"value\":\"fr\",\"updated_at\":\"2026-12-01T10:00:00Z\"}",
        "{\"type\":\"series\",\"item_id\":\"77\",\"position_seconds\":120,\"duration_seconds\":2400,\"series_id\":"
        "\"5\","
        "\"watched_at\":\"2026-12-01T10:00:00Z\"}",
        "{\"type\":\"vod\",\"item_id\":\"12\"}",
        "{\"favorites\":[{\"type\":\"live\",\"item_id\":\"1\"}],\"history\":[{\"type\":\"vod\",\"item_id\":\"2\","
        "\"position_seconds\":\"30\"}],\"preferences\":[{\"key\":\"k\",\"value\":\"v\"}]}",
    };
    // The bound has to match the length of the array above.
    for (int i = 0; i < 7; ++i)
        out.add(QStringLiteral("backend_records"), char(i), records[i]);
    // Mode 2 again, as for the xtream record above, but with the other kind of credential.
    out.add(
        QStringLiteral("backend_records"), 2, "{\"kind\":\"m3u\",\"m3u_url\":\"https://lists.example/a.m3u?token=t\"}");

    // Catalog files: records as JSON lines, with the line endings and damage the readers meet.
    QByteArray lines;
    // Each entry goes through the model and back, so the lines have the shape the model itself
    // writes. The parse result is dereferenced directly, which requires every catalog entry to be
    // valid JSON.
    for (const CatalogEntry &entry : catalog.movies)
        lines += Movie::fromJson(*json::parse(withBaseUrl(entry.json))).toJson() + '\n';
    out.add(QStringLiteral("catalog_jsonl"), 0, lines);
    QByteArray liveLines;
    // The same round trip for channels, with carriage return and line feed after each record.
    for (const CatalogEntry &entry : catalog.live)
        liveLines += StreamItem::fromJson(*json::parse(withBaseUrl(entry.json))).toJson() + "\r\n";
    out.add(QStringLiteral("catalog_jsonl"), 1, liveLines);
    // Arrays where single objects are usual, an empty line, an id that is not a number, a lone
    // carriage return as separator and no line end at the close.
    out.add(QStringLiteral("catalog_jsonl"), 2, "[{\"id\":1},{\"id\":2}]\n[{\"id\":3}]\n\n{\"id\":\"4x\"}\r[1,2]");
    // C3 A9 is valid UTF-8 for é. C0 AF is an overlong form that UTF-8 forbids, so the second line
    // is sound JSON in structure but not in its text.
    out.add(
        QStringLiteral("catalog_jsonl"), 3, "{\"id\":1,\"name\":\"caf\xC3\xA9\"}\n{\"id\":2,\"name\":\"\xC0\xAF\"}\n");
    // The last record stops inside a string, as in a file whose writing was cut off.
    out.add(QStringLiteral("catalog_jsonl"), 4, "{\"id\":1}\n{\"id\":2,\"name\":\"trunc");

    BoxValueCodec codec;
    // Registered before any encoding, because two of the values below are credentials, a type the
    // codec handles through its adapter.
    codec.registerAdapter(std::make_shared<CredentialBoxAdapter>());
    const Credential xtream = Credential::fromXtreamInput(
        QStringLiteral("http://panel.example:8080"), QStringLiteral("user"), QStringLiteral("pa/ss"));
    const Credential m3u = Credential::m3uList(QStringLiteral("https://lists.example/mine.m3u"));
    // One value of each basic kind, with a nested list that holds a null and a negative number.
    // The 1 is widened before the shift, since shifting a 32-bit int by 40 is undefined; the
    // result, 1099511627776, needs 64 bits.
    const QVariantMap map {{QStringLiteral("i"), qlonglong(1) << 40}, {QStringLiteral("r"), 0.5},
        {QStringLiteral("b"), true}, {QStringLiteral("t"), QStringLiteral("caf\u00e9")},
        {QStringLiteral("l"), QVariantList {QVariant(), qlonglong(-1), QStringLiteral("x")}}};
    // The last value is an invalid QVariant, which covers the encoding of null.
    for (const QVariant &value : {QVariant(map), QVariant(QVariantList {map, map}), QVariant(QStringLiteral("text")),
             QVariant::fromValue(xtream), QVariant::fromValue(m3u), QVariant()})
        out.add(QStringLiteral("box_value_codec"), codec.encode(value));
    // The adapter's own bytes, which have not passed through the codec's encode.
    out.add(QStringLiteral("box_value_codec"), CredentialAdapter::write(xtream));

    // Two raw bytes follow the mode, then text fields separated by line feeds. The explicit length
    // 2 keeps the zero byte; built from the bare literal, the array would end in front of it.
    out.add(QStringLiteral("credential"), 0, QByteArray("\x2a\x00", 2) + "http://panel.example:8080\nuser\npa ss\nmkv");
    // An address without a scheme, an @ in the user name, and a password holding both an escaped
    // and a plain slash.
    out.add(QStringLiteral("credential"), 1, QByteArray("\x05\x01", 2) + "panel.example\nu@x\n%2F/\nm3u8");
    // Here the login sits in the query of a playlist address instead of in fields of its own.
    out.add(QStringLiteral("credential"), 2,
        QByteArray("\x01\x00", 2) + "http://panel.example/get.php?username=u&password=p&type=m3u_plus\nts");
    out.add(QStringLiteral("credential"), 3, QByteArray("\x01\x00", 2) + "https://lists.example/a.m3u?token=t\nts");

    // The routes mix + and %20 in one title, carry a whole address as an escaped parameter, and
    // end with escaped slashes inside a path segment. In the third, %zz is no valid escape, && and
    // = give empty pairs, and %E9 decodes to a lone byte that is not UTF-8.
    for (const char *location : {"/player/live/12?ext=ts&title=A+b%20c&resume=1000",
             "/player/series/77?ext=mkv&seriesId=5&pinSource=1&extFromHistory=1&poster=http%3A%2F%2Fx%2Fp.jpg",
             "/series/5?x=%zz&&=&y=%E9", "/player/movie/%2F..%2F?title=%C3%A9t%C3%A9#frag"})
        out.add(QStringLiteral("route_parsers"), 0, location);

    // Each seed is a pair of times separated by a line feed. The second pair is one instant
    // written twice, as 20:00+01:00 is 19:00Z. The third and fourth give the same hour in seconds
    // and in milliseconds. Later pairs have clock times without a date, an end before its start,
    // and 30 February.
    for (const char *times :
        {"2026-12-15 20:30:00\n2026-12-15 21:15:00", "2026-12-15T19:00:00Z\n2026-12-15T20:00:00+01:00",
            "1765828800\n1765832400", "1765828800000\n1765832400000", "100000000000\n100000000001", "8:05 PM\n9:30 PM",
            "0\n-5", "0x1F\n2026-02-30 10:00:00"})
        out.add(QStringLiteral("epg_time"), 0, times);

    // Language prefixes, years, episode numbers, quality tags and superscript letters in mixed
    // positions. Both title targets and the search seed below draw on this list.
    const QStringList titles {QStringLiteral("FR| The Matrix (1999) [4K] MULTI"),
        QStringLiteral("Show S02E05 - The Trip"), QStringLiteral("Amélie (2001) VOSTFR HDR"),
        QStringLiteral("|EN| Planet Earth II 1080p x265"), QStringLiteral("FR: TF1 HD ᴴᴰ (backup)"),
        QStringLiteral("Le Fabuleux Destin d'Amélie Poulain - 2001 - FRENCH")};
    // The modes differ per target: the six titles get 5 to 10 in the first and 0 to 5 in the
    // second.
    for (int i = 0; i < titles.size(); ++i) {
        out.addUtf16(QStringLiteral("title_normalizer"), char(5 + i), titles[i]);
        out.addUtf16(QStringLiteral("variant_signals"), char(i), titles[i]);
    }
    // Up to six plain catalog names as a contrast to the decorated titles.
    for (const CatalogEntry &entry : catalog.movies.mid(0, 6))
        out.addUtf16(QStringLiteral("title_normalizer"), 0, entry.name);
    for (const CatalogEntry &entry : catalog.live.mid(0, 6))
        out.addUtf16(QStringLiteral("variant_signals"), 0, entry.name);
    // Seven lines: the word matrix, then the six titles, the first of which contains it with a
    // capital letter.
    out.addUtf16(QStringLiteral("fuzzy_search"), 8, titles.join(u'\n').prepend(QStringLiteral("matrix\n")));
    // One name with and without accents and in different letter cases.
    out.addUtf16(QStringLiteral("fuzzy_search"), 3, QStringLiteral("amelie\nAmélie\nAMELIE POULAIN\namélie"));

    // AI search: suggestion objects (even modes), prompts with the current year 2000 + mode % 64.
    out.add(QStringLiteral("ai_search"), 0,
        R"({"kind":"movie","title_local":"Sky Harbour II","title_original":"Sky Harbour II","year":2019})");
    // A list mixing a year in quotes, a capitalised kind with a fractional year and no titles, a
    // blank local title beside a filled original one, and a bare number among the objects.
    out.add(QStringLiteral("ai_search"), 0,
        R"([{"kind":"series","title_local":"La Maison du Lac","title_original":"","year":"2021"},{"kind":"Movie","year":1.5},)"
        R"({"kind":"movie","title_local":" ","title_original":"Heat","year":1995}, 7])");
    // The two titles differ in a word and in the accent on the i.
    out.add(QStringLiteral("ai_search"), 2,
        R"({"kind":"movie","title_local":"The Samurai","title_original":"Le Samouraï","year":1967})");
    // A title that ends in a number, and a year with a letter after its digits.
    out.add(QStringLiteral("ai_search"), 2, R"({"kind":"movie","title_local":"Chapitre 12","year":"2020x"})");
    // Odd modes select prompts: 27 sets the current year to 2027, 25 to 2025 and 53 to 2053. The
    // third prompt runs two years together as 20262025 beside separate ones. The list type is
    // spelled out because a range-for cannot deduce it from nested braces.
    for (const auto &[mode, prompt] :
        std::initializer_list<std::pair<char, QString>> {{27, QStringLiteral("new comedies right now")},
            {25, QStringLiteral("séries policières de cette année")}, {53, QStringLiteral("films 20262025 2025 2026")},
            {1, QStringLiteral("Sky Harbour II")}, {3, QStringLiteral("horror series 2001 \U0001F3AC")}})
        out.addUtf16(QStringLiteral("ai_search"), mode, prompt);

    // Logins placed in a query, in a path with and without the live segment, and in JSON, where an
    // escaped quote inside the password must not be taken for its end.
    for (const char *text : {"GET http://panel.example:8080/player_api.php?username=u&password=p&action=x",
             "open http://panel.example:8080/live/user/pass/12.ts failed",
             "{\"password\":\"p\\\"w\",\"access_token\":\"t\"} Authorization: Bearer abc.def",
             "http://panel.example/user/pass/12345"})
        out.add(QStringLiteral("telemetry_scrubber"), 0, text);

    // The video site's results pages in every shape, and TMDB's video and recommendation lists.
    using Shape = VideoSiteStandIn::PageShape;
    // Every page is stored twice, under modes 0 and 1, so both start from the same four shapes.
    for (const Shape shape : {Shape::varMarker, Shape::plainMarker, Shape::windowMarker, Shape::fallbackOnly}) {
        const QByteArray page
            = VideoSiteStandIn::resultsPage(QStringLiteral("Dune 2021 official trailer"), false, shape);
        out.add(QStringLiteral("trailer_results_page"), 0, page);
        out.add(QStringLiteral("trailer_results_page"), 1, page);
    }
    // The cast gives the byte 0x80, with just the top bit set, whether char is signed or not.
    out.add(QStringLiteral("trailer_results_page"), char(0x80),
        VideoSiteStandIn::resultsPage(
            QStringLiteral("Le Comte de Monte-Cristo 2024 bande annonce officielle"), true, Shape::varMarker));
    // The braces inside the string do not count. Counting them would close the object right after
    // the first quote, while its real end is the double brace before tail.
    out.add(QStringLiteral("trailer_results_page"), 2, R"(x = {"a":"}\"{","b":{"c":1}} tail})");
    // Entries differ in language, site, type and official flag. One is plain text, and the last
    // has no language and gives official as a string.
    out.add(QStringLiteral("tmdb_trailer_videos"), char(0x80),
        R"({"id":603,"results":[{"iso_639_1":"en","key":"T00000603en","site":"YouTube","type":"Trailer",)"
        R"("official":true,"name":"Official Trailer"},{"iso_639_1":"fr","key":"T00000603fr","site":"YouTube",)"
        R"("type":"Trailer","official":false,"name":"Bande-annonce"},{"iso_639_1":"fr","key":"bad","site":"Vimeo",)"
        R"("type":"Featurette"},"text",{"site":"YouTube","key":"abcDEF12_-x","type":"Teaser","official":"yes"}]})");
    // The id 12 appears twice, the second time without a title, and one entry has the id 0.
    out.add(QStringLiteral("tmdb_trailer_videos"), 1,
        R"({"page":1,"results":[{"id":11,"title":"A","original_title":"B","release_date":"2001-01-01",)"
        R"("genre_ids":[1,2],"vote_average":7.5},{"id":12,"title":"C"},{"id":0,"title":"zero"},{"id":12}]})");
    // The second entry swaps the types: its id is a string and its name a number.
    out.add(QStringLiteral("tmdb_trailer_videos"), 2,
        R"({"page":1,"results":[{"id":9,"name":"Dark","first_air_date":"2017-12-01","genre_ids":[18]},)"
        R"({"id":"10","name":5}]})");
    // Heat is repeated with and without a date, beside dates cut to 2017 and 20, an entry of type
    // person and a numeric title.
    out.add(QStringLiteral("tmdb_person_credits"), 1,
        R"({"id":3001,"cast":[{"media_type":"movie","title":"Heat","release_date":"1995-12-15","character":"A"},)"
        R"({"media_type":"movie","title":"Heat"},{"media_type":"movie","title":"Heat"},)"
        R"({"media_type":"tv","name":"Dark","first_air_date":"2017"},{"media_type":"person","title":"Heat"},)"
        R"({"media_type":"movie","title":"The Great Journey","release_date":"20"},{"title":7}],"crew":[]})");
    // Good and bad members side by side: 1e300 fits no 64-bit integer, -4.5 is negative and
    // fractional, and a number, a null and a list stand where objects are expected.
    out.add(QStringLiteral("tmdb_cast_credits"), 14,
        R"({"id":1399,"cast":[{"id":22970,"name":"Peter Dinklage","character":"Tyrion","profile_path":"/p.jpg",)"
        R"("order":0},7,null,{"id":"12","name":5,"character":null,"profile_path":3},{"id":1e300,"name":"Big"},)"
        R"([{"id":1}],{"id":-4.5,"name":"Neg","profile_path":""},{}],"crew":[]})");
    // The cast is an object here, not a list.
    out.add(QStringLiteral("tmdb_cast_credits"), 0, R"({"cast":{"id":1}})");

    // Stored records: profile lists (mode 0); settings, playlist state and a history entry
    // (modes 1 to 3) as the box store encodes them.
    const QString stored = QStringLiteral("stored_records");
    out.add(stored, 0,
        R"([{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Ann","accentColor":4293227379,"emoji":"a03",)"
        R"("remoteId":"r1","remoteHasCredentials":true}])");
    // A name with outer spaces, a fractional colour, a profile with an empty id and a member that
    // is no object.
    out.add(stored, 0, R"([{"id":"x1","name":" Kids ","accentColor":4286141890.9,"emoji":"abcdefghij"},{"id":""},7])");
    // No adapter is registered, as the values below are basic types, lists and maps.
    const BoxValueCodec plain;
    // Settings as an integer, a double, padded numeric text, a word, a boolean and a list stored
    // as text.
    for (const QVariant &setting : {QVariant(qlonglong(64)), QVariant(30.0), QVariant(QStringLiteral(" 42.5 ")),
             QVariant(QStringLiteral("m3u8")), QVariant(false), QVariant(QStringLiteral("[\"12\",3]"))})
        out.add(stored, 1, plain.encode(setting));
    // The same time as an integer and with half a millisecond, then padded capitals and a plain
    // word.
    for (const QVariant &state : {QVariant(qlonglong(1767225600000)), QVariant(1767225600000.5),
             QVariant(QStringLiteral(" TRUE ")), QVariant(QStringLiteral("weekly"))})
        out.add(stored, 2, plain.encode(state));
    // The numbers agree with each other: 600000 of 1500000 ms is the progress 0.4.
    const QVariantMap episode {{QStringLiteral("type"), QStringLiteral("series")},
        {QStringLiteral("id"), qlonglong(101)}, {QStringLiteral("name"), QStringLiteral("Episode 1")},
        {QStringLiteral("poster"), QVariant()}, {QStringLiteral("ext"), QStringLiteral("mkv")},
        {QStringLiteral("progress"), 0.4}, {QStringLiteral("lastPositionMs"), qlonglong(600000)},
        {QStringLiteral("durationMs"), qlonglong(1500000)}, {QStringLiteral("seriesId"), qlonglong(10)},
        {QStringLiteral("timestamp"), qlonglong(1767225600000)}};
    // A copy, so the edits leave the episode as it is; insert replaces the value of an existing
    // key. The zero duration leaves nothing to divide the position by, though the progress stays
    // at 0.4.
    QVariantMap movie = episode;
    movie.remove(QStringLiteral("seriesId"));
    movie.insert(QStringLiteral("type"), QStringLiteral("movie"));
    movie.insert(QStringLiteral("durationMs"), qlonglong(0));
    movie.insert(QStringLiteral("lastPositionMs"), 61000.7);
    // The bare number covers a stored entry that is not a map.
    for (const QVariant &entry : {QVariant(episode), QVariant(movie), QVariant(qlonglong(12))})
        out.add(stored, 3, plain.encode(entry));
    return 0;
}
