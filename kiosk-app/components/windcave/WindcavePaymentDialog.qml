pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vornex

// The customer's view of a Windcave payment. Arguments: "amount" (cents) and "transactionId". A
// progress circle until the station reports, then the station's display and buttons, then the
// outcome. No way out but the station's own buttons, and after a long wait a staff exit.
DialogFrame {
    id: dialog
    required property var arguments
    signal done(var value)

    scope: "windcavePayment"
    title: "Windcave"
    closable: false
    width: Window.width * 0.65
    height: 80 + Window.height * 0.4

    WindcavePaymentState {
        id: payState
        amount: dialog.arguments.amount ?? 0
        transactionId: dialog.arguments.transactionId ?? ""
        onCloseRequested: dialog.done(undefined)
    }

    BusyIndicator {
        objectName: "windcavePayment.progress"
        visible: payState.view === "progress"
        running: visible
        anchors.centerIn: parent
        width: 120
        height: 120
    }
    WindcaveResponseDialog {
        visible: payState.view !== "progress"
        anchors.fill: parent
        paymentState: payState
    }
}
