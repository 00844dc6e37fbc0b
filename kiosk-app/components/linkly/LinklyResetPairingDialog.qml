pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Asks before the Linkly Cloud pairing is forgotten. Result: true for RESET, false for CANCEL.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 760
    height: column.implicitHeight + 2 * Theme.spaceL
    radius: Theme.radiusM
    color: Theme.surface

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceL
        Text {
            objectName: "linklyResetPairing.title"
            width: parent.width
            wrapMode: Text.Wrap
            text: Tr.byKey("linklyResetPairingTitle")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.bold: true
            color: Theme.surfaceContent
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: Tr.byKey("linklyResetPairingMessage")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.spaceM
            KioskButton {
                objectName: "linklyResetPairing.cancel"
                width: 240
                outlined: true
                fill: Theme.primary
                content: Theme.primary
                text: Tr.byKey("cancel").toUpperCase()
                onClicked: dialog.done(false)
            }
            KioskButton {
                objectName: "linklyResetPairing.reset"
                width: 240
                fill: Theme.danger
                text: Tr.byKey("reset").toUpperCase()
                onClicked: dialog.done(true)
            }
        }
    }
}
