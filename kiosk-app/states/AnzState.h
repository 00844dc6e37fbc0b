#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class AnzState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit AnzState(QObject *parent = nullptr);
    // The root's instance for QML; it stays owned by the root.
    static AnzState *create(QQmlEngine *, QJSEngine *);

signals:
    void changed();
};
