#include "artwork_colour_setup.h"

#include "core/color/color_extractor.h"
#include "core/storage/local_storage.h"
#include "shared/ambient/artwork_arrivals.h"
#include "shared/widgets/artwork_color_extractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QStandardPaths>

namespace orvanel {
namespace {

constexpr qint64 kImageCacheBytes = 128ll * 1024 * 1024;

// Notes every picture received whole, and takes an address received before in this run from
// the disk cache: a view that asks again for a poster another view has just shown gets it at
// once instead of queueing behind slower answers. Other addresses ask the network as usual.
class ArtworkNetworkAccessManager final : public QNetworkAccessManager {
public:
    explicit ArtworkNetworkAccessManager(QObject *parent) : QNetworkAccessManager(parent)
    {
        connect(this, &QNetworkAccessManager::finished, this, [](QNetworkReply *reply) {
            if (reply->operation() != QNetworkAccessManager::GetOperation || reply->error() != QNetworkReply::NoError)
                return;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 0 && (status < 200 || status > 299))
                return;
            ArtworkArrivals::instance().noteArrived(reply->request().url());
            if (reply->url() != reply->request().url())
                ArtworkArrivals::instance().noteArrived(reply->url());
        });
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        // Only "always cache" skips the freshness rules: the providers' and TMDB's images carry
        // no dates, so any other mode asks the network again.
        const bool cached = op == GetOperation && ArtworkArrivals::instance().hasArrived(request.url()) && cache()
            && cache()->metaData(request.url()).isValid();
        if (!cached)
            return QNetworkAccessManager::createRequest(op, request, data);
        QNetworkRequest fromCache(request);
        fromCache.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
        return QNetworkAccessManager::createRequest(op, fromCache, data);
    }
};

// One manager per thread that asks (QML loads images on its own threads), each over the same
// cache folder.
class CachedNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override
    {
        auto *manager = new ArtworkNetworkAccessManager(parent);
        auto *cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(
            QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("images")));
        cache->setMaximumCacheSize(kImageCacheBytes);
        manager->setCache(cache);
        return manager;
    }
};

CachedNetworkFactory &factory()
{
    static CachedNetworkFactory instance;
    return instance;
}

} // namespace

void installArtworkNetwork(QQmlEngine &engine)
{
    ArtworkArrivals::instance();
    engine.setNetworkAccessManagerFactory(&factory());
}

void installArtworkColours(LocalStorage &storage, QQmlEngine &engine)
{
    installArtworkNetwork(engine);
    static QNetworkAccessManager *uiManager = factory().create(QCoreApplication::instance());
    ColorExtractor::setNetworkAccessManager(uiManager);
    ColorExtractor::setPersistentBox(storage.box(box_names::paletteColorCache));
    static PaletteColorExtractor extractor;
    setArtworkColorExtractor(&extractor);
}

void uninstallArtworkColours()
{
    ColorExtractor::setPersistentBox(nullptr);
    ColorExtractor::closeDecodes();
}

} // namespace orvanel
