#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class SpiState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit SpiState(QObject *parent = nullptr);
    // The root's instance for QML; it stays owned by the root.
    static SpiState *create(QQmlEngine *, QJSEngine *);

signals:
    void changed();
};
