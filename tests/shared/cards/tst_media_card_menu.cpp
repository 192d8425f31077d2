// The card menu with fake services: the entries and their order, the favourite keys, what is
// sent or cast for each kind (a series card resolves its episode), and the failure message.

#include "core/catalog_providers/catalog_generation.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/profile_data/favorites_store.h"
#include "shared/widgets/cards/media_card_menu.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "whole_number_cases.h"

#include <QQuickItem>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Replaces everything the menu asks of the application. A test sets the answers in the first
// fields, runs the menu, and then reads the lists to see what was asked for. The coroutines
// contain no co_await, so each one ends without waiting for anything.
class FakeMenuServices final : public MediaCardMenuServices {
public:
    // Keys in the store's own form, such as "vod_7", so a test can mark a title as favourite
    // before the menu opens.
    QSet<QString> favorites;
    // False stands for no playlist: hasProvider() then says so and streamUrl() returns an empty
    // address.
    bool provider = true;
    std::optional<SeriesInfo> info; // none: loading fails
    // The answer of the resume rule, whatever it is asked; none stands for a series that was never
    // watched.
    std::optional<SeriesResume> resume;
    // The entry the user is taken to choose; none means the menu was dismissed.
    std::optional<MediaCardMenuAction> pick;
    bool cardLeavesOnPick = false; // the card is destroyed while the menu is open
    // Set by runMenu() when cardLeavesOnPick is on. As a QPointer it becomes null once the card is
    // deleted.
    QPointer<QQuickItem> card;

    // What the menu offered the last time it opened, in display order.
    QList<MediaCardMenuEntry> shownEntries;
    QStringList toggles;
    QStringList sent;
    QStringList casts;
    QStringList messages;
    QList<qint64> infoRequests;
    // The open catalog's names by "<type>_<id>" (movie stream ids, show ids).
    QHash<QString, QString> catalogNames;

    bool isFavorite(const TitleIdentity &title) override
    {
        return favorites.contains(FavoritesStore::favoriteKeyOf(title).value_or(QString()));
    }
    // Gives nothing for a title not in catalogNames, which is how a test says that the open
    // catalog does not hold it. The type is part of the key, so movie 7 and channel 7 are kept
    // apart.
    QCoro::Task<std::optional<QString>> catalogName(QString type, qint64 id) override
    {
        const auto it = catalogNames.constFind(type + u'_' + QString::number(id));
        co_return it == catalogNames.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    // Records the key but leaves `favorites` as it is; the tests only need to see which title
    // would be toggled.
    QCoro::Task<> toggleFavorite(TitleIdentity title) override
    {
        toggles.append(FavoritesStore::favoriteKeyOf(title).value_or(QString()));
        co_return;
    }
    bool hasProvider() override { return provider; }
    QString streamUrl(const QString &kind, qint64 id, const QString &extension) override
    {
        return provider ? QStringLiteral("http://panel/%1/u/p/%2.%3").arg(kind).arg(id).arg(extension) : QString();
    }
    // The request is noted before the failure is raised, and the exception reaches the caller
    // through the awaited task, as a failed download would.
    QCoro::Task<SeriesInfo> seriesInfo(qint64 seriesId) override
    {
        infoRequests.append(seriesId);
        if (!info)
            throw std::runtime_error("HTTP 500");
        co_return *info;
    }
    // The watch history and the open playlist; the entries the resume rule was handed.
    QList<QVariantMap> history;
    // None means that no playlist is open, in which case the history is not narrowed to one.
    std::optional<QString> playlist;
    QList<QVariantMap> resumeHistory;
    QList<QVariantMap> watchHistory() override { return history; }
    std::optional<QString> openPlaylist() override { return playlist; }
    // The series forms a group of its own, so no copies under other ids come into play.
    QList<qint64> continueWatchingGroupIds(qint64 seriesId) override { return {seriesId}; }
    // Keeps the history entries it was handed, so a test can check how they were filtered
    // beforehand, and then returns the prepared answer without looking at them.
    std::optional<SeriesResume> resolveSeriesResumeTarget(
        const QList<qint64> &, const QList<QVariantMap> &entries, const SeriesInfo &, qint64) override
    {
        resumeHistory = entries;
        return resume;
    }
    // Goes through the application's own function, so the locations the tests compare are the real
    // ones and not built by the fake.
    QString buildRemotePlayLocation(const MediaCardMenuTarget &target) override
    {
        return mediaCardRemotePlayLocation(target);
    }
    // Joins location and title with a bar so that one string per call can be compared; the cast
    // record puts the poster in front in the same way.
    QCoro::Task<bool> sendToTv(QPointer<QQuickItem>, QString location, QString title) override
    {
        sent.append(location + u'|' + title);
        co_return true;
    }
    QCoro::Task<> showCastDevicePicker(QPointer<QQuickItem>, QString poster, QString url, QString title) override
    {
        casts.append(poster + u'|' + url + u'|' + title);
        co_return;
    }
    // Deleting the card before the choice is returned copies a list that drops its delegate while
    // the popup is open. Every QPointer to the card is null by the time the menu goes on.
    QCoro::Task<std::optional<MediaCardMenuAction>> pickAction(
        QPointer<QQuickItem>, QPointF, QList<MediaCardMenuEntry> entries) override
    {
        shownEntries = entries;
        if (cardLeavesOnPick)
            delete card.data();
        co_return pick;
    }
    void showMessage(QPointer<QQuickItem>, const QString &text) override { messages.append(text); }
    // Lets the fixed generation that target() gives each card pass. The tests about generations
    // use ScopedMenuServices instead, which does not override this check.
    bool mayOpen(const CardGeneration &) override { return true; }
};

// The application's services over a scope with two profiles (p1 open), with the popup, the
// favourites, sending and casting recorded instead of done. `moveWhen` switches to p2 at that
// step ("pick": while the menu is open, "resolve": while a series' episode is worked out).
class ScopedMenuServices final : public ScopeMediaCardMenuServices {
public:
    // Kept for switchProfile(), which needs both the scope and the local storage; it must outlive
    // the services.
    ScopedLocalStorage &scoped;
    std::optional<MediaCardMenuAction> pick;
    // Compared inside pickAction() and seriesInfo(). The value "before" is handled by the test
    // itself, ahead of the menu.
    QString moveWhen;
    // A single list for the menu and all actions, so one comparison shows both what happened and
    // in which order.
    QStringList done;

    // The base class works on the same scope that switchProfile() changes. What is not overridden
    // here, mayOpen() among it, behaves as in the application.
    explicit ScopedMenuServices(ScopedLocalStorage &opened) : ScopeMediaCardMenuServices(*opened.scope), scoped(opened)
    {
    }

    // Activates the second profile, which replaces the open catalog's generation. The events have
    // to run before returning, or the menu would be tested in the turn where the switch is still
    // settling and not against the new profile.
    void switchProfile()
    {
        activeProfileIdProvider(*scoped.scope)->activate(QStringLiteral("p2"), *scoped.local);
        QCoreApplication::processEvents(); // past the turn in which nothing opens
    }
    QCoro::Task<> toggleFavorite(TitleIdentity title) override
    {
        done.append(QStringLiteral("favourite ") + FavoritesStore::favoriteKeyOf(title).value_or(QString()));
        co_return;
    }
    bool hasProvider() override { return true; }
    // Leaves out the extension, since these tests ask only whether a cast took place and for which
    // title.
    QString streamUrl(const QString &kind, qint64 id, const QString &) override
    {
        return QStringLiteral("http://panel/%1/%2").arg(kind).arg(id);
    }
    // The switch falls after the action was chosen and before the episode is known. The details
    // returned are valid, with episode 101 to play, so only the changed generation can keep it
    // from being sent or cast.
    QCoro::Task<SeriesInfo> seriesInfo(qint64) override
    {
        if (moveWhen == u"resolve")
            switchProfile();
        SeriesInfo info;
        info.seasons = {Season {1, {Episode {}}}};
        info.seasons[0].episodes[0].id = QStringLiteral("101");
        co_return info;
    }
    // With no history the resume rule has nothing to go on, and the choice falls to the first
    // episode.
    QList<QVariantMap> watchHistory() override { return {}; }
    QCoro::Task<bool> sendToTv(QPointer<QQuickItem>, QString location, QString) override
    {
        done.append(QStringLiteral("sent ") + location);
        co_return true;
    }
    QCoro::Task<> showCastDevicePicker(QPointer<QQuickItem>, QString, QString url, QString) override
    {
        done.append(QStringLiteral("cast ") + url);
        co_return;
    }
    // Notes "menu" before any switch, so a result holding only "menu" means that the menu did open
    // and the chosen action was then held back.
    QCoro::Task<std::optional<MediaCardMenuAction>> pickAction(
        QPointer<QQuickItem>, QPointF, QList<MediaCardMenuEntry>) override
    {
        done.append(QStringLiteral("menu"));
        if (moveWhen == u"pick")
            switchProfile();
        co_return pick;
    }
    void showMessage(QPointer<QQuickItem>, const QString &) override { }
};

// The shared card for all tests. Its name has spaces and an ampersand so that the encoding of the
// locations is put to the test, and a live target gets m3u8 so that the change to ts for casting
// is visible.
MediaCardMenuTarget target(const QString &kind, qint64 id, std::optional<qint64> seriesId = std::nullopt)
{
    MediaCardMenuTarget t;
    t.kind = kind;
    t.id = id;
    t.seriesId = seriesId;
    t.containerExtension = kind == u"live" ? QStringLiteral("m3u8") : QStringLiteral("mkv");
    t.name = QStringLiteral("Name & Co");
    t.poster = QStringLiteral("http://img/p.png");
    t.generation = CardGeneration::of(QStringLiteral("p1|list|0"));
    return t;
}

// Leaving out the extension gives an episode that does not state one, for which the resolver falls
// back to mp4.
Episode episode(const QString &id, qint64 number, std::optional<QString> ext = std::nullopt)
{
    Episode e;
    e.id = id;
    e.episodeNum = number;
    e.containerExtension = std::move(ext);
    return e;
}

// The order is mixed on purpose: season 2 comes before season 1, and in season 1 episode 2 comes
// before episode 1. A test can then tell whether the list order or the numbers decided.
SeriesInfo twoSeasons()
{
    SeriesInfo info;
    info.seasons = {Season {2, {episode(QStringLiteral("202"), 1)}},
        Season {1, {episode(QStringLiteral("102"), 2), episode(QStringLiteral("101"), 1, QStringLiteral("avi"))}}};
    return info;
}

// Uses the names QML knows the actions by, so a failed comparison prints words and not enum
// numbers.
QStringList actionNames(const QList<MediaCardMenuEntry> &entries)
{
    QStringList names;
    for (const auto &entry : entries)
        names.append(mediaCardMenuActionName(entry.action));
    return names;
}

} // namespace

// Most tests run the whole menu through runMenu() and read what the services recorded; a few call
// _resolvePlayableTarget() directly to look at the resolved target. Two kinds of services are
// used: the recording fake for content, and the scoped one for profile switches.
class MediaCardMenuTest : public QObject {
    Q_OBJECT

    void runMenu(FakeMenuServices &services, const MediaCardMenuTarget &t, std::function<void()> onRemove = {})
    {
        // The card normally belongs to this function. When the fake is to delete it during the
        // pick, ownership is released first, since the unique_ptr would otherwise delete it a
        // second time.
        auto card = std::make_unique<QQuickItem>();
        QPointer<QQuickItem> context(card.get());
        if (services.cardLeavesOnPick) {
            services.card = card.release();
            context = services.card;
        }
        QVERIFY(runTask(showMediaCardMenu(context, services, t, QPointF(10, 20), std::move(onRemove))).ok());
    }
    // Takes any services through the base type, for ScopedMenuServices; a FakeMenuServices
    // argument still prefers the overload above. The card stays alive for the whole run here.
    void runMenu(MediaCardMenuServices &services, const MediaCardMenuTarget &t, std::function<void()> onRemove)
    {
        auto card = std::make_unique<QQuickItem>();
        QVERIFY(runTask(showMediaCardMenu(card.get(), services, t, QPointF(10, 20), std::move(onRemove))).ok());
    }

private Q_SLOTS:
    // Each row fixes the exact labels and their order. Sending is offered in every row, casting
    // needs a playlist, a favourite needs an id that names a title, and removal comes last when
    // the caller provides it.
    void entries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("seriesId"); // 0: none
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<bool>("provider");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QStringList>("labels");

        QTest::addRow("movie") << "movie" << qint64(7) << qint64(0) << false << true << false
                               << QStringList {"Add to favorites", "Send to TV", "Cast to TV"};
        // An existing favourite changes the first label to the removal wording but not its place.
        QTest::addRow("favourite movie with remove")
            << "movie" << qint64(7) << qint64(0) << true << true << true
            << QStringList {"Remove from favorites", "Send to TV", "Cast to TV", "Remove from Continue watching"};
        QTest::addRow("movie with stream id 0: no favourite")
            << "movie" << qint64(0) << qint64(0) << false << true << false << QStringList {"Send to TV", "Cast to TV"};
        // A series is known to the favourites by its series id, so without one there is nothing to
        // mark.
        QTest::addRow("series without a series id: no favourite")
            << "series" << qint64(0) << qint64(0) << false << true << false << QStringList {"Send to TV", "Cast to TV"};
        QTest::addRow("no playlist: no cast") << "live" << qint64(5) << qint64(0) << false << false << false
                                              << QStringList {"Add to favorites", "Send to TV"};
    }

    void entries()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        QFETCH(qint64, seriesId);
        QFETCH(bool, favorite);
        QFETCH(bool, provider);
        QFETCH(bool, remove);
        QFETCH(QStringList, labels);

        FakeMenuServices services;
        services.provider = provider;
        // The table writes 0 for a missing series id because its column is a plain number; it
        // becomes an empty optional here.
        const auto t = target(kind, id, seriesId ? std::optional(seriesId) : std::nullopt);
        if (favorite)
            services.favorites.insert(MediaCardMenu::favoriteKeyOf(t.toVariant()));
        // The remove entry depends only on whether a callback is given. An empty std::function
        // means none, and the empty lambda is enough to make the entry appear.
        runMenu(services, t, remove ? std::function<void()>([] {}) : std::function<void()>());
        QStringList shown;
        for (const auto &entry : std::as_const(services.shownEntries))
            shown.append(entry.label);
        QCOMPARE(shown, labels);
    }

    // Live channels get "live_", series "series_" and every other kind "vod_" in front of the id.
    void favouriteKeys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("seriesId");
        QTest::addColumn<QString>("key");
        QTest::addRow("live") << "live" << qint64(5) << qint64(0) << "live_5";
        QTest::addRow("movie") << "movie" << qint64(7) << qint64(0) << "vod_7";
        QTest::addRow("any other kind is a movie") << "vod" << qint64(8) << qint64(0) << "vod_8";
        // The id 303 names an episode, so the key must come from the series id 9 or the favourite
        // would belong to one episode and not to the show.
        QTest::addRow("series by its series id") << "series" << qint64(303) << qint64(9) << "series_9";
    }

    void favouriteKeys()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        QFETCH(qint64, seriesId);
        QFETCH(QString, key);

        // The key is observed at the end of the path, through the chosen menu entry and
        // toggleFavorite(), and not by calling the key function.
        FakeMenuServices services;
        services.pick = MediaCardMenuAction::favorite;
        runMenu(services, target(kind, id, seriesId ? std::optional(seriesId) : std::nullopt));
        QCOMPARE(services.toggles, QStringList {key});
    }

    // What "Send to TV" and "Cast to TV" hand on for each target.
    void sendAndCast_data()
    {
        // An empty `sent` or `cast` means that nothing may be handed on. The `messages` are
        // expected for sending and casting alike.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("seriesId");
        QTest::addColumn<bool>("withInfo");
        QTest::addColumn<bool>("withResume");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("cast");
        QTest::addColumn<QStringList>("messages");

        // Percent encoding turns " & " into "%20%26%20". A bare ampersand would end the title
        // early in the query.
        const QString title = QStringLiteral("Name%20%26%20Co");
        const QString poster = QStringLiteral("http%3A%2F%2Fimg%2Fp.png");
        // The series form uses the query encoding: a space is "+".
        const QString seriesTitle = QStringLiteral("Name+%26+Co");
        // The two actions differ here: the TV gets the channel's own extension, m3u8, while the
        // cast address asks for the ts stream. A live location has no resume position either.
        QTest::addRow("live channel, cast as ts")
            << "live" << qint64(5) << qint64(0) << false << false
            << QStringLiteral("/player/live/5?title=%1&ext=m3u8&poster=%2").arg(title, poster)
            << "http://img/p.png|http://panel/live/u/p/5.ts|Name & Co" << QStringList {};
        QTest::addRow("movie")
            << "movie" << qint64(7) << qint64(0) << false << false
            << QStringLiteral("/player/movie/7?ext=mkv&title=%1&poster=%2&resume=0").arg(title, poster)
            << "http://img/p.png|http://panel/movie/u/p/7.mkv|Name & Co" << QStringList {};
        // An id other than 0 already names an episode, so no details are loaded. The fake has none
        // in this row, and loading them would show up as a failure message.
        QTest::addRow("an episode already")
            << "series" << qint64(303) << qint64(9) << false << false
            << QStringLiteral("/player/series/303?ext=mkv&resume=0&seriesId=9&title=%1&poster=%2")
                   .arg(seriesTitle, poster)
            << "http://img/p.png|http://panel/series/u/p/303.mkv|Name & Co" << QStringList {};
        // The resume rule answers with episode " 102 ", extension mp4 and 120000 ms. The id is
        // trimmed before it goes into the location, and the extension and position are taken from
        // that answer.
        QTest::addRow("series card: the resume episode at its position")
            << "series" << qint64(0) << qint64(9) << true << true
            << QStringLiteral("/player/series/102?ext=mp4&resume=120000&seriesId=9&title=%1&poster=%2")
                   .arg(seriesTitle, poster)
            << "http://img/p.png|http://panel/series/u/p/102.mp4|Name & Co" << QStringList {};
        // Season 2 stands first in the list, so its episode 202 is chosen although season 1 is
        // also there. The episode states no extension and gets mp4.
        QTest::addRow("series card never watched: the first episode of the first season held")
            << "series" << qint64(0) << qint64(9) << true << false
            << QStringLiteral("/player/series/202?ext=mp4&resume=0&seriesId=9&title=%1&poster=%2")
                   .arg(seriesTitle, poster)
            << "http://img/p.png|http://panel/series/u/p/202.mp4|Name & Co" << QStringList {};
        // The fake throws when it has no details. The user gets a message and neither action goes
        // ahead.
        QTest::addRow("series whose details fail") << "series" << qint64(0) << qint64(9) << false << false << ""
                                                   << "" << QStringList {"No episodes available"};
        // There is no show to ask about, so this ends quietly, without the message that a failed
        // load gives.
        QTest::addRow("series card without a series id does nothing")
            << "series" << qint64(0) << qint64(0) << false << false << ""
            << "" << QStringList {};
    }

    void sendAndCast()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        QFETCH(qint64, seriesId);
        QFETCH(bool, withInfo);
        QFETCH(bool, withResume);
        QFETCH(QString, sent);
        QFETCH(QString, cast);
        QFETCH(QStringList, messages);

        const auto t = target(kind, id, seriesId ? std::optional(seriesId) : std::nullopt);
        // New services for each action keep the records of the two runs apart, so a list that
        // should be empty really shows that its action did nothing.
        for (const auto action : {MediaCardMenuAction::sendToTv, MediaCardMenuAction::cast}) {
            FakeMenuServices services;
            services.pick = action;
            if (withInfo)
                services.info = twoSeasons();
            if (withResume) {
                MediaCardMenuServices::SeriesResume resume;
                resume.episode = episode(QStringLiteral("102"), 2);
                // The spaces are deliberate: the location must still read /player/series/102.
                resume.episodeId = QStringLiteral(" 102 ");
                resume.containerExtension = QStringLiteral("mp4");
                resume.lastPositionMs = 120000;
                resume.seriesId = 9;
                services.resume = resume;
            }
            runMenu(services, t);
            // Only the list of the chosen action is compared; the table leaves the expected text
            // empty where that list has to stay empty.
            if (action == MediaCardMenuAction::sendToTv)
                QCOMPARE(
                    services.sent, sent.isEmpty() ? QStringList {} : QStringList {sent + QStringLiteral("|Name & Co")});
            else
                QCOMPARE(services.casts, cast.isEmpty() ? QStringList {} : QStringList {cast});
            QCOMPARE(services.messages, messages);
        }
    }

    // A card of a trending title or a recommendation is named by TMDB; what a TV or a receiver is
    // handed (and the account's history then holds) carries the open catalog's own name.
    void tmdbNamedCardsHandOnTheCatalogsName_data()
    {
        // `cardName` is what the card shows and `handedOn` the title a TV or receiver must get.
        // The catalog of these rows holds movie 7 and series 9.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("seriesId");
        QTest::addColumn<QString>("cardName");
        QTest::addColumn<QString>("handedOn");
        QTest::addRow("film held by the catalog") << "movie" << qint64(7) << qint64(0) << "The Dark Knight"
                                                  << "FR| Le Chevalier noir (2008)";
        QTest::addRow("show held by the catalog, its resume episode")
            << "series" << qint64(0) << qint64(9) << "Money Heist"
            << "ES| La casa de papel";
        // Only the show's part of the name is replaced; the " - Episode 3" after it is kept.
        QTest::addRow("episode named by the show's TMDB name")
            << "series" << qint64(303) << qint64(9) << "Money Heist - Episode 3"
            << "ES| La casa de papel - Episode 3";
        // The card already has the show's name, only without the "ES| " in front. It counts as the
        // same name and is left alone.
        QTest::addRow("episode already named as the catalog names its show")
            << "series" << qint64(303) << qint64(9) << "La casa de papel - Episode 3"
            << "La casa de papel - Episode 3";
        QTest::addRow("film the catalog does not hold keeps the card's name")
            << "movie" << qint64(8) << qint64(0) << "Heat"
            << "Heat";
        // The channel shares the number 7 with a film in the catalog, so a lookup that mixed up
        // the types would rename it to that film.
        QTest::addRow("live channel as it is") << "live" << qint64(7) << qint64(0) << "TF1 HD"
                                               << "TF1 HD";
    }
    void tmdbNamedCardsHandOnTheCatalogsName()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        QFETCH(qint64, seriesId);
        QFETCH(QString, cardName);
        QFETCH(QString, handedOn);
        MediaCardMenuTarget t = target(kind, id, seriesId ? std::optional(seriesId) : std::nullopt);
        t.name = cardName;
        for (const auto action : {MediaCardMenuAction::sendToTv, MediaCardMenuAction::cast}) {
            FakeMenuServices services;
            services.pick = action;
            // Only the series card needs these details, to arrive at an episode; the other rows
            // resolve without them.
            services.info = twoSeasons();
            services.catalogNames.insert(QStringLiteral("movie_7"), QStringLiteral("FR| Le Chevalier noir (2008)"));
            services.catalogNames.insert(QStringLiteral("series_9"), QStringLiteral("ES| La casa de papel"));
            runMenu(services, t);
            const QStringList handed = action == MediaCardMenuAction::sendToTv ? services.sent : services.casts;
            QCOMPARE(handed.size(), 1);
            // Both records end in a bar and the title. The end is compared, not a split at the
            // bar, because the catalog's names contain bars themselves.
            QVERIFY2(handed.constFirst().endsWith(u'|' + handedOn), qPrintable(handed.constFirst()));
            if (action == MediaCardMenuAction::sendToTv) {
                // The player route the TV opens names the title the same way.
                const QString location = handed.constFirst().chopped(handedOn.size() + 1);
                // The title and its bar have been cut off the end of the record, leaving just the
                // location to parse.
                const QUrlQuery query(QUrl(location).query());
                // The series form writes a space as "+", which QUrlQuery does not turn back, so
                // this is done here. None of the names in the table contains a real plus sign.
                QCOMPARE(
                    query.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded).replace(u'+', u' '), handedOn);
            }
        }
    }

    // A series card's show is the open playlist's: the entries another playlist wrote under the
    // ids of its copies are other shows (their episode ids that playlist's), so they never choose
    // its episode; entries written before entries named their playlist keep the title rule.
    void resumeReadsOnlyTheOpenPlaylistsHistory_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QList<qint64>>("read");
        // 901 was written under playlist A and is left out, 902 belongs to the open playlist, and
        // 903 names no playlist and is therefore kept.
        QTest::addRow("a playlist open") << "B" << QList<qint64> {902, 903};
        // With nothing open there is no playlist to compare with, so all three entries are passed
        // on.
        QTest::addRow("no playlist open") << "" << QList<qint64> {901, 902, 903};
    }
    void resumeReadsOnlyTheOpenPlaylistsHistory()
    {
        QFETCH(QString, open);
        QFETCH(QList<qint64>, read);
        // The entries share type, series id, name and position, so only the playlist can decide
        // which are kept. A null pointer leaves the key out altogether, as in an entry that names
        // no playlist.
        const auto written = [](qint64 id, const char *playlist) {
            QVariantMap entry {{QStringLiteral("type"), QStringLiteral("series")}, {QStringLiteral("id"), id},
                {QStringLiteral("seriesId"), 4}, {QStringLiteral("name"), QStringLiteral("Paper Moons - Dawn")},
                {QStringLiteral("lastPositionMs"), 120000}};
            if (playlist)
                entry.insert(QStringLiteral("playlist"), QString::fromLatin1(playlist));
            return entry;
        };
        FakeMenuServices services;
        services.info = twoSeasons();
        services.history = {written(901, "A"), written(902, "B"), written(903, nullptr)};
        if (!open.isEmpty())
            services.playlist = open;
        auto card = std::make_unique<QQuickItem>();
        // The resolver is called directly because only the history passed to the resume rule
        // matters here; the episode it ends up with is not looked at.
        QVERIFY(runTask(_resolvePlayableTarget(card.get(), services, target(QStringLiteral("series"), 0, 4))).ok());
        QList<qint64> handed;
        for (const QVariantMap &entry : services.resumeHistory)
            handed.append(entry.value(QStringLiteral("id")).toLongLong());
        // Compares the order as well, so the filter must keep the entries as the history had them.
        QCOMPARE(handed, read);
    }

    // Within a season the episode number decides: episode 10 with number 1 is chosen although 11
    // stands before it. Its own extension avi must be kept and not replaced by mp4, and a series
    // never watched starts at position 0.
    void firstEpisodeKeepsItsExtension()
    {
        FakeMenuServices services;
        SeriesInfo info;
        info.seasons
            = {Season {1, {episode(QStringLiteral("11"), 2), episode(QStringLiteral("10"), 1, QStringLiteral("avi"))}}};
        services.info = info;
        auto card = std::make_unique<QQuickItem>();
        const auto result
            = runTask(_resolvePlayableTarget(card.get(), services, target(QStringLiteral("series"), 0, 4)));
        QVERIFY(result.ok());
        QVERIFY(result.value && result.value->has_value());
        QCOMPARE(result.value->value().id, 10);
        QCOMPARE(result.value->value().containerExtension, QStringLiteral("avi"));
        // The result is now an episode, yet it still names the show it came from.
        QCOMPARE(result.value->value().seriesId, std::optional<qint64>(4));
        QCOMPARE(result.value->value().lastPositionMs, 0);
    }

    // Here the details load but contain no seasons. The task itself succeeds with an empty result,
    // and the user gets the same message as for a failed load.
    void seriesWithoutEpisodesFails()
    {
        FakeMenuServices services;
        services.info = SeriesInfo {};
        auto card = std::make_unique<QQuickItem>();
        const auto result
            = runTask(_resolvePlayableTarget(card.get(), services, target(QStringLiteral("series"), 0, 4)));
        QVERIFY(result.ok());
        QVERIFY(!result.value->has_value());
        QCOMPARE(services.messages, QStringList {"No episodes available"});
    }

    // A card's ids name titles of the catalog it was listed from: once another profile's
    // catalog has opened (before the menu, while it is open, or while a series' episode is
    // worked out), none of the actions does anything. A card that does not say which catalog
    // it was listed from opens no menu at all: the catalog open now may be another one.
    void cardsOfAGoneGenerationDoNothing_data()
    {
        // The action travels as an int and is turned back into the enum in the test. `done` is the
        // complete record expected from ScopedMenuServices.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("moveWhen"); // "", "before", "pick" or "resolve"
        QTest::addColumn<bool>("namesItsGeneration");
        QTest::addColumn<QStringList>("done");

        using A = MediaCardMenuAction;
        // The expected record when the menu opened but the chosen action was stopped afterwards.
        const QStringList menu {QStringLiteral("menu")};
        // The rows with an unchanged generation show that every action does work in this setup;
        // without them, the empty results below could have other causes.
        QTest::addRow("favourite, same generation") << int(A::favorite) << "movie"
                                                    << "" << true << QStringList {"menu", "favourite vod_7"};
        QTest::addRow("send, same generation")
            << int(A::sendToTv) << "movie"
            << "" << true
            << QStringList {"menu",
                   "sent /player/movie/7?ext=mkv&title=Name%20%26%20Co&poster=http%3A%2F%2Fimg%2Fp.png&resume=0"};
        QTest::addRow("cast, same generation") << int(A::cast) << "movie"
                                               << "" << true << QStringList {"menu", "cast http://panel/movie/7"};
        QTest::addRow("remove, same generation") << int(A::remove) << "movie"
                                                 << "" << true << QStringList {"menu", "removed"};
        // Each action gets the same four cases: the switch before the menu, the switch while it is
        // open, and a card without a generation with and without a switch.
        for (const auto &[action, name] : {std::pair {A::favorite, "favourite"}, std::pair {A::sendToTv, "send"},
                 std::pair {A::cast, "cast"}, std::pair {A::remove, "remove"}}) {
            QTest::addRow("%s on a card of a gone generation", name) << int(action) << "movie"
                                                                     << "before" << true << QStringList {};
            // The generation must be checked again after the pick, since it was still valid when
            // the menu opened.
            QTest::addRow("%s, the generation moves while the menu is open", name) << int(action) << "movie"
                                                                                   << "pick" << true << menu;
            QTest::addRow("%s, a card naming no generation", name) << int(action) << "movie"
                                                                   << "" << false << QStringList {};
            // pickAction() is never reached for such a card, so the planned switch does not take
            // place and the record stays empty.
            QTest::addRow("%s, a card naming no generation, moves while the menu is open", name)
                << int(action) << "movie"
                << "pick" << false << QStringList {};
        }
        // A series needs a third check, after its episode has been resolved, because the switch
        // comes later than the one made after the pick.
        QTest::addRow("send a series, moves while its episode resolves") << int(A::sendToTv) << "series"
                                                                         << "resolve" << true << menu;
        QTest::addRow("cast a series, moves while its episode resolves") << int(A::cast) << "series"
                                                                         << "resolve" << true << menu;
    }

    void cardsOfAGoneGenerationDoNothing()
    {
        QFETCH(int, action);
        QFETCH(QString, kind);
        QFETCH(QString, moveWhen);
        QFETCH(bool, namesItsGeneration);
        QFETCH(QStringList, done);

        ScopedLocalStorage opened;
        QVERIFY(opened.open(false, QStringLiteral("p1")));
        // Both profiles get an account of their own, so the switch leads to another usable
        // catalog.
        for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p2")}) {
            const Credential credential = Credential::fromXtreamInput(
                QStringLiteral("http://panel.test:8080"), QStringLiteral("user-") + id, QStringLiteral("pw"));
            QVERIFY(runTask(opened.local->saveCredential(credential, id)).ok());
        }
        // Puts the first profile's account in place before the card reads the generation key, so
        // the key belongs to the catalog the card is listed from.
        credentialProvider(*opened.scope)->set(*opened.local->getCredential(QStringLiteral("p1")));
        ScopedMenuServices services(opened);
        services.pick = MediaCardMenuAction(action);
        services.moveWhen = moveWhen;

        // The series card has id 0, which forces the lookup of an episode through seriesInfo(),
        // where the "resolve" switch happens.
        MediaCardMenuTarget t = kind == u"series" ? target(kind, 0, 9) : target(kind, 7);
        // The key has to be read before switchProfile() is called below; read afterwards it would
        // name the new catalog and the card would not be out of date.
        if (namesItsGeneration)
            t.generation = CardGeneration::of(catalogGenerationProvider(*services.scoped.scope)->key());
        else
            t.generation.reset();
        if (moveWhen == u"before")
            services.switchProfile();
        // The removal writes to the same list as the services, so it is held to the same rules and
        // order as the other actions.
        runMenu(services, t, [&services] { services.done.append(QStringLiteral("removed")); });
        QCOMPARE(services.done, done);
    }

    // Three runs: a menu closed without a choice, a removal chosen after the card was destroyed,
    // and an ordinary removal.
    void dismissedOrGoneDoesNothing()
    {
        bool removed = false;
        FakeMenuServices dismissed;
        runMenu(dismissed, target(QStringLiteral("movie"), 7), [&removed] { removed = true; });
        QVERIFY(dismissed.toggles.isEmpty() && dismissed.sent.isEmpty() && !removed);

        FakeMenuServices gone;
        gone.pick = MediaCardMenuAction::remove;
        // The choice is returned but the card is gone, so the callback, which may rely on the
        // card's surroundings, must not run.
        gone.cardLeavesOnPick = true;
        runMenu(gone, target(QStringLiteral("movie"), 7), [&removed] { removed = true; });
        QVERIFY(!removed);

        // Shows that the same choice does remove when the card is still there, so the two runs
        // above mean something. The flag is still false at this point.
        FakeMenuServices chosen;
        chosen.pick = MediaCardMenuAction::remove;
        runMenu(chosen, target(QStringLiteral("movie"), 7), [&removed] { removed = true; });
        QVERIFY(removed);
        QCOMPARE(actionNames(chosen.shownEntries).last(), QStringLiteral("remove"));
    }

    // A continue-watching card whose title the open playlist lacks carries another
    // playlist's ids: its menu favours, sends and casts nothing, it only removes.
    void unplayableTargetOnlyRemoves()
    {
        // The flag is set in the plain object, the form a card passes its target in, and then read
        // back from it.
        QVariantMap plain = target(QStringLiteral("movie"), 100003, std::nullopt).toVariant();
        plain.insert(QStringLiteral("playable"), false);
        const MediaCardMenuTarget t = MediaCardMenuTarget::fromVariant(plain);
        // The fallback is true, so a toVariant() that forgot the flag would fail here and not pass
        // by accident.
        QCOMPARE(t.toVariant().value(QStringLiteral("playable"), true).toBool(), false);
        FakeMenuServices services;
        // A playlist is open and the id is valid, so only the flag can be what removes the other
        // entries.
        services.provider = true;
        runMenu(services, t, [] {});
        QCOMPARE(actionNames(services.shownEntries), QStringList {QStringLiteral("remove")});
    }

    // Covers the way from the plain object to a target and back. Numbers may arrive as reals
    // (303.0 becomes 303), an empty extension becomes mp4, and a target written out and read again
    // must be equal to the first.
    void targetReadsThePlainObject()
    {
        const QVariantMap map {{"kind", "series"}, {"id", 303.0}, {"seriesId", 9}, {"containerExtension", ""},
            {"name", "N"}, {"poster", "P"}, {"lastPositionMs", 1500}};
        const auto t = MediaCardMenuTarget::fromVariant(map);
        QCOMPARE(t.id, 303);
        QCOMPARE(t.seriesId, std::optional<qint64>(9));
        QCOMPARE(t.containerExtension, QStringLiteral("mp4"));
        QCOMPARE(t.lastPositionMs, 1500);
        QCOMPARE(MediaCardMenuTarget::fromVariant(t.toVariant()), t);
        // A series card's id is not taken for its series id; when the latter is missing it stays
        // missing.
        QVERIFY(!MediaCardMenuTarget::fromVariant({{"kind", "series"}, {"id", 5}}).seriesId.has_value());
        // The list's catalog generation travels with the card; none when it names none.
        QVERIFY(!t.generation);
        const auto keyed = MediaCardMenuTarget::fromVariant({{"kind", "movie"}, {"id", 5}, {"catalogKey", "p1|ab|0"}});
        QCOMPARE(keyed.generation, std::optional(CardGeneration::of(QStringLiteral("p1|ab|0"))));
        QCOMPARE(MediaCardMenuTarget::fromVariant(keyed.toVariant()), keyed);
    }

    // A real, or the text of one, that no whole number holds is none.
    void targetNumbersPastTheRange_data()
    {
        // `whole` is the expected whole number, or none where the real does not fit one.
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<std::optional<qint64>>("whole");
        // Every case runs twice, as a number and as text. Seventeen significant digits are enough
        // to write a double without loss, so both forms stand for the same value.
        for (const WholeNumberCase &c : wholeNumberCases()) {
            QTest::addRow("%s", c.name) << QVariant(c.number) << c.whole;
            QTest::addRow("text of %s", c.name) << QVariant(QString::number(c.number, 'g', 17)) << c.whole;
        }
    }
    // The same number goes into three fields. Where it has no whole value, the id and the position
    // fall back to 0, while the series id, being optional, is left empty.
    void targetNumbersPastTheRange()
    {
        QFETCH(QVariant, number);
        QFETCH(std::optional<qint64>, whole);
        const auto t = MediaCardMenuTarget::fromVariant(
            {{"kind", "series"}, {"id", number}, {"seriesId", number}, {"lastPositionMs", number}});
        QCOMPARE(t.id, whole.value_or(0));
        QCOMPARE(t.seriesId, whole);
        QCOMPARE(t.lastPositionMs, whole.value_or(0));
    }
};

QTEST_MAIN(MediaCardMenuTest)
#include "tst_media_card_menu.moc"
