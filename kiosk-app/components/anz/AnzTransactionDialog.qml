pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The ANZ purchase as the customer sees it: status, amount and surcharges, and the actions of each
// status. Arguments: "amount" and "surcharge" (cents), "transactionId". On approval it prints the
// cardholder's receipt and hands the payment to the cart, once, 3 seconds after the success shows
// or at once on "OK".
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    readonly property string view: state.view

    width: 880
    height: column.implicitHeight + 2 * Theme.spaceL
    radius: Theme.radiusM
    color: Theme.surface

    AnzTransactionDialogState {
        id: state
        amount: dialog.arguments.amount ?? 0
        surcharge: dialog.arguments.surcharge ?? 0
        transactionId: dialog.arguments.transactionId ?? ""
        onCloseRequested: dialog.done(undefined)
    }
    // After the first frame.
    Timer {
        interval: 0
        running: true
        onTriggered: state.opened()
    }

    Column {
        id: column
        objectName: "anzTransaction.view:" + dialog.view
        x: Theme.spaceL
        y: Theme.spaceL
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceM

        Text {
            text: "Payment"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textHeadline
            font.bold: true
            color: Theme.surfaceContent
        }

        Item {
            width: parent.width
            height: 128
            MaterialIcon {
                anchors.centerIn: parent
                visible: dialog.view !== "processing"
                icon: dialog.view === "idle" ? "payment" : dialog.view === "completed" ? "check_circle" : "error"
                size: 128
                color: dialog.view === "idle" ? "#1E88E5" : dialog.view === "completed" ? Theme.success : Theme.danger
            }
            AnzProgressRing {
                anchors.centerIn: parent
                visible: dialog.view === "processing"
                size: 112
                lineWidth: 10
                color: Theme.secondary
            }
        }

        Text {
            objectName: "anzTransaction.statusLine"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: dialog.view === "idle" ? "Ready to process payment"
                : dialog.view === "processing" ? "Processing your payment..."
                : dialog.view === "completed" ? "Payment completed successfully!" : "Payment failed"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.bold: dialog.view === "completed" || dialog.view === "failed"
            color: Theme.surfaceContent
        }

        // Details.
        Rectangle {
            width: parent.width
            height: details.implicitHeight + 2 * Theme.spaceM
            radius: Theme.radiusS
            color: Theme.tile
            Column {
                id: details
                x: Theme.spaceM
                y: Theme.spaceM
                width: parent.width - 2 * Theme.spaceM
                spacing: Theme.spaceS
                Item {
                    width: parent.width
                    height: amountValue.implicitHeight
                    Text {
                        text: "Amount:"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textBody
                        color: Theme.surfaceContent
                    }
                    Text {
                        id: amountValue
                        objectName: "anzTransaction.amount"
                        anchors.right: parent.right
                        text: state.amountText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textBody
                        font.bold: true
                        color: Theme.surfaceContent
                    }
                }
                Item {
                    visible: dialog.view === "processing"
                    width: parent.width
                    height: visible ? posSurcharge.implicitHeight : 0
                    Text {
                        text: "POS Surcharge (Estimated):"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSmall
                        color: Theme.muted
                    }
                    Text {
                        id: posSurcharge
                        objectName: "anzTransaction.posSurcharge"
                        anchors.right: parent.right
                        text: state.surchargeText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSmall
                        color: Theme.muted
                    }
                }
                Item {
                    visible: dialog.view === "completed" && state.terminalSurchargeText.length > 0
                    width: parent.width
                    height: visible ? terminalSurcharge.implicitHeight : 0
                    Text {
                        text: "Terminal Surcharge:"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSmall
                        color: Theme.muted
                    }
                    Text {
                        id: terminalSurcharge
                        objectName: "anzTransaction.terminalSurcharge"
                        anchors.right: parent.right
                        text: state.terminalSurchargeText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSmall
                        color: Theme.muted
                    }
                }
            }
        }

        // The error, when the result has one.
        Rectangle {
            objectName: "anzTransaction.error"
            visible: state.errorMessage.length > 0
            width: parent.width
            height: visible ? errorRow.implicitHeight + 2 * Theme.spaceM : 0
            radius: Theme.radiusS
            color: "#FDECEA"
            Row {
                id: errorRow
                x: Theme.spaceM
                y: Theme.spaceM
                width: parent.width - 2 * Theme.spaceM
                spacing: Theme.spaceS
                MaterialIcon {
                    icon: "error_outline"
                    size: Theme.iconSize
                    color: Theme.danger
                }
                Text {
                    objectName: "anzTransaction.errorText"
                    width: parent.width - Theme.iconSize - Theme.spaceS
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    text: state.errorMessage
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    color: Theme.danger
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: Theme.spaceM
            AnzButton {
                objectName: "anzTransaction.cancel"
                visible: dialog.view === "idle" || dialog.view === "processing"
                variant: "neutral"
                minWidth: 200
                minHeight: Theme.buttonHeight
                text: "Cancel"
                onClicked: state.cancel()
            }
            AnzButton {
                objectName: "anzTransaction.ok"
                visible: dialog.view === "completed"
                variant: "positive"
                minWidth: 200
                minHeight: Theme.buttonHeight
                text: "OK (" + state.countdown + ")"
                onClicked: state.ok()
            }
            AnzButton {
                objectName: "anzTransaction.retry"
                visible: dialog.view === "failed"
                variant: "positive"
                minWidth: 200
                minHeight: Theme.buttonHeight
                text: "Retry"
                onClicked: state.retry()
            }
            AnzButton {
                objectName: "anzTransaction.close"
                visible: dialog.view === "failed"
                variant: "neutral"
                minWidth: 200
                minHeight: Theme.buttonHeight
                text: "Close"
                onClicked: dialog.done(undefined)
            }
        }
    }
}
