#pragma once

#include "l10n/AppLocalizations.h"

#include <QList>
#include <QPointer>
#include <QQmlPropertyMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The string table as QML sees it: `Tr.eatIn` for a text, `Tr.byKey("PAID")` for a value name. One instance
// serves every engine in the process; setLanguage() swaps every text so bindings re-evaluate in place.
class LocalizedTexts : public QQmlPropertyMap {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON
    /// "en" or "zh", the language the texts are in.
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageCodeChanged)
public:
    // Made at the first call, on whichever thread makes it; a call meanwhile waits for it.
    [[nodiscard]] static LocalizedTexts *instance();
    static LocalizedTexts *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // "zh" (any country or script) selects Chinese, anything else English.
    void setLanguage(const QString &code);
    [[nodiscard]] QString languageCode() const { return m_localizations.languageCode(); }
    [[nodiscard]] const AppLocalizations &localizations() const { return m_localizations; }

    // Text of any key with the table's fallback. A binding that calls this follows language switches.
    Q_INVOKABLE QString byKey(const QString &key) const;

signals:
    void languageCodeChanged();

protected:
    // The table is read-only from QML.
    QVariant updateValue(const QString &key, const QVariant &input) override;

private:
    LocalizedTexts();
    void fill();

    AppLocalizations m_localizations;
    QList<QPointer<QQmlEngine>> m_engines;
};
