// The images' network: a picture that arrived in this run is answered again from the disk cache,
// without a request, and the request of an image closed before its answer ends at once.

#include "log_capture.h"
#include "shared/ambient/artwork_colour_setup.h"
#include "test_http_server.h"

#include <QAbstractNetworkCache>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

class ArtworkNetworkTest : public QObject {
    Q_OBJECT

    TestHttpServer server;
    QQmlEngine *engine = nullptr;
    QNetworkAccessManager *network = nullptr;
    const QByteArray picture = QByteArray("\x89PNG poster bytes", 17);

    QUrl poster(int n) const { return server.baseUrl().resolved(QStringLiteral("/t/p/w342/p%1.png").arg(n)); }

private Q_SLOTS:
    void initTestCase()
    {
        server.routePrefix(QStringLiteral("/t/p/"),
            [this](const HttpRequest &) { return HttpReply::text(picture, 200, "image/png"); });
        // A poster address that sends the viewer on to the picture itself.
        server.routePrefix(QStringLiteral("/moved/"), [](const HttpRequest &request) {
            const QString n = request.path.section(u'/', -1);
            const int status = n.startsWith(u"permanent") ? 301 : 302;
            return HttpReply::redirect(QStringLiteral("/t/p/w342/%1.png").arg(n).toUtf8(), status)
                .header("Cache-Control", "max-age=86400");
        });
        QVERIFY(server.listen());
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
        engine = new QQmlEngine(this);
        installArtworkNetwork(*engine);
        network = engine->networkAccessManager();
        QVERIFY(network);
    }

    void anArrivedPictureComesFromTheCache_data()
    {
        QTest::addColumn<bool>("closedAtOnce");
        QTest::addRow("read") << false;
        QTest::addRow("closed before its answer") << true;
    }
    void anArrivedPictureComesFromTheCache()
    {
        QFETCH(bool, closedAtOnce);
        static int n = 0;
        const QUrl url = poster(++n);
        std::unique_ptr<QNetworkReply> first(network->get(QNetworkRequest(url)));
        QTRY_VERIFY(first->isFinished());
        QCOMPARE(first->error(), QNetworkReply::NoError);
        QCOMPARE(server.requestCount(url.path()), 1);

        LogCapture log({"default"});
        std::unique_ptr<QNetworkReply> again(network->get(QNetworkRequest(url)));
        QSignalSpy finished(again.get(), &QNetworkReply::finished);
        if (closedAtOnce) {
            again->close();
            QCOMPARE(finished.size(), 1);
            QCOMPARE(again->error(), QNetworkReply::OperationCanceledError);
            // What the reply had queued runs now; nothing more may come of it.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCOMPARE(finished.size(), 1);
        } else {
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(again->error(), QNetworkReply::NoError);
            QCOMPARE(again->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QVERIFY(again->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool());
            QCOMPARE(again->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
            QCOMPARE(again->readAll(), picture);
        }
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join(u'\n')));
        QCOMPARE(server.requestCount(url.path()), 1);
    }

    // A poster whose address redirects: asked again, it still comes whole from its target.
    void aRedirectedPictureComesAgain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("301") << "permanent1";
        QTest::addRow("302") << "found1";
    }
    void aRedirectedPictureComesAgain()
    {
        QFETCH(QString, name);
        const QUrl url = server.baseUrl().resolved(QStringLiteral("/moved/%1").arg(name));
        const QUrl target = server.baseUrl().resolved(QStringLiteral("/t/p/w342/%1.png").arg(name));
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::unique_ptr<QNetworkReply> reply(network->get(QNetworkRequest(url)));
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QCOMPARE(reply->url(), target);
            QCOMPARE(reply->readAll(), picture);
        }
    }

    // The cache holds a redirect under an address that once brought its picture (the server has
    // moved it since): served as it is, the answer would bring no picture and no target. The
    // address goes to the network instead, and its redirect is followed.
    void aCachedRedirectIsNotServedAsThePicture()
    {
        const QUrl url = poster(100);
        std::unique_ptr<QNetworkReply> first(network->get(QNetworkRequest(url)));
        QTRY_VERIFY(first->isFinished());
        QCOMPARE(first->readAll(), picture);

        const QUrl target = server.baseUrl().resolved(QStringLiteral("/t/p/w342/elsewhere100.png"));
        server.route(
            url.path(), [](const HttpRequest &) { return HttpReply::redirect("/t/p/w342/elsewhere100.png", 301); });
        QNetworkCacheMetaData moved;
        moved.setUrl(url);
        moved.setSaveToDisk(true);
        moved.setAttributes({{QNetworkRequest::HttpStatusCodeAttribute, 301},
            {QNetworkRequest::HttpReasonPhraseAttribute, QByteArray("Moved Permanently")}});
        moved.setRawHeaders({{"Location", target.toEncoded()}, {"Content-Length", "0"}});
        QIODevice *body = network->cache()->prepare(moved);
        QVERIFY(body);
        network->cache()->insert(body);
        QCOMPARE(
            network->cache()->metaData(url).attributes().value(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 301);

        std::unique_ptr<QNetworkReply> again(network->get(QNetworkRequest(url)));
        QTRY_VERIFY(again->isFinished());
        QCOMPARE(again->error(), QNetworkReply::NoError);
        QCOMPARE(again->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(again->url(), target);
        QCOMPARE(again->readAll(), picture);
    }
};

QTEST_MAIN(ArtworkNetworkTest)
#include "tst_artwork_network.moc"
