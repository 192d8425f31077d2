// The AI search screen in the real application against the stand-ins: the top bar's entry opens
// it on its showcase; an example fills the prompt without searching; stop brings the showcase
// back at once; a prompt shows its progress, then the catalog's titles in the movies and series
// sections, and a tile opens its detail; the 429s and the unavailable service show their
// messages; Escape and the back arrow leave, and coming back shows the last outcome under an
// empty prompt.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/storage/local_storage.h"
#include "shared/router/app_router.h"
#include "test_paths.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// Runs the real application in-process and drives its window by item names, with local servers in
// place of the account service, the Xtream provider and TMDB. The setup signs in and saves the
// playlist once, and the tests then share that one running application. Qt Test runs them in the
// order they are declared, and each starts from what the one before it left: the open screen, the
// prompt text and the last outcome. A test moved or run alone can therefore miss its starting
// point.
class AiSearchGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({4, 8, 2, 20261215})};
    TmdbStandIn m_tmdb;
    // Passed to the application at launch. The directory is deleted with this object, which
    // happens after cleanupTestCase has stopped the application.
    QTemporaryDir m_home;

    QQuickWindow *window() const { return appRuntime().window; }
    // Gives null when no such item exists, which is how the tests check that something has left
    // the screen. With prefix set, the name only has to start with the given text.
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    bool type(const QString &field, const QString &text) { return typeIntoAppItem(field, text); }
    QString location() const { return appRuntime().bootstrap->router()->location(); }
    // A missing field gives a marker text instead of an empty string, so a comparison with an
    // empty prompt cannot pass just because the screen is gone.
    QString fieldText() const
    {
        QQuickItem *field = find(QStringLiteral("aiSearchField"));
        return field ? field->property("text").toString() : QStringLiteral("<no field>");
    }
    // Empty while no status message exists, so a polling comparison keeps waiting until the
    // message appears.
    QString statusTitle() const
    {
        QQuickItem *status = find(QStringLiteral("aiSearchStatusMessage"));
        return status ? status->property("title").toString() : QString();
    }
    // A failed check here returns from this helper only: the test is marked as failed, but the
    // calling slot goes on.
    void shoot(const QString &name) const
    {
        QDir().mkpath(binaryPath(u"/screenshots"));
        const QImage image = window()->grabWindow();
        QVERIFY(!image.isNull());
        image.save(binaryPath(u"/screenshots/") + name + QStringLiteral(".png"));
    }
    // Types the prompt into the emptied field and presses Enter.
    void ask(const QString &prompt)
    {
        QQuickItem *field = find(QStringLiteral("aiSearchField"));
        QVERIFY(field);
        // Earlier tests leave text behind, such as "a slow answer" after the stop. Without this
        // the prompt could be added to it, and the later exact comparisons of the field text would
        // fail.
        field->setProperty("text", QString());
        QVERIFY(type(QStringLiteral("aiSearchField"), prompt));
        // The key goes to the window and from there to the item with active focus, so the field
        // must still have the focus after the typing.
        QTest::keyClick(window(), Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_account.listen());
        QVERIFY(m_xtream.listen());
        m_account.setSuggestionPool(AccountStandIn::suggestionPoolFrom(m_xtream.catalog(), 40));
        m_tmdb.addCatalog(m_xtream.catalog());
        QVERIFY(m_tmdb.listen());
        QVERIFY(launchAppInProcess(m_home, standInEnvLines(m_account.baseUrl(), m_tmdb.baseUrl())));
        window()->resize(1280, 800);

        // Signed in on the demo profile with the Xtream playlist.
        QVERIFY(type(QStringLiteral("emailField"), QString::fromLatin1(AccountStandIn::kDemoEmail)));
        QVERIFY(type(QStringLiteral("passwordField"), QString::fromLatin1(AccountStandIn::kDemoPassword)));
        QVERIFY(click(QStringLiteral("primaryButton")));
        QVERIFY(click(QStringLiteral("profileCircle_") + QString::fromLatin1(AccountStandIn::kDemoProfileId)));
        QVERIFY(click(QStringLiteral("avatarButton"), false, 30000));
        QVERIFY(click(QStringLiteral("drawerManage")));
        QVERIFY(click(QStringLiteral("actionPlaylist")));
        QVERIFY(type(QStringLiteral("providerServerField"), m_xtream.serverUrl()));
        QVERIFY(type(QStringLiteral("providerUsernameField"), m_xtream.username()));
        QVERIFY(type(QStringLiteral("providerPasswordField"), m_xtream.password()));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        // The dialog closes only after the save has gone through, which may take long, hence the
        // 90 seconds. The back button is clicked after that.
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 90000);
        QVERIFY(click(QStringLiteral("profilesBack")));
    }

    void cleanupTestCase()
    {
        // The application stops first, so that nothing in it still uses the shared store when that
        // is closed.
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void entryOpensTheShowcase()
    {
        QVERIFY(click(QStringLiteral("aiSearchButton")));
        QTRY_VERIFY(find(QStringLiteral("aiSearchScreen")));
        QCOMPARE(location(), QStringLiteral("/ai-search"));
        QTRY_VERIFY(find(QStringLiteral("aiSearchShowcase")));
        QVERIFY(find(QStringLiteral("aiSearchExample3")));
        // The clear button is there only while the field holds text: absent here, clicked once the
        // example has filled the prompt, and gone again after the click.
        QVERIFY(!find(QStringLiteral("aiSearchClear")));

        // An example only fills the prompt, caret at the end.
        QVERIFY(click(QStringLiteral("aiSearchExample0")));
        QTRY_COMPARE(fieldText(), QStringLiteral("A psychological thriller from the 90s"));
        QQuickItem *field = find(QStringLiteral("aiSearchField"));
        // The example has 37 characters, so the caret must stand at 37.
        QCOMPARE(field->property("cursorPosition").toInt(), fieldText().size());
        QVERIFY(field->hasActiveFocus());
        // The showcase still being there shows that the click on the example started no search.
        QVERIFY(find(QStringLiteral("aiSearchShowcase")));
        shoot(QStringLiteral("ai_search_showcase"));

        // Clear empties the field and leaves the showcase.
        QVERIFY(click(QStringLiteral("aiSearchClear")));
        QTRY_COMPARE(fieldText(), QString());
        QTRY_VERIFY(!find(QStringLiteral("aiSearchClear")));

        // Pasting 600 characters leaves the first 500.
        field->setProperty("text", QString(600, QLatin1Char('x')));
        // Compared without polling, so the cut to 500 and the caret's move must both happen within
        // the property write itself.
        QCOMPARE(fieldText().size(), 500);
        QCOMPARE(field->property("cursorPosition").toInt(), 500);
        field->setProperty("text", QString());

        // Enter on blanks does nothing.
        QVERIFY(type(QStringLiteral("aiSearchField"), QStringLiteral("   ")));
        QTest::keyClick(window(), Qt::Key_Return);
        // That nothing happens cannot be polled for, so a wrongly started search gets 100 ms to
        // replace the showcase.
        QTest::qWait(100);
        QVERIFY(find(QStringLiteral("aiSearchShowcase")));
    }

    void stopBringsBackTheShowcase()
    {
        FaultSwitch slow;
        // Three seconds keep the request open long enough for the stop to be clicked while the
        // search is still running.
        slow.delayMs = 3000;
        m_account.script(QStringLiteral("POST /ai/suggestions"), slow);
        ask(QStringLiteral("a slow answer"));
        QTRY_VERIFY(find(QStringLiteral("aiSearchStopSquare")));
        // The submit button doubles as the stop button while a search runs, which the square
        // checked above shows.
        QVERIFY(click(QStringLiteral("aiSearchSubmit")));
        QTRY_VERIFY(find(QStringLiteral("aiSearchShowcase")));
        QVERIFY(!find(QStringLiteral("aiSearchLoadingLabel")));
        // Stopping keeps the prompt and unlocks the field, so the same text can be edited and sent
        // again.
        QCOMPARE(fieldText(), QStringLiteral("a slow answer"));
        QCOMPARE(find(QStringLiteral("aiSearchField"))->property("readOnly").toBool(), false);
        // Takes the delay away again, so that it does not slow the requests of later tests.
        m_account.script(QStringLiteral("POST /ai/suggestions"), std::nullopt);
    }

    void promptListsCatalogTitles()
    {
        // The stand-in answers slowly enough for the progress to show.
        FaultSwitch slow;
        slow.delayMs = 700;
        m_account.script(QStringLiteral("POST /ai/suggestions"), slow);
        ask(QStringLiteral("something to watch tonight"));
        QTRY_VERIFY(find(QStringLiteral("aiSearchLoadingLabel")));
        QVERIFY(find(QStringLiteral("aiSearchStopSquare")));
        // The field is locked during the search, so the text shown stays the prompt that was sent.
        QCOMPARE(find(QStringLiteral("aiSearchField"))->property("readOnly").toBool(), true);
        shoot(QStringLiteral("ai_search_loading"));

        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("aiSearchResults")), 20000);
        m_account.script(QStringLiteral("POST /ai/suggestions"), std::nullopt);
        // The answer may hold only movies or only series, so one kind of tile is enough, and a
        // section's header is required only if that section has tiles.
        QVERIFY(find(QStringLiteral("ai-movie-"), true) || find(QStringLiteral("ai-series-"), true));
        if (find(QStringLiteral("ai-movie-"), true))
            QVERIFY(find(QStringLiteral("aiSearchMoviesHeader")));
        if (find(QStringLiteral("ai-series-"), true))
            QVERIFY(find(QStringLiteral("aiSearchSeriesHeader")));
        QCOMPARE(fieldText(), QStringLiteral("something to watch tonight"));
        QCOMPARE(find(QStringLiteral("aiSearchField"))->property("readOnly").toBool(), false);
        QTest::qWait(300);
        shoot(QStringLiteral("ai_search_results"));

        // A tile opens its detail.
        const bool movie = find(QStringLiteral("ai-movie-"), true) != nullptr;
        QVERIFY(click(movie ? QStringLiteral("ai-movie-") : QStringLiteral("ai-series-"), true));
        QTRY_VERIFY(find(movie ? QStringLiteral("vodDetailDialog") : QStringLiteral("seriesDetailDialog")));
        // Escape closes just the dialog here; the checks below make sure the screen and its
        // results are still underneath.
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!find(movie ? QStringLiteral("vodDetailDialog") : QStringLiteral("seriesDetailDialog")));
        QVERIFY(find(QStringLiteral("aiSearchScreen")));
        QVERIFY(find(QStringLiteral("aiSearchResults")));
    }

    void failuresShowTheirMessages_data()
    {
        QTest::addColumn<int>("unavailable");
        QTest::addColumn<QString>("quotaScope");
        QTest::addColumn<QString>("title");
        QTest::addRow("quota of the minute")
            << 0 << QStringLiteral("minute") << QStringLiteral("Too many searches in a row. Give it a moment.");
        QTest::addRow("quota of the day")
            << 0 << QStringLiteral("day")
            << QStringLiteral("You have used all of today's searches. They come back tomorrow.");
        // This row has to stay last: its message is the outcome that
        // backLeavesAndReturnShowsTheOutcome expects to find again.
        QTest::addRow("unavailable") << 503 << QString() << QStringLiteral("AI search is unavailable right now");
    }

    void failuresShowTheirMessages()
    {
        QFETCH(int, unavailable);
        QFETCH(QString, quotaScope);
        QFETCH(QString, title);
        // A failed check leaves the slot before the clearing at its end, so the switches are also
        // reset here, before the next row sets its own.
        m_account.clearAiFailures();
        if (unavailable)
            m_account.setAiUnavailable(unavailable);
        else
            m_account.setAiQuotaExceeded(quotaScope, 30);
        ask(QStringLiteral("a comedy"));
        // The previous row's message can still be on screen at first, so the title is polled until
        // it changes to the expected one.
        QTRY_COMPARE_WITH_TIMEOUT(statusTitle(), title, 10000);
        QVERIFY(!find(QStringLiteral("aiSearchResults")));
        if (quotaScope == QLatin1String("minute"))
            shoot(QStringLiteral("ai_search_quota"));
        m_account.clearAiFailures();
    }

    void backLeavesAndReturnShowsTheOutcome()
    {
        // Escape from the field leaves the screen for the shell below.
        QVERIFY(click(QStringLiteral("aiSearchField")));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!find(QStringLiteral("aiSearchScreen")));
        QVERIFY(location() != QStringLiteral("/ai-search"));

        // Back on the screen: the last outcome under an empty prompt.
        QVERIFY(click(QStringLiteral("aiSearchButton")));
        QTRY_VERIFY(find(QStringLiteral("aiSearchScreen")));
        // The last prompt sent was "a comedy". Its text is not restored on return, only the
        // outcome it led to.
        QCOMPARE(fieldText(), QString());
        QTRY_COMPARE(statusTitle(), QStringLiteral("AI search is unavailable right now"));

        // The back arrow leaves too.
        QVERIFY(click(QStringLiteral("aiSearchBack")));
        QTRY_VERIFY(!find(QStringLiteral("aiSearchScreen")));
    }
};

QTEST_MAIN(AiSearchGuiTest)
#include "tst_gui_ai_search.moc"
