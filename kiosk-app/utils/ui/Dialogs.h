#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>

class Navigator;

struct DialogOptions {
    bool dismissible = true;  // a tap outside closes it with an empty result
    bool alignBottom = false; // shown at the bottom of the screen instead of centred
};

// Opens dialogs by name and lets the caller co_await their result. The QML host creates the popup
// when `opened` fires and reports back with finish(); tests answer the same way without any view.
class Dialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application root")
public:
    using Options = DialogOptions;

    explicit Dialogs(Navigator &navigator, QObject *parent = nullptr);
    ~Dialogs() override;

    void registerDialog(const QString &name, const QUrl &component);
    [[nodiscard]] bool hasDialog(const QString &name) const { return m_components.contains(name); }

    // Shows the dialog and completes with its result when it closes. An unknown name completes
    // at once with an empty result (logged).
    QCoro::Task<QVariant> show(const QString &name, const QVariantMap &arguments = {}, Options options = {});
    // Opens without waiting for the result; returns the dialog id, or 0 for an unknown name.
    int open(const QString &name, const QVariantMap &arguments = {}, Options options = {});

    // Closes a dialog with its result (from QML, from a state, or from a test).
    Q_INVOKABLE void finish(int id, const QVariant &result = {});
    // A value the dialog reports while it stays open (the text after each key); its opener follows
    // `reported` for that id.
    Q_INVOKABLE void report(int id, const QVariant &value) { emit reported(id, value); }
    // Closes the newest open dialog of that name, if any.
    Q_INVOKABLE bool closeByName(const QString &name, const QVariant &result = {});
    [[nodiscard]] bool isOpen(const QString &name) const;
    [[nodiscard]] QStringList openDialogs() const;
    [[nodiscard]] QVariantMap argumentsOf(int id) const;

signals:
    void opened(int id, const QString &name, const QUrl &component, const QVariantMap &arguments,
                bool dismissible, bool alignBottom);
    void closed(int id, const QVariant &result);
    void reported(int id, const QVariant &value);

private:
    struct Waiter;
    // `waiter` is set when someone awaits the result.
    int openInternal(const QString &name, const QVariantMap &arguments, Options options,
                     std::shared_ptr<Waiter> waiter);

    struct Open {
        QString name;
        QVariantMap arguments;
        int routeId = 0;
    };
    QPointer<Navigator> m_navigator;
    QHash<QString, QUrl> m_components;
    QList<std::pair<int, Open>> m_open;            // in opening order
    QHash<int, std::shared_ptr<Waiter>> m_waiters; // ids whose result someone awaits
    int m_nextId = 1;
};
