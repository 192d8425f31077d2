// A series detail in the real application against the stand-ins: a generated catalog whose
// shows come in several copies, TMDB knowing them. The dialog shows the banner, the cast and,
// once scrolled into view, the recommendations; a show in several copies under one TMDB id
// lists the others as other sources.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/models/series.h"
#include "core/storage/local_storage.h"
#include "core/utils/json.h"
#include "shared/detail/series_detail_services.h"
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
    void initTestCase() { QVERIFY(launchAppWithStandIns(m_home, m_account, m_xtream, m_tmdb)); }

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
        QVERIFY(openAppCard(QStringLiteral("seriesDiscoveryCard_"), true, QStringLiteral("seriesDetailDialog")));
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
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("seriesDetailDialog")), 10000);
    }

    // A show the provider lists three times or more under one TMDB id (French and English
    // copies in their own categories): its detail shows TMDB's backdrop, the cast, the
    // recommendations and the other copies as other sources.
    void aShowInSeveralCopiesListsItsOtherSources()
    {
        QMap<qint64, QList<const CatalogEntry *>> copiesByTmdb;
        for (const CatalogEntry &entry : m_xtream.catalog().series) {
            const qint64 tmdb = json::string(json::member(*json::parse(entry.json), "tmdb")).toLongLong();
            if (tmdb > 0)
                copiesByTmdb[tmdb].append(&entry);
        }
        const CatalogEntry *shown = nullptr;
        QSet<QString> categories;
        for (const auto &copies : std::as_const(copiesByTmdb)) {
            categories.clear();
            for (const CatalogEntry *copy : copies)
                categories.insert(copy->categoryId);
            if (copies.size() >= 3 && categories.size() >= 2) {
                shown = copies.first();
                break;
            }
        }
        QVERIFY2(shown, "the generated catalog holds no show in three copies under one TMDB id in two categories");

        // Opened as a tile or a rail would.
        appRuntime().bootstrap->seriesDetailServices()->showSeriesDetailDialog(
            Series::fromJson(*json::parse(shown->json)));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("seriesDetailBody")), 20000);
        QQuickItem *banner = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((banner = anyItem(window()->contentItem(), QStringLiteral("seriesDetailBanner")))
                && banner->property("status").toInt() == 1
                && banner->property("source").toString().contains(QStringLiteral("/t/p/w1280/b")),
            20000);
        // The backdrop shows in the band: the stand-in's backdrops hold two colours side by side,
        // where the bare pane is one.
        const QRectF band = banner->mapRectToScene(QRectF(0, 0, banner->width(), banner->height()));
        const auto bandShowsTheBackdrop = [&] {
            const QImage shot = window()->grabWindow();
            const int y = int(band.top() + 12);
            return shot.pixelColor(int(band.left() + band.width() / 6), y)
                != shot.pixelColor(int(band.left() + band.width() * 2 / 3), y);
        };
        QTRY_VERIFY_WITH_TIMEOUT(bandShowsTheBackdrop(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("seriesDetailCastList")), 20000);
        QVERIFY(find(QStringLiteral("seriesDetailCastList"))->property("count").toInt() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            (scrollBodyToEnd(), find(QStringLiteral("detailRecommendationCard")) != nullptr), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            (scrollBodyToEnd(), find(QStringLiteral("seriesDetailOtherSourcesBadge")) != nullptr), 30000);
        const int sources = find(QStringLiteral("seriesDetailOtherSourcesBadge"))
                                ->childItems()
                                .first()
                                ->property("text")
                                .toString()
                                .toInt();
        QVERIFY2(sources >= 2, qPrintable(QString::number(sources)));
        QTest::qWait(500);
        window()->grabWindow().save(orvanel::testing::binaryPath(u"/screenshots/series_detail_sources_app.png"));
    }
};

QTEST_MAIN(SeriesDetailSectionsGuiTest)
#include "tst_gui_series_detail_sections.moc"
