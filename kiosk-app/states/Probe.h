/*
 * Gives QML a singleton whose one constant property reads "probe".
 */
#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>
class Probe : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    QString text() const { return QStringLiteral("probe"); }
};
