#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class CartState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit CartState(QObject *parent = nullptr);
    // The root's instance for QML; it stays owned by the root.
    static CartState *create(QQmlEngine *, QJSEngine *);

signals:
    void changed();
};
