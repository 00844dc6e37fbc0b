pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A dark calendar page for choosing a day between "first" and "last" (arguments as "yyyy-MM-dd",
// with "initial" chosen at the start). Result: the chosen day as "yyyy-MM-dd", nothing when
// cancelled.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    readonly property color ink: "#FFFFFF"
    readonly property color dim: "#8A8A8A"

    width: 760
    height: column.implicitHeight + 2 * Theme.spaceM
    radius: Theme.radiusM
    color: "#303030"

    DatePickerState {
        id: picker
        arguments: dialog.arguments
    }

    Column {
        id: column
        x: Theme.spaceM
        y: Theme.spaceM
        width: parent.width - 2 * Theme.spaceM
        spacing: Theme.spaceM

        Text {
            objectName: "datePicker.selected"
            text: picker.selectedTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textHeadline
            color: dialog.ink
        }
        Item {
            width: parent.width
            height: Theme.touchMin
            IconButton {
                objectName: "datePicker.previous"
                anchors.left: parent.left
                icon: "chevron_left"
                iconColor: picker.canGoBack ? dialog.ink : dialog.dim
                enabled: picker.canGoBack
                onClicked: picker.previousMonth()
            }
            Text {
                objectName: "datePicker.month"
                anchors.centerIn: parent
                text: picker.monthTitle
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                font.weight: Font.DemiBold
                color: dialog.ink
            }
            IconButton {
                objectName: "datePicker.next"
                anchors.right: parent.right
                icon: "chevron_right"
                iconColor: picker.canGoForward ? dialog.ink : dialog.dim
                enabled: picker.canGoForward
                onClicked: picker.nextMonth()
            }
        }
        Grid {
            id: grid
            width: parent.width
            columns: 7
            readonly property real cellWidth: width / 7
            Repeater {
                model: picker.weekdays
                delegate: Text {
                    required property string modelData
                    width: grid.cellWidth
                    height: 48
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSmall
                    color: dialog.dim
                }
            }
            Repeater {
                model: picker.cells
                delegate: Item {
                    id: cell
                    required property var modelData
                    objectName: "datePicker.day:" + modelData.key
                    width: grid.cellWidth
                    height: Theme.touchMin + Theme.spaceXs
                    Rectangle {
                        anchors.centerIn: parent
                        width: Theme.touchMin
                        height: Theme.touchMin
                        radius: width / 2
                        color: cell.modelData.selected ? Theme.secondary
                                                       : (area.pressed ? "#505050" : "transparent")
                    }
                    Text {
                        anchors.centerIn: parent
                        text: cell.modelData.day > 0 ? cell.modelData.day : ""
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textBody
                        color: cell.modelData.selectable ? dialog.ink : dialog.dim
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        enabled: cell.modelData.selectable
                        onClicked: picker.selectKey(cell.modelData.key)
                    }
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.spaceM
            KioskButton {
                objectName: "datePicker.cancel"
                width: 220
                outlined: true
                fill: dialog.ink
                text: Tr.byKey("cancel")
                onClicked: dialog.done(undefined)
            }
            KioskButton {
                objectName: "datePicker.confirm"
                width: 220
                text: Tr.byKey("confirm")
                onClicked: dialog.done(picker.selected)
            }
        }
    }
}
