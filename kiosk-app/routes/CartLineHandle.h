#pragma once

#include "states/CartItem.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A cart line handed to a dialog through QML, which keeps object pointers intact where it would
// lose a plain value type. The opener owns it until the dialog has closed.
class CartLineHandle : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit CartLineHandle(CartItem line, QObject *parent = nullptr)
        : QObject(parent)
        , m_line(std::move(line)) {}

    [[nodiscard]] const CartItem &line() const { return m_line; }

private:
    CartItem m_line;
};
