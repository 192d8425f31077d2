// The Series tab in a real window opens on its discovery rails over a catalogue on disk whose
// covers come from the TMDB image stand-in: "Must-watch", "New arrivals" and the popular-genre
// rails show cards with covers, and a card opens the detail over its own rail's series.

#include "catalog_view_fixture.h"
#include "core/models/credential_notifier.h"
#include "qml_test_support.h"
#include "test_paths.h"
#include "tmdb_stand_in.h"

#include "core/series/discovery/series_discovery_providers.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/series/series_services.h"

#include <QDate>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace orvanel;
using namespace orvanel::testing;

class SeriesDiscoveryGuiTest : public QObject {
    Q_OBJECT

    CatalogViewFixture m_fx;
    TmdbStandIn m_images;
    std::unique_ptr<SeriesServices> m_services;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_window = nullptr;
    QList<Series> m_openedSequence;
    int m_openedIndex = -1;

    QQuickItem *find(const QString &name) { return findVisibleItem(m_window->contentItem(), name); }
    // Titles of the rails on show, top to bottom.
    QStringList railTitles()
    {
        QStringList out;
        QList<QQuickItem *> pending {m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName() == u"seriesDiscoveryRail" && item->isVisible())
                out.append(item->property("railTitle").toString());
            pending.append(item->childItems());
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::setLight(false);
        QVERIFY(m_images.listen());
        QVERIFY(m_fx.open());
        _resetSeriesDiscoveryRevalidation();

        const QString base = m_images.baseUrl().toString();
        QList<Series> series;
        for (int i = 0; i < 40; ++i) {
            Series s = seriesIn(201 + i, distinctTitle(201 + i));
            s.genre = i < 20 ? QStringLiteral("Drama") : QStringLiteral("Comedy");
            s.rating = QString::number(6 + (i % 4) * 0.5);
            s.releaseDate = QDate(2016, 1, 1).addDays(i * 30).toString(Qt::ISODate);
            s.cover = base + QStringLiteral("/t/p/w185/s%1.png").arg(201 + i);
            series.append(s);
        }
        m_fx.setShowRaw(true);
        m_fx.writeItems(catalog_kind::series, series);
        m_fx.writeItems(catalog_kind::series, series, true);

        // The rails show for a profile with a playlist; without one the screen offers to add it.
        credentialProvider(m_fx.scope())
            ->set(Credential::fromXtreamInput(
                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("viewer"), QStringLiteral("secret")));
        m_services = std::make_unique<SeriesServices>(m_fx.scope());
        m_services->showSeriesDetailDialog = [this](const Series &, const QList<Series> &items, int index) {
            m_openedSequence = items;
            m_openedIndex = index;
        };

        const QByteArray qml = R"(
import QtQuick
import Orvanel.Shared
import Orvanel.Features.Series

Window {
    id: win
    required property SeriesServices services
    width: 1280
    height: 900
    visible: true
    color: AppTheme.background
    SeriesScreen {
        anchors.fill: parent
        services: win.services
    }
}
)";
        m_engine = new QQmlEngine(this);
        QString error;
        m_root
            = createQml(*m_engine, qml, &error, {{QStringLiteral("services"), QVariant::fromValue(m_services.get())}});
        QVERIFY2(m_root, qPrintable(error));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase() { m_root.reset(); }

    void opensOnItsRails()
    {
        QTRY_VERIFY(find(QStringLiteral("seriesDiscoveryBody")));
        QVERIFY(!find(QStringLiteral("seriesGrid")));
        QTRY_COMPARE_WITH_TIMEOUT(railTitles(),
            (QStringList {QStringLiteral("Must-watch"), QStringLiteral("New arrivals"),
                QStringLiteral("Popular Comedy"), QStringLiteral("Popular Drama")}),
            10000);
        // Without a TMDB key the trending section fails and keeps no place above them.
        QTRY_VERIFY(!find(QStringLiteral("seriesDiscoveryLoadingRail")));
        // Cards at 1280 wide are 270 wide; their covers load from the image stand-in.
        QTRY_VERIFY(find(QStringLiteral("seriesDiscoveryCard_240")));
        QCOMPARE(find(QStringLiteral("seriesDiscoveryCard_240"))->width(), 270.0);
        // Series cards carry id 0 in their menu target, so the poster is found inside the card.
        const auto poster = [this]() -> QQuickItem * {
            QQuickItem *card = find(QStringLiteral("seriesDiscoveryCard_240"));
            return card ? findVisibleItem(card, QStringLiteral("poster0")) : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(poster() && poster()->property("showingImage").toBool(), 5000);
        QTest::qWait(300);
        const QString dir = orvanel::testing::binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        m_window->grabWindow().save(dir + QStringLiteral("/series_discovery_rails.png"));
    }

    void cardOpensTheDetailOverItsRail()
    {
        QQuickItem *card = find(QStringLiteral("seriesDiscoveryCard_240"));
        QVERIFY(card);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, sceneCentre(card));
        QTRY_VERIFY(m_openedIndex >= 0);
        QCOMPARE(m_openedSequence.at(m_openedIndex).seriesId, 240);
        QVERIFY(m_openedSequence.size() > 1);
    }
};

QTEST_MAIN(SeriesDiscoveryGuiTest)
#include "tst_gui_series_discovery.moc"
