/*
 * Pins down the text signature computed from a movie count, the profile's preferences, the hidden
 * category ids and a cache version. The hasher is first driven by hand against fixed values, then
 * whole signatures are compared with a reference built in the same test. Apart from the count in
 * front of the colon, a signature has no expected text of its own: what matters is whether it
 * equals the reference or differs from it.
 */
#include "core/catalog_providers/catalog_signature.h"

#include <QtTest>

using namespace orvanel;

namespace {

CatalogProfilePreferences preferences(const QStringList &languages = {QStringLiteral("en-US")})
{
    CatalogProfilePreferences p;
    p.preferredLanguages = languages;
    return p;
}

QSet<QString> ids(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

class TestCatalogSignature : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hasherMatchesKnownVector()
    {
        _CatalogSignatureHasher hasher;
        hasher.mixString(QStringLiteral("abc"));
        QCOMPARE(hasher.hash(), 0x6a33dc51u);
        QCOMPARE(hasher.finalize(3), QStringLiteral("3:6a33dc51"));
        // The plain hash of the units followed by one zero word.
        _CatalogSignatureHasher blank;
        // Blanks at either end are trimmed before mixing, so this input has to land on the hash of
        // the bare "abc" above.
        blank.mixString(QStringLiteral("  abc \t"));
        QCOMPARE(blank.hash(), 0x6a33dc51u);
    }

    void mixIntTakesOneWord()
    {
        _CatalogSignatureHasher hasher;
        hasher.mixInt(0x1'0000'0007LL); // only the low 32 bits count
        _CatalogSignatureHasher low;
        low.mixInt(7);
        QCOMPARE(hasher.hash(), low.hash());
        // The two constants are the 32-bit FNV-1a offset basis and prime. The whole word is xored
        // in at once, not byte by byte, and the unsigned product wraps modulo 2^32.
        QCOMPARE(low.hash(), (7u ^ 0x811c9dc5u) * 0x01000193u);
        QVERIFY(low.finalize(12).startsWith(QStringLiteral("12:")));
        // The hash of 7 is 0x020c5866, so a zero-padded print would give "12:020c5866". The text
        // must be "12:20c5866", with no leading zero after the colon.
        QVERIFY(!low.finalize(12).contains(QStringLiteral(":0")));
    }

    void signatureChanges_data()
    {
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("version");
        QTest::addColumn<bool>("showRaw");
        QTest::addColumn<bool>("changes");

        const QStringList base {QStringLiteral("10"), QStringLiteral("2")};
        const QStringList enFr {QStringLiteral("en-US"), QStringLiteral("fr-FR")};
        // A row differs from the reference in at most one input, so a failure names the input that
        // was missed or wrongly counted.
        QTest::addRow("same inputs") << base << enFr << 800 << qint64(5) << false << false;
        QTest::addRow("hidden order") << QStringList {QStringLiteral("2"), QStringLiteral("10")} << enFr << 800
                                      << qint64(5) << false << false;
        QTest::addRow("blanks around an id") << QStringList {QStringLiteral(" 10 "), QStringLiteral("2\t")} << enFr
                                             << 800 << qint64(5) << false << false;
        QTest::addRow("one hidden id more")
            << (base + QStringList {QStringLiteral("3")}) << enFr << 800 << qint64(5) << false << true;
        // Still two hidden ids, so a signature that mixed in just the size of the set would fail
        // here.
        QTest::addRow("one hidden id other")
            << QStringList {QStringLiteral("10"), QStringLiteral("3")} << enFr << 800 << qint64(5) << false << true;
        // Languages are a ranked list, unlike the hidden ids, which are a set: swapping two of
        // them must give a new signature.
        QTest::addRow("language order") << base << QStringList {QStringLiteral("fr-FR"), QStringLiteral("en-US")} << 800
                                        << qint64(5) << false << true;
        QTest::addRow("raw switch") << base << enFr << 800 << qint64(5) << true << true;
        QTest::addRow("count") << base << enFr << 801 << qint64(5) << false << true;
        QTest::addRow("cache version") << base << enFr << 800 << qint64(6) << false << true;
    }
    void signatureChanges()
    {
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, languages);
        QFETCH(int, count);
        QFETCH(qint64, version);
        QFETCH(bool, showRaw);
        QFETCH(bool, changes);

        // The raw switch is left at its default here, so the rows that pass false also hold that
        // default to false.
        const QString reference
            = vodCanonicalSignature(800, preferences({QStringLiteral("en-US"), QStringLiteral("fr-FR")}),
                ids({QStringLiteral("10"), QStringLiteral("2")}), qint64(5));
        CatalogProfilePreferences prefs = preferences(languages);
        prefs.showRawIptvSources = showRaw;
        const QString signature = vodCanonicalSignature(count, prefs, ids(hidden), version);
        QCOMPARE(signature != reference, changes);
        QVERIFY(signature.startsWith(QString::number(count) + u':'));
    }

    void eachPreferenceCounts()
    {
        const QString reference = vodCanonicalSignature(900, preferences(), {}, std::nullopt);
        CatalogProfilePreferences audio = preferences();
        audio.audioPreference = CatalogAudioPreference::dubbedIfAvailable;
        CatalogProfilePreferences subtitles = preferences();
        subtitles.subtitlePreference = CatalogSubtitlePreference::english;
        CatalogProfilePreferences quality = preferences();
        quality.qualityPreference = CatalogQualityPreference::dataSaver;
        // One preference is changed per copy, so one that is left out of the hash cannot hide
        // behind another that is mixed in.
        for (const CatalogProfilePreferences &changed : {audio, subtitles, quality})
            QVERIFY(vodCanonicalSignature(900, changed, {}, std::nullopt) != reference);
        // No cache version counts as 0.
        QCOMPARE(vodCanonicalSignature(900, preferences(), {}, qint64(0)), reference);
    }
};

QTEST_GUILESS_MAIN(TestCatalogSignature)
#include "tst_catalog_signature.moc"
