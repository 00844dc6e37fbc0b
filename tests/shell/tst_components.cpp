#include "routes/AssetImageProvider.h"
#include "states/AppRoot.h"
#include "utils/Constants.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/ui/Dialogs.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(VornexPlugin)

// What the component tests reach that QML cannot: opening a dialog by name with its options.
class ComponentTestHooks : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE int openDialog(const QString &name, const QVariantMap &arguments, bool dismissible) {
        Dialogs::Options options;
        options.dismissible = dismissible;
        return AppRoot::current()->dialogs()->open(name, arguments, options);
    }
};

// The shared components under Qt Quick Test, over a real application root with in-memory stores.
class ComponentTestSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) {
        // One root for every test file; each file has its own engine.
        if (!m_root) {
            Constants::setEnvironment(
                {{QStringLiteral("APIRUI"), QStringLiteral("http://127.0.0.1:9")},
                 {QStringLiteral("WHERE_AM_I"), QStringLiteral("test")},
                 {QStringLiteral("APIKEY"), QStringLiteral("0123456789abcdef0123456789ABCDEF")}});
            m_preferences = std::make_unique<Preferences>();
            m_root = std::make_unique<AppRoot>(*m_preferences, m_secrets,
                                               m_dir.filePath(QStringLiteral("kiosk.sqlite")),
                                               QStringLiteral("en"));
            m_root->start();
        }
        engine->addImportPath(QStringLiteral("qrc:/"));
        AssetImageProvider::install(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testHooks"), &m_hooks);
    }
    void cleanupTestCase() {
        m_root.reset();
        m_preferences.reset();
    }

private:
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<AppRoot> m_root;
    ComponentTestHooks m_hooks;
};

QUICK_TEST_MAIN_WITH_SETUP(components, ComponentTestSetup)
#include "tst_components.moc"
