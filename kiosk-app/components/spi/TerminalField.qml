pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// An outlined one-line field of the terminal settings. Tapped: `tapped` (the text is edited in a
// dialog); editable: typed into and `edited` on every change.
Rectangle {
    id: field
    property string label
    property string text
    property bool editable: false
    property bool hidden: false
    property int maximumLength: 16
    signal tapped()
    signal edited(string text)

    implicitWidth: 400
    implicitHeight: 96
    radius: Theme.radiusS
    border.width: 2
    border.color: Theme.outline
    color: editable || !hidden ? Theme.surface : Theme.tile

    Text {
        x: Theme.spaceS
        y: Theme.spaceXs
        text: field.label
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSmall
        color: Theme.muted
    }
    TextInput {
        id: input
        objectName: field.objectName + ".input"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spaceS
        text: field.text
        readOnly: !field.editable
        maximumLength: field.maximumLength
        echoMode: field.hidden ? TextInput.Password : TextInput.Normal
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textBody
        color: Theme.surfaceContent
        onTextEdited: field.edited(text)
    }
    MouseArea {
        anchors.fill: parent
        enabled: !field.editable
        onClicked: field.tapped()
    }
}
