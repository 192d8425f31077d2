/*
 * Checks which other copies of a movie are offered as alternative sources, along two roads. The
 * title road hands catalog rows, a target name and translations straight to the compute functions,
 * without a scope. The index road installs a raw movie list and a variant index in a scope, then
 * reads the sources provider, which turns a stored group of ids into movies. Both views answer
 * from one shared MovieViews, so a test changes what the provider sees by editing it and
 * refreshing the raw view. The last test uses this to check that a replaced list is released.
 */
#include "core/vod/vod_alternative_sources.h"

#include "core/api/playlist_scoped_details.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/utils/json.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

std::shared_ptr<const QList<AltSourceCatalogRow>> rows(const QList<AltSourceCatalogRow> &list)
{
    return std::make_shared<const QList<AltSourceCatalogRow>>(list);
}

// Keeps the order of the matches, so comparing the ids also checks the order in which they come
// back.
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

// The raw movie list and the variant index the sources read, answered from here.
struct MovieViews {
    QList<Movie> raw;
    SourceVariantIndex index;
};

QCoro::Task<QList<Movie>> answerRaw(std::shared_ptr<MovieViews> views)
{
    // This copy shares its storage with views->raw until one of them is written to;
    // idMapLetsGoOfTheList counts on that sharing to tell whether the list is still held.
    QList<Movie> answer = views->raw;
    co_return answer;
}

QCoro::Task<SourceVariantIndex> answerIndex(std::shared_ptr<MovieViews> views)
{
    SourceVariantIndex answer = views->index;
    co_return answer;
}

// Installs the two views in `scope`; the raw one is handed back to publish new lists.
MovieListProvider *installViews(Scope &scope, const std::shared_ptr<MovieViews> &views)
{
    // The lambda holds the views by shared pointer, so a run answers what views->raw contains at
    // that moment, not what it contained at installation.
    auto *raw = new MovieListProvider([views](ViewRun) { return answerRaw(views); });
    scope.override(catalog_view_keys::vodMoviesCatalogRaw, raw);
    scope.override(catalog_view_keys::movieSourceVariantIndex,
        new SourceVariantIndexProvider([views](ViewRun) { return answerIndex(views); }));
    return raw;
}

// Text that does not parse gives a null group rather than an error.
CatalogVariantGroup group(const QByteArray &members)
{
    std::optional<json::Document> document = json::parse(members);
    return document ? std::make_shared<const json::Document>(std::move(*document)) : nullptr;
}

QList<AlternativeSource> sourcesOf(Scope &scope, std::int64_t streamId)
{
    AlternativeSourcesProvider *provider
        = alternativeMovieSourcesProvider(scope, openPlaylistTitle(scope, TitleKind::movie, streamId), std::nullopt);
    const auto answer = runTask(awaitProviderValue<QList<AlternativeSource>>(provider));
    // A failed read answers a list of one default source instead of an empty one, so a check that
    // expects no sources fails on an error rather than passing by accident.
    return answer.ok() ? *answer.value : QList<AlternativeSource> {{}};
}

} // namespace

class VodSourcesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected ids refer to the catalog built in titleRoad and stand in that catalog's order.
    void titleRoad_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("targetYear");
        QTest::addColumn<QStringList>("identity"); // title, original title
        QTest::addColumn<QStringList>("translations");
        QTest::addColumn<QList<std::int64_t>>("expected");
        // Row 2 says 2020 and the target 1995, yet their titles are equal once tags and years are
        // gone, and row 4 differs only in case and tag. "Heat Wave" (3) merely starts with the
        // title and stays out.
        QTest::addRow("equal keys whatever the years")
            << "FR | Heat (1995)"
            << "" << QStringList {} << QStringList {} << QList<std::int64_t> {2, 4};
        // The year now comes from the separate field and not from the name; row 2 with its 2020
        // must still match.
        QTest::addRow("TMDB unreachable, year field")
            << "FR | Heat"
            << "1995" << QStringList {} << QStringList {} << QList<std::int64_t> {2, 4};
        // Row 5 has only the English title, so it is reached through the identity and the
        // translation, while row 6 shares the target's own title. Row 7 contains the English title
        // but goes on with "Home", so it is left out.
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
        // Only two films serve as targets, and this picks the catalog id of the one meant: 1 for
        // Heat, 8 for the other. A data row with a third film needs its own case here.
        input.streamId = target.contains(u"Heat") ? 1 : 8;
        input.targetName = target;
        if (!targetYear.isEmpty())
            input.targetYear = targetYear;
        // The identity column holds either nothing or exactly two entries, because at(1) is read
        // whenever the list is not empty. An empty second entry leaves the original title unset.
        if (!identity.isEmpty()) {
            input.identityTitle = identity.at(0);
            if (!identity.at(1).isEmpty())
                input.identityOriginalTitle = identity.at(1);
        }
        for (int i = 0; i < translations.size(); ++i)
            input.translations.append({i, translations.at(i)});
        const auto matches = _matchAlternativeMovieSourcesCompute(input);
        QCOMPARE(idsOf(matches), expected);
        // The target's own row is in the catalog under a matching title, so it has to be excluded
        // by its id.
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
        // "Chaleur" fits neither catalog row, so the index 1 expected below shows that the
        // matching entry is reported and not simply the first.
        input.translations = {{0, QStringLiteral("Chaleur")}, {1, QStringLiteral("Heat")}};
        const auto matches = _matchAlternativeMovieSourcesCompute(input);
        QCOMPARE(matches.size(), 1);
        QCOMPARE(matches.first().cleanTitle, QStringLiteral("Heat"));
        // The year of the name only, not the year field.
        QCOMPARE(matches.first().extractedYear, std::nullopt);
        QVERIFY(matches.first().tags.contains(QStringLiteral("4K")));
        QCOMPARE(matches.first().translationIndex, 1);
        // The translations still contain "Heat", which would fit row 2, but a blank target name
        // ends the search with no matches.
        input.targetName = QStringLiteral("   ");
        QVERIFY(_matchAlternativeMovieSourcesCompute(input).isEmpty());
    }

    void translationPick()
    {
        const QList<AltSourceTranslation> translations {{0, QStringLiteral("The Great Journey Back")},
            {1, QStringLiteral("Great Journey")}, {2, QStringLiteral("")}};
        // Entry 0 contains the wanted words but goes on with "Back"; entry 1 is the closer title
        // and wins although it comes later.
        QCOMPARE(
            _pickTranslationIndexForStream(QStringLiteral("great journey"), std::nullopt, translations, std::nullopt),
            1);
        // The empty title at index 2 must not count as a match for a name that fits nothing.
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
        // The name carries two language marks, EN and VF, but a single flag comes back: here the
        // leading EN.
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
        // A null QString compares equal to an empty one, so a missing flag satisfies the row whose
        // language is "".
        QCOMPARE(flag ? flag->language : QString(), language);
        if (flag)
            QCOMPARE(flag->country, std::nullopt);
    }

    void indexRoad()
    {
        Scope scope;
        auto views = std::make_shared<MovieViews>();
        views->raw = {movie(1, QStringLiteral("FR | Heat")), movie(2, QStringLiteral("EN | Heat")),
            movie(3, QStringLiteral("MULTI | Heat")), movie(4, QStringLiteral("Heat")),
            movie(5, QStringLiteral("DE | Heat"))};
        // Group 1 reads 3, 1, 99, 2. Dropping the movie itself and the unknown 99 leaves 3, 2,
        // whereas the raw list's order would give 2, 3. Movie 5 has no entry at all.
        views->index = QHash<std::int64_t, CatalogVariantGroup> {
            {1, group(R"([{"id":3},{"id":1},{"id":99},{"id":2}])")}, {4, group(R"([{"id":4}])")}};
        installViews(scope, views);
        // The group's stored order, without the movie itself and ids missing from the raw list.
        const auto sources = sourcesOf(scope, 1);
        QCOMPARE(sources.size(), 2);
        QCOMPARE(sources.at(0).movie.streamId, 3);
        QCOMPARE(sources.at(0).title.title, QStringLiteral("Heat"));
        QCOMPARE(sources.at(1).movie.streamId, 2);
        QCOMPARE(sources.at(1).flag->language, QStringLiteral("en"));
        QVERIFY(!sources.at(0).translation);
        // A group of one, or no group while an index exists: none, even with equal titles.
        QVERIFY(sourcesOf(scope, 4).isEmpty());
        QVERIFY(sourcesOf(scope, 5).isEmpty());
    }

    // The stream-id map shared by the details goes with the raw list it indexes.
    void idMapLetsGoOfTheList_data()
    {
        QTest::addColumn<bool>("closeScope");
        QTest::addRow("the list is replaced by an empty one") << false;
        QTest::addRow("the profile's scope closes") << true;
    }
    // Both cases end the same way: once the test gives up its own reference, the probe must be the
    // last holder of the old list.
    void idMapLetsGoOfTheList()
    {
        QFETCH(bool, closeScope);
        auto scope = std::make_unique<Scope>();
        auto views = std::make_shared<MovieViews>();
        for (int id = 1; id <= 50; ++id)
            views->raw.append(movie(id, QStringLiteral("FR | Film %1").arg(id)));
        views->index = QHash<std::int64_t, CatalogVariantGroup> {{1, group(R"([{"id":1},{"id":2}])")}};
        MovieListProvider *raw = installViews(*scope, views);
        // Shares storage with views->raw without copying the movies, which makes it a way to
        // observe the reference count.
        const QList<Movie> probe = views->raw;
        // This read makes the provider build its answer from the old list; without it there would
        // be nothing to let go of.
        QCOMPARE(sourcesOf(*scope, 1).size(), 1);

        // Must come before the refresh, so that the new run answers the empty list, and before the
        // final check, since views would otherwise hold the old storage itself.
        views->raw = {};
        if (closeScope) {
            scope.reset();
        } else {
            raw->refresh();
            // Reading again makes the sources follow the new list: group 1 still names movie 2,
            // but that id no longer resolves.
            QVERIFY(sourcesOf(*scope, 1).isEmpty());
        }
        // isDetached() is true only when no other QList shares the storage, so one forgotten copy
        // makes this fail.
        QVERIFY2(probe.isDetached(), "something still holds the old raw list");
    }
};

QTEST_GUILESS_MAIN(VodSourcesTest)
#include "tst_vod_sources.moc"
