pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Two pills, "On" and "Off"; the one matching `value` is filled. A tap reports its pill, also when
// that pill is already the chosen one.
Rectangle {
    id: toggle
    required property bool value
    // objectName prefix: the pills are "<scope>.on" and "<scope>.off"
    required property string scope
    property color accent: AppState.themeColor
    signal picked(bool on)

    implicitWidth: 2 * 130 + 3 * Theme.spaceXs
    implicitHeight: Theme.touchMin + 2 * Theme.spaceXs
    radius: height / 2
    color: Theme.tile

    Row {
        anchors.centerIn: parent
        spacing: Theme.spaceXs
        Repeater {
            model: [true, false]
            delegate: Rectangle {
                id: pill
                required property bool modelData
                readonly property bool chosen: pill.modelData === toggle.value
                objectName: toggle.scope + (pill.modelData ? ".on" : ".off")
                width: 130
                height: Theme.touchMin
                radius: height / 2
                color: chosen ? toggle.accent : (area.pressed ? Theme.tilePressed : "transparent")
                scale: area.pressed ? 0.96 : 1
                Behavior on color { ColorAnimation { duration: 200 } }
                Text {
                    anchors.centerIn: parent
                    text: pill.modelData ? Tr.byKey("on") : Tr.byKey("off")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    font.weight: Font.DemiBold
                    color: pill.chosen ? "white" : Theme.surfaceContent
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    onClicked: toggle.picked(pill.modelData)
                }
            }
        }
    }
}
