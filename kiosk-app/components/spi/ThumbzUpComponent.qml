pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The Thumbzup terminal's settings view: serial, merchant id and user name (hidden and locked
// while connected), status, and Save, Pair and Unpair.
Flickable {
    id: view
    signal editSerialNumber()
    signal pairRequested()
    signal unpairRequested()

    readonly property bool connected: SpiState.statusName === "PAIRED_CONNECTED"

    implicitWidth: 400
    contentHeight: column.implicitHeight
    clip: true

    Column {
        id: column
        width: view.width
        spacing: Theme.spaceM
        TerminalField {
            objectName: "thumbzUp.serial"
            width: parent.width
            label: Tr.byKey("serialNumberLabel")
            text: SpiState.serialNumber
            onTapped: view.editSerialNumber()
        }
        TerminalField {
            objectName: "thumbzUp.merchantId"
            width: parent.width
            label: Tr.byKey("merchantIdLabel")
            // The starting text only: afterwards the field keeps what is typed.
            Component.onCompleted: text = SpiState.merchantId
            editable: !view.connected
            hidden: view.connected
            maximumLength: 64
            onEdited: value => SpiState.updateMerchantId(value)
        }
        TerminalField {
            objectName: "thumbzUp.username"
            width: parent.width
            label: Tr.byKey("usernameLabel")
            Component.onCompleted: text = SpiState.username
            editable: !view.connected
            hidden: view.connected
            maximumLength: 64
            onEdited: value => SpiState.updateUsername(value)
        }
        StatusLine {
            objectName: "thumbzUp.status"
            statusKey: SpiState.statusName
        }
        KioskButton {
            objectName: "thumbzUp.save"
            width: parent.width
            text: Tr.byKey("save")
            onClicked: SpiState.startSave()
        }
        KioskButton {
            objectName: "thumbzUp.pair"
            visible: SpiState.statusName === "UNPAIRED" && !SpiState.hasSecrets
            width: parent.width
            text: Tr.byKey("pair")
            onClicked: view.pairRequested()
        }
        KioskButton {
            objectName: "thumbzUp.unpair"
            visible: SpiState.statusName !== "UNPAIRED"
            width: parent.width
            fill: Theme.danger
            text: Tr.byKey("unpair")
            onClicked: view.unpairRequested()
        }
    }
}
