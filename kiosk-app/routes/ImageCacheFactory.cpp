#include "ImageCacheFactory.h"

#include "utils/PrivateFile.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QStandardPaths>

namespace {

// Reads a cached copy when there is one (without asking the network again), else the network.
class CachingManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override {
        QNetworkRequest request(original);
        if (op == GetOperation && cache() && cache()->metaData(request.url()).isValid())
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
        return QNetworkAccessManager::createRequest(op, request, data);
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
    auto *manager = new CachingManager(parent);
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_folder);
    cache->setMaximumCacheSize(m_maxBytes);
    manager->setCache(cache);
    manager->setTransferTimeout(kTransferTimeoutMs);
    return manager;
}
