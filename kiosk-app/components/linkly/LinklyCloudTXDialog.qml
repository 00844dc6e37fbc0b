pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// One Linkly Cloud card purchase: the amount, the status, the PIN pad's display and the keys it
// asks for, and the way on. Arguments: "amount" (cents) and "transactionId".
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 760
    height: column.implicitHeight + 2 * Theme.spaceL
    radius: Theme.radiusM
    color: Theme.surface

    LinklyCloudTXDialogState {
        id: state
        amount: dialog.arguments.amount ?? 0
        transactionId: dialog.arguments.transactionId ?? ""
        onCloseRequested: dialog.done(undefined)
    }

    readonly property color toneColour: {
        switch (state.tone) {
        case "blue": return Theme.secondary
        case "orange": return "#EF6C00"
        case "green": return Theme.success
        case "red": return Theme.danger
        default: return Theme.muted
        }
    }

    Column {
        id: column
        objectName: "linklyCloudTX.status:" + state.status
        x: Theme.spaceL
        y: Theme.spaceL
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceM

        Text {
            objectName: "linklyCloudTX.title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.byKey("linklyPurchase")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.bold: true
            color: Theme.surfaceContent
        }
        Text {
            objectName: "linklyCloudTX.amount"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: state.amountText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textDisplay
            font.bold: true
            color: Theme.surfaceContent
        }

        // The status panel on a light wash of its colour.
        Rectangle {
            width: parent.width
            height: statusColumn.implicitHeight + 2 * Theme.spaceM
            radius: Theme.radiusS
            color: Qt.rgba(dialog.toneColour.r, dialog.toneColour.g, dialog.toneColour.b, 0.12)
            border.color: dialog.toneColour
            border.width: 2
            Column {
                id: statusColumn
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.spaceM
                spacing: Theme.spaceS
                MaterialIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    icon: state.icon
                    size: 96
                    color: dialog.toneColour
                }
                Text {
                    objectName: "linklyCloudTX.statusTitle"
                    width: parent.width
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    text: state.titleKey.length > 0 ? Tr.byKey(state.titleKey) : state.status
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textTitle
                    font.weight: Font.DemiBold
                    color: Theme.surfaceContent
                }
                Text {
                    objectName: "linklyCloudTX.response"
                    visible: text.length > 0
                    width: parent.width
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    text: state.responseText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    color: Theme.surfaceContent
                }
                Text {
                    objectName: "linklyCloudTX.note"
                    visible: state.status === "IDLE" || state.status === "UNKNOWN"
                    width: parent.width
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    text: state.status === "IDLE" ? Tr.byKey("linklyNotStarted") : Tr.byKey("linklyUnknownHelp")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    color: Theme.muted
                }
            }
        }

        // What the PIN pad shows, and the keys it asks for.
        Rectangle {
            width: parent.width
            height: padColumn.implicitHeight + 2 * Theme.spaceM
            radius: Theme.radiusS
            color: Theme.tile
            Column {
                id: padColumn
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.spaceM
                spacing: Theme.spaceS
                Row {
                    spacing: Theme.spaceS
                    MaterialIcon {
                        icon: "credit_card"
                        size: Theme.iconSize
                        color: Theme.surfaceContent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.byKey("linklyPinPad")
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textBody
                        font.weight: Font.DemiBold
                        color: Theme.surfaceContent
                    }
                }
                Text {
                    objectName: "linklyCloudTX.display"
                    width: parent.width
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                    text: state.displayText.length > 0 ? state.displayText : Tr.byKey("linklyWaitingPinPad")
                    font.family: "monospace"
                    font.pixelSize: Theme.textTitle
                    color: Theme.surfaceContent
                }
                Flow {
                    width: parent.width
                    spacing: Theme.spaceS
                    KioskButton {
                        objectName: "linklyCloudTX.key:cancel"
                        width: 320
                        visible: state.showCancelKey
                        enabled: !state.sendingKey
                        fill: Theme.danger
                        text: Tr.byKey("linklyKeyCancel")
                        onClicked: state.sendKey("0")
                    }
                    KioskButton {
                        objectName: "linklyCloudTX.key:ok"
                        width: 320
                        visible: state.showOkKey
                        enabled: !state.sendingKey
                        text: Tr.byKey("linklyKeyOk")
                        onClicked: state.sendKey("0")
                    }
                    KioskButton {
                        objectName: "linklyCloudTX.key:accept"
                        width: 320
                        visible: state.showAcceptKey
                        enabled: !state.sendingKey
                        fill: Theme.success
                        text: Tr.byKey("linklyKeyAccept")
                        onClicked: state.sendKey("1")
                    }
                    KioskButton {
                        objectName: "linklyCloudTX.key:decline"
                        width: 320
                        visible: state.showDeclineKey
                        enabled: !state.sendingKey
                        outlined: true
                        fill: Theme.danger
                        content: Theme.danger
                        text: Tr.byKey("linklyKeyDecline")
                        onClicked: state.sendKey("2")
                    }
                    KioskButton {
                        objectName: "linklyCloudTX.key:authorise"
                        width: 320
                        visible: state.showAuthoriseKey
                        enabled: !state.sendingKey
                        text: Tr.byKey("linklyKeyAuthorise")
                        onClicked: state.sendKey("3")
                    }
                }
            }
        }

        Row {
            visible: state.controls === "retry"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spaceM
            KioskButton {
                objectName: "linklyCloudTX.close"
                width: 300
                outlined: true
                fill: Theme.primary
                content: Theme.primary
                enabled: !state.busy
                text: Tr.byKey("close")
                onClicked: state.closeDialog()
            }
            KioskButton {
                objectName: "linklyCloudTX.retry"
                width: 300
                enabled: !state.busy
                text: Tr.byKey("retry")
                onClicked: state.retryTransaction()
            }
        }
        KioskButton {
            objectName: "linklyCloudTX.complete"
            visible: state.controls === "complete"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 400
            fill: Theme.success
            enabled: !state.busy
            text: state.countingDown ? Tr.byKey("linklyComplete") + " (" + state.secondsLeft + ")"
                                     : Tr.byKey("linklyComplete")
            onClicked: state.finalizePurchase()
        }
        KioskButton {
            objectName: "linklyCloudTX.leave"
            visible: state.controls === "leave"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 400
            outlined: true
            fill: Theme.primary
            content: Theme.primary
            enabled: !state.busy
            text: Tr.byKey("close")
            onClicked: state.leave()
        }
    }
}
