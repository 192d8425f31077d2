/*
 * Checks the order in which the copies of one channel or movie are offered. A risk score is read
 * from the channel name; the sorted functions pick the copies that belong with the requested
 * stream id and rank them by the profile, and the playback version also weighs the risk. Tests
 * build small lists, ask for one id and compare the resulting stream ids, so a wrong member and a
 * wrong position both fail. A final test makes sure the patterns behind the name checks are valid.
 */
#include "core/catalog/grouping/stream_variant_order.h"

#include <QtTest>

#include "catalog_test_records.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// The year is left unset, so in these tests copies can be joined or parted only by their names and
// TMDB ids.
Movie movie(std::int64_t id, const QString &name, std::optional<std::int64_t> tmdb = std::nullopt)
{
    Movie m;
    m.streamId = id;
    m.name = name;
    m.tmdbId = tmdb;
    return m;
}

// Works for any item with a streamId, so channel and movie results can be compared in the same
// way.
template<typename T> QList<std::int64_t> ids(const QList<T> &items)
{
    QList<std::int64_t> out;
    for (const T &item : items)
        out.append(item.streamId);
    return out;
}

CatalogProfilePreferences withQuality(CatalogQualityPreference quality)
{
    CatalogProfilePreferences p;
    p.qualityPreference = quality;
    return p;
}

} // namespace

class StreamVariantOrderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void riskScore_data()
    {
        // Risks add up, and a lower sum is better. For example, "TF1 1080p H.264 (Backup)" gives
        // -20 for 1080p, -35 for H.264 and +35 for the backup, which makes -20.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("qualityCounts");
        QTest::addColumn<int>("risk");
        QTest::addRow("plain") << "TF1" << true << 0;
        // One label counts twice: 130 for audio and 90 for HDR give 220.
        QTest::addRow("dolby vision: audio and hdr") << "TF1 Dolby Vision" << true << 220;
        QTest::addRow("backup h264 1080p") << "TF1 1080p H.264 (Backup)" << true << -20;
        // HEVC costs 220 and 1080p takes 20 off, leaving 200.
        QTest::addRow("hevc 1080p") << "TF1 1080p HEVC" << true << 200;
        QTest::addRow("e-ac-3") << "TF1 E-AC-3" << true << 130;
        QTest::addRow("hdr10+") << "TF1 HDR10+" << true << 90;
        QTest::addRow("8K") << "TF1 8K" << true << 140;
        QTest::addRow("4K") << "TF1 4K" << true << 80;
        // With the flag off, the resolution no longer adds its 80.
        QTest::addRow("4K, quality ignored") << "TF1 4K" << false << 0;
        QTest::addRow("720p") << "TF1 HD" << true << -10;
        QTest::addRow("SD unchanged") << "TF1 SD" << true << 0;
        QTest::addRow("h264 only when quality counts") << "TF1 x264" << false << 0;
        QTest::addRow("h264") << "TF1 x264" << true << -35;
        // In the order of the sum: HEVC, DTS, HDR, backup and UHD, 555 in total. No part may hide
        // or replace another.
        QTest::addRow("everything") << "TF1 UHD HEVC HDR DTS Backup" << true << 220 + 130 + 90 + 35 + 80;
    }
    void riskScore()
    {
        QFETCH(QString, name);
        QFETCH(bool, qualityCounts);
        QFETCH(int, risk);
        QCOMPARE(_livePlaybackRiskScore(channel(1, name), qualityCounts), risk);
    }

    // An id that is not in the list must give an empty result and not some fallback copy, while a
    // channel without other copies must still return itself.
    void unknownStreamAndLoneChannel()
    {
        const QList<StreamItem> channels {channel(1, QStringLiteral("FR | TF1")), channel(2, QStringLiteral("M6"))};
        const CatalogProfilePreferences prefs;
        QVERIFY(sortedLiveVariantsForStream(channels, 99, prefs).isEmpty());
        QVERIFY(sortedLiveVariantsForPlayback(channels, 99, prefs).isEmpty());
        QVERIFY(sortedMovieVariantsForStream({movie(1, QStringLiteral("Heat"))}, 99, prefs).isEmpty());
        QCOMPARE(ids(sortedLiveVariantsForPlayback(channels, 2, prefs)), QList<std::int64_t> {2});
    }

    void liveVariantsShareTheKey()
    {
        // Copies 1, 3 and 5 name the same French channel in three spellings. Copy 2 carries no
        // country mark and copy 4 has another name and an EPG id, so neither belongs to them.
        const QList<StreamItem> channels {channel(1, QStringLiteral("FR | TF1 HD")), channel(2, QStringLiteral("TF1")),
            channel(3, QStringLiteral("TF1 (FR) FHD")), channel(4, QStringLiteral("Other"), QStringLiteral("x.fr")),
            channel(5, QStringLiteral("fr: TF1 4K"))};
        const CatalogProfilePreferences prefs;
        // FHD comes before HD and 4K comes last. This agrees with the stable automatic quality
        // scores of 320, 260 and 230; by plain rank the 4K copy would lead.
        QCOMPARE(ids(sortedLiveVariantsForStream(channels, 1, prefs)), QList<std::int64_t>({3, 1, 5}));
        // Asking for copy 2 must not pull in the marked copies, so the separation holds from both
        // sides.
        QCOMPARE(ids(sortedLiveVariantsForStream(channels, 2, prefs)), QList<std::int64_t> {2});
    }

    void playbackOrder_data()
    {
        QTest::addColumn<QStringList>("names"); // all with the EPG id "tf1.fr", ids from 1
        QTest::addColumn<int>("quality");
        QTest::addColumn<QList<std::int64_t>>("order");
        // English copy in 4K ranks first canonically for an English profile.
        QTest::addRow("best keeps canonical 4K first")
            << QStringList {"FR | TF1 1080p", "EN | TF1 4K"} << int(CatalogQualityPreference::best)
            << QList<std::int64_t> {2, 1};
        // Same names as the row above, but the risks now decide: -20 for 1080p against 80 for 4K
        // puts copy 1 first.
        QTest::addRow("otherwise 4K after 1080p")
            << QStringList {"FR | TF1 1080p", "EN | TF1 4K"} << int(CatalogQualityPreference::automatic)
            << QList<std::int64_t> {1, 2};
        // The risks are 200 for HEVC and -20 for the H.264 backup, so the backup moves ahead.
        QTest::addRow("backup h264 before hevc")
            << QStringList {"TF1 1080p HEVC", "TF1 1080p H.264 (Backup)"} << int(CatalogQualityPreference::automatic)
            << QList<std::int64_t> {2, 1};
        // The first two names carry no risk mark and tie at 0, so their earlier ranking stands,
        // with the English copy first. HEVC pushes the third behind both.
        QTest::addRow("equal risks keep canonical order")
            << QStringList {"TF1", "EN | TF1", "TF1 FHD HEVC"} << int(CatalogQualityPreference::automatic)
            << QList<std::int64_t> {2, 1, 3};
    }
    void playbackOrder()
    {
        QFETCH(QStringList, names);
        // The preference travels through the table as a plain int and is cast back to the enum
        // below.
        QFETCH(int, quality);
        QFETCH(QList<std::int64_t>, order);
        QList<StreamItem> channels;
        // The id is worked out before the append, so ids run 1, 2, 3 in the order of the names.
        for (const QString &name : names)
            channels.append(channel(channels.size() + 1, name, QStringLiteral("tf1.fr")));
        const auto prefs = withQuality(static_cast<CatalogQualityPreference>(quality));
        QCOMPARE(ids(sortedLiveVariantsForPlayback(channels, 1, prefs)), order);
    }

    void movieVariants()
    {
        // "Heat 2" tests that a sequel stays out, and copies 5 and 6 share TMDB id 9 under
        // different names.
        const QList<Movie> movies {movie(1, QStringLiteral("Heat HD")), movie(2, QStringLiteral("Alien")),
            movie(3, QStringLiteral("FR | Heat 1080p")), movie(4, QStringLiteral("Heat 2")),
            movie(5, QStringLiteral("Another Title"), 9), movie(6, QStringLiteral("Heat"), 9)};
        const CatalogProfilePreferences prefs;
        // Every copy compatible with the chosen one, best first. The TMDB id of copy 6 joins
        // copy 5 only when 6 is the one asked for: compatibility is judged against the chosen copy.
        QCOMPARE(ids(sortedMovieVariantsForStream(movies, 1, prefs)), QList<std::int64_t>({1, 6, 3}));
        // Copies 5 and 6 state no quality or language and tie, so the lower id goes first. Copy 3
        // is last in spite of its 1080p, because its language mark weighs more than its quality.
        QCOMPARE(ids(sortedMovieVariantsForStream(movies, 6, prefs)), QList<std::int64_t>({1, 5, 6, 3}));
        QCOMPARE(ids(sortedMovieVariantsForStream(movies, 4, prefs)), QList<std::int64_t> {4});
    }

    void chosenMovieAlwaysListed()
    {
        // A name that cleans to nothing gives an identity compatible with nothing; the chosen
        // copy must still be playable.
        const QList<Movie> movies {movie(1, QStringLiteral("HD")), movie(2, QStringLiteral("HD"))};
        // Copy 1 has the very same name and must still be left out.
        QCOMPARE(ids(sortedMovieVariantsForStream(movies, 2, CatalogProfilePreferences {})), QList<std::int64_t> {2});
    }

    void patternsCompile()
    {
        // A QRegularExpression with a broken pattern does not stop the program, it just never
        // matches. Without this check a typing error would show only as wrong scores; the message
        // names the pattern at fault.
        for (const NamedPattern &p : streamVariantOrderPatterns())
            QVERIFY2(p.regex->isValid(), p.name);
    }
};

QTEST_GUILESS_MAIN(StreamVariantOrderTest)
#include "tst_stream_variant_order.moc"
