#include "TestSupport.h"
#include "utils/Preferences.h"
#include "utils/PrivateFile.h"
#include "utils/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A save file whose writes fail like a full disk: nothing taken, or only part of it.
class FailingSaveFile : public QSaveFile {
public:
    enum class Failure { Refused, Short };
    FailingSaveFile(const QString &path, Failure failure)
        : QSaveFile(path)
        , m_failure(failure) {}

protected:
    qint64 writeData(const char *data, qint64 len) override {
        if (m_failure == Failure::Refused) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return QSaveFile::writeData(data, std::max<qint64>(0, len / 2));
    }

private:
    Failure m_failure;
};

} // namespace

Q_DECLARE_METATYPE(FailingSaveFile::Failure)

namespace {

// Either store behind one face: write a key, read it back from the file.
struct Store {
    virtual ~Store() = default;
    virtual bool write(const QString &value) = 0;
    virtual std::optional<QString> reread() = 0;
};

struct PrefsStore : Store {
    PrefsStore(QString p, PrivateFile::SaveFileFactory f)
        : path(std::move(p))
        , prefs(path, std::move(f)) {
        prefs.load();
    }
    bool write(const QString &value) override { return prefs.setString(QStringLiteral("storeId"), value); }
    std::optional<QString> reread() override {
        Preferences again(path);
        again.load();
        return again.getString(QStringLiteral("storeId"));
    }
    QString path;
    Preferences prefs;
};

struct SecretsStore : Store {
    SecretsStore(QString p, PrivateFile::SaveFileFactory f)
        : path(std::move(p))
        , secrets(path, std::move(f)) {
        secrets.load();
    }
    bool write(const QString &value) override { return secrets.set(QStringLiteral("accessToken"), value); }
    std::optional<QString> reread() override {
        FileSecretStore again(path);
        again.load();
        return again.get(QStringLiteral("accessToken"));
    }
    QString path;
    FileSecretStore secrets;
};

std::unique_ptr<Store> makeStore(const QString &kind, const QString &path,
                                 PrivateFile::SaveFileFactory f = {}) {
    if (kind == QLatin1String("preferences"))
        return std::make_unique<PrefsStore>(path, std::move(f));
    return std::make_unique<SecretsStore>(path, std::move(f));
}

QFileDevice::Permissions othersOf(const QString &path) {
    return QFile::permissions(path) &
           (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// A tmpfs of a few hundred KiB, unmounted when the test is done however it ends.
struct SmallDisk {
    explicit SmallDisk(const QString &where)
        : dir(where) {
        mounted = QProcess::execute(QStringLiteral("mount"),
                                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                     QStringLiteral("size=512k"), QStringLiteral("tmpfs"), dir}) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {dir});
    }
    // Writes filler until the disk is full.
    void fill() const {
        QFile filler(dir + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    QString dir;
    bool mounted = false;
};

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT
private slots:
    void failedWriteKeepsThePreviousFile_data();
    void failedWriteKeepsThePreviousFile();
    void fullDiskKeepsThePreviousFile_data();
    void fullDiskKeepsThePreviousFile();
    void filesAreOwnerOnly_data();
    void filesAreOwnerOnly();
};

void TestPrivateFiles::failedWriteKeepsThePreviousFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FailingSaveFile::Failure>("failure");
    for (const char *kind : {"preferences", "secrets"}) {
        QTest::addRow("%s, write refused", kind)
            << QString::fromLatin1(kind) << FailingSaveFile::Failure::Refused;
        QTest::addRow("%s, short write", kind)
            << QString::fromLatin1(kind) << FailingSaveFile::Failure::Short;
    }
}

void TestPrivateFiles::failedWriteKeepsThePreviousFile() {
    QFETCH(QString, kind);
    QFETCH(FailingSaveFile::Failure, failure);
    const QString path = testsupport::makeTempDir() + QStringLiteral("/store.json");
    bool failing = false;
    auto factory = [&failing, failure](const QString &p) -> std::unique_ptr<QSaveFile> {
        if (failing)
            return std::make_unique<FailingSaveFile>(p, failure);
        return std::make_unique<QSaveFile>(p);
    };
    const std::unique_ptr<Store> store = makeStore(kind, path, factory);
    QVERIFY(store->write(QStringLiteral("first-value")));

    failing = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("previous file is kept")));
    QVERIFY(!store->write(QStringLiteral("second-value-that-does-not-fit")));
    QCOMPARE(store->reread(), QStringLiteral("first-value"));
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
             QStringList{QStringLiteral("store.json")});

    failing = false;
    QVERIFY(store->write(QStringLiteral("third")));
    QCOMPARE(store->reread(), QStringLiteral("third"));
}

void TestPrivateFiles::fullDiskKeepsThePreviousFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size");
    for (const char *kind : {"preferences", "secrets"}) {
        // Below the write buffer only the flush meets the full disk; above it the write does.
        for (const int size : {100, 9000, 64 * 1024})
            QTest::addRow("%s, %d bytes", kind, size) << QString::fromLatin1(kind) << size;
    }
}

void TestPrivateFiles::fullDiskKeepsThePreviousFile() {
    QFETCH(QString, kind);
    QFETCH(int, size);
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root; the injected failures above cover the logic");
    const QString dir = testsupport::makeTempDir() + QStringLiteral("/disk");
    QVERIFY(QDir().mkpath(dir));
    const SmallDisk disk(dir);
    if (!disk.mounted)
        QSKIP("this machine does not let the test mount a tmpfs");
    const QString path = dir + QStringLiteral("/store.json");
    const std::unique_ptr<Store> store = makeStore(kind, path);
    QVERIFY(store->write(QStringLiteral("first-value")));
    disk.fill();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("previous file is kept")));
    QVERIFY(!store->write(QString(size, QLatin1Char('x'))));
    QCOMPARE(store->reread(), QStringLiteral("first-value"));
}

void TestPrivateFiles::filesAreOwnerOnly_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("preferences") << QStringLiteral("preferences");
    QTest::newRow("secrets") << QStringLiteral("secrets");
}

void TestPrivateFiles::filesAreOwnerOnly() {
    QFETCH(QString, kind);
    const mode_t before = ::umask(022); // the usual default, which would leave files 0644
    const QString root = testsupport::makeTempDir();
    const QString path = root + QStringLiteral("/new/deeper/store.json");
    {
        const std::unique_ptr<Store> store = makeStore(kind, path);
        QVERIFY(store->write(QStringLiteral("v")));
    }
    QCOMPARE(othersOf(path), QFileDevice::Permissions());
    QCOMPARE(othersOf(root + QStringLiteral("/new")), QFileDevice::Permissions());
    QCOMPARE(othersOf(root + QStringLiteral("/new/deeper")), QFileDevice::Permissions());

    // A file left readable by an earlier version is tightened when it is loaded.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        const std::unique_ptr<Store> store = makeStore(kind, path);
        QCOMPARE(store->reread(), QStringLiteral("v"));
    }
    QCOMPARE(othersOf(path), QFileDevice::Permissions());
    ::umask(before);
}

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
