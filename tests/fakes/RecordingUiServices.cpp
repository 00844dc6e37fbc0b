/*
 * Registers a fixed set of routes and the dialogs a test names, all with one placeholder page, on
 * a real Navigator and Dialogs. Each opened signal from Dialogs appends a record that lastDialog()
 * and dialogNames() read. Closing a dialog removes no record, so both tell what was opened, not
 * what is open now.
 */
#include "RecordingUiServices.h"

#include "states/RouteArguments.h"

#include <QUrl>

namespace {
const QUrl kNoPage(QStringLiteral("qrc:/none.qml"));
}

RecordingUiServices::RecordingUiServices(const QStringList &dialogNames)
    : m_dialogs(m_navigator) {
    for (const char *route : {"/home", "/login", "/menu", "/menu_step", "/cart"})
        m_navigator.registerRoute(QString::fromLatin1(route), kNoPage);
    m_navigator.registerRoute(QStringLiteral("/order_complete"), kNoPage,
                              QMetaType::fromType<OrderCompleteArguments>());
    for (const QString &name : dialogNames)
        m_dialogs.registerDialog(name, kNoPage);
    m_navigator.setInitialRoute(QStringLiteral("/home"));
    // The connection has no context object that would end it along with this object, so its handle
    // is kept for the destructor.
    m_openedConnection = QObject::connect(&m_dialogs, &Dialogs::opened,
                                          [this](int id, const QString &name, const QUrl &,
                                                 const QVariantMap &arguments, bool dismissible, bool) {
                                              opened.append({id, name, arguments, dismissible});
                                          });
}

RecordingUiServices::~RecordingUiServices() {
    // The lambda holds a raw this, so it is cut off before the members are torn down.
    QObject::disconnect(m_openedConnection);
}

void RecordingUiServices::showLoading() {
    // The counters only grow, and the flag is no nesting depth: after two shows and one hide,
    // loading is false with the counters at 2 and 1.
    ++loadingShown;
    loading = true;
}

void RecordingUiServices::hideLoading() {
    ++loadingHidden;
    loading = false;
}

void RecordingUiServices::showToast(const QString &text, ToastPosition position, int durationMs) {
    toasts.append({text, position, durationMs});
}

QStringList RecordingUiServices::toastTexts() const {
    QStringList out;
    for (const Toast &t : toasts)
        out << t.text;
    return out;
}

RecordingUiServices::OpenedDialog RecordingUiServices::lastDialog(const QString &name) const {
    for (auto it = opened.crbegin(); it != opened.crend(); ++it) {
        if (it->name == name)
            return *it;
    }
    return {};
}

QStringList RecordingUiServices::dialogNames() const {
    QStringList out;
    for (const OpenedDialog &d : opened)
        out << d.name;
    return out;
}

bool RecordingUiServices::closeDialog(const QString &name, const QVariant &result) {
    return m_dialogs.closeByName(name, result);
}
