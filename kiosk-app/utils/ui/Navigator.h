#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

// One entry of the navigation stack: a full page or a dialog shown above the pages.
struct RouteInfo {
    enum class Kind { Page, Dialog };
    int id = 0;
    QString name;
    Kind kind = Kind::Page;
    QVariant arguments;
};

// Told of every change of the stack, after it happened.
class RouteObserver {
public:
    virtual ~RouteObserver() = default;
    virtual void didPush(const RouteInfo &route, const RouteInfo *previous) = 0;
    virtual void didPop(const RouteInfo &route, const RouteInfo *previous) = 0;
};

// The named-route navigator. It owns the route table and the stack; the QML `PageStack` follows its
// signals (one page object per page entry, made on push and destroyed on pop, sized to the window,
// no transition), so tests can drive and inspect navigation without any view. A page declares
// `property string routeName` and `property var routeArgs`; the stack sets both when it makes it.
// Why not Quick Controls' StackView: it would own the stack and the page objects itself, and the
// route table, the dialogs' places in the stack and the route observers need them here in C++.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application root")
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY changed)
    Q_PROPERTY(int depth READ depth NOTIFY changed)
public:
    explicit Navigator(QObject *parent = nullptr);

    // A route is a QML page; a generated route also names the argument type it must be given.
    void registerRoute(const QString &name, const QUrl &page, QMetaType argumentType = {});
    [[nodiscard]] bool hasRoute(const QString &name) const { return m_routes.contains(name); }

    // Each returns false (and logs) for an unknown route or a wrong argument; the stack is unchanged.
    Q_INVOKABLE bool pushNamed(const QString &name, const QVariant &arguments = {});
    Q_INVOKABLE bool pushReplacementNamed(const QString &name, const QVariant &arguments = {});
    // Pushes the route and removes every entry below it.
    Q_INVOKABLE bool pushNamedAndRemoveAll(const QString &name, const QVariant &arguments = {});
    // Shows the first route of the run, replacing whatever is there.
    bool setInitialRoute(const QString &name, const QVariant &arguments = {});
    // Pops the top page; the first page is never popped.
    Q_INVOKABLE bool pop();
    // Pops every page above the first one.
    Q_INVOKABLE void popUntilFirst();

    // Dialog entries, kept by the dialog service so observers see them like routes.
    int pushDialog(const QString &name, const QVariant &arguments);
    void removeDialog(int id);

    [[nodiscard]] QString currentRoute() const;
    [[nodiscard]] int depth() const { return int(m_stack.size()); }
    [[nodiscard]] const QList<RouteInfo> &stack() const { return m_stack; }
    [[nodiscard]] QString firstRoute() const;
    [[nodiscard]] const RouteInfo *top() const { return m_stack.isEmpty() ? nullptr : &m_stack.last(); }

    void addObserver(RouteObserver *observer);
    void removeObserver(RouteObserver *observer);

signals:
    void changed();
    // For the view: show this page on top (replacing `replaceCount` pages below it first).
    void pagePushed(int id, const QString &name, const QUrl &page, const QVariant &arguments,
                    int replaceCount);
    // For the view: remove the top `count` pages.
    void pagesPopped(int count);

private:
    struct Route {
        QUrl page;
        QMetaType argumentType;
    };
    [[nodiscard]] bool accepts(const QString &name, const QVariant &arguments) const;
    RouteInfo makePage(const QString &name, const QVariant &arguments);
    int pageCount() const;
    void popTopPage();

    QHash<QString, Route> m_routes;
    QList<RouteInfo> m_stack;
    QList<RouteObserver *> m_observers;
    int m_nextId = 1;
};
