pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Shows the wallet's QR code and waits until the payment has arrived; cancel closes it and leaves
// the order as it is.
Item {
    id: dialog
    required property var arguments
    signal done(var value)

    width: Window.width
    height: Window.height * (Window.height > Window.width ? 0.5 : 0.73)

    QrPayDialogState {
        id: payState
        kind: "huepay"
        arguments: dialog.arguments
        onFinished: paid => dialog.done(paid)
    }
    QrPayLayout {
        anchors.fill: parent
        state: payState
        scope: "huepayQrCodePay"
        showBrands: false
        onCancelRequested: {
            payState.cancel()
            dialog.done(false)
        }
    }
    Component.onCompleted: payState.start()
    Component.onDestruction: payState.cancel()
}
