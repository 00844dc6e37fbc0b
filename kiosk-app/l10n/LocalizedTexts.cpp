#include "l10n/LocalizedTexts.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcL10n, "vornex.l10n")

LocalizedTexts::LocalizedTexts()
    : QQmlPropertyMap(this, nullptr) {
    fill();
    // Start-up builds the table on a worker while the window comes up (adding hundreds of
    // properties takes milliseconds); it is used on the main thread.
    if (const QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

LocalizedTexts *LocalizedTexts::instance() {
    // Never deleted: QML engines may hold wrappers of it until the very end of the process.
    static LocalizedTexts *const texts = new LocalizedTexts();
    return texts;
}

LocalizedTexts *LocalizedTexts::create(QQmlEngine *qmlEngine, QJSEngine *) {
    LocalizedTexts *texts = instance();
    QJSEngine::setObjectOwnership(texts, QJSEngine::CppOwnership);
    texts->m_engines.removeAll(nullptr);
    if (qmlEngine && !texts->m_engines.contains(qmlEngine))
        texts->m_engines.append(qmlEngine);
    return texts;
}

void LocalizedTexts::setLanguage(const QString &code) {
    AppLocalizations next(code);
    if (next.languageCode() == m_localizations.languageCode())
        return;
    m_localizations = next;
    fill();
    qCInfo(lcL10n) << "language" << m_localizations.languageCode();
    emit languageCodeChanged();
}

QString LocalizedTexts::byKey(const QString &key) const {
    // A call into C++ leaves no trace in the binding that made it; record the language as what it read.
    static const QMetaProperty language =
        staticMetaObject.property(staticMetaObject.indexOfProperty("languageCode"));
    for (const QPointer<QQmlEngine> &engine : m_engines) {
        if (engine)
            engine->captureProperty(const_cast<LocalizedTexts *>(this), language);
    }
    return m_localizations.getByKey(key);
}

QVariant LocalizedTexts::updateValue(const QString &key, const QVariant &) {
    qCWarning(lcL10n) << "refused a write to the text" << key;
    return value(key);
}

void LocalizedTexts::fill() {
    // Every key of both languages is present in either language, so a switch never leaves a stale text.
    const auto &table = AppLocalizations::localizedValues();
    QVariantHash texts;
    for (const auto &language : table) {
        for (auto it = language.constBegin(); it != language.constEnd(); ++it)
            texts.insert(it.key(), m_localizations.getByKey(it.key()));
    }
    insert(texts);
}
