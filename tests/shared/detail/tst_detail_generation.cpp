// A detail dialog belongs to the catalog generation it was opened in: the titles inside it (its
// neighbours, recommendations, other copies, a person's titles, episodes) open and play while
// that generation is open, and nothing of them once another profile's catalog has opened.
// The dialogs are made by the application's detail services over a real scope.

#include "app/detail_wiring.h"
#include "app/series_detail_wiring.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "shared/detail/detail_services.h"
#include "shared/detail/series_detail_overlay_model.h"
#include "shared/detail/series_detail_playback_model.h"
#include "shared/detail/series_detail_services.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

Movie movie(qint64 id)
{
    Movie m;
    m.streamId = id;
    m.name = QStringLiteral("Movie %1").arg(id);
    return m;
}

Series series(qint64 id)
{
    Series s;
    s.seriesId = id;
    s.name = QStringLiteral("Show %1").arg(id);
    return s;
}

// One season with two episodes, whose ids differ from their numbers: n = 1 gives id "101" and n =
// 2 gives "102".
SeriesInfo info(qint64 seriesId)
{
    SeriesInfo i;
    i.series = series(seriesId);
    Season season;
    season.seasonNumber = 1;
    for (int n = 1; n <= 2; ++n) {
        Episode e;
        e.id = QString::number(100 + n);
        e.episodeNum = n;
        e.title = QStringLiteral("Episode %1").arg(n);
        e.containerExtension = QStringLiteral("mkv");
        season.episodes.append(e);
    }
    i.seasons.append(season);
    return i;
}

// Two profiles with their own playlists; p1 open.
struct Fixture {
    ScopedLocalStorage scoped;
    // Parent of the services the test creates. Declared after scoped, so it deletes them while the
    // scope they were made over still exists.
    QObject owner;

    // False means the setup failed. On success both profiles have a saved credential, p1's is the
    // current one and the generation key is not empty, so switchProfile has a real key to compare
    // with.
    bool open()
    {
        if (!scoped.open(false, QStringLiteral("p1")))
            return false;
        // Same server but different users, user-p1 and user-p2, so the two profiles do not share a
        // playlist.
        for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p2")}) {
            const Credential credential = Credential::fromXtreamInput(
                QStringLiteral("http://panel.test:8080"), QStringLiteral("user-") + id, QStringLiteral("pw"));
            if (!runTask(scoped.local->saveCredential(credential, id)).ok())
                return false;
        }
        // The dereference relies on the save for p1 having succeeded in the loop above.
        credentialProvider(scope())->set(*scoped.local->getCredential(QStringLiteral("p1")));
        return !catalogGenerationProvider(scope())->key().isEmpty();
    }
    Scope &scope() { return *scoped.scope; }

    // Another profile opens, and the turn in which nothing opens has passed.
    void switchProfile()
    {
        // The key must really change; otherwise the "another profile opened" rows would test the
        // same generation twice.
        const QString before = catalogGenerationProvider(scope())->key();
        activeProfileIdProvider(scope())->activate(QStringLiteral("p2"), *scoped.local);
        QVERIFY(catalogGenerationProvider(scope())->key() != before);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

// Each way out of a dialog runs twice, once with its generation still open and once after a
// profile switch. The same action must take effect in the first case and do nothing in the second.
class DetailGenerationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entriesOpenOnlyInTheirGeneration_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("moved");

        // These texts also steer the test: the prefix picks the dialog and the rest picks the
        // action. A text that no branch matches ends in the final else, which calls play(). Ten
        // entries give twenty rows.
        for (const char *entry : {"movie: next in its list", "movie: a recommendation", "movie: another copy",
                 "movie: a series", "movie: a person", "series: next in its list", "series: a recommendation",
                 "series: a movie", "series: an episode", "series: play"}) {
            QTest::addRow("%s, same generation", entry) << QString::fromLatin1(entry) << false;
            QTest::addRow("%s, another profile opened", entry) << QString::fromLatin1(entry) << true;
        }
    }

    void entriesOpenOnlyInTheirGeneration()
    {
        QFETCH(QString, entry);
        QFETCH(bool, moved);

        Fixture fx;
        QVERIFY(fx.open());
        DetailServices *movies = createDetailServices(fx.scope(), nullptr, &fx.owner);
        // Empties the callback, so the application's prefetch cannot run in this test.
        movies->prefetchMovie = nullptr;
        // The application's guard, over a pane that reads its details and plays without a
        // provider behind it.
        SeriesDetailServices *wired = createSeriesDetailServices(fx.scope(), nullptr, &fx.owner);
        auto *shows = new SeriesDetailServices(&fx.owner);
        shows->openGeneration = wired->openGeneration;
        shows->mayOpen = wired->mayOpen;
        shows->seriesInfo = [](const TitleIdentity &show) { return SeriesInfoState {info(show.id), {}, false}; };
        shows->hasPlaybackService = [] { return true; };
        shows->history = [](const TitleIdentity &) { return QList<QVariantMap> {}; };
        shows->downloads = [] { return QList<OfflineDownloadRecord> {}; };
        // Playing a series shows up as a pushed location and not as a new page, so it is recorded
        // separately.
        QStringList played;
        shows->pushLocation = [&played](const QString &location) { played.append(location); };

        MovieDetailDialogHost *movieHost = nullptr;
        SeriesDetailDialogHost *seriesHost = nullptr;
        // The dialogs are handed over only through these signals. The connections must exist
        // before a show call, and the pointers are read straight after it.
        QObject::connect(movies, &DetailServices::vodDialogRequested,
            [&movieHost](MovieDetailDialogHost *host) { movieHost = host; });
        QObject::connect(shows, &SeriesDetailServices::seriesDialogRequested,
            [&seriesHost](SeriesDetailDialogHost *host) { seriesHost = host; });

        const bool ofMovie = entry.startsWith(u"movie");
        // Both sequences open at index 0 of two titles, so a next title exists and only the
        // generation can stop next().
        if (ofMovie)
            movies->showVodDetailDialog(movie(1), MovieDetailSequence {{movie(1), movie(2)}, 0});
        else
            shows->showSeriesDetailDialog(series(7), SeriesDetailSequence {{series(7), series(8)}, 0});
        // The cast gives both branches one common type; the series host converts to it by itself.
        DetailDialogActions *dialog = ofMovie ? static_cast<DetailDialogActions *>(movieHost) : seriesHost;
        QVERIFY(dialog);
        // Read before the switch: the dialog carries the key that was current when it opened.
        QCOMPARE(dialog->generation(), CardGeneration::of(catalogGenerationProvider(fx.scope())->key()));

        SeriesDetailOverlayModel pane;
        SeriesDetailPlaybackModel playback;
        // Play must be enabled before the switch, so that a play refused later is due to the
        // generation and not to absent details.
        if (seriesHost) {
            pane.setServices(shows);
            pane.setHost(seriesHost);
            playback.setPane(&pane);
            QVERIFY(playback.playEnabled());
        }

        if (moved)
            fx.switchProfile();

        // The dialog is held by its base type. A signal given as text is looked up in the object's
        // runtime meta-object, so one spy serves both hosts.
        QSignalSpy pages(dialog, SIGNAL(pageRequested(int, int, int, bool)));
        // next() also reports its outcome, so this entry is checked by the return value here and
        // by the page count below.
        if (entry.endsWith(u"next in its list")) {
            QCOMPARE(dialog->next(), !moved);
        } else if (entry == u"movie: a recommendation") {
            dialog->replaceWithMovie(movie(10), MovieDetailSequence {{movie(10), movie(11)}, 0});
        } else if (entry == u"movie: another copy" || entry == u"series: a movie") {
            dialog->replaceWithMovie(movie(12), std::nullopt);
        } else if (entry == u"movie: a series") {
            dialog->replaceWithSeries(series(5), std::nullopt);
        } else if (entry == u"movie: a person") {
            dialog->openActor(287, QStringLiteral("Someone"));
        } else if (entry == u"series: a recommendation") {
            dialog->replaceWithSeries(series(9), SeriesDetailSequence {{series(9)}, 0});
        } else if (entry == u"series: an episode") {
            playback.playEpisode(1);
        } else {
            playback.play();
        }
        QCoreApplication::processEvents(); // playing waits for the dialog to close
        // The two playing entries are judged by the pushed location, the others by requested
        // pages. For "series: play" after a switch, played stays empty, acted is false and equals
        // !moved.
        const bool acted = entry.startsWith(u"series: an episode") || entry == u"series: play" ? !played.isEmpty()
                                                                                               : pages.count() > 0;
        QCOMPARE(acted, !moved);
    }
};

QTEST_MAIN(DetailGenerationTest)
#include "tst_detail_generation.moc"
