pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The body of the Windcave payment dialog once the station reports: heading, main line, two
// detail lines, the amount, and the station's buttons, "Confirm" or "OK" by the outcome.
Item {
    id: body
    required property WindcavePaymentState paymentState
    readonly property string view: paymentState.view

    Column {
        anchors.top: parent.top
        anchors.topMargin: Theme.spaceL
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceM

        Text {
            objectName: "windcaveResponse.heading"
            visible: body.view === "failed"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Cancellation Successful:"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.muted
        }
        Text {
            objectName: "windcaveResponse.main"
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: body.view === "succeeded" ? Tr.byKey("transactionSuccess")
                : body.view === "failed" ? Tr.byKey("transactionFailed") : Tr.byKey("waitingCardPay")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.weight: Font.DemiBold
            color: body.view === "succeeded" ? Theme.success
                 : body.view === "failed" ? Theme.danger : Theme.surfaceContent
        }
        Text {
            objectName: "windcaveResponse.line1"
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: body.view === "running" ? WindcaveState.displayLine1
                : body.view === "failed" ? WindcaveState.failureReason : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }
        Text {
            objectName: "windcaveResponse.line2"
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: body.view === "running" ? WindcaveState.displayLine2 : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }
        Text {
            objectName: "windcaveResponse.amount"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: body.paymentState.amountText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textDisplay
            font.bold: true
            color: Theme.surfaceContent
        }
        Text {
            objectName: "windcaveResponse.waiting"
            visible: body.view === "running" && WindcaveState.buttonPending
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.byKey("waitingWindcaveResponse")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.muted
        }
    }

    Column {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spaceL
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceM

        Row {
            id: stationButtons
            visible: body.view === "running"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spaceL
            KioskButton {
                objectName: "windcaveResponse.b1"
                visible: WindcaveState.button1.length > 0
                enabled: !WindcaveState.buttonPending
                width: 260
                text: WindcaveState.button1
                onClicked: WindcaveState.handleButton("B1")
            }
            KioskButton {
                objectName: "windcaveResponse.b2"
                visible: WindcaveState.button2.length > 0
                enabled: !WindcaveState.buttonPending
                width: 260
                fill: Theme.surfaceContent
                content: Theme.primaryContent
                text: WindcaveState.button2
                onClicked: WindcaveState.handleButton("B2")
            }
        }
        KioskButton {
            objectName: "windcaveResponse.confirm"
            visible: body.view === "succeeded"
            enabled: !body.paymentState.busy
            anchors.horizontalCenter: parent.horizontalCenter
            width: 320
            text: Tr.byKey("confirm")
            onClicked: body.paymentState.finalizeTransaction()
        }
        KioskButton {
            objectName: "windcaveResponse.ok"
            visible: body.view === "failed"
            enabled: !body.paymentState.busy
            anchors.horizontalCenter: parent.horizontalCenter
            width: 320
            text: "OK"
            onClicked: body.paymentState.cancel()
        }
        KioskButton {
            objectName: "windcaveResponse.staffExit"
            visible: body.view === "running" && WindcaveState.staffExitOffered
            anchors.horizontalCenter: parent.horizontalCenter
            width: 420
            outlined: true
            fill: Theme.muted
            content: Theme.surfaceContent
            textSize: Theme.textSmall
            text: Tr.byKey("windcaveStaffExit")
            onClicked: body.paymentState.endWaitByStaff()
        }
    }
}
