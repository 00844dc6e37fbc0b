pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Edits a terminal's IP address or serial number on the number pad. Arguments: "text" (the
// starting text) and "mode" ("IP Address" or "Serial Number"). Result: the text to save (a serial
// in its 123-456-789 form), or nothing when closed with the close icon.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    readonly property bool ipMode: (dialog.arguments.mode ?? "IP Address") === "IP Address"
    property string entry: dialog.arguments.text ?? ""

    width: 594
    height: 1056
    radius: Theme.radiusM
    color: Theme.surface

    StringNumberPadState {
        id: dash
    }

    DialogFrame {
        anchors.fill: parent
        scope: "eftposIpAndSerial"
        title: dialog.ipMode ? Tr.byKey("EFTPOSAddress") : Tr.byKey("serialNumber")
        onCloseRequested: dialog.done(undefined)

        Column {
            anchors.fill: parent
            anchors.margins: Theme.spaceM
            spacing: Theme.spaceL
            StringNumberPad {
                anchors.horizontalCenter: parent.horizontalCenter
                initialText: dialog.arguments.text ?? ""
                useDash3Format: !dialog.ipMode
                onEdited: text => dialog.entry = text
            }
            KioskButton {
                objectName: "eftposIpAndSerial.save"
                width: parent.width
                text: Tr.byKey("save").toUpperCase()
                onClicked: dialog.done(dialog.ipMode ? dialog.entry
                                                     : dash.toDash3Format(dialog.entry))
            }
        }
    }
}
