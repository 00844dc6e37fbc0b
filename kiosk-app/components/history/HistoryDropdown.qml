pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vornex

// A menu button: shows the chosen entry's text and opens the list of entries below it. Entries are
// string-table keys; choosing one reports its position.
Rectangle {
    id: dropdown
    // objectName of the button; entries are "<objectName>:<key>"
    required property var keys
    required property int current
    signal chosen(int entry)

    implicitWidth: 290
    implicitHeight: Theme.touchMin + Theme.spaceS
    radius: Theme.radiusS
    border.width: 2
    border.color: area.pressed || menu.visible ? Theme.secondary : Theme.outline
    color: area.pressed ? Theme.tile : Theme.surface

    Text {
        anchors.left: parent.left
        anchors.leftMargin: Theme.spaceS
        anchors.right: arrow.left
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: dropdown.current >= 0 ? Tr.byKey(dropdown.keys[dropdown.current]) : ""
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSmall
        color: Theme.surfaceContent
    }
    MaterialIcon {
        id: arrow
        icon: "arrow_drop_down"
        size: 36
        color: Theme.surfaceContent
        anchors.right: parent.right
        anchors.rightMargin: Theme.spaceXs
        anchors.verticalCenter: parent.verticalCenter
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: menu.open()
    }

    Popup {
        id: menu
        y: dropdown.height + Theme.spaceXs
        width: dropdown.width
        padding: 0
        modal: true
        dim: false
        background: Rectangle {
            radius: Theme.radiusS
            color: Theme.surface
            border.width: 1
            border.color: Theme.outline
        }
        Column {
            Repeater {
                model: dropdown.keys
                delegate: Rectangle {
                    id: entry
                    required property var modelData
                    required property int index
                    property bool down: false
                    objectName: dropdown.objectName + ":" + entry.modelData
                    width: menu.width
                    height: Theme.touchMin + Theme.spaceS
                    color: entry.down ? Theme.tilePressed
                                             : (entry.index === dropdown.current ? Theme.tile : "transparent")
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: Theme.spaceS
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.byKey(entry.modelData)
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSmall
                        color: Theme.surfaceContent
                    }
                    MouseArea {
                        anchors.fill: parent
                        onPressedChanged: entry.down = pressed
                        onClicked: {
                            menu.close()
                            dropdown.chosen(entry.index)
                        }
                    }
                }
            }
        }
    }
}
