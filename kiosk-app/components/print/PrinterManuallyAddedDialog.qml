pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Adds a network printer by name and address after a test connection. Result: [name, address]
// once saved, nothing when cancelled.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 680
    height: body.implicitHeight + 2 * Theme.spaceL
    radius: Theme.radiusM
    color: Theme.surface

    PrinterManuallyAddedDialogState {
        id: manual
        onFinished: result => dialog.done(result)
    }

    component Label: Text {
        width: 220
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textBody
        color: Theme.surfaceContent
    }

    Column {
        id: body
        x: Theme.spaceL
        y: Theme.spaceL
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceM

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.byKey("manualConnectPrinter")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.weight: Font.DemiBold
            color: Theme.surfaceContent
        }
        // The one connection type offered.
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            SelectablePill {
                objectName: "manualPrinter.network"
                text: Tr.byKey("network")
                chosen: true
                onTapped: manual.choosePrinterType()
            }
        }
        Row {
            width: parent.width
            spacing: Theme.spaceS
            Label {
                text: Tr.byKey("printerName")
            }
            ReadOnlyField {
                objectName: "manualPrinter.name"
                width: parent.width - 220 - Theme.spaceS
                editable: true
                text: manual.name
                hint: Tr.byKey("printerName")
                onTapped: manual.editPrinterName()
            }
        }
        Row {
            width: parent.width
            spacing: Theme.spaceS
            Label {
                text: Tr.byKey("ipAddress")
            }
            ReadOnlyField {
                objectName: "manualPrinter.ip"
                width: parent.width - 220 - Theme.spaceS
                editable: true
                text: manual.ipAddress
                hint: Tr.byKey("ipAddress")
                onTapped: manual.editIpAddress()
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: Theme.spaceS
            spacing: Theme.spaceM
            KioskButton {
                objectName: "manualPrinter.cancel"
                width: 260
                outlined: true
                fill: Theme.primary
                text: Tr.byKey("cancel")
                onClicked: manual.cancelHandle()
            }
            KioskButton {
                objectName: "manualPrinter.connect"
                width: 260
                fill: AppState.themeColor
                text: Tr.byKey("connect")
                enabled: !manual.connecting
                onClicked: manual.connectHandle()
            }
        }
    }
}
