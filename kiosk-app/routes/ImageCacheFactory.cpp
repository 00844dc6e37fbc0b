#include "ImageCacheFactory.h"

#include "utils/PrivateFile.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QStandardPaths>

namespace {

// A picture the server sends without a lifetime is kept for a day, so it is read from disk
// instead of being asked for again; one with its own lifetime keeps it.
class PictureDiskCache : public QNetworkDiskCache {
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override {
        QNetworkCacheMetaData kept(metaData);
        if (!kept.expirationDate().isValid())
            kept.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        return QNetworkDiskCache::prepare(kept);
    }
};

} // namespace

ImageCacheFactory::ImageCacheFactory(QString folder, qint64 maxBytes)
    : m_folder(std::move(folder))
    , m_maxBytes(maxBytes) {
    PrivateFile::makeDir(m_folder);
}

QString ImageCacheFactory::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

void ImageCacheFactory::install(QQmlEngine &engine) {
    engine.setNetworkAccessManagerFactory(this);
}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent) {
    auto *manager = new QNetworkAccessManager(parent);
    auto *cache = new PictureDiskCache(manager);
    cache->setCacheDirectory(m_folder);
    cache->setMaximumCacheSize(m_maxBytes);
    manager->setCache(cache);
    manager->setTransferTimeout(kTransferTimeoutMs);
    return manager;
}
