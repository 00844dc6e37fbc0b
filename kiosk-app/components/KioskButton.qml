pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The screens' push button: filled or outlined, rounded, at least a touch target high, darkened
// and slightly shrunk while a finger is on it. Give every instance an objectName.
Rectangle {
    id: button
    property string text
    property string icon
    property color fill: Theme.secondary
    property color content: Theme.secondaryContent
    property bool outlined: false
    property int textSize: Theme.textBody
    property bool bold: true
    readonly property bool pressed: area.pressed
    signal clicked()
    signal pressAndHold()

    implicitWidth: Math.max(Theme.touchMin * 2, row.implicitWidth + 2 * Theme.spaceM)
    implicitHeight: Theme.buttonHeight
    radius: Theme.radiusM
    color: outlined ? (pressed ? Theme.tile : "transparent") : (enabled ? (pressed ? Qt.darker(fill, 1.25) : fill) : Theme.tilePressed)
    border.width: outlined ? 2 : 0
    border.color: enabled ? fill : Theme.outline
    opacity: enabled ? 1 : 0.6
    scale: pressed ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: 80 } }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spaceS
        MaterialIcon {
            visible: button.icon.length > 0
            icon: button.icon
            size: button.textSize + 8
            color: label.color
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: label
            text: button.text
            visible: text.length > 0
            width: Math.min(implicitWidth, button.width - 2 * Theme.spaceM)
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: button.textSize
            font.weight: button.bold ? Font.DemiBold : Font.Normal
            color: button.outlined ? (button.enabled ? button.fill : Theme.outline) : button.content
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.enabled
        onClicked: button.clicked()
        onPressAndHold: button.pressAndHold()
    }
}
