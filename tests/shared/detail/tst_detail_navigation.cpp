/*
 * Drives the movement between titles in the detail dialog with plain objects and no window. A
 * sequence finds the shown title and its neighbours; the dialog host steps through that sequence
 * or replaces it, and announces the new page through pageRequested with a token that looks the
 * page up again. The swipe model sits on top: it turns a drag into an offset and a preview, and a
 * release may step the host it was given. Its window width is set before the first drag, because
 * the drag limits are derived from it.
 */
#include "shared/detail/detail_dialog_actions.h"
#include "shared/detail/detail_sequence.h"
#include "shared/detail/detail_swipe_navigator.h"
#include "shared/detail/movie_detail_dialog_host.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;

namespace {

Movie _movie(qint64 id)
{
    Movie m;
    m.streamId = id;
    m.name = QStringLiteral("Movie %1").arg(id);
    m.streamIcon = QStringLiteral("https://img.example/%1.jpg").arg(id);
    return m;
}

// Ids become a sequence of movies with those ids.
MovieDetailSequence _sequence(const QList<qint64> &ids, int initialIndex)
{
    // The index is stored as given, without a range check, so rows can pass one that is stale or
    // too large.
    MovieDetailSequence s;
    for (qint64 id : ids)
        s.items.append(_movie(id));
    s.initialIndex = initialIndex;
    return s;
}

// Reduces a neighbour to its id so it can be compared, and keeps "no neighbour" apart from every
// id.
std::optional<qint64> _id(const std::optional<Movie> &m)
{
    return m ? std::optional<qint64>(m->streamId) : std::nullopt;
}

} // namespace

// Test columns carry their values in QVariant, which has to know this type. The macro must stand
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

class DetailNavigationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sequenceNeighbours_data()
    {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<int>("initialIndex");
        QTest::addColumn<qint64>("shown");
        QTest::addColumn<int>("index");
        QTest::addColumn<std::optional<qint64>>("previous");
        QTest::addColumn<std::optional<qint64>>("next");

        // A column accepts only its exact type, so the empty value needs a typed optional and the
        // ids below are wrapped as well.
        const std::optional<qint64> none;
        QTest::addRow("first") << QList<qint64> {1, 2, 3} << 0 << qint64(1) << 0 << none << std::optional<qint64>(2);
        QTest::addRow("last") << QList<qint64> {1, 2, 3} << 2 << qint64(3) << 2 << std::optional<qint64>(2) << none;
        QTest::addRow("one title") << QList<qint64> {7} << 0 << qint64(7) << 0 << none << none;
        // Index 0 holds 4, but the shown title is 5. The search by id finds it at 1, between 4 and
        // 6.
        QTest::addRow("stale index found by id")
            << QList<qint64> {4, 5, 6} << 0 << qint64(5) << 1 << std::optional<qint64>(4) << std::optional<qint64>(6);
        QTest::addRow("index out of range")
            << QList<qint64> {4, 5} << 9 << qint64(5) << 1 << std::optional<qint64>(4) << none;
        // Not found must mean no neighbours at all: simply adding one to -1 would give index 0 and
        // offer 4 as next.
        QTest::addRow("absent title") << QList<qint64> {4, 5} << 0 << qint64(9) << -1 << none << none;
        // Title 1 stands at 0 and 2. The opened index 2 really holds it and wins, so the
        // neighbours are 2 and 3; the first occurrence would give none and 2.
        QTest::addRow("duplicate at the opened position") << QList<qint64> {1, 2, 1, 3} << 2 << qint64(1) << 2
                                                          << std::optional<qint64>(2) << std::optional<qint64>(3);
        // Index 1 holds title 2 and not the shown 1, so the first occurrence at 0 counts.
        QTest::addRow("duplicate elsewhere: first occurrence")
            << QList<qint64> {1, 2, 1, 3} << 1 << qint64(1) << 0 << none << std::optional<qint64>(2);
    }

    void sequenceNeighbours()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(int, initialIndex);
        QFETCH(qint64, shown);
        QFETCH(int, index);
        QFETCH(std::optional<qint64>, previous);
        QFETCH(std::optional<qint64>, next);

        const MovieDetailSequence s = _sequence(ids, initialIndex);
        // The title is built anew for each call, so the match has to come from its data and not
        // from the object's identity.
        QCOMPARE(s.indexOf(_movie(shown)), index);
        QCOMPARE(_id(s.previousOf(_movie(shown))), previous);
        QCOMPARE(_id(s.nextOf(_movie(shown))), next);
    }

    void hostSteps()
    {
        MovieDetailDialogHost host(_movie(1), _sequence({1, 2, 3}, 0), false);
        QSignalSpy pages(&host, &MovieDetailDialogHost::pageRequested);
        QVERIFY(!host.hasPrevious());
        QVERIFY(host.hasNext());
        QCOMPARE(host.nextPreview().title, QStringLiteral("Movie 2"));
        QVERIFY(!host.previousPreview().valid);

        QVERIFY(host.next());
        QCOMPARE(host.currentMovie()->streamId, 2);
        QCOMPARE(pages.count(), 1);
        // The first argument is a token; the host gives back the page's content for it.
        const int token = pages.at(0).at(0).toInt();
        QCOMPARE(host.moviePage(token)->streamId, 2);
        QCOMPARE(pages.at(0).at(2).toInt(), 1); // enters from the right
        QCOMPARE(pages.at(0).at(3).toBool(), true);

        QVERIFY(host.previous());
        QCOMPARE(pages.at(1).at(2).toInt(), -1);
        // Already at the first title: the step is refused and requests no page, so the count stays
        // at 2.
        QVERIFY(!host.previous());
        QCOMPARE(pages.count(), 2);
    }

    void hostReplaces_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("hasPrevious");
        QTest::addColumn<bool>("hasNext");

        // The shown movie 2 sits in the middle of the first sequence.
        QTest::addRow("recommendation: its rail replaces the sequence") << "recommendation" << false << true;
        // The other source is movie 3, the last of {1, 2, 3}, so it keeps 2 as previous and has no
        // next.
        QTest::addRow("other source in the sequence: keeps stepping") << "sourceInside" << true << false;
        // Movie 99 is not in the kept sequence, so there is no position to step from.
        QTest::addRow("other source outside it: no steps") << "sourceOutside" << false << false;
        QTest::addRow("series: no steps") << "series" << false << false;
    }

    void hostReplaces()
    {
        QFETCH(QString, how);
        QFETCH(bool, hasPrevious);
        QFETCH(bool, hasNext);

        // Starts with a neighbour on both sides, so a missing one afterwards is the result of the
        // replacement.
        MovieDetailDialogHost host(_movie(2), _sequence({1, 2, 3}, 1), true);
        QSignalSpy pages(&host, &MovieDetailDialogHost::pageRequested);
        if (how == QLatin1String("recommendation"))
            host.replaceWithMovie(_movie(10), _sequence({10, 11}, 0));
        else if (how == QLatin1String("sourceInside"))
            host.replaceWithMovie(_movie(3), std::nullopt);
        else if (how == QLatin1String("sourceOutside"))
            host.replaceWithMovie(_movie(99), std::nullopt);
        else {
            Series series;
            series.seriesId = 5;
            series.name = QStringLiteral("Show");
            host.replaceWithSeries(series, std::nullopt);
        }
        QCOMPARE(host.hasPrevious(), hasPrevious);
        QCOMPARE(host.hasNext(), hasNext);
        // One replacement requests exactly one page, whichever kind it is.
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.at(0).at(2).toInt(), 0); // fades in
        QCOMPARE(host.showingMovie(), how != QLatin1String("series"));
    }

    void actorPageGoesOnTop()
    {
        MovieDetailDialogHost host(_movie(1), std::nullopt, false);
        QSignalSpy pages(&host, &MovieDetailDialogHost::pageRequested);
        host.openActor(287, QStringLiteral("Brad Pitt"));
        QCOMPARE(pages.count(), 1);
        const int token = pages.at(0).at(0).toInt();
        QCOMPARE(host.pageKind(token), int(MovieDetailDialogHost::PageKind::Actor));
        QCOMPARE(host.actorId(token), 287);
        // False for a page laid on top of the detail; a step to a neighbour carries true here, as
        // hostSteps checks.
        QCOMPARE(pages.at(0).at(3).toBool(), false);
        QCOMPARE(host.currentMovie()->streamId, 1); // the detail stays below
    }

    void swipeGeometry_data()
    {
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<double>("maximumDrag");
        QTest::addColumn<double>("revealDistance");

        // The middle row shows the plain proportions: 740 - 40 = 700, 0.58 * 700 = 406 and 0.18 *
        // 700 = 126. The other rows sit at limits: a page of 1000 gives 520 and 172 instead of 580
        // and 180, and a page of 320 reveals at 96 instead of 57.6.
        QTest::addRow("wide window") << 1280.0 << 1000.0 << 520.0 << 172.0;
        QTest::addRow("narrow window") << 360.0 << 320.0 << 185.6 << 96.0;
        QTest::addRow("middle") << 740.0 << 700.0 << 406.0 << 126.0;
    }

    void swipeGeometry()
    {
        QFETCH(double, windowWidth);
        QFETCH(double, pageWidth);
        QFETCH(double, maximumDrag);
        QFETCH(double, revealDistance);

        const auto g = DetailSwipeGeometry::forWindow(windowWidth);
        QCOMPARE(g.pageWidth, pageWidth);
        // The step is the page plus a gap of 18, so a page of 320 gives 338, the distance used in
        // swipePreviewsAtRevealDistance.
        QCOMPARE(g.step, pageWidth + 18);
        QVERIFY(qFuzzyCompare(g.maximumDrag, maximumDrag));
        QVERIFY(qFuzzyCompare(g.revealDistance, revealDistance));
    }

    // Negative values point left, towards the next title. Each row starts on movie 2, so both
    // directions have a neighbour.
    void swipeRelease_data()
    {
        QTest::addColumn<int>("initialIndex"); // of movie 2 in {1, 2, 3}; -1: no host
        QTest::addColumn<double>("drag");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("offsetBeforeRelease");
        QTest::addColumn<qint64>("shownAfter");

        // One pixel short of the distance in the next row, and 100 px/s is too slow to decide by
        // itself, so the title stays.
        QTest::addRow("71 px slow: settles") << 1 << -71.0 << -100.0 << -71.0 << qint64(2);
        QTest::addRow("72 px slow: next") << 1 << -72.0 << -100.0 << -72.0 << qint64(3);
        QTest::addRow("72 px right: previous") << 1 << 72.0 << 0.0 << 72.0 << qint64(1);
        // 30 px alone would settle back; the speed of 400 px/s makes the step.
        QTest::addRow("30 px at 400 px/s left: next") << 1 << -30.0 << -400.0 << -30.0 << qint64(3);
        // An offset of 80 to the right would mean previous, but the fling to the left takes
        // precedence and movie 3 is shown.
        QTest::addRow("fling decides against the offset") << 1 << 80.0 << -400.0 << 80.0 << qint64(3);
        // At a window width of 1280 the drag stops at 520, so the offset is -520 and not -5000.
        QTest::addRow("clamped at the maximum drag") << 1 << -5000.0 << 0.0 << -520.0 << qint64(3);
    }

    void swipeRelease()
    {
        QFETCH(int, initialIndex);
        QFETCH(double, drag);
        QFETCH(double, velocity);
        QFETCH(double, offsetBeforeRelease);
        QFETCH(qint64, shownAfter);

        MovieDetailDialogHost host(_movie(2), _sequence({1, 2, 3}, initialIndex), false);
        DetailSwipeNavigatorModel swipe;
        swipe.setWindowWidth(1280);
        swipe.setActions(&host);
        swipe.dragStart();
        swipe.dragUpdate(drag);
        // Read before the release, because settling sets the offset back to 0.
        QCOMPARE(swipe.offset(), offsetBeforeRelease);
        const bool stepped = swipe.dragEnd(velocity);
        QCOMPARE(host.currentMovie()->streamId, shownAfter);
        // dragEnd must report a step exactly when the title is no longer movie 2.
        QCOMPARE(stepped, shownAfter != 2);
        if (!stepped) {
            QCOMPARE(swipe.offset(), 0.0);
            QVERIFY(!swipe.dragging());
        }
    }

    void swipeResistanceWithoutNeighbour()
    {
        // The first title: right has no neighbour and moves at a quarter, with no preview.
        MovieDetailDialogHost host(_movie(1), _sequence({1, 2}, 0), false);
        DetailSwipeNavigatorModel swipe;
        swipe.setWindowWidth(1280);
        swipe.setActions(&host);
        swipe.dragStart();
        swipe.dragUpdate(100);
        QCOMPARE(swipe.offset(), 25.0);
        QCOMPARE(swipe.previewDirection(), 0);
        QVERIFY(!swipe.showPrevious());
        QVERIFY(!swipe.dragEnd(0));
        QCOMPARE(host.currentMovie()->streamId, 1);

        // Left follows the finger and shows the next preview.
        swipe.dragStart();
        swipe.dragUpdate(-100);
        QCOMPARE(swipe.offset(), -100.0);
        // The preview's sign follows the finger, so next is -1 here, while pageRequested announces
        // a step to next with 1.
        QCOMPARE(swipe.previewDirection(), -1);
        QVERIFY(swipe.showNext());
    }

    // With no host there is no resistance: -300 stays -300 and is not cut to a quarter. Even a
    // fast fling has nothing to step, so the card returns to 0.
    void swipeWithoutHostFollowsAndSettles()
    {
        DetailSwipeNavigatorModel swipe;
        swipe.setWindowWidth(1280);
        swipe.dragStart();
        swipe.dragUpdate(-300);
        QCOMPARE(swipe.offset(), -300.0);
        QVERIFY(!swipe.showNext());
        QVERIFY(!swipe.dragEnd(-2000));
        QCOMPARE(swipe.offset(), 0.0);
    }

    void swipePreviewsAtRevealDistance()
    {
        MovieDetailDialogHost host(_movie(2), _sequence({1, 2, 3}, 1), false);
        DetailSwipeNavigatorModel swipe;
        swipe.setWindowWidth(360); // page 320, reveal 96
        swipe.setActions(&host);
        swipe.dragStart();
        swipe.dragUpdate(96);
        // The drag equals the reveal distance, 96 / 96 = 1, so the preview is fully shown at full
        // size.
        QCOMPARE(swipe.progress(), 1.0);
        QCOMPARE(swipe.previewOpacity(), 1.0);
        QCOMPARE(swipe.previewScale(), 1.0);
        // The previous page lies one step to the left of the dragged card: 96 - (320 + 18) = -242.
        QCOMPARE(swipe.previousX(), 96.0 - 338.0); // adjacent, without the inset

        // Settling keeps the preview until the card's animation ends.
        swipe.dragCancel();
        // After the cancel the preview is transparent but still present, so it does not vanish
        // while the card is moving back.
        QVERIFY(swipe.settledPreview());
        QCOMPARE(swipe.previewOpacity(), 0.0);
        QVERIFY(swipe.showPrevious());
        // No view runs an animation here, so the test reports its end itself; only then are the
        // preview and its direction cleared.
        swipe.translationSettled();
        QVERIFY(!swipe.showPrevious());
        QCOMPARE(swipe.previewDirection(), 0);
    }

    void previewImages_data()
    {
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("backdrop");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("posterImage");

        // The blanks around the backdrop's address are trimmed before it is used.
        QTest::addRow("backdrop wins") << "https://p"
                                       << " https://b "
                                       << "https://b"
                                       << "https://p";
        // A local path does not count as a web image, so the poster also serves as the background.
        QTest::addRow("backdrop not web") << "http://p"
                                          << "/local/b.jpg"
                                          << "http://p"
                                          << "http://p";
        QTest::addRow("nothing") << ""
                                 << "ftp://b"
                                 << ""
                                 << "";
    }

    void previewImages()
    {
        QFETCH(QString, poster);
        QFETCH(QString, backdrop);
        QFETCH(QString, background);
        QFETCH(QString, posterImage);

        Movie m = _movie(1);
        m.streamIcon = poster;
        m.backdrop = backdrop;
        const auto preview = DetailNavigationPreview::movie(m);
        QCOMPARE(preview.backgroundImageUrl(), background);
        QCOMPARE(preview.posterImageUrl(), posterImage);
        // 1000 at a ratio of 5 would be 5000; the decode width is capped at 4096.
        QCOMPARE(DetailNavigationPreview::backgroundDecodeWidth(1000, 5), 4096);
        QCOMPARE(DetailNavigationPreview::posterDecodeWidth(1.5), 210);
    }

    void maybeOfFindsTheNearestCarrier()
    {
        MovieDetailDialogHost host(_movie(1), std::nullopt, false);
        QObject root;
        QObject middle(&root);
        QObject leaf(&middle);
        // No object in the parent chain carries the property yet, so the lookup ends in null.
        QCOMPARE(DetailDialogActions::maybeOf(&leaf), nullptr);
        // Stored on the root, two levels above the leaf, so finding it means walking up through
        // the parents. The value is held as a plain QObject pointer.
        root.setProperty("detailDialogActions", QVariant::fromValue<QObject *>(&host));
        QCOMPARE(DetailDialogActions::maybeOf(&leaf), &host);
    }
};

// Runs with a QCoreApplication only, so no test in this class may need a window or other GUI
// objects.
QTEST_GUILESS_MAIN(DetailNavigationTest)
#include "tst_detail_navigation.moc"
