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

#include <cstring>
#include <memory>

namespace orvanel {
namespace {

constexpr qint64 kImageCacheBytes = 128ll * 1024 * 1024;

// A picture answered from the disk cache, delivered on a queued call. The manager's own
// cache-only reply starts on a queued call that still runs when the reply was closed first, as
// QML closes the request of an image it no longer shows, and logs a second start; this one
// ends on the close.
class CachedArtworkReply final : public QNetworkReply {
public:
    CachedArtworkReply(
        const QNetworkRequest &request, const QNetworkCacheMetaData &metaData, QByteArray body, QObject *parent)
        : QNetworkReply(parent), m_body(std::move(body))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        const QNetworkCacheMetaData::AttributesMap attributes = metaData.attributes();
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            setAttribute(it.key(), it.value());
        setAttribute(QNetworkRequest::SourceIsFromCacheAttribute, true);
        for (const auto &[name, value] : metaData.rawHeaders())
            setRawHeader(name, value);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QMetaObject::invokeMethod(this, &CachedArtworkReply::deliver, Qt::QueuedConnection);
    }

    void abort() override { close(); }
    void close() override
    {
        if (!isFinished()) {
            m_body.clear();
            m_read = 0;
            setError(OperationCanceledError, QStringLiteral("Operation canceled"));
            setFinished(true);
            Q_EMIT errorOccurred(OperationCanceledError);
            Q_EMIT finished();
        }
        QNetworkReply::close();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_read >= m_body.size())
            return isFinished() ? -1 : 0;
        const qint64 count = std::min(maxSize, m_body.size() - m_read);
        std::memcpy(data, m_body.constData() + m_read, static_cast<std::size_t>(count));
        m_read += count;
        return count;
    }

private:
    void deliver()
    {
        if (isFinished())
            return;
        Q_EMIT metaDataChanged();
        Q_EMIT downloadProgress(m_body.size(), m_body.size());
        if (!m_body.isEmpty())
            Q_EMIT readyRead();
        setFinished(true);
        Q_EMIT readChannelFinished();
        Q_EMIT finished();
    }

    QByteArray m_body;
    qint64 m_read = 0;
};

// Notes every picture received whole, and answers an address received before in this run from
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

private:
    // Only a picture itself: a cached redirect answered from here would never reach its target
    // (the manager follows redirects of its own replies only), and its view would keep no poster.
    static bool servesItself(const QNetworkCacheMetaData &metaData)
    {
        if (!metaData.isValid())
            return false;
        const int status = metaData.attributes().value(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status <= 299;
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        // The providers' and TMDB's images carry no dates, so the manager's own cache modes other
        // than "always cache" ask the network again.
        if (op == GetOperation && cache() && ArtworkArrivals::instance().hasArrived(request.url())) {
            const QNetworkCacheMetaData metaData = cache()->metaData(request.url());
            const std::unique_ptr<QIODevice> body(servesItself(metaData) ? cache()->data(request.url()) : nullptr);
            if (body)
                return new CachedArtworkReply(request, metaData, body->readAll(), this);
        }
        return QNetworkAccessManager::createRequest(op, request, data);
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
    ColorExtractor::setPersistentBox(StorageBoxes::of(storage, box_names::paletteColorCache));
    static PaletteColorExtractor extractor;
    setArtworkColorExtractor(&extractor);
}

void uninstallArtworkColours()
{
    ColorExtractor::setPersistentBox(nullptr);
    ColorExtractor::closeDecodes();
}

} // namespace orvanel
