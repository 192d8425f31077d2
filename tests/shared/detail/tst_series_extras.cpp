/*
 * Exercises the lower sections of a series page (recommendations, other sources, cast) through
 * SeriesDetailExtrasModel, with lambdas in place of the real lookups. A test fills the callbacks
 * of a DetailServices, hands it to the model, sets the show and marks a section as shown, then
 * reads the lists back. The order matters: other sources and recommendations are looked up once
 * their section is shown, while the cast is looked up as soon as the show is set. Taps leave the
 * model through an actions object found on the context, or through the services when the context
 * has none. One test takes the show from a pane model and another loads the QML component.
 */
#include "shared/detail/detail_dialog_actions.h"
#include "shared/detail/detail_services.h"
#include "shared/detail/series_detail_extras.h"
#include "shared/detail/series_detail_services.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

using namespace orvanel;

namespace {

// An empty name becomes "Show 5" for id 5, so a check can tell the catalog's name from the TMDB
// one. A cover left out is nullopt, which differs from a present cover holding the text "null" or
// nothing.
Series series(qint64 id, const QString &name = QString(), const std::optional<QString> &cover = std::nullopt)
{
    Series s;
    s.seriesId = id;
    s.name = name.isEmpty() ? QStringLiteral("Show %1").arg(id) : name;
    s.cover = cover;
    return s;
}

// The open playlist's show of the id.
TitleIdentity shown(qint64 id)
{
    return TitleIdentity {QStringLiteral("open playlist"), TitleKind::series, id};
}

// A tmdbId of 0 stands for 1000 + id, so matched(2) has TMDB id 1002. Passing one, as in
// matched(2, 5555), makes a second TMDB match of the same catalog series. The two names differ on
// purpose of the checks: "TMDB 2" against "Show 2".
MatchedRecommendedShow matched(qint64 id, qint64 tmdbId = 0)
{
    MatchedRecommendedShow m;
    m.tmdb.id = tmdbId ? tmdbId : 1000 + id;
    m.tmdb.name = QStringLiteral("TMDB %1").arg(id);
    m.iptv = series(id);
    return m;
}

// Takes the place of the dialog: it notes what the model asked for and opens nothing. The model
// reaches it through the context object's "detailDialogActions" property.
class RecordingActions : public DetailDialogActions {
public:
    // The sequence is empty when the series came from the other sources, and filled when it came
    // from the recommendations.
    QList<std::pair<Series, std::optional<SeriesDetailSequence>>> replaced;
    QList<qint64> actors;
    void replaceWithSeries(const Series &s, std::optional<SeriesDetailSequence> sequence) override
    {
        replaced.append({s, sequence});
    }
    void openActor(qint64 id, const QString &) override { actors.append(id); }
};

} // namespace

// Every test builds its own services and model, so no state carries over from one test or data row
// to the next.
class SeriesExtrasTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The " NULL " row has both spaces and capitals, so the word has to be recognised trimmed and
    // in either case.
    void covers_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("kept");
        QTest::addRow("url") << "http://img/c.jpg" << true;
        QTest::addRow("null") << "null" << false;
        QTest::addRow("NULL") << " NULL " << false;
        QTest::addRow("empty") << "" << false;
    }
    void covers()
    {
        QFETCH(QString, cover);
        QFETCH(bool, kept);
        // The cover column is a QString, so even the "empty" row passes a present optional that
        // holds no characters; a check for nullopt alone would keep it.
        QCOMPARE(alternativeSeriesSourceCover(series(1, {}, cover)).has_value(), kept);
    }

    void sections_data()
    {
        QTest::addColumn<int>("state"); // 0 loading, 1 failed, 2 loaded
        QTest::addColumn<int>("sources");
        QTest::addRow("loading") << 0 << 0;
        QTest::addRow("failed") << 1 << 0;
        QTest::addRow("loaded") << 2 << 2;
    }
    // The first two rows expect an empty list, the third expects both sources with their covers
    // resolved.
    void sections()
    {
        QFETCH(int, state);
        QFETCH(int, sources);
        DetailServices services;
        services.alternativeSeriesSources
            = [state](const TitleIdentity &) -> std::optional<QList<AlternativeSeriesSource>> {
            // States 0 and 1 both answer nullopt, which the model has to show as no sources.
            if (state < 2)
                return std::nullopt;
            // The title carries more quality and language words than the four tags a card may
            // show, and the cover is the text "null", not an absent one.
            const Series a
                = series(2, QStringLiteral("EN | Dark 2160p VOSTFR HDR 1080p MULTI"), QStringLiteral("null"));
            const Series b = series(3, QStringLiteral("Dark"), QStringLiteral("http://img/3.jpg"));
            return QList<AlternativeSeriesSource> {{a, normalizeVodTitle(a.name)}, {b, normalizeVodTitle(b.name)}};
        };
        // The address contains the id of the series it was asked for, so p2 in the check below
        // proves that the poster is the source's own and not that of show 1 on the page.
        services.seriesOfficialPoster = [](const Series &s) -> std::optional<QString> {
            return QStringLiteral("http://tmdb/p%1.jpg").arg(s.seriesId);
        };
        SeriesDetailExtrasModel model;
        model.setServices(&services);
        model.setSeries(series(1, QStringLiteral("FR | Dark")), shown(1), std::nullopt);
        // Without this call the sources are not looked up and even the loaded row would read an
        // empty list.
        model.sectionShown(QStringLiteral("sources"));
        // From here on this local hides the helper of the same name, so the identity has to be
        // built before it.
        const QVariantList shown = model.sources();
        QCOMPARE(shown.size(), sources);
        if (sources) {
            // A "null" cover takes the official poster; at most four tags.
            QCOMPARE(shown.at(0).toMap().value("thumbnail").toString(), QStringLiteral("http://tmdb/p2.jpg"));
            QCOMPARE(shown.at(1).toMap().value("thumbnail").toString(), QStringLiteral("http://img/3.jpg"));
            QVERIFY(shown.at(0).toMap().value("tags").toList().size() <= 4);
        }
    }

    // A chosen source replaces the page when the context offers dialog actions, and no sequence
    // goes with it. With a bare context the model falls back to openSeriesDetail.
    void choosingKeepsTheSequence()
    {
        DetailServices services;
        services.alternativeSeriesSources = [](const TitleIdentity &) -> std::optional<QList<AlternativeSeriesSource>> {
            return QList<AlternativeSeriesSource> {{series(2), {}}};
        };
        QList<qint64> opened;
        services.openSeriesDetail = [&](const Series &s) { opened.append(s.seriesId); };
        SeriesDetailExtrasModel model;
        model.setServices(&services);
        model.setSeries(series(1), shown(1), 7);
        model.sectionShown(QStringLiteral("sources"));
        RecordingActions actions;
        QObject context;
        // The property is stored as a plain QObject pointer; the name has to match the one the
        // model looks up.
        context.setProperty("detailDialogActions", QVariant::fromValue<QObject *>(&actions));
        model.chooseSource(&context, 0);
        QCOMPARE(actions.replaced.size(), 1);
        QVERIFY(!actions.replaced.first().second);
        QObject bare;
        model.chooseSource(&bare, 0);
        // Exactly one entry also shows that the first choice, handled by the dialog actions, did
        // not open the series a second time through the services.
        QCOMPARE(opened, QList<qint64> {2});
    }

    // Follows the recommendations from the lookup to the rail, the card's menu target, the card
    // sizes and the sequence handed over on a tap.
    void rail()
    {
        DetailServices services;
        // The list holds 23 matches: 1, 2, 2 again, then 3 to 22. Dropping show 1 itself leaves
        // 22, and the cut at 18 keeps 2, 2, 3 and so on up to 18.
        QList<MatchedRecommendedShow> list {matched(1), matched(2), matched(2, 5555)};
        for (int i = 3; i <= 22; ++i)
            list.append(matched(i));
        int asked = 0;
        services.showRecommendations = [&](qint64) -> std::optional<QList<MatchedRecommendedShow>> {
            ++asked;
            return list;
        };
        // The key given here has to come back unchanged as the catalogKey of the menu target
        // below.
        services.showRecommendationsGeneration
            = [](qint64) { return CardGeneration::of(QStringLiteral("p1|playlist|3")); };
        SeriesDetailExtrasModel model;
        model.setServices(&services);
        model.setSeries(series(1), shown(1), std::nullopt);
        QCOMPARE(asked, 0); // only with a TMDB id
        // The third argument is the TMDB id; the same show with an id can now be looked up.
        model.setSeries(series(1), shown(1), 42);
        model.sectionShown(QStringLiteral("recommendations"));
        // Cutting before the show itself is removed would leave 17 here.
        QCOMPARE(model.railShows().size(), 18);
        // Self left out before counting; two matches of one series both shown.
        QCOMPARE(model.railShows().at(0).iptv.seriesId, 2);
        QCOMPARE(model.railShows().at(1).iptv.seriesId, 2);
        // The card shows the TMDB name; its menu acts on the catalog series (episode id 0) under
        // the catalog's own name, in the generation the recommendations were matched under.
        QCOMPARE(model.recommendations().first().toMap().value("title").toString(), QStringLiteral("TMDB 2"));
        const QVariantMap target = model.recommendations().first().toMap().value("menuTarget").toMap();
        QCOMPARE(target.value("kind").toString(), QStringLiteral("series"));
        QCOMPARE(target.value("id").toLongLong(), 0);
        QCOMPARE(target.value("seriesId").toLongLong(), 2);
        // The helper series sets no extension, so this value is filled in on the way to the menu
        // target.
        QCOMPARE(target.value("containerExtension").toString(), QStringLiteral("mp4"));
        QCOMPARE(target.value("name").toString(), QStringLiteral("Show 2"));
        QCOMPARE(target.value("catalogKey").toString(), QStringLiteral("p1|playlist|3"));
        // 699 and 700 lie on the two sides of the size limit: the card width is checked just below
        // it, the rail height right on it.
        model.setShortestSide(699);
        QCOMPARE(model.railCardWidth(), 118);
        model.setShortestSide(700);
        QCOMPARE(model.railHeight(), 300);

        RecordingActions actions;
        QObject context;
        context.setProperty("detailDialogActions", QVariant::fromValue<QObject *>(&actions));
        // Index 2 counts in the rail after show 1 was removed: 2, 2, 3, so series 3 opens.
        // Counting in the looked-up list would open 2.
        model.openRecommendation(&context, 2);
        QCOMPARE(actions.replaced.first().first.seriesId, 3);
        const auto sequence = *actions.replaced.first().second;
        // The sequence starts at the tapped position and repeats the rail's order, duplicates
        // included, so items 1 and 3 are series 2 and 4.
        QCOMPARE(sequence.initialIndex, 2);
        QCOMPARE(sequence.items.at(1).seriesId, 2);
        QCOMPARE(sequence.items.at(3).seriesId, 4);
    }

    // Recommendations and other sources ask nothing until their deferred slot is built; the cast
    // asks at once. Another series starts both unbuilt again.
    void deferredLookupsWaitForTheirSection()
    {
        DetailServices services;
        // Recommendations and credits note the TMDB id, sources note the catalog id, so 42 and 1
        // below cannot be mistaken for each other.
        QList<qint64> recommendationAsks, sourceAsks, creditAsks;
        services.showRecommendations = [&](qint64 id) -> std::optional<QList<MatchedRecommendedShow>> {
            recommendationAsks.append(id);
            return QList<MatchedRecommendedShow> {matched(7)};
        };
        services.alternativeSeriesSources
            = [&](const TitleIdentity &show) -> std::optional<QList<AlternativeSeriesSource>> {
            sourceAsks.append(show.id);
            return QList<AlternativeSeriesSource> {{series(9, QStringLiteral("EN | Dark")), {}}};
        };
        services.seriesCredits
            = [&](const QString &, std::optional<qint64> id) -> std::optional<std::optional<QList<QVariantMap>>> {
            creditAsks.append(id.value_or(0));
            // The outer optional is filled and the inner one empty: an answer has come, and it
            // says that no cast was found. A bare nullopt would mean still loading.
            return std::optional<QList<QVariantMap>> {};
        };
        SeriesDetailExtrasModel model;
        model.setServices(&services);
        model.setSeries(series(1, QStringLiteral("FR | Dark")), shown(1), 42);
        // A change in the services makes the model refresh, and even that must not start the two
        // deferred lookups.
        Q_EMIT services.changed();
        QVERIFY(!creditAsks.isEmpty());
        QVERIFY(recommendationAsks.isEmpty());
        QVERIFY(sourceAsks.isEmpty());
        QVERIFY(model.recommendations().isEmpty());
        QVERIFY(model.sources().isEmpty());

        model.sectionShown(QStringLiteral("sources"));
        // The whole list is compared, so the sources were asked for exactly once; the
        // recommendations check below looks at the last ask alone.
        QCOMPARE(sourceAsks, QList<qint64> {1});
        QVERIFY(recommendationAsks.isEmpty());
        QCOMPARE(model.sources().size(), 1);
        model.sectionShown(QStringLiteral("recommendations"));
        QCOMPARE(recommendationAsks.last(), 42);
        QCOMPARE(model.recommendations().size(), 1);

        // Emptied first, so that the checks after the next show see new asks and not the old ones.
        recommendationAsks.clear();
        sourceAsks.clear();
        model.setSeries(series(2, QStringLiteral("EN | Dark")), shown(2), 43);
        QVERIFY(recommendationAsks.isEmpty());
        QVERIFY(sourceAsks.isEmpty());
        QVERIFY(!model.recommendationsShown() && !model.sourcesShown());
    }

    // Other sources are asked for the show on screen: on the page of another playlist's show
    // listed from its downloads, that show (whose copies the open catalog does not hold), never
    // the open playlist's show of the id.
    void sourcesAskedForTheShowOnScreen_data()
    {
        QTest::addColumn<bool>("fromDownloads");
        QTest::addColumn<QString>("asked");
        QTest::addRow("the open playlist's show") << false << "open playlist";
        QTest::addRow("another playlist's show listed from its downloads") << true << "other playlist";
    }
    // Both rows use id 300, and the model gets its show from the pane, not from setSeries. The
    // playlist in the identity is thus the one thing that separates the two shows.
    void sourcesAskedForTheShowOnScreen()
    {
        QFETCH(bool, fromDownloads);
        SeriesDetailServices detail;
        detail.openPlaylist = [] { return std::optional<QString>(QStringLiteral("open playlist")); };
        detail.downloads = [] {
            OfflineDownloadRecord record;
            record.contentKind = QStringLiteral("series_episode");
            record.streamId = 3001;
            record.seriesId = 300;
            record.title = QStringLiteral("Glass Valley - Pilot");
            record.status = QStringLiteral("completed");
            record.localPath = QStringLiteral("/media/b.mkv");
            record.playlistIdentity = QStringLiteral("other playlist");
            return QList<OfflineDownloadRecord> {record};
        };
        // The open playlist answers each id with "Paper Moons", so its details do not fit the
        // downloaded "Glass Valley" of the same id.
        detail.seriesInfo = [](const TitleIdentity &show) {
            return SeriesInfoState {SeriesInfo {series(show.id, QStringLiteral("Paper Moons")), {}}, {}, false};
        };
        SeriesDetailOverlayModel pane;
        pane.setServices(&detail);
        Series shown = series(300, fromDownloads ? QStringLiteral("Glass Valley") : QStringLiteral("Paper Moons"));
        // The open playlist's show carries a category id; the one built from downloads has just an
        // id and a name.
        if (!fromDownloads)
            shown.categoryId = QStringLiteral("1");
        pane.setSeries(shown);

        DetailServices services;
        QList<TitleIdentity> asked;
        services.alternativeSeriesSources
            = [&](const TitleIdentity &show) -> std::optional<QList<AlternativeSeriesSource>> {
            asked.append(show);
            return QList<AlternativeSeriesSource> {};
        };
        SeriesDetailExtrasModel model;
        model.setServices(&services);
        model.setPane(&pane);
        model.sectionShown(QStringLiteral("sources"));
        QVERIFY(!asked.isEmpty());
        // The loop covers each ask, so a first ask for the wrong playlist, corrected later, fails
        // as well.
        for (const TitleIdentity &show : std::as_const(asked))
            QTEST(show.playlist.value_or(QString()), "asked");
        QCOMPARE(asked.last().id, 300);
    }

    // The component the series dialog hosts loads and follows its model.
    void componentLoads()
    {
        // Declared before the engine and the root, so it is destroyed after them and the pointer
        // they hold stays valid.
        DetailServices services;
        services.alternativeSeriesSources = [](const TitleIdentity &) -> std::optional<QList<AlternativeSeriesSource>> {
            return QList<AlternativeSeriesSource> {{series(2, QStringLiteral("EN | Dark 4K")), {}}};
        };
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Orvanel.Shared\nSeriesDetailExtras { width: 900 }",
            QUrl(QStringLiteral("qrc:/series_extras_test.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The creator owns the root object. The services go in as an initial property, so they are
        // set before the component's bindings complete.
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{"services", QVariant::fromValue(&services)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *model = root->property("model").value<SeriesDetailExtrasModel *>();
        QVERIFY(model);
        model->setSeries(series(1, QStringLiteral("FR | Dark")), shown(1), std::nullopt);
        // No sectionShown call is made here: the component has to report the section itself once
        // the show is set.
        QCOMPARE(model->sources().size(), 1);
        auto *badge = root->findChild<QQuickItem *>(QStringLiteral("seriesDetailOtherSourcesBadge"));
        QVERIFY(badge);
        // The badge shows the number of sources, one in this test.
        QCOMPARE(badge->childItems().first()->property("text").toString(), QStringLiteral("1"));
    }

    void cast_data()
    {
        QTest::addColumn<int>("members"); // -1 loading, 0 not found
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("cards");
        QTest::addRow("loading") << -1 << "loading" << 0;
        QTest::addRow("not found by title") << 0 << "none" << 0;
        QTest::addRow("40 members give 15") << 40 << "carousel" << 15;
    }
    // Covers the three answers of the credits lookup and, for a found cast, the limit of 15 cards
    // and what a tap does.
    void cast()
    {
        QFETCH(int, members);
        QFETCH(QString, state);
        QFETCH(int, cards);
        DetailServices services;
        services.seriesCredits
            = [members](const QString &, std::optional<qint64>) -> std::optional<std::optional<QList<QVariantMap>>> {
            if (members < 0)
                return std::nullopt;
            if (members == 0)
                return std::optional<QList<QVariantMap>>();
            // The first member has no id and the loop adds 39 more, numbered 1 to 39, which makes
            // the 40 of the data row.
            QList<QVariantMap> list {{{"name", "No id"}}};
            for (int i = 1; i < members; ++i)
                list.append({{"id", i}, {"name", QStringLiteral("P%1").arg(i)}, {"character", "C"}});
            return list;
        };
        SeriesDetailExtrasModel model;
        model.setServices(&services);
        model.setSeries(series(1), shown(1), std::nullopt);
        QCOMPARE(model.castState(), state);
        QCOMPARE(model.castEntries().size(), cards);
        if (cards) {
            RecordingActions actions;
            QObject context;
            context.setProperty("detailDialogActions", QVariant::fromValue<QObject *>(&actions));
            model.openActor(&context, 0); // no id: shown, not tappable
            model.openActor(&context, 1);
            // The list holds one id although two cards were tapped, so the card without an id
            // recorded nothing.
            QCOMPARE(actions.actors, QList<qint64> {1});
            // The members here carry no photo, and the card must then have no address, not a
            // half-built one.
            QVERIFY(!model.castEntries().at(1).photoUrl);
        }
    }
};

// The test class is declared in this .cpp, so its generated moc code is included at the end, after
// the class definition it needs.
QTEST_MAIN(SeriesExtrasTest)
#include "tst_series_extras.moc"
