#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QQmlEngine;

// The network managers of a QML engine, all over one disk cache: product, category and logo
// pictures are fetched once and then read from disk, also after a restart (for a day when the
// server gives no lifetime of its own). Pictures load asynchronously and nothing waits for them.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 kDefaultMaxBytes = 200LL * 1024 * 1024;
    static constexpr int kTransferTimeoutMs = 30000;

    explicit ImageCacheFactory(QString folder = defaultFolder(), qint64 maxBytes = kDefaultMaxBytes);

    // "<the app's cache location>/images".
    [[nodiscard]] static QString defaultFolder();
    // Makes the engine use this factory; it must outlive the engine (the engine does not own it).
    void install(QQmlEngine &engine);

    [[nodiscard]] const QString &folder() const { return m_folder; }
    [[nodiscard]] qint64 maxBytes() const { return m_maxBytes; }

    // Called by the engine on its own threads; each manager gets its own cache object over the
    // shared folder.
    QNetworkAccessManager *create(QObject *parent) override;

private:
    QString m_folder;
    qint64 m_maxBytes;
};
