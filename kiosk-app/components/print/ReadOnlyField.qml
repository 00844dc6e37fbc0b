pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A field that shows a text (or its hint when empty); tapping it, when `editable`, asks for a new
// text elsewhere.
Rectangle {
    id: field
    property string text
    property string hint
    property bool editable: false
    signal tapped()

    implicitHeight: Theme.touchMin + Theme.spaceS
    radius: Theme.radiusS
    color: editable ? (area.pressed ? Theme.tile : Theme.surface) : "#F0F0F0"
    border.width: 1
    border.color: area.pressed ? Theme.secondary : Theme.outline

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.spaceS
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: field.text.length > 0 ? field.text : field.hint
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textBody
        color: field.text.length > 0 ? (field.editable ? Theme.surfaceContent : Theme.muted) : Theme.outline
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: field.editable
        onClicked: field.tapped()
    }
}
