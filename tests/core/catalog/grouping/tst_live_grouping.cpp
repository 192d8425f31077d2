/*
 * Checks how live channels are matched: a raw channel name and an optional EPG id are reduced to a
 * text key, and channels with equal keys form one group. The tests go from the finished key to the
 * steps behind it, namely the cleaned title, the country or language scope and the noise test, and
 * then to whole groups with their order and ranking. Channels come from the shared record helper
 * as an id, a name and an optional EPG id.
 */
#include "core/catalog/grouping/live_grouping.h"

#include <QtTest>

#include "catalog_test_records.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Reduces a group to its ids in rank order, so the expected lists below check the ranking too.
QList<std::int64_t> ids(const QList<StreamItem> &channels)
{
    QList<std::int64_t> out;
    for (const StreamItem &c : channels)
        out.append(c.streamId);
    return out;
}

} // namespace

class LiveGroupingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A key takes one of three forms: "epg:" with the EPG id, otherwise "title:" with an optional
    // scope and the cleaned name, otherwise "live:" with the stream id when the name leaves
    // nothing.
    void channelKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("epg"); // "-" for none
        QTest::addColumn<QString>("key");
        QTest::addRow("bar prefix") << "FR | TF1 HD"
                                    << "-"
                                    << "title:fr:tf1";
        QTest::addRow("scope in parentheses") << "TF1 (FR)"
                                              << "-"
                                              << "title:fr:tf1";
        QTest::addRow("colon prefix, lower case") << "fr: TF1 FHD"
                                                  << "-"
                                                  << "title:fr:tf1";
        QTest::addRow("no scope") << "TF1"
                                  << "-"
                                  << "title:tf1";
        // UK is rewritten to gb, then the codes are sorted and joined with a plus. The key
        // therefore does not depend on where each code stood in the name.
        QTest::addRow("codes sorted") << "UK: BBC One [EN]"
                                      << "-"
                                      << "title:en+gb:bbc one";
        QTest::addRow("two prefixes") << "FR - BE: RTL TVI"
                                      << "-"
                                      << "title:be+fr:rtl tvi";
        // The plus becomes a separator and disappears, so this name and the plain "Canal" of the
        // next row get the same key.
        QTest::addRow("plus is a separator") << "CANAL+ HD"
                                             << "-"
                                             << "title:canal";
        QTest::addRow("plain canal") << "Canal"
                                     << "-"
                                     << "title:canal";
        QTest::addRow("noise after the prefix") << "FR|HD|TF1"
                                                << "-"
                                                << "title:fr:tf1";
        // The EPG id is trimmed and lower-cased, and the name plays no part in the key.
        QTest::addRow("epg id wins") << "Whatever HD"
                                     << " TF1.fr "
                                     << "epg:tf1.fr";
        // The text "null" in any letter case counts as no id; otherwise unrelated channels
        // carrying it would all share one key.
        QTest::addRow("epg null ignored") << "TF1"
                                          << "NuLL"
                                          << "title:tf1";
        QTest::addRow("blank epg ignored") << "TF1"
                                           << "   "
                                           << "title:tf1";
        // Nothing remains of the name once the quality tag is gone, so the key falls back to the
        // stream id that the test sets to 42.
        QTest::addRow("name of noise only") << "HD"
                                            << "-"
                                            << "live:42";
        // Before a bar, HI stays a word of the title; in brackets, as in the next row, it is a
        // scope. The keys "title:hi channel" and "title:hi:channel" differ by that colon alone.
        QTest::addRow("HI is no prefix code") << "HI | Channel"
                                              << "-"
                                              << "title:hi channel";
        QTest::addRow("HI is a scope in brackets") << "Channel [HI]"
                                                   << "-"
                                                   << "title:hi:channel";
        QTest::addRow("language word tag") << "Arte (VOSTFR)"
                                           << "-"
                                           << "title:fr:arte";
    }
    void channelKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, epg);
        QFETCH(QString, key);
        // The id is fixed because the noise-only row expects it in its key.
        const StreamItem c = channel(42, name, epg == QLatin1String("-") ? std::nullopt : std::optional<QString>(epg));
        QCOMPARE(canonicalLiveChannelKey(c), key);
    }

    // Unlike the key, the cleaned title keeps its letter case. The scope is worked out separately
    // from the same raw name.
    void cleanedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<QString>("scope");
        QTest::addRow("backup tag") << "TF1 [Backup]"
                                    << "TF1"
                                    << "";
        // Brackets are dropped but their text stays when it is neither noise nor a scope, so a
        // regional channel keeps its place name.
        QTest::addRow("content kept") << "TF1 (Paris)"
                                      << "TF1 Paris"
                                      << "";
        QTest::addRow("codec tag") << "TF1 (HEVC)"
                                   << "TF1"
                                   << "";
        QTest::addRow("codec word") << "TF1 h.265"
                                    << "TF1"
                                    << "";
        QTest::addRow("letter case kept") << "fr: Canal+ Sport FHD"
                                          << "Canal Sport"
                                          << "fr";
        QTest::addRow("empty brackets") << "M6 [] ()"
                                        << "M6"
                                        << "";
        // Both codes move to the scope in sorted order and the backup tag vanishes, leaving only
        // the channel name.
        QTest::addRow("country and language") << "US: CNN (EN) [Backup]"
                                              << "CNN"
                                              << "en+us";
        // "Server 2" goes together with its number, while the 1 that belongs to the channel stays.
        // Losing it would mix numbered sister channels.
        QTest::addRow("server number") << "RMC Sport 1 Server 2"
                                       << "RMC Sport 1"
                                       << "";
    }
    void cleanedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        QFETCH(QString, scope);
        QCOMPARE(normalizeLiveChannelTitle(name), cleaned);
        QCOMPARE(_liveScopeKey(name), scope);
    }

    void tagTests()
    {
        // Spaces, hyphens and aliases are resolved here, and a word that is no known code gives no
        // value at all.
        QCOMPARE(_normalizeScopeToken(QStringLiteral(" uk ")), QStringLiteral("gb"));
        QCOMPARE(_normalizeScopeToken(QStringLiteral("true-french")), QStringLiteral("fr"));
        QCOMPARE(_normalizeScopeToken(QStringLiteral("Paris")), std::nullopt);
        QVERIFY(_isLiveNoiseText(QStringLiteral("full hd")));
        // Blank text counts as noise.
        QVERIFY(_isLiveNoiseText(QStringLiteral("  ")));
        QVERIFY(_isLiveNoiseText(QStringLiteral("server 3")));
        QVERIFY(!_isLiveNoiseText(QStringLiteral("Paris")));
        // The noise test needs a whole word: "HD2" contains a quality tag but is not one.
        QVERIFY(!_isLiveNoiseText(QStringLiteral("HD2")));
    }

    void groupsInKeyOrderBestFirst()
    {
        // Groups come out in the order in which their keys first appear: TF1 in the fr scope, BBC
        // One, TF1 without a scope, then the shared EPG id.
        const QList<StreamItem> channels {
            channel(1, QStringLiteral("FR | TF1 HD")),
            channel(2, QStringLiteral("UK: BBC One")),
            channel(3, QStringLiteral("TF1 (FR) FHD")),
            channel(4, QStringLiteral("TF1")),
            channel(5, QStringLiteral("fr: TF1 4K")),
            channel(6, QStringLiteral("Sport HD"), QStringLiteral("sport.fr")),
            channel(7, QStringLiteral("Other Name"), QStringLiteral("SPORT.FR")),
        };
        const auto groups = _canonicalGroups(channels, CatalogProfilePreferences {});
        QCOMPARE(groups.size(), 4);
        // Live ranking keeps 1080p ahead of 4K under the automatic quality (stable for channels).
        QCOMPARE(ids(groups[0].variants), QList<std::int64_t>({3, 1, 5}));
        QCOMPARE(ids(groups[1].variants), QList<std::int64_t>({2}));
        // Channel 4 has the same title as the first group but no scope, so its key differs and it
        // stays alone.
        QCOMPARE(ids(groups[2].variants), QList<std::int64_t>({4}));
        // The names have nothing in common; the EPG ids, equal apart from letter case, join these
        // two.
        QCOMPARE(ids(groups[3].variants), QList<std::int64_t>({6, 7}));
        // Channel primaries are plain copies of the best variant, with nothing merged in.
        for (const auto &group : groups)
            QCOMPARE(group.primary, group.variants.front());
    }

    void sameStreamIdWithoutNameJoins()
    {
        // None of these names leaves a title, so the keys are "live:9" twice and "live:10" once:
        // two groups, the first with two members.
        const QList<StreamItem> channels {
            channel(9, QStringLiteral("HD")), channel(9, QStringLiteral("4K")), channel(10, QStringLiteral("SD"))};
        const auto groups = _canonicalGroups(channels, CatalogProfilePreferences {});
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].variants.size(), 2);
    }

    void patternsCompile()
    {
        // Passing the pattern's name as the message shows which expression failed to compile.
        for (const NamedPattern &p : liveGroupingPatterns())
            QVERIFY2(p.regex->isValid(), p.name);
    }
};

QTEST_GUILESS_MAIN(LiveGroupingTest)
#include "tst_live_grouping.moc"
