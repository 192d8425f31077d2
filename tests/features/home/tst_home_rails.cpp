// The home rails without a window: the enriched cards' artwork (what is asked, once per title,
// and what may replace what), the continue-watching entries (15 cards, variant copies folded
// once the index is there and only for copies of one title, percent-encoded routes, the
// whole-percentage subtitle), the removal of what a card stands for with its snack, a card the
// playlist lacks, downloads that play for their own title only, and the trending series
// section's fresh-else-cached choice.

#include "catalog_view_fixture.h"

#include "app/home_rail_sources_wiring.h"
#include "core/api/tmdb/enrichment_service.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/media/discovery/because_you_watched.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/media/trending/trending_providers.h"
#include "core/models/playlist_identity.h"
#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_downloads.h"
#include "core/offline/offline_paths.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_cache/tmdb_enrichment_cache.h"
#include "core/storage/local_storage.h"
#include "core/utils/clock.h"
#include "features/home/rails/continue_watching_titles.h"
#include "features/home/rails/enriched_card_state.h"
#include "features/home/rails/home_rails.h"
#include "l10n/app_translations.h"
#include "reused_ids_catalog.h"
#include "shared/home/home_rail_sources.h"
#include "shared/widgets/app_snack_host.h"
#include "whole_number_cases.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Each source has a URL of its own, so a comparison with the shown poster also tells which source
// it came from. The two TMDB ones differ so that a first title's late answer cannot pass for the
// second title's.
const QString kTmdbPoster = QStringLiteral("https://image.tmdb.org/t/p/w500/official.jpg");
const QString kTmdbOther = QStringLiteral("https://image.tmdb.org/t/p/w500/other.jpg");
const QString kIcon = QStringLiteral("http://panel.test/icon.jpg");
const QString kProvider = QStringLiteral("http://panel.test/provider.jpg");
const QString kVariant = QStringLiteral("http://panel.test/variant.jpg");

// An answer after `ms` of real time (0: on the next turn of the loop).
QCoro::Task<std::optional<QString>> answerAfter(int ms, std::optional<QString> url)
{
    // The wait runs on the system clock, so a test has to settle for longer than the delay it
    // sets. Both parameters are taken by value because the coroutine is suspended here: a
    // reference to the caller's string could be gone by the time it resumes.
    co_await sleepFor(Clock::system(), Millis(ms));
    co_return url;
}

// Stands in for the four poster lookups of HomeServices and counts the three that are
// asynchronous. The tests fill it by position (initial, provider, its delay, official, its delay,
// variant), so a field moved or added before the counters changes what their braces mean. The
// counters stay out of the braces and start at 0.
struct FakeArtwork {
    std::optional<QString> initial;
    std::optional<QString> provider;
    int providerDelay = 0;
    std::optional<QString> official;
    int officialDelay = 0;
    std::optional<QString> variant;
    int providerCalls = 0;
    int officialCalls = 0;
    int variantCalls = 0;

    // The lambdas hold this object's address, so it has to stay in place and alive while cards may
    // still ask. They read the fields when they are called: a test can change `official` between
    // two titles, while an answer already on its way keeps the URL it was given.
    void install(HomeServices &services)
    {
        // This lookup answers at once and is not counted: it gives the poster a card can show
        // before its first frame.
        services.initialPosterFor = [this](const Movie &) { return initial; };
        services.providerPosterFor = [this](Movie) {
            // Counted when the request is made, not when it is answered, so a request whose answer
            // is later dropped still shows in the count.
            ++providerCalls;
            return answerAfter(providerDelay, provider);
        };
        services.officialPosterFor = [this](Movie) {
            ++officialCalls;
            return answerAfter(officialDelay, official);
        };
        services.variantPosterFor = [this](Movie) {
            ++variantCalls;
            return answerAfter(0, variant);
        };
    }
};

// Makes a history entry in the form the store keeps. The position of 61000 ms and the extension
// mkv are the same for each entry; the route, menu and offline tests look for these values again,
// as in resume=61000.
QVariantMap historyEntry(
    const QString &type, qint64 id, const QString &name, double progress, std::optional<qint64> seriesId = std::nullopt)
{
    QVariantMap entry {{QStringLiteral("type"), type}, {QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("progress"), progress}, {QStringLiteral("lastPositionMs"), 61000},
        {QStringLiteral("ext"), QStringLiteral("mkv")}};
    // Without a series the key is left out altogether, not stored as a null or 0, so the tests can
    // tell an episode with no known show from one whose id cannot be read.
    if (seriesId)
        entry.insert(QStringLiteral("seriesId"), *seriesId);
    return entry;
}

// Builds the index for one group of copies from its JSON array. Each member's id leads to the same
// shared document: for [{"id":11},{"id":12}] a lookup of 11 and one of 12 give the same group,
// which is how two entries are seen to be copies.
ContinueWatchingVariantIndex variantIndex(const QByteArray &group)
{
    ContinueWatchingVariantIndex index;
    auto document = json::parseShared(group);
    // Ownership passes from the parse result to the shared group here. The index entries made
    // below each hold a share, so the JSON lives on after this function, until the last of them is
    // gone.
    CatalogVariantGroup shared(document.release());
    for (const auto &member : shared->GetArray())
        index.insert(member["id"].GetInt64(), shared);
    return index;
}

// Reads a route's query back into decoded values. A value whose ampersand was not encoded would be
// cut: title=Tom & Jerry would come back as "Tom ", whereas Tom%20%26%20Jerry comes back whole. A
// key that is missing gives an empty string through value().
QHash<QString, QString> queryOf(const QString &location)
{
    QHash<QString, QString> out;
    // Takes what follows the first question mark, so a later one inside a value stays part of that
    // value.
    const QUrlQuery query(location.section(QLatin1Char('?'), 1));
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

// Rows handed to the home sections as the installed sources would.
class FixedRailSources final : public HomeRailSources {
public:
    using HomeRailSources::HomeRailSources;
    // The leading false is the loading flag, the one ProviderRailSources fills from isLoading:
    // these rows count as a finished answer even when the list is empty.
    HomeTitleRows becauseYouWatched(Scope &) override { return {false, watched}; }
    HomeTitleRows genreRows(Scope &) override { return {false, genres}; }
    QList<HomeTitleRow> watched;
    QList<HomeTitleRow> genres;
};

// Genre rows from two providers as the installed sources read them: the fresh rows, else the
// stored copy.
class ProviderRailSources final : public HomeRailSources {
public:
    using Rows = CatalogViewProvider<QList<HomeTitleRow>>;
    // The providers are borrowed: this class does not delete them, and the test gives them the
    // same parent as the sources.
    ProviderRailSources(Rows *fresh, Rows *stored, QObject *parent)
        : HomeRailSources(parent), m_fresh(fresh), m_stored(stored)
    {
        // A change of either provider is passed on as a change of the sources, since the stored
        // copy can matter as long as the fresh rows have nothing to show.
        for (Rows *provider : {fresh, stored})
            connect(provider, &ProviderBase::changed, this, &HomeRailSources::changed);
    }
    // Asks the fresh provider first and takes the first list with something in it. An empty fresh
    // list counts as no answer: fresh {} with stored {Drama} gives Drama. With no rows on either
    // side the result is loading while one of them still loads, and finished and empty once
    // neither does.
    HomeTitleRows genreRows(Scope &) override
    {
        for (Rows *provider : {m_fresh, m_stored}) {
            // hasValue comes first because a provider that is still loading may have no value to
            // look into.
            if (provider->hasValue() && !provider->value()->isEmpty())
                return {false, *provider->value()};
        }
        return {m_fresh->isLoading() || m_stored->isLoading(), {}};
    }

private:
    Rows *m_fresh;
    Rows *m_stored;
};

} // namespace

// Qt Test runs the private slots: a slot with a _data partner runs once for each row that partner
// adds, and init and cleanup run around each run. So a row starts with a new fixture, its own
// storage scope and new services, and what one row stores does not have to be undone for the next.
// The members declared before the slots are helpers and are not run as tests.
class HomeRailsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;
    // Drives the cards' first frame by hand. The services keep a plain pointer to it, so it has to
    // live at least as long as they do: cleanup drops the services and leaves the clock, which
    // init then replaces.
    std::unique_ptr<FakeFrameClock> frames;
    // Built on the fixture's scope, so it must go before the fixture. Cleanup does this
    // explicitly, and the reverse order of member destruction does the same.
    std::unique_ptr<HomeServices> services;

    // Valid between init and cleanup only, as the fixture is null outside them.
    Scope &scope() { return fixture->scope(); }

    // The names of the history's entries, newest first.
    QStringList storedNames()
    {
        // Read from the history itself and not from the cards, so entries folded into another card
        // are listed too. This is how the removal tests see that a removed card took its copies
        // along, and nothing else.
        QStringList names;
        for (const QVariantMap &entry : watchHistoryProvider(scope())->entries())
            names.append(entry.value(QStringLiteral("name")).toString());
        return names;
    }

    // An empty string while there is no card lets QTRY_COMPARE go on polling until the section has
    // made one; first() on an empty list would stop the test run.
    static QString firstSubtitle(const ContinueWatchingSection &section)
    {
        return section.cards().isEmpty() ? QString()
                                         : section.cards().first().toMap().value(QStringLiteral("subtitle")).toString();
    }

    // The first card's subtitle in French, Spanish, then English again (the language it is left in).
    static QStringList firstSubtitleInEachLanguage(const ContinueWatchingSection &section)
    {
        // The subtitle is read straight after each install, with no wait, so the label has to
        // follow the language at once. A label stored as text when the card was made would come
        // back the same three times.
        QStringList out;
        for (const char *language : {"fr", "es", "en"}) {
            AppTranslations::instance().install(AppLocale(QString::fromLatin1(language)));
            out.append(firstSubtitle(section));
        }
        return out;
    }

    // The result is an index for remove() and play(). It is -1 when no entry has the name, so
    // callers check it before they pass it on.
    static int rowNamed(const ContinueWatchingSection &section, const QString &name)
    {
        for (int i = 0; i < section.entries().size(); ++i) {
            if (section.entries().at(i).name == name)
                return i;
        }
        return -1;
    }

    // Writes straight to the storage box, past the notifier. The tests do this before they create
    // the section, so that the section reads the entry with its first load.
    void putHistory(const QVariantMap &entry)
    {
        // The profile in front of the bar decides whose history this is. After a switch to "p2"
        // these entries no longer belong to the open profile, which is what the tests of a switch
        // rely on. A second entry with the same key would replace the first.
        const QString key = kViewProfile + QLatin1Char('|') + WatchHistoryNotifier::entryKey(entry);
        testing::CatalogFixtureFiles::box(fixture->storage(), box_names::watchHistory)->putNow(key, entry);
    }

private Q_SLOTS:
    // The order matters: the services need the scope of an opened fixture, and the frame clock has
    // to be in the services before a card asks for its first frame.
    void init()
    {
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
        frames = std::make_unique<FakeFrameClock>();
        services = std::make_unique<HomeServices>(scope());
        services->frameClock = frames.get();
    }
    // Runs after a failed test as well. A failed comparison leaves a test function at once,
    // perhaps with French installed, and the translations belong to the whole process, so English
    // is put back here for the next test.
    void cleanup()
    {
        AppTranslations::instance().install(AppLocale(QStringLiteral("en")));
        // The services go first because they were made from the scope that the fixture owns.
        services.reset();
        fixture.reset();
    }

    // The last three columns are what is expected: the poster left at the end and how often the
    // provider and variant lookups ran. The official lookup has no column because each row expects
    // it exactly once.
    void enrichedCard_data()
    {
        // In the poster columns an empty string means that the source has nothing; the test turns
        // it into nullopt before it hands it over.
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("providerDelay");
        QTest::addColumn<QString>("official");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("providerCalls");
        QTest::addColumn<int>("variantCalls");
        // The cached official poster: no provider or variant request.
        QTest::addRow("cached TMDB poster")
            << kTmdbPoster << kProvider << 0 << kTmdbPoster << kVariant << kTmdbPoster << 0 << 0;
        // The provider's poster comes after the official one: it does not replace it.
        QTest::addRow("late provider poster")
            << kIcon << kProvider << 150 << kTmdbPoster << kVariant << kTmdbPoster << 1 << 0;
        // With no official poster the variant lookup is made too, and finds nothing here, so the
        // provider's poster stays in place of the icon.
        QTest::addRow("provider only") << kIcon << kProvider << 0 << QString() << QString() << kProvider << 1 << 1;
        // No official poster over the icon: another copy's poster, asked once.
        QTest::addRow("variant fallback") << kIcon << QString() << 0 << QString() << kVariant << kVariant << 1 << 1;
        // A cover that is the word null, whatever its case and the spaces around it, counts as no
        // cover. All the lookups come back empty, so the card ends with no poster and never shows
        // the word.
        QTest::addRow("null cover") << QStringLiteral("  NuLL ") << QString() << 0 << QString() << QString()
                                    << QString() << 1 << 1;
    }
    // Follows one card through its life: the poster known at once, then the requests that wait for
    // the first frame, then the poster left when the answers are in, and last a second run that
    // must not ask again.
    void enrichedCard()
    {
        QFETCH(QString, initial);
        QFETCH(QString, provider);
        QFETCH(int, providerDelay);
        QFETCH(QString, official);
        QFETCH(QString, variant);
        QFETCH(QString, shown);
        QFETCH(int, providerCalls);
        QFETCH(int, variantCalls);
        const auto opt = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        // By position: first poster, provider and its delay, official with no delay, variant. The
        // official answer therefore comes well ahead of a provider answer set to 150 ms.
        FakeArtwork artwork {opt(initial), opt(provider), providerDelay, opt(official), 0, opt(variant)};
        artwork.install(*services);
        HomeTitleList list;
        list.setServices(services.get());
        list.setMovies({movieIn(7, QStringLiteral("Seven"))});
        EnrichedCardState card;
        card.setList(&list);
        card.setIndex(0);
        // Before the first frame the card shows the initial poster as it is, with the null text as
        // the one exception.
        QCOMPARE(card.posterText(), initial.trimmed().compare(u"null", Qt::CaseInsensitive) == 0 ? QString() : initial);
        QCOMPARE(artwork.officialCalls, 0); // nothing before the first frame
        // Stands for the first painted frame. The card puts its requests off until then, so this
        // call is what starts them.
        frames->frame();
        // 300 ms is longer than the largest provider delay in the table, 150 ms. The late answer
        // has arrived by now and has had its chance to replace the official poster.
        CatalogViewFixture::settle(300);
        QCOMPARE(card.posterText(), shown);
        // One request for the cached row as well: a TMDB poster already at hand saves the provider
        // and variant requests, not this one.
        QCOMPARE(artwork.officialCalls, 1);
        QCOMPARE(artwork.providerCalls, providerCalls);
        QCOMPARE(artwork.variantCalls, variantCalls);
        // Asked once per title, however often it runs.
        card._requestEnrichment();
        CatalogViewFixture::settle(50);
        QCOMPARE(artwork.officialCalls, 1);
        QCOMPARE(artwork.variantCalls, variantCalls);
    }

    // Plays a race between two titles on one card. The first title's answer is still 200 ms away
    // when the second title takes its place, and it arrives while the second is shown.
    void anotherTitleStartsOver()
    {
        // The delay of 200 ms keeps the first official answer on its way through the 20 ms settle
        // below and the change of title after it.
        FakeArtwork artwork {kIcon, std::nullopt, 0, kTmdbPoster, 200, kVariant};
        artwork.install(*services);
        HomeTitleList list;
        list.setServices(services.get());
        list.setMovies({movieIn(1, QStringLiteral("One"))});
        EnrichedCardState card;
        card.setList(&list);
        card.setIndex(0);
        frames->frame();
        CatalogViewFixture::settle(20);
        // The same title again changes nothing; another id resets and asks again.
        list.setMovies({movieIn(1, QStringLiteral("One, renamed"))});
        // The name changed but the id is still 1. A card that started over on any change of the
        // list would ask again on this frame and bring the count to 2.
        frames->frame();
        QCOMPARE(artwork.officialCalls, 1);
        // Set before the second title asks. The first title's pending answer still carries
        // kTmdbPoster, so that URL on the card at the end would mean that the late answer got
        // through.
        artwork.official = kTmdbOther;
        list.setMovies({movieIn(2, QStringLiteral("Two"))});
        // The flag falls as soon as the id changes, before the next frame; otherwise that frame
        // would find the request already made and the second title would get no artwork.
        QVERIFY(!card.enrichmentRequested());
        frames->frame();
        // The first title's late answer is dropped; the second's shows.
        CatalogViewFixture::settle(400);
        // One request for each title. The 400 ms wait covers both delays of 200 ms, so the order
        // in which the answers came no longer matters.
        QCOMPARE(artwork.officialCalls, 2);
        QCOMPARE(card.posterText(), kTmdbOther);
    }

    // A recommendation card shows the TMDB title and poster, never the catalog entry's
    // prefixed name or its artwork, and asks for no other artwork; its menu names the catalog
    // entry.
    void becauseYouWatchedCards_data()
    {
        // Both kinds are run because a row keeps its movies and its shows in separate lists, and
        // each goes its own way to the card.
        QTest::addColumn<bool>("series");
        QTest::addRow("movies") << false;
        QTest::addRow("series") << true;
    }
    void becauseYouWatchedCards()
    {
        QFETCH(bool, series);
        // Each source has a poster to give, so a request made by mistake would show in the counts
        // and probably on the card too.
        FakeArtwork artwork {kIcon, kProvider, 0, kTmdbOther, 0, kVariant};
        artwork.install(*services);
        BecauseYouWatchedRow row;
        row.watchedTitle = QStringLiteral("Heat");
        if (series) {
            TmdbShow show;
            show.id = 5;
            show.name = QStringLiteral("The Wire");
            show.posterPath = QStringLiteral("/wire.jpg");
            // The catalog's name differs from TMDB's by a prefix and a year, and the ids differ
            // too (5 and 50), so each check below can tell which of the two sides a value came
            // from.
            row.shows.append({show, seriesIn(50, QStringLiteral("EN| The Wire (2002)"))});
        } else {
            TmdbMovie movie;
            movie.id = 4;
            movie.title = QStringLiteral("Collateral");
            movie.posterPath = QStringLiteral("/collateral.jpg");
            row.movies.append({movie, movieIn(40, QStringLiteral("FR| Collateral 4K"))});
        }
        // Splits each pair into the catalog title, which goes into the movies or series list, and
        // a face with TMDB's name and poster. The kind follows from which of the row's lists was
        // filled.
        const HomeTitleRow title = _becauseYouWatchedTitleRow(row);
        QCOMPARE(title.isSeries, series);
        HomeTitleList list;
        list.setServices(services.get());
        if (series)
            list.setSeries(title.series);
        else
            list.setMovies(title.movies);
        // Without the faces the list would hold the catalog entries alone, and the card would have
        // just their prefixed names to show.
        list.setFaces(title.faces);
        EnrichedCardState card;
        card.setList(&list);
        card.setIndex(0);
        frames->frame();
        CatalogViewFixture::settle(50);
        const QString name = series ? QStringLiteral("The Wire") : QStringLiteral("Collateral");
        const QString poster = QStringLiteral("https://image.tmdb.org/t/p/w500/")
            + (series ? QStringLiteral("wire.jpg") : QStringLiteral("collateral.jpg"));
        QCOMPARE(card.name(), name);
        QCOMPARE(card.posterText(), poster);
        // Sent and cast under the catalog's own name: the history entry it becomes names the
        // playlist's title.
        QCOMPARE(card.menuTarget().value(QStringLiteral("name")).toString(),
            series ? QStringLiteral("EN| The Wire (2002)") : QStringLiteral("FR| Collateral 4K"));
        // The menu target mixes the two sides: the name is the catalog's and the poster is TMDB's.
        QCOMPARE(card.menuTarget().value(QStringLiteral("poster")).toString(), poster);
        // The counters only go up, so a sum of 0 means that none of the three lookups ran.
        QCOMPARE(artwork.officialCalls + artwork.providerCalls + artwork.variantCalls, 0);
        // The tap still opens the catalog title.
        QCOMPARE(list.idAt(0), series ? 50 : 40);
    }

    // The rows' titles, and a genre rail's label, are written again in the language the viewer
    // switches to, without waiting for the rails to be computed again.
    void rowTitlesFollowTheLanguage()
    {
        // Changes the stored language mode and then the installed strings, so that both agree. A
        // QVERIFY that fails in here leaves the lambda and not the test, which then goes on with
        // the failure recorded.
        const auto switchTo = [this](AppLanguageMode mode, const char *language) {
            QVERIFY(runTask(appLanguageModeProvider(scope())->setMode(mode)).ok());
            AppTranslations::instance().install(AppLocale(QString::fromLatin1(language)));
        };
        auto *sources = new FixedRailSources(&scope());
        // The watched title is a film's name and stays "Heat" in each language; just the words
        // around it change.
        HomeTitleRow watched;
        watched.label = QStringLiteral("Heat");
        watched.movies = {movieIn(1, QStringLiteral("One"))};
        sources->watched = {watched};
        HomeTitleRow genre;
        genre.label = QStringLiteral("Drama");
        // The key is what lets the genre itself be translated: the row's label stays "Drama",
        // while the French title says "Drame".
        genre.genreKey = QStringLiteral("drama");
        genre.isSeries = true;
        genre.series = {seriesIn(2, QStringLiteral("Two"))};
        sources->genres = {genre};
        // Put in place before the sections get their services, so that they find these fixed rows
        // when they first look for their sources.
        scope().override(kHomeRailSourcesKey, sources);
        HomeTitleRowsSection byw;
        // The kind selects the list of the sources that a section shows. The second section sets
        // none and shows the genre rows.
        byw.setKind(QStringLiteral("becauseYouWatched"));
        byw.setServices(services.get());
        HomeTitleRowsSection genres;
        genres.setServices(services.get());
        // value(0) gives an empty value when there are no rows, so a section without rows fails
        // the comparison and does not stop the run.
        const auto titleOf = [](const HomeTitleRowsSection &s) {
            return s.rows().value(0).toMap().value(QStringLiteral("title")).toString();
        };
        // The titles are compared straight after the switch with no settling, so they have to be
        // rewritten by the change of language itself. The sources report no change during this
        // test.
        switchTo(AppLanguageMode::english, "en");
        QCOMPARE(titleOf(byw), QStringLiteral("Because you watched Heat"));
        QCOMPARE(titleOf(genres), QStringLiteral("Because you like Drama series"));
        switchTo(AppLanguageMode::spanish, "es");
        QCOMPARE(titleOf(byw), QStringLiteral("Porque viste Heat"));
        QCOMPARE(titleOf(genres), QStringLiteral("Porque te gustan las series de Drama"));
        // The rows still carry the label they were computed with; the shown one follows.
        switchTo(AppLanguageMode::french, "fr");
        QCOMPARE(titleOf(byw), QStringLiteral("Parce que vous avez regardé Heat"));
        QCOMPARE(titleOf(genres), QStringLiteral("Parce que vous aimez les séries de genre Drame"));
        switchTo(AppLanguageMode::english, "en");
        QCOMPARE(titleOf(genres), QStringLiteral("Because you like Drama series"));
    }

    // The last four columns are the parts of the route, already decoded. An empty seriesId means
    // that the query must not carry one.
    void continueWatchingRoute_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("seriesId");
        // The ampersand is in the name and in the poster address. Left as it is, the title would
        // end at "Tom " and the poster at "?a=1", with the rest read as further parameters.
        QVariantMap amp = historyEntry(QStringLiteral("movie"), 5, QStringLiteral("Tom & Jerry"), 0.5);
        amp.insert(QStringLiteral("poster"), QStringLiteral("http://img.test/p.jpg?a=1&b=2"));
        QTest::addRow("ampersand in the name") << amp << "/player/movie/5"
                                               << "mkv"
                                               << "Tom & Jerry" << QString();
        QTest::addRow("series with its id")
            << historyEntry(QStringLiteral("series"), 77, QStringLiteral("S1E1"), 0.2, 9) << "/player/series/77"
            << "mkv"
            << "S1E1"
            << "9";
        // The type alone must not add the series parameters: an episode whose show is unknown gets
        // a route without seriesId and without extFromHistory.
        QTest::addRow("series without id")
            << historyEntry(QStringLiteral("series"), 78, QStringLiteral("S1E2"), 0.2) << "/player/series/78"
            << "mkv"
            << "S1E2" << QString();
        // Written as it stands, this extension would add a parameter x=1 to the route. The
        // expected value is plain mp4.
        QVariantMap unsafe = historyEntry(QStringLiteral("movie"), 6, QStringLiteral("Six"), 0.5);
        unsafe.insert(QStringLiteral("ext"), QStringLiteral("mp4&x=1"));
        QTest::addRow("unsafe extension") << unsafe << "/player/movie/6"
                                          << "mp4"
                                          << "Six" << QString();
        // The word null counts as no extension here, as it does for covers, in any case and with
        // spaces around it. The route then names mp4.
        QVariantMap nullExt = historyEntry(QStringLiteral("movie"), 8, QStringLiteral("Eight"), 0.5);
        nullExt.insert(QStringLiteral("ext"), QStringLiteral(" NULL "));
        QTest::addRow("null extension") << nullExt << "/player/movie/8"
                                        << "mp4"
                                        << "Eight" << QString();
    }
    void continueWatchingRoute()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, path);
        QFETCH(QString, ext);
        QFETCH(QString, title);
        QFETCH(QString, seriesId);
        // Takes both steps the section takes: the stored map becomes an entry, where the raw
        // values are read, and the entry becomes the route.
        const ContinueWatchingEntry read = _continueWatchingEntry(entry);
        const QString location = _continueWatchingRoute(read);
        QCOMPARE(location.section(QLatin1Char('?'), 0, 0), path);
        const QHash<QString, QString> query = queryOf(location);
        QCOMPARE(query.value(QStringLiteral("ext")), ext);
        QCOMPARE(query.value(QStringLiteral("title")), title);
        QCOMPARE(query.value(QStringLiteral("resume")), QStringLiteral("61000"));
        QCOMPARE(query.value(QStringLiteral("seriesId")), seriesId);
        // The mark goes with the series id: both are in the route or neither is. Movies and the
        // episode without a show go without it.
        QCOMPARE(query.contains(QStringLiteral("extFromHistory")), !seriesId.isEmpty());
        if (entry.contains(QStringLiteral("poster")))
            QCOMPARE(query.value(QStringLiteral("poster")), entry.value(QStringLiteral("poster")).toString());
    }

    // A position or series id that no whole number holds is none.
    void continueWatchingEntryNumbers_data()
    {
        // The cases come from a table shared with other number tests. Each pairs a double with the
        // whole number it holds, or with nothing when it holds none.
        QTest::addColumn<double>("number");
        QTest::addColumn<std::optional<qint64>>("whole");
        for (const WholeNumberCase &c : wholeNumberCases())
            QTest::addRow("%s", c.name) << c.number << c.whole;
    }
    void continueWatchingEntryNumbers()
    {
        QFETCH(double, number);
        QFETCH(std::optional<qint64>, whole);
        QVariantMap entry = historyEntry(QStringLiteral("series"), 30, QStringLiteral("Ep"), 0.2);
        // The same number goes into both fields because they treat a number that cannot be used
        // differently: the position becomes 0, a start from the beginning, while the series id
        // stays empty, since 0 would look like an id.
        entry.insert(QStringLiteral("lastPositionMs"), number);
        entry.insert(QStringLiteral("seriesId"), number);
        const ContinueWatchingEntry read = _continueWatchingEntry(entry);
        QCOMPARE(read.lastPositionMs, whole.value_or(0));
        QCOMPARE(read.seriesId, whole);
    }

    void continueWatchingSubtitle_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("subtitle");
        // 0.999 is 99.9 percent. The subtitle cuts the fraction off and does not round, so a title
        // not quite finished never reads 100%.
        QTest::addRow("0.999") << 0.999 << "99%";
        QTest::addRow("none") << 0.0 << "0%";
        QTest::addRow("half") << 0.5 << "50%";
        // A history share that no whole percentage holds shows as none watched.
        for (const WholeNumberCase &c : wholeNumberCases())
            QTest::addRow("%s", c.name) << c.number << "0%";
    }
    void continueWatchingSubtitle()
    {
        QFETCH(double, progress);
        QFETCH(QString, subtitle);
        QCOMPARE(_continueWatchingSubtitle(progress), subtitle);
    }

    // Checks folding and the limit together. The history has 22 entries: two copies of one title
    // and 20 films with ids 100 to 119 that are in no group.
    void continueWatchingEntries()
    {
        QList<QVariantMap> history;
        history.append(historyEntry(QStringLiteral("movie"), 11, QStringLiteral("Copy A"), 0.3));
        history.append(historyEntry(QStringLiteral("movie"), 12, QStringLiteral("Copy B"), 0.4));
        for (int i = 0; i < 20; ++i)
            history.append(historyEntry(QStringLiteral("movie"), 100 + i, QStringLiteral("Film %1").arg(i), 0.5));
        // The members carry ids and no names, and the two copies still fold although the history
        // calls them "Copy A" and "Copy B".
        const ContinueWatchingVariantIndex index = variantIndex(R"([{"id":11},{"id":12}])");
        // Before the index loads the two copies are two cards; after, one.
        const QList<QVariantMap> before = _continueWatchingEntries(history.mid(0, 2), nullptr, nullptr, std::nullopt);
        QCOMPARE(before.size(), 2);
        const QList<QVariantMap> after = _continueWatchingEntries(history.mid(0, 2), &index, nullptr, std::nullopt);
        QCOMPARE(after.size(), 1);
        // The entry that comes first in the history stays and stands for the others. Here that is
        // id 11, so the card resumes the copy watched last.
        QCOMPARE(after.first().value(QStringLiteral("id")).toLongLong(), 11);
        // Folding leaves 21 of the 22 entries, still more than the rail holds, so the list is cut
        // to the limit.
        QCOMPARE(_continueWatchingEntries(history, &index, nullptr, std::nullopt).size(), kContinueWatchingCards);
    }

    // The open catalog's group of an id holds its own copies of one title: another playlist's
    // title that reuses an id of the group is a card of its own, so it never hides the
    // group's title (and the other way round); a name that says nothing folds as before.
    void continueWatchingFoldsOnlyCopiesOfTheTitle_data()
    {
        // The rows are read against the two groups the test sets up: films 100003 and 100050, both
        // "Desert Wind", and shows 300 and 302, both "Paper Moons". The second column lists the
        // ids of the cards that remain, in order.
        QTest::addColumn<QList<QVariantMap>>("history");
        QTest::addColumn<QList<qint64>>("cards");
        const QString movie = QStringLiteral("movie");
        const QString series = QStringLiteral("series");
        // 100003 is in the group, but "Quiet Meadow" is not a name of the group's title. The id
        // was reused by another film, so both entries stay.
        QTest::addRow("another playlist's film under an id of the group")
            << QList<QVariantMap> {historyEntry(movie, 100003, QStringLiteral("Quiet Meadow"), 0.4),
                   historyEntry(movie, 100050, QStringLiteral("Desert Wind 4K"), 0.3)}
            << QList<qint64> {100003, 100050};
        // Both names are names of the group's title, so one card is left: the first entry's,
        // 100050.
        QTest::addRow("two copies of the film")
            << QList<QVariantMap> {historyEntry(movie, 100050, QStringLiteral("Desert Wind 4K"), 0.4),
                   historyEntry(movie, 100003, QStringLiteral("Desert Wind"), 0.3)}
            << QList<qint64> {100050};
        // "Movie 100003" is made of the kind and the id and names no title, so it cannot speak
        // against the group. The ids decide, and the first entry stands for both.
        QTest::addRow("a placeholder name")
            << QList<QVariantMap> {historyEntry(movie, 100003, QStringLiteral("Movie 100003"), 0.4),
                   historyEntry(movie, 100050, QStringLiteral("Desert Wind 4K"), 0.3)}
            << QList<qint64> {100003};
        // Episodes are grouped by the id of their show, 300 and 302, and not by their own ids 3001
        // and 4001. The show's name is the part before the dash: "Glass Valley" is not "Paper
        // Moons", so both stay.
        QTest::addRow("another playlist's show under an id of the show's group")
            << QList<QVariantMap> {historyEntry(series, 3001, QStringLiteral("Glass Valley - Pilot"), 0.4, 300),
                   historyEntry(series, 4001, QStringLiteral("Paper Moons - Dawn"), 0.3, 302)}
            << QList<qint64> {3001, 4001};
        // Two episodes of one show, watched from two of its copies, make one card, and the episode
        // that comes first in the history is the one shown.
        QTest::addRow("episodes of the show's copies")
            << QList<QVariantMap> {historyEntry(series, 4001, QStringLiteral("Paper Moons - Dawn"), 0.4, 302),
                   historyEntry(series, 3001, QStringLiteral("Paper Moons - Pilot"), 0.3, 300)}
            << QList<qint64> {4001};
    }
    void continueWatchingFoldsOnlyCopiesOfTheTitle()
    {
        QFETCH(QList<QVariantMap>, history);
        QFETCH(QList<qint64>, cards);
        // Films and shows have separate indexes, passed as separate arguments, so the same number
        // can be a film in one and a show in the other.
        const ContinueWatchingVariantIndex movies
            = variantIndex(R"([{"id":100003,"n":"Desert Wind"},{"id":100050,"n":"Desert Wind 4K"}])");
        const ContinueWatchingVariantIndex shows
            = variantIndex(R"([{"id":300,"n":"Paper Moons"},{"id":302,"n":"Paper Moons"}])");
        QList<qint64> shown;
        for (const QVariantMap &entry : _continueWatchingEntries(history, &movies, &shows, std::nullopt))
            shown.append(entry.value(QStringLiteral("id")).toLongLong());
        // Compares the order as well as the ids, as the rail shows its cards in the order of the
        // history.
        QCOMPARE(shown, cards);
    }

    // Removing a card removes what it stands for and no more, here and (by the history push)
    // in the account: a title the playlist lacks takes its own entry alone, and the playlist's
    // film takes its copies, not another playlist's title that reuses one of their ids.
    void continueWatchingRemovalTakesTheCardsOwnEntries_data()
    {
        QTest::addColumn<QList<QVariantMap>>("history");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("left");
        const QString movie = QStringLiteral("movie");
        // The film of the other playlist reuses 100003, the id of a copy of "Desert Wind". A
        // removal that went by the ids of the group would take both entries in either row.
        const QVariantMap meadow = historyEntry(movie, 100003, QStringLiteral("Quiet Meadow"), 0.4);
        const QVariantMap wind = historyEntry(movie, 100050, QStringLiteral("Desert Wind 4K"), 0.3);
        QTest::addRow("a title not in this playlist")
            << QList<QVariantMap> {meadow, wind} << "Quiet Meadow" << QStringList {"Desert Wind 4K"};
        QTest::addRow("the playlist's film")
            << QList<QVariantMap> {meadow, wind} << "Desert Wind 4K" << QStringList {"Quiet Meadow"};
    }
    void continueWatchingRemovalTakesTheCardsOwnEntries()
    {
        QFETCH(QList<QVariantMap>, history);
        QFETCH(QString, removed);
        QFETCH(QStringList, left);
        // The timestamps count down from 1000, so the entries keep the order of the list as newest
        // first.
        qint64 at = 1000;
        for (QVariantMap entry : history) {
            entry.insert(QStringLiteral("timestamp"), at--);
            putHistory(entry);
        }
        fixture->writeItems(catalog_kind::movies,
            QList<Movie> {
                movieIn(100003, QStringLiteral("Desert Wind")), movieIn(100050, QStringLiteral("Desert Wind 4K"))});
        // The stored index names both ids as copies of one film, which makes the reused id a real
        // candidate for the removal.
        fixture->writeVariantIndex(
            catalog_kind::movies, {R"({"v":[{"id":100003,"n":"Desert Wind"},{"id":100050,"n":"Desert Wind 4K"}]})"});
        // Waited for before the section exists, so the removal runs with the group known. Without
        // it the reused id would be left alone merely because nothing linked the two.
        QVERIFY(fixture->valueOf(movieSourceVariantIndexProvider(scope())).has_value());
        fixture->valueOf(vodMoviesCatalogRawProvider(scope()));
        fixture->valueOf(vodSeriesCatalogRawProvider(scope()));
        ContinueWatchingSection section;
        section.setServices(services.get());
        // Two cards show that the entries were not folded into one, so each can be removed by
        // itself.
        QTRY_COMPARE(section.cards().size(), 2);
        const int row = rowNamed(section, removed);
        QVERIFY(row >= 0);
        section.remove(row);
        QTRY_COMPARE(section.cards().size(), 1);
        // The history is compared and not just the cards: an entry that lost its card but stayed
        // in the store would come back later.
        QCOMPARE(storedNames(), left);
    }

    // Two playlists of the profile: B (open) and A, each with a show under series id 777 and a
    // film under an id of B's group of "Desert Wind" copies. Each playlist's show is a card of its
    // own, B's copies of the film are one, and removing a card takes its own entries alone (the
    // history push then sends the rest as they are).
    void continueWatchingKeepsEachPlaylistsTitles_data()
    {
        // The second column is the whole history that should be left, newest first, including
        // entries that have no card of their own.
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("left");
        // "Harbour Days - Dawn" goes too, as it is an episode of the same show in the same
        // playlist. "Glass Valley - Pilot" has the same series id 777 but belongs to the other
        // playlist, so it stays.
        QTest::addRow("the open playlist's show")
            << "Harbour Days - Dusk"
            << QStringList {"Desert Wind 4K", "Wind over the Dunes", "Glass Valley - Pilot", "Desert Wind"};
        QTest::addRow("another playlist's show under its series id")
            << "Glass Valley - Pilot"
            << QStringList {"Harbour Days - Dusk", "Desert Wind 4K", "Wind over the Dunes", "Harbour Days - Dawn",
                   "Desert Wind"};
        // "Wind over the Dunes" is the copy 100070 of this film and goes with it. The other
        // playlist's "Desert Wind" stays, although its id and its name both fit the group.
        QTest::addRow("the open playlist's film")
            << "Desert Wind 4K"
            << QStringList {"Harbour Days - Dusk", "Glass Valley - Pilot", "Harbour Days - Dawn", "Desert Wind"};
        QTest::addRow("another playlist's film under an id of the group")
            << "Desert Wind"
            << QStringList {"Harbour Days - Dusk", "Desert Wind 4K", "Wind over the Dunes", "Glass Valley - Pilot",
                   "Harbour Days - Dawn"};
    }
    void continueWatchingKeepsEachPlaylistsTitles()
    {
        QFETCH(QString, removed);
        QFETCH(QStringList, left);
        const Credential open = Credential::fromXtreamInput(
            QStringLiteral("http://panel.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        QVERIFY(usePlaylist(scope(), kViewProfile, open));
        // Entries of the open playlist have to carry exactly this identity. The other playlist
        // needs no credential: any text that differs from it makes a playlist that is not open.
        const QString b = playlistIdentity(open);
        const QString a = QStringLiteral("another playlist");
        // Takes the entry by value, marks it with its playlist and time, and hands the copy back
        // to be stored.
        const auto under = [](QVariantMap entry, const QString &playlist, qint64 at) {
            entry.insert(QStringLiteral("playlist"), playlist);
            entry.insert(QStringLiteral("timestamp"), at);
            return entry;
        };
        const QString series = QStringLiteral("series");
        const QString movie = QStringLiteral("movie");
        // Newest first. B's French copy of the film is written under a name of its own.
        putHistory(under(historyEntry(series, 9002, QStringLiteral("Harbour Days - Dusk"), 0.4, 777), b, 1000));
        // Six entries with times from 1000 down to 995 make four cards. In B the first stands for
        // both episodes of show 777 and this one for both copies of the film; A's two entries each
        // have their own.
        putHistory(under(historyEntry(movie, 100050, QStringLiteral("Desert Wind 4K"), 0.3), b, 999));
        putHistory(under(historyEntry(movie, 100070, QStringLiteral("Wind over the Dunes"), 0.3), b, 998));
        putHistory(under(historyEntry(series, 3001, QStringLiteral("Glass Valley - Pilot"), 0.4, 777), a, 997));
        putHistory(under(historyEntry(series, 9001, QStringLiteral("Harbour Days - Dawn"), 0.4, 777), b, 996));
        putHistory(under(historyEntry(movie, 100003, QStringLiteral("Desert Wind"), 0.4), a, 995));
        // The catalog calls 100070 "FR | Le Vent du Désert" while the history says "Wind over the
        // Dunes". The names do not match, so the playlist and the group are what tie that entry to
        // the film.
        fixture->writeItems(catalog_kind::movies,
            QList<Movie> {movieIn(100003, QStringLiteral("Desert Wind")),
                movieIn(100050, QStringLiteral("Desert Wind 4K")),
                movieIn(100070, QStringLiteral("FR | Le Vent du Désert"))});
        fixture->writeItems(catalog_kind::series, QList<Series> {seriesIn(777, QStringLiteral("Harbour Days"))});
        fixture->writeVariantIndex(catalog_kind::movies,
            {R"({"v":[{"id":100003,"n":"Desert Wind"},{"id":100050,"n":"Desert Wind 4K"},)"
             R"({"id":100070,"n":"FR | Le Vent du Désert"}]})"});
        QVERIFY(fixture->valueOf(movieSourceVariantIndexProvider(scope())).has_value());
        ContinueWatchingSection section;
        section.setServices(services.get());
        const auto names = [&section] {
            QStringList out;
            for (const ContinueWatchingEntry &entry : section.entries())
                out.append(entry.name);
            return out;
        };
        // The extra parentheses keep the commas of the list from being read as further arguments
        // of the macro.
        QTRY_COMPARE(
            names(), (QStringList {"Harbour Days - Dusk", "Desert Wind 4K", "Glass Valley - Pilot", "Desert Wind"}));
        // indexOf would give -1 for an unknown name, but the comparison above has just shown that
        // each name in the table is there.
        section.remove(int(names().indexOf(removed)));
        QTRY_COMPARE(section.cards().size(), 3);
        QCOMPARE(storedNames(), left);
    }

    // One id may hold an entry of each playlist: removing either playlist's card leaves the other
    // playlist's entry under that id.
    void removingACardLeavesAnotherPlaylistsEntryOfItsId_data()
    {
        // Either of the two cards is removed in turn, and the other one's entry must be what is
        // left.
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("left");
        QTest::addRow("the open playlist's film") << "Desert Wind 4K"
                                                  << "Nine";
        QTest::addRow("another playlist's film") << "Nine"
                                                 << "Desert Wind 4K";
    }
    void removingACardLeavesAnotherPlaylistsEntryOfItsId()
    {
        QFETCH(QString, removed);
        QFETCH(QString, left);
        const Credential open = Credential::fromXtreamInput(
            QStringLiteral("http://panel.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        QVERIFY(usePlaylist(scope(), kViewProfile, open));
        const QString movie = QStringLiteral("movie");
        QVariantMap own = historyEntry(movie, 100050, QStringLiteral("Desert Wind 4K"), 0.3);
        own.insert(QStringLiteral("playlist"), playlistIdentity(open));
        own.insert(QStringLiteral("timestamp"), 1000);
        QVariantMap other = historyEntry(movie, 100050, QStringLiteral("Nine"), 0.4);
        other.insert(QStringLiteral("playlist"), QStringLiteral("another playlist"));
        other.insert(QStringLiteral("timestamp"), 999);
        putHistory(own);
        // Both entries have the type movie and the id 100050, so this one is stored under a key
        // written out here, with its playlist after the at sign. Under one key the second put
        // would replace the first and there would be nothing to tell apart.
        testing::CatalogFixtureFiles::box(fixture->storage(), box_names::watchHistory)
            ->putNow(kViewProfile + QStringLiteral("|movie_100050@another playlist"), other);
        fixture->writeItems(catalog_kind::movies, QList<Movie> {movieIn(100050, QStringLiteral("Desert Wind 4K"))});
        ContinueWatchingSection section;
        section.setServices(services.get());
        // Two cards for one id show that the entries are kept apart by playlist before anything is
        // removed.
        QTRY_COMPARE(section.cards().size(), 2);
        const int row = rowNamed(section, removed);
        QVERIFY(row >= 0);
        section.remove(row);
        QTRY_COMPARE(section.cards().size(), 1);
        QCOMPARE(storedNames(), QStringList {left});
    }

    // A card whose title the open playlist lacks plays nothing: a tap says so and offers its
    // removal; its label follows the application's language without a change of the history.
    void aCardNotInThisPlaylistSaysSoAndOffersItsRemoval()
    {
        using namespace testing::reused_ids;
        // The open catalog is playlist B's. The history entry stored below carries an id and a
        // title from before, and B has no film of that title.
        fixture->writeItems(catalog_kind::movies, moviesOfB());
        fixture->writeItems(catalog_kind::series, seriesOfB());
        putHistory(watched(QStringLiteral("movie"), kMeadowId, kMeadow));
        // Declared before the section, so the list outlives it and can take whatever a tap pushes.
        QStringList pushed;
        services->pushRoute = [&pushed](const QString &location) { pushed.append(location); };
        ContinueWatchingSection section;
        section.setServices(services.get());
        fixture->valueOf(vodMoviesCatalogRawProvider(scope()));
        fixture->valueOf(vodSeriesCatalogRawProvider(scope()));
        // Polled because the card can say this only when both catalogs are loaded; until then a
        // missing title could simply be one not read yet.
        QTRY_COMPARE(firstSubtitle(section), QStringLiteral("Not in this playlist"));
        QCOMPARE(firstSubtitleInEachLanguage(section),
            (QStringList {"Absent de cette playlist", "No está en esta lista", "Not in this playlist"}));

        QSignalSpy said(&AppSnackHost::instance(), &AppSnackHost::actionSnackRequested);
        // The tap must not reach the player. What it does instead is seen by the spy: one snack
        // with a message and the label of its action.
        section.play(0);
        QCOMPARE(pushed, QStringList {});
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().at(0).toString(), QStringLiteral("“Quiet Meadow” is not in this playlist."));
        QCOMPARE(said.first().at(1).toString(), QStringLiteral("Remove"));
        // Runs the action offered with that snack, as a tap on Remove would. The one card goes,
        // and the check of the history shows that the entry went too.
        AppSnackHost::instance().runAction();
        QTRY_COMPARE(section.state(), QStringLiteral("empty"));
        QVERIFY(watchHistoryProvider(scope())->entries().isEmpty());
    }

    // The first load of a new playlist failed: the cards cannot be resolved. Each says why, in
    // the application's language, and a tap says it again and offers to load the playlist again.
    void aCardAfterAFailedFirstLoadSaysWhy()
    {
        // The stored catalog does hold the film "Nine". The card still cannot be resolved, because
        // that catalog is the replaced playlist's and not the one that failed to load.
        putHistory(historyEntry(QStringLiteral("movie"), 9, QStringLiteral("Nine"), 0.4));
        fixture->writeItems(catalog_kind::movies, QList<Movie> {movieIn(9, QStringLiteral("Nine"))});
        const Credential other = Credential::fromXtreamInput(
            QStringLiteral("http://other.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        // Marks the stored catalog as no longer valid, so that it does not answer for the new
        // playlist. Without this the card could be resolved by the old copy.
        QVERIFY(runTask(PlaylistState(fixture->storage()).setPlaylistCacheInvalidated(true, kViewProfile)).ok());
        QVERIFY(usePlaylist(scope(), kViewProfile, other));
        fixture->openColdWindow();
        // The failure is reported for the key of the generation open now. The key is read after
        // the change of playlist; one read earlier would name the closed generation.
        fixture->coldWindow()->fail(QStringLiteral("Cannot reach server"), catalogGenerationProvider(scope())->key());
        QStringList pushed;
        services->pushRoute = [&pushed](const QString &location) { pushed.append(location); };
        ContinueWatchingSection section;
        section.setServices(services.get());
        QTRY_COMPARE(firstSubtitle(section), QStringLiteral("Playlist not loaded"));
        QCOMPARE(firstSubtitleInEachLanguage(section),
            (QStringList {"Playlist non chargée", "Lista no cargada", "Playlist not loaded"}));

        QSignalSpy said(&AppSnackHost::instance(), &AppSnackHost::actionSnackRequested);
        // Nothing is pushed here either, but the message and the action differ from a title the
        // playlist lacks: the playlist is at fault, so the offer is Retry and not Remove.
        section.play(0);
        QCOMPARE(pushed, QStringList {});
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().at(0).toString(), QStringLiteral("“Nine” cannot play: the playlist did not load."));
        QCOMPARE(said.first().at(1).toString(), QStringLiteral("Retry"));
    }

    void continueWatchingMenuTarget()
    {
        // The entry has a position of 61000 like all entries made by the helper, but a live
        // channel has nothing to resume, so its menu target carries 0. The episode below keeps its
        // position and the id of its show.
        const QVariantMap live
            = _continueWatchingMenuTarget(_continueWatchingEntry(historyEntry(QStringLiteral("live"), 3, "TV", 0)));
        QCOMPARE(live.value(QStringLiteral("kind")).toString(), QStringLiteral("live"));
        QCOMPARE(live.value(QStringLiteral("lastPositionMs")).toLongLong(), 0);
        const QVariantMap series = _continueWatchingMenuTarget(
            _continueWatchingEntry(historyEntry(QStringLiteral("series"), 30, "Ep", 0.2, 4)));
        QCOMPARE(series.value(QStringLiteral("seriesId")).toLongLong(), 4);
        QCOMPARE(series.value(QStringLiteral("lastPositionMs")).toLongLong(), 61000);
    }

    // The section over the stored history: play pushes the route; removing a series takes
    // every episode of it, then the snack.
    void continueWatchingSection()
    {
        putHistory(historyEntry(QStringLiteral("series"), 501, QStringLiteral("Show S1E1"), 0.2, 50));
        putHistory(historyEntry(QStringLiteral("movie"), 9, QStringLiteral("Nine"), 0.4));
        fixture->writeItems(catalog_kind::movies, QList<Movie> {movieIn(9, QStringLiteral("Nine"))});
        // The show is stored under the entry's full name, "Show S1E1", so that entry and catalog
        // name the same title and the card can play.
        fixture->writeItems(catalog_kind::series, QList<Series> {seriesIn(50, QStringLiteral("Show S1E1"))});
        fixture->valueOf(vodMoviesCatalogRawProvider(scope()));
        fixture->valueOf(vodSeriesCatalogRawProvider(scope()));
        QStringList pushed;
        services->pushRoute = [&pushed](const QString &location) { pushed.append(location); };
        ContinueWatchingSection section;
        section.setServices(services.get());
        QTRY_COMPARE(section.state(), QStringLiteral("rail"));
        QCOMPARE(section.cards().size(), 2);
        // Both entries can be played, so whichever one is in this row must push a player route.
        section.play(1);
        QCOMPARE(pushed.size(), 1);
        QVERIFY(pushed.first().startsWith(u"/player/"));
        // The entries have no timestamps, so the test does not count on their order and looks up
        // which row is the episode.
        const int seriesRow = section.entries().at(0).type == u"series" ? 0 : 1;
        // Made after the tap, so it counts just what the removal says.
        QSignalSpy snacks(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        section.remove(seriesRow);
        QTRY_COMPARE(section.cards().size(), 1);
        QCOMPARE(section.entries().first().type, QStringLiteral("movie"));
        // Exactly one message for the removal.
        QTRY_COMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().first().toString(), QStringLiteral("Removed from Continue watching"));
    }

    // The profile's playlist was replaced by one that reuses the old ids for other titles: a
    // card plays the open playlist's copy of its title, by its own id only when that id still
    // names it, else the copy found by name; a title the playlist lacks says so and asks
    // nothing of the provider. The card's menu acts on the same copy.
    void continueWatchingAfterAPlaylistChange_data()
    {
        using namespace testing::reused_ids;
        // Each row is one entry from the old playlist and what the open one makes of it. A tap can
        // end in three ways: a route, a detail dialog (`detail` is the series id, 0 for none), or
        // neither. `menu` sums up the menu target as kind/id/series id or a
        // dash/extension/playable or unplayable.
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("route");
        QTest::addColumn<qint64>("detail");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("menu");
        const QString movieType = QStringLiteral("movie");
        // The id still names the same film, so the entry's own id is used.
        QTest::addRow("same id, same title")
            << watched(movieType, kLightsId, kLights) << "/player/movie/100002?ext=mkv" << qint64(0) << "40%"
            << "movie/100002/-/mkv/playable";
        // The id now belongs to another film, so the copy is looked up by name. The route and the
        // menu both take the id and the extension of the copy that was found, 200009 and mp4.
        QTest::addRow("same id, another title: the copy found by name")
            << watched(movieType, kHarbourId, kHarbour) << "/player/movie/200009?ext=mp4" << qint64(0) << "40%"
            << "movie/200009/-/mp4/playable";
        // With no copy to act on, the menu keeps the entry's own id but is marked unplayable, and
        // a tap pushes no route.
        QTest::addRow("not in this playlist")
            << watched(movieType, kMeadowId, kMeadow) << "" << qint64(0) << "Not in this playlist"
            << "movie/100003/-/mkv/unplayable";
        // The show is found under a new id, but the episode's old id says nothing about the new
        // show's episodes. So the tap opens the show's detail, and the menu has episode id 0 next
        // to the series id 500.
        QTest::addRow("show under another id: its detail") << valleyPilotOfA() << "" << qint64(kValleyInB) << "40%"
                                                           << "series/0/500/mkv/playable";
        // The show kept its id 301, so the episode's id 3011 is still good and the tap plays it
        // directly.
        QTest::addRow("show under the same id")
            << watched(QStringLiteral("series"), kCoastFirst, kCoast + QStringLiteral(" - Dawn"), 600000, kCoastId)
            << "/player/series/3011?ext=mkv" << qint64(0) << "40%"
            << "series/3011/301/mkv/playable";
    }
    void continueWatchingAfterAPlaylistChange()
    {
        using namespace testing::reused_ids;
        QFETCH(QVariantMap, entry);
        QFETCH(QString, route);
        QFETCH(qint64, detail);
        QFETCH(QString, subtitle);
        QFETCH(QString, menu);
        fixture->writeItems(catalog_kind::movies, moviesOfB());
        fixture->writeItems(catalog_kind::series, seriesOfB());
        putHistory(entry);
        QStringList pushed;
        QList<qint64> details;
        services->pushRoute = [&pushed](const QString &location) { pushed.append(location); };
        // Keeps just the id of the series whose detail would open, which is enough to tell the
        // right show from a wrong one.
        services->showSeriesDetailDialog
            = [&details](const Series &series, const QList<Series> &, int) { details.append(series.seriesId); };
        ContinueWatchingSection section;
        section.setServices(services.get());
        fixture->valueOf(vodMoviesCatalogRawProvider(scope()));
        fixture->valueOf(vodSeriesCatalogRawProvider(scope()));
        // The cards wait for the title index, built off the UI thread.
        QVERIFY(fixture->valueOf(continueWatchingTitlesProvider(scope())));
        QTRY_COMPARE(section.cards().size(), 1);
        // Reads the first card anew at each call, so QTRY_COMPARE sees later updates. It relies on
        // the size check just above, as first() needs a card.
        const auto card = [&section] { return section.cards().first().toMap(); };
        QTRY_COMPARE(card().value(QStringLiteral("subtitle")).toString(), subtitle);
        const QVariantMap target = card().value(QStringLiteral("menuTarget")).toMap();
        // Joins the parts of the menu target that matter into one text to compare with the table.
        // A target without a `playable` key counts as playable, so the missing key must not be
        // read as false.
        const QString shownMenu = QStringList {target.value(QStringLiteral("kind")).toString(),
            target.value(QStringLiteral("id")).toString(),
            target.contains(QStringLiteral("seriesId")) ? target.value(QStringLiteral("seriesId")).toString()
                                                        : QStringLiteral("-"),
            target.value(QStringLiteral("containerExtension")).toString(),
            target.value(QStringLiteral("playable"), true).toBool() ? QStringLiteral("playable")
                                                                    : QStringLiteral("unplayable")}
                                      .join(QLatin1Char('/'));
        QCOMPARE(shownMenu, menu);
        // The menu acts only in the generation the card was resolved in.
        QCOMPARE(target.value(QStringLiteral("catalogKey")).toString(), catalogGenerationProvider(scope())->key());

        section.play(0);
        QCOMPARE(pushed.size(), route.isEmpty() ? 0 : 1);
        if (!route.isEmpty()) {
            // The extension is the first parameter, so the text up to the first ampersand is the
            // path with it, as written in the table. The position is checked on its own below.
            QCOMPARE(pushed.first().section(QLatin1Char('&'), 0, 0), route);
            QCOMPARE(queryOf(pushed.first()).value(QStringLiteral("resume")),
                QString::number(entry.value("lastPositionMs").toLongLong()));
        }
        // Checked for each row: a route and a dialog for the same tap would fail here or above.
        QCOMPARE(details, detail > 0 ? QList<qint64> {detail} : QList<qint64> {});
    }

    // The cards resolve through an index of the open catalog (built on a catalog thread for a
    // large one) that holds the titles of the generation it was read under only: once the
    // playlist was replaced, or another profile opened, it holds nothing until that catalog is
    // there, and no card plays by the closed catalog meanwhile.
    void continueWatchingTitlesFollowTheOpenCatalog_data()
    {
        QTest::addColumn<bool>("anotherProfile");
        QTest::addRow("playlist replaced") << false;
        QTest::addRow("another profile opened") << true;
    }
    void continueWatchingTitlesFollowTheOpenCatalog()
    {
        QFETCH(bool, anotherProfile);
        // 800 films with ids from 1000 on, so that the film at position 5 has the id 1005 used by
        // the entry below.
        const QList<Movie> movies = distinctMovies(800, 1000);
        fixture->writeItems(catalog_kind::movies, movies);
        fixture->writeItems(catalog_kind::series, QList<Series> {seriesIn(50, QStringLiteral("Show"))});
        putHistory(historyEntry(QStringLiteral("movie"), 1005, movies.at(5).name, 0.4));
        ContinueWatchingSection section;
        section.setServices(services.get());
        ContinueWatchingTitlesProvider *titles = continueWatchingTitlesProvider(scope());
        const ContinueWatchingTitles index = fixture->valueOf(titles);
        QVERIFY(index);
        // 800 films and one show: the index holds the titles of both catalogs.
        QCOMPARE(index->size(), 801);
        // The index records the generation it was read under, and this key is what shows below
        // that an index belongs to the closed catalog.
        QCOMPARE(index->generation(), catalogGenerationProvider(scope())->key());
        // Three cases come down to one answer. No card is not playable, a card marked false is
        // not, and a card whose target has no `playable` key is. After the switch the test thus
        // accepts cards that went as well as cards that can no longer play.
        const auto playable = [&section] {
            return !section.cards().isEmpty()
                && section.cards()
                       .first()
                       .toMap()
                       .value(QStringLiteral("menuTarget"))
                       .toMap()
                       .value(QStringLiteral("playable"), true)
                       .toBool();
        };
        QTRY_VERIFY(playable());

        // The two ways a catalog closes. Another profile brings storage entries of its own, of
        // which there are none here; the other way keeps the profile and declares its stored
        // catalog invalid.
        if (anotherProfile)
            activeProfileIdProvider(scope())->activate(QStringLiteral("p2"), fixture->storage());
        else
            QVERIFY(runTask(PlaylistState(fixture->storage()).setPlaylistCacheInvalidated(true, kViewProfile)).ok());
        // A fixed wait and not a polled check, because what is tested is that something does not
        // happen: an index built late from the closed catalog would have time to appear here.
        CatalogViewFixture::settle(150);
        // Loading with nothing held, or the open catalog's own titles (the other profile has none).
        const ContinueWatchingTitles after = titles->hasValue() ? *titles->value() : nullptr;
        // `index` is still held by the test, so its generation can be compared although the
        // provider may have let go of it.
        QVERIFY(!after || after->generation() != index->generation());
        QCOMPARE(after ? after->size() : 0, 0);
        QVERIFY(!playable());
    }

    // At a switch the history holds the closed profile's entries until the open one's is read:
    // the rail makes no card of them meanwhile (against the open profile's catalog), it only
    // lets its cards go.
    void continueWatchingMakesNoCardOfTheClosedProfilesHistory()
    {
        putHistory(historyEntry(QStringLiteral("movie"), 9, QStringLiteral("Nine"), 0.4));
        putHistory(historyEntry(QStringLiteral("series"), 501, QStringLiteral("Show S1E1"), 0.2, 50));
        fixture->writeItems(catalog_kind::movies, QList<Movie> {movieIn(9, QStringLiteral("Nine"))});
        fixture->writeItems(catalog_kind::series, QList<Series> {seriesIn(50, QStringLiteral("Show S1E1"))});
        ContinueWatchingSection section;
        section.setServices(services.get());
        QTRY_COMPARE(section.state(), QStringLiteral("rail"));
        QCOMPARE(section.cards().size(), 2);

        // Notes the number of cards at each change, so a state that lasts for one turn is seen
        // too, where a check at the end would miss it.
        QList<int> shown;
        connect(&section, &ContinueWatchingSection::cardsChanged, &section,
            [&section, &shown] { shown.append(int(section.cards().size())); });
        // The second profile has no history, so its rail has to end up empty.
        activeProfileIdProvider(scope())->activate(QStringLiteral("p2"), fixture->storage());
        QTRY_COMPARE(section.state(), QStringLiteral("empty"));
        // Leaves time for a change that comes after the rail is already empty, such as cards made
        // late from the old history.
        CatalogViewFixture::settle(150);
        // One change, from two cards to none. A second number in the list would mean that the rail
        // was filled or rebuilt from the closed profile's entries on the way.
        QCOMPARE(shown, QList<int> {0});
    }

    // A title sent from a trending card was named by TMDB: under the same id, TMDB's name of the
    // catalog's film counts when TMDB's year and the catalog's agree.
    void continueWatchingTakesTheTmdbNameOfTheSameYear_data()
    {
        QTest::addColumn<QString>("tmdbYear");
        QTest::addColumn<bool>("playable");
        QTest::addRow("same year") << "1988" << true;
        QTest::addRow("another year") << "2004" << false;
    }
    void continueWatchingTakesTheTmdbNameOfTheSameYear()
    {
        QFETCH(QString, tmdbYear);
        QFETCH(bool, playable);
        // The film at position 5 has the id 1005. It gets a French name, the year 1988 and a TMDB
        // id, which is the link to TMDB's other name for it.
        QList<Movie> movies = distinctMovies(20, 1000);
        movies[5].name = QStringLiteral("Le Grand Bleu");
        movies[5].year = QStringLiteral("1988");
        movies[5].tmdbId = 4242;
        fixture->writeItems(catalog_kind::movies, movies);
        fixture->writeItems(catalog_kind::series, QList<Series> {seriesIn(50, QStringLiteral("Show"))});
        // The service's own functions make the cache key and the payload, so the entry stored here
        // has the form the service reads back, and the name can be found without a request.
        const std::shared_ptr<EnrichmentService> enrichment = enrichmentServiceProvider(scope())->service();
        EnrichedContent tmdb;
        tmdb.title = QStringLiteral("The Big Blue");
        tmdb.year = tmdbYear;
        QVERIFY(runTask(TmdbEnrichmentCache(fixture->storage())
                            .setTmdbEnrichment(enrichment->_movieIdCacheKey(4242), enrichment->_cachePayload(tmdb)))
                    .ok());
        // The id is the film's, but "The Big Blue" is not the catalog's name for it. Without
        // TMDB's name this would look like a reused id.
        putHistory(historyEntry(QStringLiteral("movie"), 1005, QStringLiteral("The Big Blue"), 0.4));
        ContinueWatchingSection section;
        section.setServices(services.get());
        QVERIFY(fixture->valueOf(continueWatchingTitlesProvider(scope())));
        // A fixed wait, since a card's first label may already fit one of the rows before TMDB's
        // name has been looked up.
        CatalogViewFixture::settle(150);
        QCOMPARE(section.cards().size(), 1);
        const QString subtitle = section.cards().first().toMap().value(QStringLiteral("subtitle")).toString();
        // The label must say that the title is missing exactly when the years differ: 2004 against
        // the catalog's 1988 means that TMDB's name is not taken for this film.
        QCOMPARE(subtitle == section.tr("Not in this playlist"), !playable);
    }

    // A title with a completed download plays its file (no playlist or network needed); an
    // unfinished download, a file gone, another id, or another playlist's film that reuses the
    // id goes to the stream. The same film saved from another playlist is its file.
    void continueWatchingOffline_data()
    {
        // Each row is one download record set against a history entry with id 9. `recordPlaylist`
        // is empty for a record that names no playlist; the other values are plain texts that
        // stand for two different playlists.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("recordId");
        QTest::addColumn<QString>("recordTitle");
        QTest::addColumn<QString>("recordPlaylist");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("offline");
        const QString nine = QStringLiteral("Nine");
        const QString episode = QStringLiteral("Show - Nine");
        const QString other = QStringLiteral("Harbour Lights");
        QTest::addRow("downloaded movie") << "movie"
                                          << "completed" << qint64(9) << nine << "" << true << true;
        QTest::addRow("downloaded episode") << "series"
                                            << "completed" << qint64(9) << episode << "" << true << true;
        // The titles need not be the same text: the quality mark in "Nine (4K)" does not make it
        // another film.
        QTest::addRow("the open playlist's download") << "movie"
                                                      << "completed" << qint64(9) << "Nine (4K)"
                                                      << "open" << true << true;
        QTest::addRow("this film saved from another playlist")
            << "movie"
            << "completed" << qint64(9) << nine << "elsewhere" << true << true;
        // Same id and a complete file, but the title is another film's, so playing the file would
        // show the wrong film.
        QTest::addRow("another playlist's film under this id")
            << "movie"
            << "completed" << qint64(9) << other << "elsewhere" << true << false;
        QTest::addRow("another playlist's episode under this id")
            << "series"
            << "completed" << qint64(9) << QStringLiteral("Glass Valley - Pilot") << "elsewhere" << true << false;
        QTest::addRow("file gone") << "movie"
                                   << "completed" << qint64(9) << nine << "" << false << false;
        // The file is already there while the download runs, so its presence alone is not enough;
        // the status has to say completed.
        QTest::addRow("still downloading") << "movie"
                                           << "downloading" << qint64(9) << nine << "" << true << false;
        QTest::addRow("another title") << "movie"
                                       << "completed" << qint64(10) << nine << "open" << true << false;
        // A live channel can share its id and name with a download, and still has no file to play.
        QTest::addRow("live") << "live"
                              << "completed" << qint64(9) << nine << "open" << true << false;
    }
    void continueWatchingOffline()
    {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(qint64, recordId);
        QFETCH(QString, recordTitle);
        QFETCH(QString, recordPlaylist);
        QFETCH(bool, fileThere);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("media.mkv"));
        // An empty file will do, as the lookup asks whether the file exists and nothing here plays
        // it. It is closed at the end of this block.
        if (fileThere) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        OfflineDownloadRecord record;
        // Downloads have their own names for the kinds: vod for movies, series_episode for
        // episodes. The live row falls into the second one.
        record.contentKind = type == u"movie" ? QStringLiteral("vod") : QStringLiteral("series_episode");
        record.streamId = recordId;
        record.title = recordTitle;
        // For an empty column the field is left unset, which is not the same as a playlist with an
        // empty name.
        if (!recordPlaylist.isEmpty())
            record.playlistIdentity = recordPlaylist;
        record.status = status;
        record.localPath = path;
        QVariantMap history
            = historyEntry(type, 9, type == u"series" ? QStringLiteral("Show - Nine") : QStringLiteral("Nine"), 0.4);
        const ContinueWatchingEntry entry = _continueWatchingEntry(history);
        const std::optional<OfflinePlaybackArgs> args = _continueWatchingOfflineArgs(entry, {record});
        // Compares with the `offline` column of the current row, so the rows that expect no file
        // are settled here and skip the checks below.
        QTEST(args.has_value(), "offline");
        if (args) {
            QCOMPARE(args->localPath(), path);
            QCOMPARE(args->type(), type);
            // The arguments carry the entry's id and its position, so the file resumes where the
            // stream was left.
            QCOMPARE(args->streamId(), 9);
            QCOMPARE(args->resumeMs(), 61000);
        }
    }

    // The section reads the open profile's downloads: the card of a downloaded movie opens the
    // file, not the route that needs a playlist; the card of a film that reuses the id of
    // another playlist's download plays its own stream.
    void continueWatchingSectionPlaysTheFile_data()
    {
        // The record comes from another playlist in both rows, so its title alone decides whether
        // it is the card's film.
        QTest::addColumn<QString>("recordTitle");
        QTest::addColumn<bool>("offline");
        QTest::addRow("its own download") << "Nine" << true;
        QTest::addRow("another playlist's film under its id") << "Harbour Lights" << false;
    }
    void continueWatchingSectionPlaysTheFile()
    {
        QFETCH(QString, recordTitle);
        QFETCH(bool, offline);
        // The section finds the file through the stored record under the application's own media
        // folder, not a temporary directory, so the test removes it at the end.
        const QString path = defaultOfflineMediaRootPath() + QStringLiteral("/vod_9.mkv");
        QVERIFY(QDir().mkpath(defaultOfflineMediaRootPath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        OfflineDownloadRecord record;
        record.contentKind = QStringLiteral("vod");
        record.streamId = 9;
        record.title = recordTitle;
        record.playlistIdentity = QStringLiteral("another playlist");
        record.status = QStringLiteral("completed");
        record.localPath = path;
        // Stored before the section is made, under the profile that is open, as the section reads
        // that profile's downloads.
        QVERIFY(
            runTask(OfflineDownloadRepository(fixture->storage()).put(kViewProfile, record.innerKey(), record)).ok());
        putHistory(historyEntry(QStringLiteral("movie"), 9, QStringLiteral("Nine"), 0.4));
        fixture->writeItems(catalog_kind::movies, QList<Movie> {movieIn(9, QStringLiteral("Nine"))});
        fixture->valueOf(vodMoviesCatalogRawProvider(scope()));
        fixture->valueOf(vodSeriesCatalogRawProvider(scope()));
        QStringList pushed;
        QList<OfflinePlaybackArgs> played;
        // The two ways to play are recorded apart, so the checks can ask for exactly one of them.
        services->pushRoute = [&pushed](const QString &location) { pushed.append(location); };
        services->playOffline = [&played](const OfflinePlaybackArgs &args) { played.append(args); };
        ContinueWatchingSection section;
        section.setServices(services.get());
        QTRY_COMPARE(section.state(), QStringLiteral("rail"));
        // 40% is the entry's progress of 0.4. A share in place of a notice shows that the card was
        // resolved in the catalog, so the tap below is ready to play.
        QTRY_COMPARE(
            section.cards().first().toMap().value(QStringLiteral("subtitle")).toString(), QStringLiteral("40%"));
        // The records are read by the time the viewer can click, not from the click on.
        const auto downloadsRead = [this] {
            // Looked up in the scope by name, and possibly not there yet, hence the check for
            // null. Waiting before the tap for the one stored record shows that the section reads
            // the downloads by itself.
            const auto *downloads
                = qobject_cast<OfflineDownloadsNotifier *>(scope().find(QStringLiteral("offlineDownloadsProvider")));
            return downloads && downloads->state().size() == 1;
        };
        QTRY_VERIFY(downloadsRead());
        section.play(0);
        // One file or one route, never both: the first row plays the file, and the second pushes
        // the route of the card's own stream.
        QCOMPARE(played.size(), offline ? 1 : 0);
        QCOMPARE(pushed.size(), offline ? 0 : 1);
        if (offline)
            QCOMPARE(played.first().localPath(), path);
        else
            QVERIFY(pushed.first().startsWith(QStringLiteral("/player/movie/9?")));
        QFile::remove(path);
    }

    // Two playlists reuse id 9: "Nine" in the one an entry was watched under, "Harbour Lights"
    // in the open one. A card plays a download of its own title under its own playlist only,
    // never the open playlist's download of the id, also on a card the catalog does not hold.
    void continueWatchingPlaysTheEntrysPlaylistsFile_data()
    {
        QTest::addColumn<QString>("recordPlaylist"); // "entry's" or "open"
        QTest::addColumn<QString>("recordTitle");
        QTest::addColumn<bool>("offline");
        QTest::addRow("the open playlist's film under the entry's id") << "open"
                                                                       << "Harbour Lights" << false;
        QTest::addRow("the entry's own download") << "entry's"
                                                  << "Nine" << true;
    }
    void continueWatchingPlaysTheEntrysPlaylistsFile()
    {
        QFETCH(QString, recordPlaylist);
        QFETCH(QString, recordTitle);
        QFETCH(bool, offline);
        // The playlist the entry was watched under is not open and has no credential here; it just
        // has to differ from the open one's identity.
        const QString watchedUnder = QStringLiteral("playlist of the entry");
        const Credential credential = Credential::fromXtreamInput(
            QStringLiteral("http://panel-b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        QVERIFY(usePlaylist(scope(), kViewProfile, credential));
        // Downloads are marked with offlinePlaylistIdentity, while the history tests above use
        // playlistIdentity, so a record has to be made with this one to count as the open
        // playlist's.
        const QString open = offlinePlaylistIdentity(credential);
        // Another file name than in the test before, so that neither test finds the other's file.
        const QString path = defaultOfflineMediaRootPath() + QStringLiteral("/vod_9-test.mkv");
        QVERIFY(QDir().mkpath(defaultOfflineMediaRootPath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        OfflineDownloadRecord record;
        record.contentKind = QStringLiteral("vod");
        record.streamId = 9;
        record.title = recordTitle;
        record.playlistIdentity = recordPlaylist == u"open" ? open : watchedUnder;
        record.status = QStringLiteral("completed");
        record.localPath = path;
        QVERIFY(
            runTask(OfflineDownloadRepository(fixture->storage()).put(kViewProfile, record.innerKey(), record)).ok());
        QVariantMap entry = historyEntry(QStringLiteral("movie"), 9, QStringLiteral("Nine"), 0.4);
        entry.insert(QStringLiteral("playlist"), watchedUnder);
        putHistory(entry);
        // In the open playlist id 9 is "Harbour Lights" and there is no "Nine", so the card has no
        // stream of its own title. In the second row it can still play, from its own file.
        fixture->writeItems(catalog_kind::movies, QList<Movie> {movieIn(9, QStringLiteral("Harbour Lights"))});
        fixture->valueOf(vodMoviesCatalogRawProvider(scope()));
        fixture->valueOf(vodSeriesCatalogRawProvider(scope()));
        QStringList pushed;
        QList<OfflinePlaybackArgs> played;
        services->pushRoute = [&pushed](const QString &location) { pushed.append(location); };
        services->playOffline = [&played](const OfflinePlaybackArgs &args) { played.append(args); };
        ContinueWatchingSection section;
        section.setServices(services.get());
        QTRY_COMPARE(section.state(), QStringLiteral("rail"));
        const auto downloadsRead = [this] {
            const auto *downloads
                = qobject_cast<OfflineDownloadsNotifier *>(scope().find(QStringLiteral("offlineDownloadsProvider")));
            return downloads && downloads->state().size() == 1;
        };
        QTRY_VERIFY(downloadsRead());
        section.play(0);
        // The record of the open playlist has the entry's id and a complete file, and must still
        // not be played for "Nine".
        QCOMPARE(played.size(), offline ? 1 : 0);
        if (offline)
            QCOMPARE(played.first().localPath(), path);
        QFile::remove(path);
    }

    // The numbers of fresh and stored shows differ in each row that has a rail, so the number of
    // cards tells which list was taken.
    void trendingSeriesFreshElseCached_data()
    {
        QTest::addColumn<int>("fresh");
        QTest::addColumn<int>("cached");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("cards");
        QTest::addRow("fresh") << 20 << 3 << "rail" << kTrendingSeriesCards;
        // A fresh answer that is empty counts as nothing to show, and the three stored shows take
        // its place. The section is empty only if both lists are.
        QTest::addRow("fresh empty, cached") << 0 << 3 << "rail" << 3;
        QTest::addRow("nothing") << 0 << 0 << "empty" << 0;
    }
    void trendingSeriesFreshElseCached()
    {
        QFETCH(int, fresh);
        QFETCH(int, cached);
        QFETCH(QString, state);
        QFETCH(int, cards);
        // Makes `count` matched pairs with ids from 1 up, each joining a TMDB show to a catalog
        // series of the same id and name. The fresh and stored lists overlap on purpose: just
        // their lengths differ.
        const auto shows = [](int count) {
            QList<MatchedTrendingShow> out;
            for (int i = 0; i < count; ++i) {
                TmdbShow show;
                show.id = i + 1;
                show.name = QStringLiteral("Show %1").arg(i);
                show.posterPath = QStringLiteral("/p%1.jpg").arg(i);
                out.append({show, seriesIn(i + 1, show.name)});
            }
            return out;
        };
        const QList<MatchedTrendingShow> freshList = shows(fresh);
        const QList<MatchedTrendingShow> cachedList = shows(cached);
        // Both providers are replaced before the section exists, so it never reads real trending
        // data. Each lambda has its own copy of its list, as it runs after this statement is over.
        scope().override(trending_keys::matchedShows,
            new MatchedTrendingShowsProvider(
                [freshList](ViewRun) -> QCoro::Task<QList<MatchedTrendingShow>> { co_return freshList; }));
        scope().override(trending_keys::cachedShows,
            new MatchedTrendingShowsProvider(
                [cachedList](ViewRun) -> QCoro::Task<QList<MatchedTrendingShow>> { co_return cachedList; }));
        TrendingSeriesSection section;
        section.setServices(services.get());
        QTRY_COMPARE(section.state(), state);
        // 20 fresh shows are more than the rail takes, so the first row also checks the limit.
        QCOMPARE(section.cards().size(), cards);
    }

    // A switch of profile whose next profile has its stored rows at hand: the closed profile's
    // rails go in the turn the switch lets go of them, and the next profile's are made in a
    // turn of their own (making rails is the longest work of a switch); the section never
    // shows the closed profile's rows again.
    void genreRowsOfTheNextProfileComeInALaterTurn()
    {
        FakeClock clock;
        // Sets up the release of the catalog's lists on a change of profile, which is what empties
        // the rails in this test and in the next one.
        releaseCatalogListsOnProfileSwitch(scope(), clock);
        const auto row = [](const QString &label, qint64 id) {
            HomeTitleRow out;
            out.label = label;
            out.movies = {movieIn(id, label + QStringLiteral(" film"))};
            return out;
        };
        // The fresh rows reload for ever under another profile; the stored copy answers at once.
        const auto rows = [this](QList<HomeTitleRow> first, QList<HomeTitleRow> next, bool nextLoads) {
            // The scope is the provider's parent and frees it. The lists are captured by value,
            // because the provider computes again after the switch.
            auto *provider = new ProviderRailSources::Rows(
                [this, first, next, nextLoads](ViewRun run) -> QCoro::Task<QList<HomeTitleRow>> {
                    ActiveProfileIdNotifier *profile = activeProfileIdProvider(scope());
                    // Watching the profile makes the provider run again when it changes. The state
                    // read below then belongs to the profile now open.
                    run.watch(profile, &ActiveProfileIdNotifier::changed);
                    if (profile->state() == kViewProfile)
                        co_return first;
                    // Leaves the provider loading with no new value, like a request that does not
                    // come back. For the fresh rows `next` is therefore not used.
                    if (nextLoads)
                        throw StayLoading {};
                    co_return next;
                },
                &scope());
            return provider;
        };
        // For the first profile the fresh list has two rows and the stored one has one. For the
        // next profile the fresh rows never come, and the stored copy gives Comedy.
        auto *fresh = rows({row(QStringLiteral("Drama"), 1), row(QStringLiteral("Crime"), 2)}, {}, true);
        auto *stored = rows({row(QStringLiteral("Drama"), 1)}, {row(QStringLiteral("Comedy"), 7)}, false);
        scope().override(kHomeRailSourcesKey, new ProviderRailSources(fresh, stored, &scope()));
        HomeTitleRowsSection genres;
        genres.setServices(services.get());
        const auto labels = [&genres] {
            QStringList out;
            for (const QVariant &row : genres.rows())
                out.append(row.toMap().value(QStringLiteral("title")).toString());
            return out;
        };
        // Two rows mean that the fresh list is shown, as the stored one has only Drama.
        QTRY_COMPARE(labels().size(), 2);
        // Takes the titles at each change, joined by commas. A change to no rows is written as an
        // empty string, so that it counts as well.
        QStringList shown;
        connect(&genres, &HomeTitleRowsSection::rowsChanged, this, [&] { shown.append(labels().join(u',')); });

        activeProfileIdProvider(scope())->activate(QStringLiteral("p2"), fixture->storage());
        // The turn that lets go of the closed profile's values.
        QCoreApplication::sendPostedEvents();
        // Checked before the event loop runs again: the old rows are gone and the section says
        // loading. The next profile's rows are not there yet, although their stored copy answers
        // at once.
        QVERIFY(genres.rows().isEmpty());
        QCOMPARE(genres.state(), QStringLiteral("loading"));
        QTRY_COMPARE(labels(), QStringList {QStringLiteral("Because you like Comedy movies")});
        QCOMPARE(genres.state(), QStringLiteral("rail"));
        // Two changes in all, first to nothing and then to Comedy. A Drama title in between would
        // be the closed profile's stored row, shown once the fresh ones were gone.
        QCOMPARE(shown, (QStringList {QString(), QStringLiteral("Because you like Comedy movies")}));
    }

    // A switch of profile lets go of the fresh and the stored rows in one turn: the section
    // shows loading from that turn, in one change of its cards, and never the closed profile's
    // stored rows in between (each change made the rail's cards again).
    void trendingSeriesGoInOneChangeOnASwitch()
    {
        FakeClock clock;
        releaseCatalogListsOnProfileSwitch(scope(), clock);
        // Replaces one of the two trending lists by a provider that has `count` shows for the
        // first profile and stays loading for any other. Neither list ever answers for "p2", so
        // the section has nothing to move on to.
        const auto perProfile = [this](const QString &key, int count) {
            scope().override(key,
                new MatchedTrendingShowsProvider([this, count](ViewRun run) -> QCoro::Task<QList<MatchedTrendingShow>> {
                    ActiveProfileIdNotifier *profile = activeProfileIdProvider(scope());
                    // The watch is what makes the provider run again on the switch; without it the
                    // old shows would stay its value.
                    run.watch(profile, &ActiveProfileIdNotifier::changed);
                    if (profile->state() != kViewProfile)
                        throw StayLoading {};
                    QList<MatchedTrendingShow> out;
                    for (int i = 0; i < count; ++i) {
                        TmdbShow show;
                        show.id = i + 1;
                        show.name = QStringLiteral("Show %1").arg(i);
                        out.append({show, seriesIn(i + 1, show.name)});
                    }
                    co_return out;
                }));
        };
        // Five fresh and three stored shows: the number of cards tells which list the section
        // shows at a given time.
        perProfile(trending_keys::matchedShows, 5);
        perProfile(trending_keys::cachedShows, 3);
        TrendingSeriesSection section;
        section.setServices(services.get());
        QTRY_COMPARE(section.cards().size(), 5);
        // Made once the five cards are up, so that the changes of the first load are not counted.
        QSignalSpy changed(&section, &TrendingSeriesSection::cardsChanged);

        activeProfileIdProvider(scope())->activate(QStringLiteral("p2"), fixture->storage());
        // Lets the event loop run. Both lists go on loading, so the state below is where the
        // section stays and not a moment on the way.
        QTest::qWait(20);
        QCOMPARE(section.state(), QStringLiteral("loading"));
        QVERIFY(section.cards().isEmpty());
        // Letting go of the fresh list first would go from 5 cards to the 3 stored ones and then
        // to 0, two changes. One change means that both lists went together.
        QCOMPARE(changed.count(), 1);
    }
};

// Supplies main with an application object, which the timers and posted events of these tests
// need. The class is declared in a .cpp file, so its generated meta-object code has to be included
// below; without it the slots could not be found and the program would not link.
QTEST_MAIN(HomeRailsTest)
#include "tst_home_rails.moc"
