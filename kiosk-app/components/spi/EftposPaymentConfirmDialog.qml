pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The customer's view of a card purchase at the terminal. Arguments: "amount" (cents) and
// "transactionId". One of seven views shows, as EftposPaymentConfirmState decides.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 540
    height: title.height + box.height + 2 * Theme.spaceM
    radius: Theme.radiusM
    color: Theme.surface

    EftposPaymentConfirmState {
        id: state
        amount: dialog.arguments.amount ?? 0
        transactionId: dialog.arguments.transactionId ?? ""
        onCloseRequested: dialog.done(undefined)
    }

    // The hand-over starts by itself once the success view has been on screen for a frame.
    Connections {
        target: dialog.Window.window
        enabled: state.view === "TxSuccessful"
        function onFrameSwapped() { state.finalise() }
    }

    Text {
        id: title
        objectName: "eftposPaymentConfirm.title"
        y: Theme.spaceM
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: state.titleKey.length > 0 ? Tr.byKey(state.titleKey) : ""
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textTitle
        font.bold: true
        color: Theme.surfaceContent
    }

    Item {
        id: box
        objectName: "eftposPaymentConfirm.view:" + state.view
        anchors.top: title.bottom
        anchors.topMargin: Theme.spaceM
        width: parent.width
        height: 864

        Column {
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.spaceL
            spacing: Theme.spaceL

            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 120
                icon: state.view === "TxSuccessful" ? "check_circle"
                    : state.view === "TxFaild" ? "cancel"
                    : state.view === "TxUnknown" ? "help"
                    : state.view === "SignatureRequire" ? "draw" : "credit_card"
                color: state.view === "TxSuccessful" ? Theme.success
                     : state.view === "TxFaild" ? Theme.danger
                     : state.view === "TxUnknown" ? Theme.muted : Theme.secondary
            }
            Text {
                objectName: "eftposPaymentConfirm.heading"
                width: parent.width
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                text: {
                    switch (state.view) {
                    case "WaitingConnection": return Tr.byKey("waitingEFTPOSConnection")
                    case "SignatureRequire": return Tr.byKey("signatureRequest")
                    case "AttemptingCancelTransaction": return Tr.byKey("attemptingCancelTransaction")
                    case "TxSuccessful": return Tr.byKey("transactionSuccess")
                    case "TxFaild": return Tr.byKey("transactionFailed")
                    case "TxUnknown": return Tr.byKey("transactionUnknown")
                    default: return Tr.byKey("waitingCardPay")
                    }
                }
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textTitle
                font.weight: Font.DemiBold
                color: Theme.surfaceContent
            }
            Text {
                objectName: "eftposPaymentConfirm.detail"
                visible: state.view === "TxFaild" && state.failureDetail.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                text: "EFTPOS: " + state.failureDetail
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: Theme.danger
            }
            Text {
                objectName: "eftposPaymentConfirm.amount"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: state.amountText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textDisplay
                font.bold: true
                color: Theme.surfaceContent
            }
            Text {
                visible: state.view === "TxUnknown"
                width: parent.width
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                text: Tr.byKey("checkEFTPOS")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: Theme.muted
            }
            KioskButton {
                objectName: "eftposPaymentConfirm.cancel"
                visible: state.view === "WaitingTx" || state.view === "WaitingConnection"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 300
                outlined: true
                text: Tr.byKey("cancel")
                onClicked: state.cancelTransaction()
            }
            Row {
                visible: state.view === "SignatureRequire"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.spaceM
                KioskButton {
                    objectName: "eftposPaymentConfirm.decline"
                    width: 200
                    outlined: true
                    text: Tr.byKey("decline")
                    onClicked: state.acceptSignature(false)
                }
                KioskButton {
                    objectName: "eftposPaymentConfirm.accept"
                    width: 200
                    text: Tr.byKey("accept")
                    onClicked: state.acceptSignature(true)
                }
            }
            KioskButton {
                objectName: "eftposPaymentConfirm.confirm"
                visible: state.view === "TxSuccessful"
                enabled: !state.busy
                anchors.horizontalCenter: parent.horizontalCenter
                width: 300
                text: Tr.byKey("confirm")
                onClicked: state.finalise()
            }
            Row {
                visible: state.view === "TxFaild" || state.view === "TxUnknown"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.spaceM
                KioskButton {
                    objectName: "eftposPaymentConfirm.close"
                    width: 200
                    outlined: true
                    enabled: !state.busy
                    text: Tr.byKey("close")
                    onClicked: state.view === "TxFaild" ? state.closeFailed() : state.closeUnknown()
                }
                KioskButton {
                    objectName: "eftposPaymentConfirm.retry"
                    width: 200
                    enabled: !state.busy
                    text: Tr.byKey("retry")
                    onClicked: state.retry()
                }
            }
        }
    }
}
