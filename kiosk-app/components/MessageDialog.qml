pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A question with a cancel and a confirm button. Arguments: "text", "cancelText", "confirmText".
// Result: true on confirm, false on cancel.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 760
    implicitHeight: column.implicitHeight + 2 * Theme.spaceL
    height: implicitHeight
    radius: Theme.radiusM
    color: Theme.surface

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceL
        Text {
            objectName: "message.text"
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: dialog.arguments.text ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            color: Theme.surfaceContent
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spaceM
            KioskButton {
                objectName: "message.cancel"
                width: 300
                outlined: true
                text: dialog.arguments.cancelText ?? Tr.byKey("cancel")
                onClicked: dialog.done(false)
            }
            KioskButton {
                objectName: "message.confirm"
                width: 300
                text: dialog.arguments.confirmText ?? Tr.byKey("confirm")
                onClicked: dialog.done(true)
            }
        }
    }
}
