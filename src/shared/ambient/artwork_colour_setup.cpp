#include "artwork_colour_setup.h"

#include "core/color/color_extractor.h"
#include "core/storage/local_storage.h"
#include "shared/widgets/artwork_color_extractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QStandardPaths>

namespace orvanel {
namespace {

constexpr qint64 kImageCacheBytes = 128ll * 1024 * 1024;

// One manager per thread that asks (QML loads images on its own threads), each over the same
// cache folder.
class CachedNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override
    {
        auto *manager = new QNetworkAccessManager(parent);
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

void installArtworkColours(LocalStorage &storage, QQmlEngine &engine)
{
    engine.setNetworkAccessManagerFactory(&factory());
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
