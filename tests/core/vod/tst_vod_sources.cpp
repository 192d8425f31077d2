#include "core/vod/vod_alternative_sources.h"

#include <QtTest>

using namespace orvanel;

namespace {

std::shared_ptr<const QList<AltSourceCatalogRow>> rows(const QList<AltSourceCatalogRow> &list)
{
    return std::make_shared<const QList<AltSourceCatalogRow>>(list);
}

QList<std::int64_t> idsOf(const QList<AltSourceMatch> &matches)
{
    QList<std::int64_t> out;
    for (const auto &m : matches)
        out.append(m.streamId);
    return out;
}

Movie movie(std::int64_t id, const QString &name)
{
    Movie m;
    m.streamId = id;
    m.name = name;
    return m;
}

} // namespace

class VodSourcesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleRoad_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("targetYear");
        QTest::addColumn<QStringList>("identity"); // title, original title
        QTest::addColumn<QStringList>("translations");
        QTest::addColumn<QList<std::int64_t>>("expected");
        QTest::addRow("equal keys whatever the years")
            << "FR | Heat (1995)"
            << "" << QStringList {} << QStringList {} << QList<std::int64_t> {2, 4};
        QTest::addRow("TMDB unreachable, year field")
            << "FR | Heat"
            << "1995" << QStringList {} << QStringList {} << QList<std::int64_t> {2, 4};
        QTest::addRow("translation brings the English copy")
            << "FR | Le Grand Voyage (2019)"
            << "" << QStringList {"The Great Journey", "Le Grand Voyage"} << QStringList {"The Great Journey"}
            << QList<std::int64_t> {5, 6};
        QTest::addRow("different key, different year")
            << "FR | Le Grand Voyage (2019)"
            << "" << QStringList {"The Great Journey", ""} << QStringList {"The Great Journey"}
            << QList<std::int64_t> {5, 6};
    }
    void titleRoad()
    {
        QFETCH(QString, target);
        QFETCH(QString, targetYear);
        QFETCH(QStringList, identity);
        QFETCH(QStringList, translations);
        QFETCH(QList<std::int64_t>, expected);
        AltSourcesMatchInput input;
        input.catalog = rows({
            {QStringLiteral("FR | Heat (1995)"), 1, std::nullopt},
            {QStringLiteral("EN | Heat (2020) 4K"), 2, std::nullopt},
            {QStringLiteral("Heat Wave"), 3, QStringLiteral("1990")},
            {QStringLiteral("|MULTI| HEAT"), 4, std::nullopt},
            {QStringLiteral("|EN| The Great Journey (2019) FHD"), 5, std::nullopt},
            {QStringLiteral("Le Grand Voyage VOSTFR"), 6, QStringLiteral("2019")},
            {QStringLiteral("The Great Journey Home (2011)"), 7, std::nullopt},
            {QStringLiteral("FR | Le Grand Voyage (2019)"), 8, std::nullopt},
        });
        input.streamId = target.contains(u"Heat") ? 1 : 8;
        input.targetName = target;
        if (!targetYear.isEmpty())
            input.targetYear = targetYear;
        if (!identity.isEmpty()) {
            input.identityTitle = identity.at(0);
            if (!identity.at(1).isEmpty())
                input.identityOriginalTitle = identity.at(1);
        }
        for (int i = 0; i < translations.size(); ++i)
            input.translations.append({i, translations.at(i)});
        const auto matches = _matchAlternativeMovieSourcesCompute(input);
        QCOMPARE(idsOf(matches), expected);
        for (const auto &m : matches)
            QVERIFY(m.streamId != input.streamId);
    }

    void matchRecords()
    {
        AltSourcesMatchInput input;
        input.catalog = rows({{QStringLiteral("FR | Heat (1995)"), 1, std::nullopt},
            {QStringLiteral("EN | Heat 4K"), 2, QStringLiteral("1995")}});
        input.streamId = 1;
        input.targetName = QStringLiteral("FR | Heat (1995)");
        input.translations = {{0, QStringLiteral("Chaleur")}, {1, QStringLiteral("Heat")}};
        const auto matches = _matchAlternativeMovieSourcesCompute(input);
        QCOMPARE(matches.size(), 1);
        QCOMPARE(matches.first().cleanTitle, QStringLiteral("Heat"));
        // The year of the name only, not the year field.
        QCOMPARE(matches.first().extractedYear, std::nullopt);
        QVERIFY(matches.first().tags.contains(QStringLiteral("4K")));
        QCOMPARE(matches.first().translationIndex, 1);
        input.targetName = QStringLiteral("   ");
        QVERIFY(_matchAlternativeMovieSourcesCompute(input).isEmpty());
    }

    void translationPick()
    {
        const QList<AltSourceTranslation> translations {{0, QStringLiteral("The Great Journey Back")},
            {1, QStringLiteral("Great Journey")}, {2, QStringLiteral("")}};
        QCOMPARE(
            _pickTranslationIndexForStream(QStringLiteral("great journey"), std::nullopt, translations, std::nullopt),
            1);
        QCOMPARE(_pickTranslationIndexForStream(QStringLiteral("zzz"), std::nullopt, translations, std::nullopt),
            std::nullopt);
        QCOMPARE(_pickTranslationIndexForStream(QStringLiteral("great journey"), std::nullopt, {}, std::nullopt),
            std::nullopt);
    }

    void flags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language"); // empty: no flag
        QTest::addRow("french tag") << "FR | Heat (1995)"
                                    << "fr";
        QTest::addRow("two languages") << "|EN| Heat VF"
                                       << "en";
        QTest::addRow("no language tag") << "Heat (1995)"
                                         << "";
    }
    void flags()
    {
        QFETCH(QString, name);
        QFETCH(QString, language);
        const auto flag = _sourceFlagFromStreamName(name, std::nullopt);
        QCOMPARE(flag ? flag->language : QString(), language);
        if (flag)
            QCOMPARE(flag->country, std::nullopt);
    }

    void indexRoad()
    {
        const QList<Movie> raw {movie(1, QStringLiteral("FR | Heat")), movie(2, QStringLiteral("EN | Heat")),
            movie(3, QStringLiteral("MULTI | Heat")), movie(4, QStringLiteral("Heat"))};
        // The group's stored order, without the movie itself and ids missing from the raw list.
        const auto sources = _alternativeMovieSourcesFromGroup({3, 1, 99, 2}, 1, raw);
        QCOMPARE(sources.size(), 2);
        QCOMPARE(sources.at(0).movie.streamId, 3);
        QCOMPARE(sources.at(1).movie.streamId, 2);
        QCOMPARE(sources.at(1).flag->language, QStringLiteral("en"));
        QVERIFY(!sources.at(0).translation);
        // A group of one (the movie alone) has none, even with equal titles in the catalog.
        QVERIFY(_alternativeMovieSourcesFromGroup({4}, 4, raw).isEmpty());
        QVERIFY(_alternativeMovieSourcesFromGroup({}, 4, raw).isEmpty());
    }
};

QTEST_GUILESS_MAIN(VodSourcesTest)
#include "tst_vod_sources.moc"
