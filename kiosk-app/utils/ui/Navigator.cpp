/*
 * Checks route requests against a table and keeps pages and dialogs together on one stack, in
 * opening order. A page push first passes accepts, then changes m_stack, emits the view's signal
 * and `changed`, and last tells the observers. Page removals go through popTopPage, which tells
 * the observers itself but leaves the signals to its caller. Counts sent to the view cover pages
 * only, so dialog entries never disturb them.
 */
#include "Navigator.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNav, "vornex.navigator")

Navigator::Navigator(QObject *parent)
    : QObject(parent) {}

void Navigator::registerRoute(const QString &name, const QUrl &page, QMetaType argumentType) {
    // Registering a name again replaces its earlier route. An invalid argumentType, the default,
    // switches off the argument check in accepts.
    m_routes.insert(name, Route{page, argumentType});
}

bool Navigator::accepts(const QString &name, const QVariant &arguments) const {
    const auto it = m_routes.constFind(name);
    if (it == m_routes.constEnd()) {
        qCWarning(lcNav) << "unknown route refused:" << name;
        return false;
    }
    // The types must match exactly, with no conversion: a route that needs qlonglong refuses an
    // int, and a route with a type also refuses a missing argument.
    if (it->argumentType.isValid() && arguments.metaType() != it->argumentType) {
        qCWarning(lcNav) << "route" << name << "needs an argument of type" << it->argumentType.name() << "not"
                         << arguments.typeName();
        return false;
    }
    return true;
}

RouteInfo Navigator::makePage(const QString &name, const QVariant &arguments) {
    // Pages and dialogs draw from the same counter, which starts at 1, so an id names one entry of
    // the whole stack.
    return RouteInfo{m_nextId++, name, RouteInfo::Kind::Page, arguments};
}

int Navigator::pageCount() const {
    int n = 0;
    for (const RouteInfo &r : m_stack)
        n += r.kind == RouteInfo::Kind::Page ? 1 : 0;
    return n;
}

bool Navigator::pushNamed(const QString &name, const QVariant &arguments) {
    if (!accepts(name, arguments))
        return false;
    // Copied before the append, which may move the list's storage and would leave a pointer to the
    // old top dangling.
    const RouteInfo previous = m_stack.isEmpty() ? RouteInfo{} : m_stack.last();
    const bool hadPrevious = !m_stack.isEmpty();
    m_stack.append(makePage(name, arguments));
    emit pagePushed(m_stack.last().id, name, m_routes.value(name).page, arguments, 0);
    emit changed();
    const RouteInfo pushed = m_stack.last();
    for (RouteObserver *o : std::as_const(m_observers))
        o->didPush(pushed, hadPrevious ? &previous : nullptr);
    return true;
}

// Removes the topmost page even when dialogs lie above it, and does nothing if there is no page.
// It emits no signal, so a caller that pops several pages can report them to the view once.
void Navigator::popTopPage() {
    // Pages are popped from the top; a dialog above them goes with its own service.
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
        if (m_stack[i].kind != RouteInfo::Kind::Page)
            continue;
        const RouteInfo popped = m_stack.takeAt(i);
        // This is the last entry left, which can be a dialog that was above the popped page. The
        // pointer leads into the live stack, so an observer that needs the entry later must copy
        // it.
        const RouteInfo *previous = m_stack.isEmpty() ? nullptr : &m_stack.last();
        for (RouteObserver *o : std::as_const(m_observers))
            o->didPop(popped, previous);
        return;
    }
}

bool Navigator::pushReplacementNamed(const QString &name, const QVariant &arguments) {
    if (!accepts(name, arguments))
        return false;
    // With pages A and B on the stack, replacing with C pops B, tells observers didPop(B, A) and
    // then didPush(C, A), and sends the view one pagePushed with replaceCount 1. On an empty stack
    // the count is 0 and this is a plain push.
    const int replaced = pageCount() > 0 ? 1 : 0;
    if (replaced)
        popTopPage();
    const bool hadPrevious = !m_stack.isEmpty();
    const RouteInfo previous = hadPrevious ? m_stack.last() : RouteInfo{};
    m_stack.append(makePage(name, arguments));
    emit pagePushed(m_stack.last().id, name, m_routes.value(name).page, arguments, replaced);
    emit changed();
    const RouteInfo pushed = m_stack.last();
    for (RouteObserver *o : std::as_const(m_observers))
        o->didPush(pushed, hadPrevious ? &previous : nullptr);
    return true;
}

bool Navigator::pushNamedAndRemoveAll(const QString &name, const QVariant &arguments) {
    if (!accepts(name, arguments))
        return false;
    // Taken before the loop, since the view needs the number of pages it must drop: 3 for A, B, C.
    // Dialog entries are not popped here.
    const int replaced = pageCount();
    while (pageCount() > 0)
        popTopPage();
    m_stack.append(makePage(name, arguments));
    emit pagePushed(m_stack.last().id, name, m_routes.value(name).page, arguments, replaced);
    emit changed();
    const RouteInfo pushed = m_stack.last();
    for (RouteObserver *o : std::as_const(m_observers))
        o->didPush(pushed, nullptr);
    return true;
}

bool Navigator::setInitialRoute(const QString &name, const QVariant &arguments) {
    return pushNamedAndRemoveAll(name, arguments);
}

bool Navigator::pop() {
    // Dialogs don't count: one page with a dialog above it still gives false.
    if (pageCount() <= 1)
        return false;
    popTopPage();
    emit pagesPopped(1);
    emit changed();
    return true;
}

void Navigator::popUntilFirst() {
    int popped = 0;
    while (pageCount() > 1) {
        popTopPage();
        ++popped;
    }
    // The view gets one total after the loop: from A, B, C observers hear didPop for C and then B,
    // followed by a single pagesPopped(2).
    if (popped) {
        emit pagesPopped(popped);
        emit changed();
    }
}

// The name is not looked up in the route table. The returned id is what removeDialog needs later.
int Navigator::pushDialog(const QString &name, const QVariant &arguments) {
    const bool hadPrevious = !m_stack.isEmpty();
    const RouteInfo previous = hadPrevious ? m_stack.last() : RouteInfo{};
    m_stack.append(RouteInfo{m_nextId++, name, RouteInfo::Kind::Dialog, arguments});
    const RouteInfo pushed = m_stack.last();
    emit changed();
    for (RouteObserver *o : std::as_const(m_observers))
        o->didPush(pushed, hadPrevious ? &previous : nullptr);
    return pushed.id;
}

void Navigator::removeDialog(int id) {
    // Dialogs may close in any order, so the whole stack is searched. Only the id is compared, so
    // pass one that pushDialog returned; an unknown id changes nothing.
    for (qsizetype i = 0; i < m_stack.size(); ++i) {
        if (m_stack[i].id != id)
            continue;
        const RouteInfo popped = m_stack.takeAt(i);
        const RouteInfo *previous = m_stack.isEmpty() ? nullptr : &m_stack.last();
        emit changed();
        for (RouteObserver *o : std::as_const(m_observers))
            o->didPop(popped, previous);
        return;
    }
}

// Skips dialogs, so the name stays the same while one is open, although depth() counts it. Empty
// when there is no page.
QString Navigator::currentRoute() const {
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
        if (m_stack[i].kind == RouteInfo::Kind::Page)
            return m_stack[i].name;
    }
    return {};
}

QString Navigator::firstRoute() const {
    for (const RouteInfo &r : m_stack) {
        if (r.kind == RouteInfo::Kind::Page)
            return r.name;
    }
    return {};
}

void Navigator::addObserver(RouteObserver *observer) {
    // Observers are not owned. Each must be removed before it is destroyed, as the list holds
    // plain pointers; null and repeated additions are ignored.
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void Navigator::removeObserver(RouteObserver *observer) {
    m_observers.removeAll(observer);
}
