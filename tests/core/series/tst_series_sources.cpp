/*
 * Checks the two ways other copies of a series are found. One compares cleaned-up titles over a
 * flat catalog; the other takes a ready group of ids and looks each up in a map built from the raw
 * series list. The provider tests replace the raw list and the variant index in a Scope with
 * answers drawn from a shared SeriesViews, then await alternativeSeriesSourcesProvider. The
 * overrides and the open credential have to be in place before that read.
 */
#include "core/series/series_alternative_sources.h"

#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/models/playlist_identity.h"
#include "core/utils/json.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

Series series(std::int64_t id, const QString &name, const QString &year = QString())
{
    Series s;
    s.seriesId = id;
    s.name = name;
    if (!year.isEmpty())
        s.year = year;
    return s;
}

// Keeps the order of the matches, so a comparison with the result checks their order too, not just
// which ids were found.
QList<std::int64_t> idsOf(const QList<AltSeriesMatch> &matches)
{
    QList<std::int64_t> out;
    for (const auto &m : matches)
        out.append(m.seriesId);
    return out;
}

// The raw series list and the variant index the sources read, answered from here.
struct SeriesViews {
    QList<Series> raw;
    SourceVariantIndex index;
};

// The shared pointer comes by value, so the coroutine frame owns a share of the views and can
// outlive the lambda that started it. The copied list shares its storage with views->raw until one
// of them changes, and idMapLetsGoOfTheList counts on that sharing.
QCoro::Task<QList<Series>> answerRaw(std::shared_ptr<SeriesViews> views)
{
    QList<Series> answer = views->raw;
    co_return answer;
}

QCoro::Task<SourceVariantIndex> answerIndex(std::shared_ptr<SeriesViews> views)
{
    SourceVariantIndex answer = views->index;
    co_return answer;
}

} // namespace

class SeriesSourcesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleRoad_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<std::int64_t>>("expected");
        // Id 1 is the asking series itself. Ids 2, 4 and 5 come down to the target's key once
        // prefix, year and quality mark are gone, while Dark Matter keeps an extra word. Id 4
        // matches in spite of its 1999, so the year column does not rule a row out here.
        QTest::addRow("equal keys, catalog order, self left out")
            << "FR | Dark (2017)" << QList<std::int64_t> {2, 4, 5};
        // A prefix and a quality mark are all this name has, so nothing is left to compare and no
        // row may match.
        QTest::addRow("a name with an empty key") << "FR | 1080p" << QList<std::int64_t> {};
    }
    void titleRoad()
    {
        QFETCH(QString, target);
        QFETCH(QList<std::int64_t>, expected);
        AltSeriesMatchInput input;
        input.catalog = std::make_shared<const QList<AltSeriesCatalogRow>>(QList<AltSeriesCatalogRow> {
            {QStringLiteral("FR | Dark (2017)"), 1, std::nullopt},
            {QStringLiteral("EN | Dark [2017] 4K"), 2, std::nullopt},
            {QStringLiteral("Dark Matter"), 3, QStringLiteral("2015")},
            {QStringLiteral("|MULTI| DARK"), 4, QStringLiteral("1999")},
            {QStringLiteral("Dark | 2017"), 5, std::nullopt},
        });
        input.seriesId = 1;
        input.targetName = target;
        QCOMPARE(idsOf(_matchAlternativeSeriesSourcesCompute(input)), expected);
    }

    void matchRecordsKeepTheNameYear()
    {
        AltSeriesMatchInput input;
        input.catalog = std::make_shared<const QList<AltSeriesCatalogRow>>(QList<AltSeriesCatalogRow> {
            {QStringLiteral("EN | Dark 4K"), 2, QStringLiteral("2017")},
            {QStringLiteral("Dark Waters (2019)"), 3, std::nullopt},
        });
        input.seriesId = 1;
        input.targetName = QStringLiteral("FR | Dark");
        input.targetYear = QStringLiteral("2017");
        const auto matches = _matchAlternativeSeriesSourcesCompute(input);
        QCOMPARE(matches.size(), 1);
        QCOMPARE(matches.first().cleanTitle, QStringLiteral("Dark"));
        // Row and target both carry 2017 as a separate year, yet extractedYear stays empty: it
        // reports a year written in the name, and "EN | Dark 4K" has none.
        QCOMPARE(matches.first().extractedYear, std::nullopt);
        QVERIFY(matches.first().tags.contains(QStringLiteral("4K")));
    }

    void indexRoad()
    {
        const auto byId = runTask(
            _seriesByIdCooperatively({series(1, QStringLiteral("FR | Dark")), series(2, QStringLiteral("EN | Dark")),
                series(2, QStringLiteral("EN | Dark (later)")), series(3, QStringLiteral("MULTI | Dark"))}));
        QVERIFY(byId.ok());
        // The later of two equal ids wins.
        QCOMPARE(byId.value->value(2).name, QStringLiteral("EN | Dark (later)"));
        // The group's order; itself and a copy outside the raw list (a hidden category) left out.
        const auto sources = _alternativeSeriesSourcesFromGroup({3, 1, 99, 2}, 1, *byId.value);
        QCOMPARE(sources.size(), 2);
        QCOMPARE(sources.at(0).series.seriesId, 3);
        QCOMPARE(sources.at(1).series.seriesId, 2);
        QCOMPARE(sources.at(1).title, normalizeVodTitle(QStringLiteral("EN | Dark (later)")));
        // One variant: none, and no title matching.
        QVERIFY(_alternativeSeriesSourcesFromGroup({1}, 1, *byId.value).isEmpty());
    }

    // The copies are the open catalog's: a show of another playlist (listed from its downloads,
    // or a page left open across a change) is given none of them, and after a change back to its
    // playlist its copies come again.
    void copiesOfTheOpenPlaylistsShowOnly_data()
    {
        QTest::addColumn<QString>("asked"); // the show's playlist: "A", "B" or "-" (none)
        QTest::addColumn<QString>("open");
        QTest::addColumn<int>("copies");
        QTest::addRow("the open playlist's show") << "A"
                                                  << "A" << 1;
        QTest::addRow("another playlist's show of the id") << "B"
                                                           << "A" << 0;
        QTest::addRow("a show of no playlist while one is open") << "-"
                                                                 << "A" << 0;
        QTest::addRow("the other playlist's show once it is open") << "B"
                                                                   << "B" << 1;
    }
    void copiesOfTheOpenPlaylistsShowOnly()
    {
        QFETCH(QString, asked);
        QFETCH(QString, open);
        QFETCH(int, copies);
        Scope scope;
        auto views = std::make_shared<SeriesViews>();
        // The index lists 1 and 2 as one group under id 1. A show that may have copies therefore
        // gets exactly one, series 2, since it is left out itself.
        views->raw = {series(1, QStringLiteral("FR | Dark")), series(2, QStringLiteral("EN | Dark"))};
        std::optional<json::Document> members = json::parse(QByteArray(R"([{"id":1},{"id":2}])"));
        QVERIFY(members);
        views->index = QHash<std::int64_t, CatalogVariantGroup> {
            {1, std::make_shared<const json::Document>(std::move(*members))}};
        scope.override(catalog_view_keys::vodSeriesCatalogRaw,
            new SeriesListProvider([views](ViewRun) { return answerRaw(views); }));
        scope.override(catalog_view_keys::seriesSourceVariantIndex,
            new SourceVariantIndexProvider([views](ViewRun) { return answerIndex(views); }));
        // User and password are the same on both, so the two playlist identities can differ only
        // through the server. The row that asks for B while A is open depends on that.
        const Credential a = Credential::fromXtreamInput(QStringLiteral("http://a.test"), "viewer", "secret");
        const Credential b = Credential::fromXtreamInput(QStringLiteral("http://b.test"), "viewer", "secret");
        credentialProvider(scope)->set(open == u"A" ? a : b);
        TitleIdentity show {std::nullopt, TitleKind::series, 1};
        if (asked != u"-")
            show.playlist = playlistIdentity(asked == u"A" ? a : b);
        const auto sources = runTask(
            awaitProviderValue<QList<AlternativeSeriesSource>>(alternativeSeriesSourcesProvider(scope, show)));
        QVERIFY(sources.ok());
        QCOMPARE(sources.value->size(), copies);
    }

    // The id map shared by the details goes with the raw list it indexes.
    void idMapLetsGoOfTheList_data()
    {
        QTest::addColumn<bool>("closeScope");
        QTest::addRow("the list is replaced by an empty one") << false;
        QTest::addRow("the profile's scope closes") << true;
    }
    void idMapLetsGoOfTheList()
    {
        QFETCH(bool, closeScope);
        auto scope = std::make_unique<Scope>();
        auto views = std::make_shared<SeriesViews>();
        for (int id = 1; id <= 50; ++id)
            views->raw.append(series(id, QStringLiteral("FR | Show %1").arg(id)));
        std::optional<json::Document> members = json::parse(QByteArray(R"([{"id":1},{"id":2}])"));
        QVERIFY(members);
        views->index = QHash<std::int64_t, CatalogVariantGroup> {
            {1, std::make_shared<const json::Document>(std::move(*members))}};
        auto *raw = new SeriesListProvider([views](ViewRun) { return answerRaw(views); });
        scope->override(catalog_view_keys::vodSeriesCatalogRaw, raw);
        scope->override(catalog_view_keys::seriesSourceVariantIndex,
            new SourceVariantIndexProvider([views](ViewRun) { return answerIndex(views); }));
        // One more handle on the list's storage, taken while views still holds it. QList counts
        // its sharers, so probe is detached only when every other handle is gone.
        const QList<Series> probe = views->raw;
        const auto sourcesOf = [&scope] {
            return runTask(awaitProviderValue<QList<AlternativeSeriesSource>>(
                alternativeSeriesSourcesProvider(*scope, TitleIdentity {std::nullopt, TitleKind::series, 1})));
        };
        // This read has the id map built from the raw list; without it the check at the end would
        // prove nothing.
        const auto first = sourcesOf();
        QVERIFY(first.ok());
        QCOMPARE(first.value->size(), 1);

        // Drops the test's own handle, so from here on only the provider side can still share
        // storage with probe.
        views->raw = {};
        if (closeScope) {
            // sourcesOf refers to scope, so it must not be called after this.
            scope.reset();
        } else {
            raw->refresh();
            const auto after = sourcesOf();
            // The index still names 1 and 2, but neither is in the list any more, so no source
            // comes back.
            QVERIFY(after.ok() && after.value->isEmpty());
        }
        QVERIFY2(probe.isDetached(), "something still holds the old raw list");
    }

    void payloadKeepsOrder()
    {
        QList<Series> list;
        // Ids run one ahead of the counter, so the entry at index 1599 must have id 1600 if order
        // and count survive.
        for (int i = 0; i < 1600; ++i)
            list.append(series(i + 1, QStringLiteral("Show %1").arg(i), QStringLiteral("2001")));
        const auto payload = runTask(_alternativeSeriesCatalogPayload(list));
        QCOMPARE(payload.value->size(), 1600);
        QCOMPARE(payload.value->at(1599).seriesId, 1600);
        QCOMPARE(payload.value->at(0).year, QStringLiteral("2001"));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included below, after the
// class. The guiless main gives the tests a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(SeriesSourcesTest)
#include "tst_series_sources.moc"
