#pragma once

#include "payspi/client/SpiEnums.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppState;
class AnzState;
class LinklyCloudState;
class SpiState;
class UiServices;
struct StoreConfig;

// The EFTPOS settings page's rules: which providers the store offers, whether the choice is locked
// by a paired terminal, which provider view shows, the provider switch and the callbacks the
// provider views ask for (pair, unpair, reset, edit the address or the serial number).
class EftposSettingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The page's provider type, "" for none.
    Q_PROPERTY(QString type READ typeText NOTIFY changed)
    /// The dropdown's entries, {value, label} each, in the order offered.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    /// The entry of `type`, -1 when it is not among them (shown as no selection).
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(bool showDropdown READ showDropdown NOTIFY changed)
    /// The provider view's file, "" when none is chosen or the view is not part of this build.
    Q_PROPERTY(QString viewUrl READ viewUrl NOTIFY viewUrlChanged)
public:
    struct Entry {
        QString value;
        QString label;
        bool operator==(const Entry &) const = default;
    };
    // What the page works with; the production instance takes the root's.
    struct Peers {
        SpiState *spi = nullptr;
        LinklyCloudState *linkly = nullptr;
        AppState *app = nullptr;
        QObject *windcave = nullptr; // read for its "paired" property
        std::function<AnzState *()> anz;
        UiServices *ui = nullptr;
        std::function<void()> payspiUnpair;
        // Which view files exist (tests answer without resources).
        std::function<bool(const QString &qrcPath)> viewExists;
    };

    explicit EftposSettingState(QObject *parent = nullptr);
    EftposSettingState(Peers peers, QObject *parent = nullptr);

    [[nodiscard]] QString typeText() const { return m_type.value_or(QString()); }
    [[nodiscard]] QVariantList entries() const;
    [[nodiscard]] int currentIndex() const;
    [[nodiscard]] bool showDropdown() const;
    [[nodiscard]] const QString &viewUrl() const { return m_viewUrl; }

    // The entries a store offers, in order.
    static QList<Entry> entriesFor(const StoreConfig &config, bool windcaveOffered);
    // Whether the provider may be changed now.
    static bool shouldShowDropdown(payspi::SpiStatus status, bool windcavePaired, bool linklyCloudPaired,
                                   const std::optional<QString> &type);
    // The view file of a provider type, under qrc:/Vornex/.
    static QString viewPath(const std::optional<QString> &type);

    Q_INVOKABLE void switchEftposType(const QString &type);
    Q_INVOKABLE void pair();
    Q_INVOKABLE void unpair();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void editSerialNumber();
    Q_INVOKABLE void editIpAddress();

signals:
    void changed();
    // Only when the file changes: loading a view makes the states it reads notify.
    void viewUrlChanged();

private slots:
    void follow();

private:
    [[nodiscard]] bool windcavePaired() const;
    [[nodiscard]] bool linklyCloudPaired() const;
    [[nodiscard]] QList<Entry> currentEntries() const;
    QCoro::Task<> _switchEftposType(std::optional<QString> oldType, QString newType);
    QCoro::Task<> _pair();
    QCoro::Task<> _unpair();
    QCoro::Task<> _reset();
    QCoro::Task<> _edit(bool serial);

    void refreshView();

    Peers m_peers;
    std::optional<QString> m_type;
    QString m_viewUrl;
};
