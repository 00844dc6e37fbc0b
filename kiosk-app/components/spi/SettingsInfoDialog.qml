pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A plain information alert. Arguments: "title", "message", "buttonLabel" (every use passes "OK").
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 700
    height: column.implicitHeight + 2 * Theme.spaceL
    radius: Theme.radiusM
    color: Theme.surface

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceM
        Text {
            objectName: "settingsInfo.title"
            width: parent.width
            wrapMode: Text.Wrap
            text: dialog.arguments.title ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.bold: true
            color: Theme.surfaceContent
        }
        Text {
            objectName: "settingsInfo.message"
            width: parent.width
            wrapMode: Text.Wrap
            text: dialog.arguments.message ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }
        KioskButton {
            objectName: "settingsInfo.ok"
            anchors.right: parent.right
            width: 200
            text: dialog.arguments.buttonLabel ?? "OK"
            onClicked: dialog.done(undefined)
        }
    }
}
