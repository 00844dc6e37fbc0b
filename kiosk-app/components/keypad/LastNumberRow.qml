pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The string pad's last row: backspace, 0 and the point, sharing the width.
Item {
    id: row
    property string keyPrefix: "pad."
    signal number(int digit)
    signal deleteKey()
    signal point()

    implicitWidth: 372
    implicitHeight: 80 + 12
    readonly property real keyWidth: (width - 2 * 12 - 12) / 3

    Row {
        anchors.centerIn: parent
        spacing: 12
        PadKey {
            objectName: row.keyPrefix + "delete"
            width: row.keyWidth
            height: 80
            icon: "backspace"
            onClicked: row.deleteKey()
        }
        PadKey {
            objectName: row.keyPrefix + "key:0"
            width: row.keyWidth
            height: 80
            label: "0"
            onClicked: row.number(0)
        }
        PadKey {
            objectName: row.keyPrefix + "point"
            width: row.keyWidth
            height: 80
            label: "."
            onClicked: row.point()
        }
    }
}
