/*
 * Tests the cast, recommendation and alternative source sections of a movie's detail pane, with
 * lambdas on a DetailServices object answering the lookups. The model tests call update() with a
 * movie and its details; the rail and source tests then report how much of the section is visible
 * before they read its list. A tap goes through a context object whose detailDialogActions
 * property holds a RecordingActions, which notes the request for the checks. The remaining cases
 * call free functions or LazyDetailSection directly and need no model.
 */
#include "core/api/tmdb/tmdb_config.h"
#include "shared/detail/detail_dialog_actions.h"
#include "shared/detail/detail_services.h"
#include "shared/detail/vod_detail_sections.h"

#include <QtTest>

using namespace orvanel;

namespace {

// Without a name the movie is called after its id, so movie(2) is "Movie 2", the name
// recommendationsRail expects in the menu target.
Movie movie(qint64 id, const QString &name = QString())
{
    Movie m;
    m.streamId = id;
    m.name = name.isEmpty() ? QStringLiteral("Movie %1").arg(id) : name;
    return m;
}

// Gives the TMDB side and the catalog side different ids and titles, so a check can tell which one
// a value came from: matched(2) has TMDB id 1002 and "Title 2", but stream id 2 and "Movie 2".
MatchedRecommendedMovie matched(qint64 id)
{
    MatchedRecommendedMovie m;
    m.tmdb.id = 1000 + id;
    m.tmdb.title = QStringLiteral("Title %1").arg(id);
    m.iptv = movie(id);
    return m;
}

// Records what the sections ask of the dialog.
class RecordingActions : public DetailDialogActions {
public:
    QList<std::pair<qint64, QString>> actors;
    // The sequence stays optional here, so a test can tell a replacement that brought its own
    // sequence from one that brought none.
    QList<std::pair<Movie, std::optional<MovieDetailSequence>>> replaced;
    void openActor(qint64 id, const QString &name) override { actors.append({id, name}); }
    void replaceWithMovie(const Movie &m, std::optional<MovieDetailSequence> sequence) override
    {
        replaced.append({m, sequence});
    }
};

} // namespace

class VodDetailSectionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Has to run before the cast cases: the second origin is the prefix castEntries expects in a
    // photo address.
    void initTestCase() { setTmdbOrigins(QStringLiteral("http://api.test"), QStringLiteral("http://img.test")); }

    void castEntries()
    {
        // The checks below address these five by index, so a new odd entry belongs after them. The
        // last id, 1e300, is far beyond what a 64-bit integer can hold.
        QList<QVariantMap> credits {
            {{"id", 31}, {"name", "Tom Hanks"}, {"character", "Forrest"}, {"profile_path", "/t.jpg"}},
            {{"name", "No Id"}},
            {{"id", 0}, {"name", "Zero"}},
            {{"id", 7.0}, {"name", ""}, {"character", 5}},
            {{"id", 1e300}, {"name", "Huge"}, {"profile_path", QVariant()}},
        };
        // Brings the input to 45 entries, so the 15 checked below is a limit and not just the
        // number supplied.
        for (int i = 0; i < 40; ++i)
            credits.append({{"id", 100 + i}, {"name", QStringLiteral("Actor %1").arg(i)}});
        const auto entries = castEntriesFromCredits(credits);
        QCOMPARE(entries.size(), 15);
        // The profile path keeps its own slash and is appended to the image origin and the w185
        // size folder.
        QCOMPARE(entries.at(0).photoUrl, QStringLiteral("http://img.test/t/p/w185/t.jpg"));
        QVERIFY(entries.at(0).tappable());
        QVERIFY(!entries.at(1).photoUrl);
        QVERIFY(!entries.at(1).tappable()); // no id
        QVERIFY(!entries.at(2).tappable()); // id 0
        QVERIFY(!entries.at(3).tappable()); // no name
        // The number 5 is not turned into the text "5"; a character that is not a string reads as
        // empty.
        QCOMPARE(entries.at(3).character, QString());
        QCOMPARE(entries.at(4).id, 0); // outside the id range
        // A null profile_path counts as no photo, the same as a missing key at index 1.
        QVERIFY(!entries.at(4).photoUrl);
    }

    void tagColours_data()
    {
        QTest::addColumn<QString>("tag");
        // Alpha comes first: 0xFF059669 is opaque, with red 05, green 96 and blue 69.
        QTest::addColumn<uint>("argb");
        QTest::addRow("multi") << "multi" << 0xFF059669u;
        QTest::addRow("1080p") << "1080p" << 0xFF3B82F6u;
        QTest::addRow("hdr") << "hdr" << 0xFF4B5563u;
        QTest::addRow("vf") << "vf" << 0xFF2563EBu;
        QTest::addRow("x265") << "x265" << 0xFF4B5563u;
        QTest::addRow("4K") << "4K" << 0xFF6366F1u;
        QTest::addRow("english") << "English" << 0xFFDC2626u;
        // The tag is passed in upper case although the row is named in lower case, so this also
        // checks that "720P" finds its colour.
        QTest::addRow("720p") << "720P" << 0xFF6B7280u;
    }
    void tagColours()
    {
        QFETCH(QString, tag);
        QFETCH(uint, argb);
        // rgba() packs the colour as alpha, red, green, blue, the same layout as the table's
        // numbers.
        QCOMPARE(alternativeSourceTagColor(tag).rgba(), QRgb(argb));
    }

    void railSizes()
    {
        // 699 and 700 are the two sides of the switch: the larger size starts at exactly 700.
        QCOMPARE(recommendationRailSize(699), (RecommendationRailSize {205, 118, 12}));
        QCOMPARE(recommendationRailSize(700), (RecommendationRailSize {300, 220, 14}));
    }

    void lazySection()
    {
        LazyDetailSection section;
        // report() returns true just for the call that makes the section appear, so a caller can
        // start its loading on that answer. The two fractions place the threshold above 0.12 and
        // no higher than 0.13.
        QVERIFY(!section.report(0.12));
        QVERIFY(!section.shown());
        QVERIFY(section.report(0.13));
        QVERIFY(section.shown());
        QVERIFY(!section.report(0.9)); // once
        QVERIFY(!section.report(0.0));
        QVERIFY(section.shown()); // never hidden again
    }

    void castState_data()
    {
        QTest::addColumn<int>("credits"); // -1 loading, 0 none, n entries
        QTest::addColumn<QString>("castText");
        QTest::addColumn<QString>("state");
        QTest::addRow("loading") << -1 << ""
                                 << "loading";
        QTest::addRow("no match, cast text") << 0 << "A, B"
                                             << "fallback";
        QTest::addRow("no match, no cast text") << 0 << ""
                                                << "none";
        // The cast text is filled in here too, which shows that credits win over it when both
        // exist.
        QTest::addRow("credits") << 3 << "A, B"
                                 << "carousel";
    }
    void castState()
    {
        QFETCH(int, credits);
        QFETCH(QString, castText);
        QFETCH(QString, state);
        DetailServices services;
        // The two optionals carry three answers: an empty outer one means still loading, an empty
        // inner one means there are no credits to be had, and a list holds the entries.
        services.movieCredits = [credits](const QString &, const std::optional<QString> &,
                                    std::optional<qint64>) -> std::optional<std::optional<QList<QVariantMap>>> {
            if (credits < 0)
                return std::nullopt;
            // The typed empty value becomes a filled outer optional around an empty inner one. A
            // plain std::nullopt here would be the outer kind and read as loading.
            if (credits == 0)
                return std::optional<QList<QVariantMap>>();
            QList<QVariantMap> list;
            for (int i = 0; i < credits; ++i)
                list.append({{"id", i + 1}, {"name", QStringLiteral("P%1").arg(i)}});
            return list;
        };
        VodDetailSectionsModel model;
        model.update(&services, movie(1), std::nullopt, castText, std::nullopt, std::nullopt);
        QCOMPARE(model.castState(), state);
    }

    // Lazily built: nothing is asked until the section shows; the movie itself is left out,
    // 18 at most, and a tap replaces the pane with the rail as the new sequence.
    void recommendationsRail()
    {
        DetailServices services;
        int asked = 0;
        // Holds 21 titles, ids 1 to 21. Leaving out movie 1 gives 20 and the limit cuts them to
        // 18, so both rules have an effect.
        QList<MatchedRecommendedMovie> list {matched(1)};
        for (int i = 2; i <= 21; ++i)
            list.append(matched(i));
        // Captures the list by reference, so assigning a new list further down changes what the
        // next request gets.
        services.movieRecommendations = [&](qint64 id) -> std::optional<QList<MatchedRecommendedMovie>> {
            ++asked;
            if (id != 603)
                return std::nullopt;
            return list;
        };
        services.movieRecommendationsGeneration
            = [](qint64) { return CardGeneration::of(QStringLiteral("p1|playlist|3")); };
        VodDetailSectionsModel model;
        model.update(&services, movie(1), 603, std::nullopt, QStringLiteral("Michael Mann"), std::nullopt);
        QCOMPARE(asked, 0);
        QVERIFY(model.recommendations().isEmpty());
        QCOMPARE(model.director(), QStringLiteral("Michael Mann"));
        // A fraction of 0.12 asks nothing and 0.13 asks once, the same step as in lazySection.
        model.reportRecommendationsVisible(0.12);
        QCOMPARE(asked, 0);
        model.reportRecommendationsVisible(0.13);
        QCOMPARE(asked, 1);
        QCOMPARE(model.railMovies().size(), 18);
        QCOMPARE(model.railMovies().first().iptv.streamId, 2);
        // The card shows the TMDB title; its menu acts on the catalog movie under the catalog's
        // own name (what it sends becomes a history entry), "mp4" without an extension, in the
        // generation the recommendations were matched under.
        QCOMPARE(model.recommendations().first().toMap().value("title").toString(), QStringLiteral("Title 2"));
        const QVariantMap target = model.recommendations().first().toMap().value("menuTarget").toMap();
        QCOMPARE(target.value("kind").toString(), QStringLiteral("movie"));
        QCOMPARE(target.value("id").toLongLong(), 2);
        QCOMPARE(target.value("containerExtension").toString(), QStringLiteral("mp4"));
        QCOMPARE(target.value("name").toString(), QStringLiteral("Movie 2"));
        QCOMPARE(target.value("catalogKey").toString(), QStringLiteral("p1|playlist|3"));
        QCOMPARE(target.value("lastPositionMs").toLongLong(), 0);

        RecordingActions actions;
        QObject context;
        // The explicit QObject * makes the variant hold the base pointer type and not
        // RecordingActions *.
        context.setProperty("detailDialogActions", QVariant::fromValue<QObject *>(&actions));
        model.openRecommendation(&context, 4);
        QCOMPARE(actions.replaced.size(), 1);
        // The rail starts at stream 2, so index 4 counts 2, 3, 4, 5, 6. Had the movie itself
        // stayed in the rail, this would be 5.
        QCOMPARE(actions.replaced.first().first.streamId, 6);
        // The sequence is the rail as shown, 18 titles after the limit, and its start is the
        // tapped index in that same list.
        QCOMPARE(actions.replaced.first().second->items.size(), 18);
        QCOMPARE(actions.replaced.first().second->initialIndex, 4);

        // Only the movie itself: no rail.
        list = {matched(1)};
        model.update(&services, movie(1), 603, std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(model.recommendations().isEmpty());
        // No TMDB id: the rail is never asked.
        model.update(&services, movie(9), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        model.reportRecommendationsVisible(1.0);
        QVERIFY(!model.hasTmdbId());
    }

    void sources()
    {
        DetailServices services;
        QList<AlternativeSource> list;
        // The ids follow the list order, so index 0 is stream 2 and index 2 is stream 4.
        for (qint64 id : {2, 3, 4}) {
            AlternativeSource source;
            source.movie = movie(id, QStringLiteral("FR | Heat MULTI 1080p HDR VF x265"));
            source.title = normalizeVodTitle(source.movie.name);
            list.append(source);
        }
        // Just the middle source gets a translation. Its title "Heat" is shown in place of the raw
        // name, while index 0 still shows the full catalog name.
        list[1].translation = MovieTranslationInfo {QStringLiteral("en"), QStringLiteral("US"), QStringLiteral("Heat")};
        list[1].flag = SourceFlag {QStringLiteral("en"), QStringLiteral("US")};
        services.alternativeSources = [&](const TitleIdentity &, std::optional<qint64>) { return std::optional(list); };
        VodDetailSectionsModel model;
        model.update(
            &services, movie(1, QStringLiteral("Heat")), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        // As with the rail, the list stays empty after update() until the section is reported
        // visible.
        QVERIFY(model.sources().isEmpty());
        model.reportSourcesVisible(0.5);
        const QVariantList shown = model.sources();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(1).toMap().value("title").toString(), QStringLiteral("Heat"));
        QCOMPARE(shown.at(0).toMap().value("title").toString(), list.at(0).movie.name);
        // The name carries MULTI, 1080p, HDR, VF and x265, more than the four tags a card may
        // show.
        QVERIFY(shown.at(0).toMap().value("tags").toList().size() <= 4);

        RecordingActions actions;
        QObject context;
        context.setProperty("detailDialogActions", QVariant::fromValue<QObject *>(&actions));
        model.chooseSource(&context, 2);
        QCOMPARE(actions.replaced.size(), 1);
        QCOMPARE(actions.replaced.first().first.streamId, 4);
        QVERIFY(!actions.replaced.first().second); // the dialog keeps its sequence

        // Without a dialog above: a new dialog opens.
        QSignalSpy requested(&services, &DetailServices::vodDialogRequested);
        // This object has no detailDialogActions property, so chooseSource() finds no dialog to
        // replace and the services emit vodDialogRequested instead.
        QObject bare;
        model.chooseSource(&bare, 0);
        QCOMPARE(requested.count(), 1);
        // The signal carries a raw pointer to the new host and nothing else in this test takes it,
        // so it is deleted here. The count check above returns early when the signal did not come,
        // so first() is not called on an empty spy.
        delete requested.first().first().value<MovieDetailDialogHost *>();
    }

    void actorTaps()
    {
        DetailServices services;
        services.movieCredits = [](const QString &, const std::optional<QString> &,
                                    std::optional<qint64>) -> std::optional<std::optional<QList<QVariantMap>>> {
            return QList<QVariantMap> {{{"id", 31}, {"name", "Tom"}}, {{"id", 0}, {"name", "Zero"}}};
        };
        VodDetailSectionsModel model;
        model.update(&services, movie(1), 5, std::nullopt, std::nullopt, std::nullopt);
        RecordingActions actions;
        QObject context;
        context.setProperty("detailDialogActions", QVariant::fromValue<QObject *>(&actions));
        // Index 1 has id 0 and cannot be tapped. It goes first, while the record is still empty,
        // so a wrongly forwarded tap would show at once.
        model.openActor(&context, 1);
        QVERIFY(actions.actors.isEmpty());
        model.openActor(&context, 0);
        QCOMPARE(actions.actors.size(), 1);
        QCOMPARE(actions.actors.first().first, 31);
    }
};

QTEST_MAIN(VodDetailSectionsTest)
#include "tst_vod_detail_sections.moc"
