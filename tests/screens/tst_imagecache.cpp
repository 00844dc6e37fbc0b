/*
 * Fetches one picture through two network managers made by the same factory and checks that the
 * second copy comes from disk. A local FakeBackend serves the picture and records requests, so its
 * request count shows whether the network was used. The first fetch has to finish before the
 * backend's answer is switched to a 500, because that fetch fills the folder both managers share.
 */
#include "FakeBackend.h"
#include "TestSupport.h"
#include "routes/ImageCacheFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestImageCache : public QObject {
    Q_OBJECT
private slots:
    void picturesComeFromDiskOnceFetched();
};

namespace {

struct Fetched {
    int status = 0;
    bool fromCache = false;
    QByteArray body;
};

// A reply that takes over five seconds yields a default Fetched, whose status 0 fails the caller's
// comparison with 200. An HTTP error also finishes the reply, so a 500 would come back as status
// 500.
Fetched fetch(QNetworkAccessManager &manager, const QString &url) {
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(5000))
        return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool(), reply->readAll()};
}

} // namespace

void TestImageCache::picturesComeFromDiskOnceFetched() {
    FakeBackend backend;
    QVERIFY(backend.start());
    FakeReply png = FakeReply::text(200, "not really a png");
    png.contentType = "image/png";
    backend.on("GET", u"/img/1.png"_s, png);
    const QString folder = testsupport::makeTempDir() + u"/cache/images"_s;
    ImageCacheFactory factory(folder, 1024 * 1024);
    // The folder is the kiosk's own.
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});

    // Declared before the managers and so destroyed after them: a manager parented to it is
    // deleted once, by its unique_ptr.
    QObject owner;
    std::unique_ptr<QNetworkAccessManager> first(factory.create(&owner));
    auto *cache = qobject_cast<QNetworkDiskCache *>(first->cache());
    QVERIFY(cache);
    QCOMPARE(cache->cacheDirectory(), QDir(folder).absolutePath() + u'/');
    QCOMPARE(cache->maximumCacheSize(), 1024 * 1024);
    QVERIFY(first->transferTimeout() > 0);

    const QString url = backend.baseUrl() + u"/img/1.png"_s;
    const Fetched fetched = fetch(*first, url);
    QCOMPARE(fetched.status, 200);
    QVERIFY(!fetched.fromCache);
    QCOMPARE(backend.requestsTo(u"/img/1.png"_s).size(), 1);

    // Another manager of the engine (another loader thread, or the next run) reads it from disk,
    // even though the peer now fails.
    backend.on("GET", u"/img/1.png"_s, FakeReply::text(500, "down"));
    std::unique_ptr<QNetworkAccessManager> second(factory.create(&owner));
    const Fetched again = fetch(*second, url);
    QCOMPARE(again.status, 200);
    QVERIFY(again.fromCache);
    QCOMPARE(again.body, QByteArray("not really a png"));
    // Still the one request of the first fetch.
    QCOMPARE(backend.requestsTo(u"/img/1.png"_s).size(), 1);
}

QTEST_MAIN(TestImageCache)
#include "tst_imagecache.moc"
