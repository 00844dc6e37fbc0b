#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class WindcaveState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit WindcaveState(QObject *parent = nullptr);
    // The root's instance for QML; it stays owned by the root.
    static WindcaveState *create(QQmlEngine *, QJSEngine *);

signals:
    void changed();
};
