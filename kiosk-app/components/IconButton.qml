pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A round icon-only button, a full touch target, with a pressed shade. Give it an objectName.
Rectangle {
    id: button
    required property string icon
    property color iconColor: Theme.surfaceContent
    property int iconSize: Theme.iconSize
    readonly property bool pressed: area.pressed
    signal clicked()

    implicitWidth: Math.max(Theme.touchMin, iconSize + Theme.spaceM)
    implicitHeight: implicitWidth
    radius: width / 2
    color: pressed ? "#33000000" : "transparent"

    MaterialIcon {
        anchors.centerIn: parent
        icon: button.icon
        size: button.iconSize
        color: button.iconColor
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
