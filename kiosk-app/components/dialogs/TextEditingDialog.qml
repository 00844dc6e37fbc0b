pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Free text typed on the kiosk's keyboard. Arguments: "text" (the starting text), "masked" (show
// dots instead of the text, for secrets), "scope" (objectName prefix of the host's field). Every
// key reports the whole text (`Dialogs::reported` for this dialog's id); the result on close is the
// last text.
Item {
    id: dialog
    required property var arguments
    signal done(var value)

    readonly property bool masked: dialog.arguments.masked === true
    property string current: dialog.arguments.text ?? ""

    width: 1000
    height: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: Theme.spaceS
        Row {
            anchors.right: parent.right
            IconButton {
                objectName: "textEditing.close"
                icon: "close"
                iconColor: "#DDDDDD"
                onClicked: dialog.done(dialog.current)
            }
        }
        Rectangle {
            width: parent.width
            height: 96
            radius: Theme.radiusS
            color: Theme.surface
            Text {
                objectName: "textEditing.text"
                anchors.fill: parent
                anchors.margins: Theme.spaceM
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideLeft
                text: dialog.masked ? "\u2022".repeat(dialog.current.length) : dialog.current
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textTitle
                color: Theme.surfaceContent
            }
        }
        InAppVirtualKeyboard {
            width: parent.width
            height: 500
            initialText: dialog.current
            onEdited: text => {
                dialog.current = text
                AppRoot.dialogs.report(dialog.arguments.dialogId ?? 0, text)
            }
        }
    }
}
