// A series detail in the real application against the stand-ins: a generated catalog whose
// shows come in several copies, TMDB knowing them. The dialog shows the banner, the cast and,
// once scrolled into view, the recommendations.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/storage/local_storage.h"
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

class SeriesDetailSectionsGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 10, 40, 20261214})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;

    QQuickWindow *window() const { return appRuntime().window; }
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    bool type(const QString &field, const QString &text) { return typeIntoAppItem(field, text); }
    // Any item of that name, shown or not (images under a rounded clip are drawn through a holder).
    static QQuickItem *anyItem(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = anyItem(child, name))
                return found;
        }
        return nullptr;
    }
    void scrollBodyToEnd()
    {
        if (QQuickItem *body = find(QStringLiteral("seriesDetailScrollableInfo"))) {
            const double end = body->property("contentHeight").toDouble() - body->height();
            body->setProperty("contentY", std::max(0.0, end));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_account.listen());
        QVERIFY(m_xtream.listen());
        m_tmdb.addCatalog(m_xtream.catalog());
        QVERIFY(m_tmdb.listen());
        const QByteArray tmdb = m_tmdb.baseUrl().toString().toUtf8();
        QVERIFY(launchAppInProcess(m_home,
            "ORVANEL_BACKEND_URL=" + m_account.baseUrl().toString().toUtf8() + "\nTMDB_API_URL=" + tmdb
                + "\nTMDB_IMAGE_URL=" + tmdb + "\n"));
        appRuntime().window->resize(1280, 800);
    }

    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void aSeriesDetailShowsItsSections()
    {
        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_xtream));
        QVERIFY(click(QStringLiteral("profilesBack")));

        // The Series tab opens on its discovery rails; open a show.
        QVERIFY(click(QStringLiteral("tab3")));
        QVERIFY(click(QStringLiteral("seriesDiscoveryCard_"), true, 60000));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("seriesDetailBody")), 20000);

        // The banner band holds a picture, the cast its TMDB actors.
        QTRY_VERIFY_WITH_TIMEOUT(
            anyItem(window()->contentItem(), QStringLiteral("seriesDetailBanner"))->property("status").toInt() == 1,
            20000);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("seriesDetailCastList")), 20000);
        QVERIFY(find(QStringLiteral("seriesDetailCastList"))->property("count").toInt() > 0);

        // Scrolled to the end: the recommendations.
        QTRY_VERIFY_WITH_TIMEOUT(
            (scrollBodyToEnd(), find(QStringLiteral("seriesDetailRecommendations")) != nullptr), 30000);
        QTest::qWait(500);
        QDir().mkpath(orvanel::testing::binaryPath(u"/screenshots"));
        window()->grabWindow().save(orvanel::testing::binaryPath(u"/screenshots/series_detail_sections_app.png"));
    }
};

QTEST_MAIN(SeriesDetailSectionsGuiTest)
#include "tst_gui_series_detail_sections.moc"
