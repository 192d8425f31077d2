// The stand-in panel's second account numbers its titles like the first, under other titles.
// In the real application, with clicks and keys:
// - a film of the first account watched long enough for continue watching, then the profile's
//   playlist changed to the second account: the card keeps the film's own title and poster,
//   says it is not in this playlist, and a click on it asks the panel nothing for the title the
//   new playlist has under that id; the hero shows no slide matched in the replaced catalog
//   (TMDB's own trending titles may name the same films: they are TMDB's, not the playlist's);
// - AI search results belong to the profile they were found in: another profile opens on the
//   showcase, and coming back shows neither profile's hits.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/media/history/history_title_match.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "features/home/rails/home_rails.h"
#include "features/vod/vod_discovery_body.h"
#include "player_media.h"
#include "test_paths.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

const QString kSecondUser = QStringLiteral("autre");
const QString kSecondPassword = QStringLiteral("orvanel");

// The name the catalog gives the movie or series `id`; empty when it has none.
QString nameIn(const XtreamCatalog &catalog, qint64 id)
{
    for (const QList<CatalogEntry> *entries : {&catalog.movies, &catalog.series}) {
        for (const CatalogEntry &entry : *entries) {
            if (entry.id == id)
                return entry.name;
        }
    }
    return {};
}

// Whether a history entry named `name` names a movie of `catalog`, by the title rule.
bool namesAMovieOf(const QString &name, const XtreamCatalog &catalog)
{
    const QVariantMap entry {{QStringLiteral("type"), QStringLiteral("movie")}, {QStringLiteral("name"), name}};
    return std::any_of(catalog.movies.cbegin(), catalog.movies.cend(),
        [&entry](const CatalogEntry &movie) { return historyEntryNamesTitle(entry, movie.name); });
}

} // namespace

class SecondAccountGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    // The first account's catalog; the second's is generated from the next seed with the same
    // sizes, so its ids run over the same ranges.
    XtreamStandIn m_panel {generateCatalog({6, 10, 2, 20261214})};
    XtreamCatalog m_second = generateCatalog({6, 10, 2, 20261215});
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;
    bool m_signedIn = false;

    QQuickWindow *window() const { return appRuntime().window; }
    Scope &scope() const { return *appRuntime().scope; }
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    void shot(const QString &name) const { saveAppShot(name); }
    PlaylistBackgroundRefreshNotifier *refresh() const { return playlistBackgroundRefreshProvider(scope()); }

    bool signedIn()
    {
        if (!m_signedIn)
            m_signedIn
                = signInToDemoProfile() && attachXtreamPlaylist(m_panel) && click(QStringLiteral("profilesBack"));
        return m_signedIn;
    }
    // The catalog of the open profile's playlist, by its account.
    const XtreamCatalog &openCatalog() const
    {
        const std::optional<Credential> credential = credentialProvider(scope())->state();
        return credential && credential->username == kSecondUser ? m_second : m_panel.catalog();
    }
    const XtreamCatalog &otherCatalog() const { return &openCatalog() == &m_second ? m_panel.catalog() : m_second; }

    // The Movies tab's discovery cards that lie inside the window (a rail also lays out cards
    // out of sight), each with its movie.
    QList<QPair<QQuickItem *, Movie>> discoveryCards() const
    {
        QList<QPair<QQuickItem *, Movie>> cards;
        const QRectF inside(QPointF(), window()->size());
        forEachVisibleAppItem(window()->contentItem(), [&](QQuickItem *item) {
            if (!item->objectName().startsWith(QLatin1String("vodDiscoveryCard_")))
                return true;
            const auto *state = qobject_cast<VodDiscoveryCardState *>(item->property("cardState").value<QObject *>());
            const VodDiscoveryMovieCard *card = state && state->rail() ? state->rail()->card(state->index()) : nullptr;
            if (card && inside.contains(item->mapRectToScene(item->boundingRect())))
                cards.append({item, card->movie});
            return false;
        });
        return cards;
    }
    ContinueWatchingSection *continueWatching() const
    {
        QQuickItem *rail = find(QStringLiteral("homeContinueWatching"));
        return rail ? rail->findChild<ContinueWatchingSection *>() : nullptr;
    }
    // The continue-watching card of the history entry `id`: {name, poster, subtitle}, and the
    // title drawn on it; empty when there is none.
    QStringList continueWatchingCard(qint64 id) const
    {
        ContinueWatchingSection *section = continueWatching();
        if (!section)
            return {};
        for (qsizetype i = 0; i < section->entries().size() && i < section->cards().size(); ++i) {
            if (section->entries().at(i).id != id)
                continue;
            const QVariantMap card = section->cards().at(i).toMap();
            return {card.value(QStringLiteral("name")).toString(), card.value(QStringLiteral("poster")).toString(),
                card.value(QStringLiteral("subtitle")).toString()};
        }
        return {};
    }
    // The titles drawn on the continue-watching cards.
    QStringList continueWatchingTitles() const
    {
        QStringList titles;
        forEachVisibleAppItem(find(QStringLiteral("homeContinueWatchingRow")), [&](QQuickItem *item) {
            if (item->objectName() == u"title")
                titles << item->property("text").toString();
            return true;
        });
        return titles;
    }
    // The hero's slides, "id=title": "matched_<stream id>" for a trending film matched to the
    // catalog's, "tmdb_<TMDB id>" for TMDB's trending list shown without a match.
    QStringList heroSlides() const
    {
        QStringList slides;
        QQuickItem *hero = find(QStringLiteral("homeHero"));
        QObject *banner = hero ? hero->property("banner").value<QObject *>() : nullptr;
        if (!banner)
            return slides;
        for (const QVariant &slide : banner->property("items").toList()) {
            const QVariantMap map = slide.toMap();
            slides << map.value(QStringLiteral("id")).toString() + u'=' + map.value(QStringLiteral("title")).toString();
        }
        return slides;
    }
    // The slides whose title names the replaced catalog's movie of their id and not the open
    // catalog's.
    QStringList heroSlidesOfTheReplacedCatalog() const
    {
        QStringList old;
        for (const QString &slide : heroSlides()) {
            if (!slide.startsWith(QLatin1String("matched_")))
                continue;
            const qint64 id = slide.section(u'=', 0, 0).mid(8).toLongLong();
            const QVariantMap entry {
                {QStringLiteral("type"), QStringLiteral("movie")}, {QStringLiteral("name"), slide.section(u'=', 1)}};
            if (historyEntryNamesTitle(entry, nameIn(otherCatalog(), id))
                && !historyEntryNamesTitle(entry, nameIn(openCatalog(), id)))
                old << slide;
        }
        return old;
    }
    // The open profile's playlist dialog, its fields retyped with an account of the panel.
    bool openPlaylistDialogWith(const QString &username, const QString &password)
    {
        return openAppPlaylistDialog(m_panel.serverUrl(), username, password);
    }
    // The panel's requests of the second account for the movie `id`: its stream or its details.
    QStringList secondAccountRequestsFor(qint64 id, qsizetype from) const
    {
        QStringList found;
        const QList<HttpRequest> &requests = m_panel.requests();
        for (qsizetype i = from; i < requests.size(); ++i) {
            const HttpRequest &request = requests.at(i);
            const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
            const bool stream
                = parts.size() == 4 && parts[1] == kSecondUser && parts[3].section(u'.', 0, 0) == QString::number(id);
            const bool info = request.queryValue(QStringLiteral("username")) == kSecondUser
                && request.queryValue(QStringLiteral("vod_id")) == QString::number(id);
            if (stream || info)
                found << QString::fromUtf8(request.method + ' ' + request.target);
        }
        return found;
    }

    // AI search: the screen, a prompt answered with titles of the open profile's catalog.
    QStringList aiTiles() const
    {
        QStringList tiles;
        forEachVisibleAppItem(window()->contentItem(), [&](QQuickItem *item) {
            const QString name = item->objectName();
            if (!name.startsWith(QLatin1String("ai-movie-")) && !name.startsWith(QLatin1String("ai-series-")))
                return true;
            const bool movie = name.startsWith(QLatin1String("ai-movie-"));
            const QQuickItem *title
                = visibleItem(item, movie ? QStringLiteral("movieTitle") : QStringLiteral("seriesTitle"));
            tiles << name + u'=' + (title ? title->property("text").toString() : QString());
            return false;
        });
        return tiles;
    }
    // The tiles whose title is not what the open catalog calls their id.
    QStringList aiTilesOfAnotherCatalog() const
    {
        QStringList other;
        for (const QString &tile : aiTiles()) {
            const qint64 id = tile.section(u'=', 0, 0).section(u'-', -1).toLongLong();
            const QString title = tile.section(u'=', 1);
            if (title.isEmpty() || !nameIn(openCatalog(), id).contains(title, Qt::CaseInsensitive))
                other << tile;
        }
        return other;
    }
    bool openAiSearch()
    {
        return click(QStringLiteral("aiSearchButton"))
            && QTest::qWaitFor([this] { return find(QStringLiteral("aiSearchScreen")) != nullptr; }, 10000);
    }
    bool switchProfileTo(const QString &id)
    {
        return click(QStringLiteral("avatarButton")) && click(QStringLiteral("drawerTile_") + id)
            && QTest::qWaitFor(
                [this, id] { return activeProfileIdProvider(scope())->state() == std::optional(id); }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_panel.setMediaDir(playerMediaDir());
        m_panel.addAccount(kSecondUser, kSecondPassword, m_second);
        // The fixture's point: the same ids under other titles.
        QCOMPARE(m_second.movies.size(), m_panel.catalog().movies.size());
        QCOMPARE(m_second.movies.constFirst().id, m_panel.catalog().movies.constFirst().id);
        QVERIFY(m_second.movies.constFirst().name != m_panel.catalog().movies.constFirst().name);
        QVERIFY(launchAppWithStandIns(m_home, m_account, m_panel, m_tmdb));
    }

    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    // A film of the first account watched a while, then the playlist changed to the second
    // account: its continue-watching card keeps its own title and poster, says it is not in
    // this playlist, and a click on it neither plays nor asks for the new title of that id.
    void continueWatchingKeepsTheReplacedPlaylistsFilm()
    {
        QVERIFY(signedIn());
        QVERIFY(click(QStringLiteral("tab2")));
        QTRY_VERIFY_WITH_TIMEOUT(!discoveryCards().isEmpty(), 60000);
        QTest::qWait(500);
        // A film whose title the second account has under no id: nothing there may play it. Not
        // an mkv: the stand-in's mkv media lasts 10 s, and a loaded machine can see it end before
        // the first progress save is read; the others last 20 s.
        QQuickItem *card = nullptr;
        for (const auto &[item, movie] : discoveryCards()) {
            if (!namesAMovieOf(movie.name, m_second) && movie.containerExtension.value_or(QString()) != u"mkv") {
                card = item;
                break;
            }
        }
        QVERIFY2(card, "every film of the first account shown is in the second");
        const QPointer<QQuickItem> held(card);
        QVERIFY(
            openAppCardItem([&held] { return held.data(); }, card->objectName(), QStringLiteral("vodDetailDialog")));
        QVERIFY(click(QStringLiteral("vodDetailPlay")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playerScreen")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(window()->grabWindow()) > 200, 30000);
        // Past the first progress save (every 5 s) of the 20 s film: well inside the share
        // continue watching lists (1 % up to 95 %). Read from the store: the player refreshes the
        // history list itself only once a minute, and when it is left.
        const auto watchedEntry = [this]() -> QVariantMap {
            for (const QVariantMap &entry : WatchHistoryStore(*localStorageProvider(scope())).getWatchHistory()) {
                const double progress = entry.value(QStringLiteral("progress")).toDouble();
                if (entry.value(QStringLiteral("type")).toString() == u"movie" && progress >= 0.05 && progress < 0.95)
                    return entry;
            }
            return {};
        };
        QTRY_VERIFY_WITH_TIMEOUT(!watchedEntry().isEmpty(), 15000);
        QVERIFY(click(QStringLiteral("playerBackButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("playerScreen")), 10000);
        const QVariantMap watched = watchedEntry();
        const qint64 id = watched.value(QStringLiteral("id")).toLongLong();
        QVERIFY(!historyEntryNamesTitle(watched, nameIn(m_second, id)));

        // Home shows it with its own title and poster.
        if (find(QStringLiteral("vodDetailDialog"))) {
            QTest::keyClick(window(), Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("vodDetailDialog")), 10000);
        }
        QVERIFY(click(QStringLiteral("tab0")));
        QTRY_VERIFY_WITH_TIMEOUT(continueWatchingCard(id).size() == 3, 30000);
        const QStringList before = continueWatchingCard(id);
        const QString oldName = before.at(0);
        const QString oldPoster = before.at(1);
        QVERIFY2(!oldName.isEmpty() && before.at(2) != u"Not in this playlist", qPrintable(before.join(u" | ")));
        qInfo("hero before the change: %s", qPrintable(heroSlides().join(u", ")));

        // The playlist becomes the second account's.
        QVERIFY(openPlaylistDialogWith(kSecondUser, kSecondPassword));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 120000);
        QVERIFY(click(QStringLiteral("profilesBack")));
        QTRY_VERIFY_WITH_TIMEOUT(!refresh()->isInFlight(), 120000);
        QVERIFY(click(QStringLiteral("tab0")));

        // Until the card says it is not here, and for a while after: the film's own title and
        // poster, never the new playlist's title of that id.
        const QString newName = nameIn(m_second, id);
        const auto sameFilm = [&](const QStringList &shown) {
            if (shown.size() != 3 || shown.at(0) != oldName || shown.at(1) != oldPoster)
                return false;
            const QStringList drawn = continueWatchingTitles();
            return !drawn.contains(newName) && std::none_of(drawn.cbegin(), drawn.cend(), [&](const QString &title) {
                return !title.isEmpty() && newName.contains(title, Qt::CaseInsensitive);
            });
        };
        QElapsedTimer watchedFor;
        watchedFor.start();
        qint64 absentSince = -1;
        while (absentSince < 0 || watchedFor.elapsed() - absentSince < 2000) {
            QVERIFY2(watchedFor.elapsed() < 60000,
                qPrintable(
                    QStringLiteral("the card never said it is not here: ") + continueWatchingCard(id).join(u" | ")));
            const QStringList shown = continueWatchingCard(id);
            if (!shown.isEmpty() && !sameFilm(shown)) {
                shot(QStringLiteral("second_account_continue_watching"));
                QFAIL(qPrintable(QStringLiteral("the card of \"%1\" shows: %2; drawn: %3")
                                     .arg(oldName, shown.join(u" | "), continueWatchingTitles().join(u", "))));
            }
            if (absentSince < 0 && shown.size() == 3 && shown.at(2) == u"Not in this playlist")
                absentSince = watchedFor.elapsed();
            const QStringList oldSlides = heroSlidesOfTheReplacedCatalog();
            if (!oldSlides.isEmpty()) {
                shot(QStringLiteral("second_account_hero"));
                QFAIL(qPrintable(
                    QStringLiteral("the hero shows the replaced catalog's films: ") + oldSlides.join(u", ")));
            }
            QTest::qWait(50);
        }
        qInfo("hero after the change: %s", qPrintable(heroSlides().join(u", ")));
        shot(QStringLiteral("second_account_not_in_this_playlist"));

        // A click says so and asks the panel nothing for that id.
        const qsizetype requestsBefore = m_panel.requests().size();
        QQuickItem *row = find(QStringLiteral("homeContinueWatchingRow"));
        QVERIFY(row);
        QQuickItem *poster = visibleItem(row, QStringLiteral("poster") + QString::number(id));
        QVERIFY(poster);
        scrollAppItemIntoView(poster);
        const QPointer<QQuickItem> heldPoster(poster);
        QVERIFY(clickSettledAppItem([&heldPoster] { return heldPoster.data(); }, poster->objectName(), 10000));
        const QString said = QStringLiteral("“%1” is not in this playlist.").arg(oldName);
        QTRY_VERIFY2_WITH_TIMEOUT(shownAppTexts().contains(said), qPrintable(shownAppTexts().join(u" | ")), 10000);
        QTest::qWait(1000);
        QVERIFY(!find(QStringLiteral("playerScreen")));
        QVERIFY(!find(QStringLiteral("vodDetailDialog")));
        const QStringList asked = secondAccountRequestsFor(id, requestsBefore);
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(u", ")));
    }

    // A search in one profile, then another profile and back: neither profile's AI search
    // shows the other's hits, nor its own once it was left.
    void aiSearchResultsStayWithTheirProfile()
    {
        QVERIFY(signedIn());
        LocalStorage &storage = *localStorageProvider(scope());
        const QString first = storage.activeProfileScope().value_or(QString());
        QVERIFY(!first.isEmpty());
        // A second profile, on the other account of the panel than the open profile's.
        const bool onSecond = &openCatalog() == &m_second;
        QVERIFY(click(QStringLiteral("avatarButton")));
        QVERIFY(click(QStringLiteral("drawerManage")));
        QVERIFY(click(QStringLiteral("addProfileCard")));
        QVERIFY(typeIntoAppItem(QStringLiteral("profileNameField"), QStringLiteral("Kids")));
        QVERIFY(click(QStringLiteral("newPlaylistChoice")));
        QVERIFY(click(QStringLiteral("editorSave")));
        QVERIFY(typeIntoAppItem(QStringLiteral("providerServerField"), m_panel.serverUrl()));
        QVERIFY(typeIntoAppItem(QStringLiteral("providerUsernameField"), onSecond ? m_panel.username() : kSecondUser));
        QVERIFY(
            typeIntoAppItem(QStringLiteral("providerPasswordField"), onSecond ? m_panel.password() : kSecondPassword));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 30000);
        QString kids;
        for (const ViewerProfile &profile : storage.getViewerProfiles()) {
            if (profile.name == u"Kids")
                kids = profile.id;
        }
        QVERIFY(!kids.isEmpty());
        QVERIFY(click(QStringLiteral("profilesBack")));

        // Hits of the open profile's catalog, each tile titled as that catalog titles its id.
        const auto search = [this](const QString &prompt) {
            QTRY_VERIFY_WITH_TIMEOUT(!refresh()->isInFlight(), 120000);
            m_account.setSuggestionPool(AccountStandIn::suggestionPoolFrom(openCatalog(), 40));
            QVERIFY(openAiSearch());
            QVERIFY(typeIntoAppItem(QStringLiteral("aiSearchField"), prompt));
            QTest::keyClick(window(), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!aiTiles().isEmpty(), 30000);
            QVERIFY2(aiTilesOfAnotherCatalog().isEmpty(), qPrintable(aiTilesOfAnotherCatalog().join(u", ")));
            QVERIFY(click(QStringLiteral("aiSearchBack")));
            QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("aiSearchScreen")), 10000);
        };
        // After a switch: the showcase, and not one tile.
        const auto showsNoHits = [this](const QString &when) {
            QVERIFY(openAiSearch());
            QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("aiSearchShowcase")), 10000);
            QElapsedTimer watched;
            watched.start();
            while (watched.elapsed() < 1500) {
                if (!aiTiles().isEmpty()) {
                    shot(QStringLiteral("second_account_ai_search"));
                    QFAIL(qPrintable(when + QStringLiteral(": ") + aiTiles().join(u", ")));
                }
                QTest::qWait(50);
            }
            QVERIFY(click(QStringLiteral("aiSearchBack")));
            QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("aiSearchScreen")), 10000);
        };

        search(QStringLiteral("something to watch tonight"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(switchProfileTo(kids));
        showsNoHits(QStringLiteral("the first profile's hits in the second"));
        if (QTest::currentTestFailed())
            return;
        search(QStringLiteral("a film for the evening"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(switchProfileTo(first));
        showsNoHits(QStringLiteral("hits after coming back to the first profile"));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    SecondAccountGuiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gui_second_account.moc"
