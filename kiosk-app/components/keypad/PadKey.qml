pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// One key of the pads: a light-grey rounded tile with a digit, a text or an icon, darker while pressed.
Rectangle {
    id: key
    property string label
    property string icon
    property color fill: Theme.tile
    property color content: Theme.surfaceContent
    property int textSize: 30
    readonly property bool pressed: area.pressed
    signal clicked()
    signal pressedChange(bool down)

    radius: Theme.radiusS
    color: pressed ? Qt.darker(fill, 1.2) : fill
    Text {
        anchors.centerIn: parent
        visible: key.icon.length === 0
        text: key.label
        font.family: Theme.fontFamily
        font.pixelSize: key.textSize
        font.weight: Font.Medium
        color: key.content
    }
    MaterialIcon {
        anchors.centerIn: parent
        visible: key.icon.length > 0
        icon: key.icon
        size: key.textSize + 6
        color: key.content
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: key.clicked()
        onPressedChanged: key.pressedChange(pressed)
    }
}
