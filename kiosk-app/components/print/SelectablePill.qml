pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A pill with a label that is filled while selected.
Rectangle {
    id: pill
    property string text
    property bool chosen
    property color accent: AppState.themeColor
    signal tapped()

    implicitWidth: Math.max(Theme.touchMin * 2, label.implicitWidth + 2 * Theme.spaceM)
    implicitHeight: Theme.touchMin
    radius: height / 2
    color: chosen ? accent : (area.pressed ? Theme.tilePressed : Theme.tile)
    border.width: chosen ? 0 : 1
    border.color: Theme.outline
    scale: area.pressed ? 0.96 : 1
    Behavior on color { ColorAnimation { duration: 180 } }

    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSmall
        font.weight: Font.DemiBold
        color: pill.chosen ? "white" : Theme.surfaceContent
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: pill.tapped()
    }
}
