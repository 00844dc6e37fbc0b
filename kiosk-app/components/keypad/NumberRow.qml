pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Three digit keys from `firstDigit`. Fixed form: 100 x 80 keys with a margin of 6 (the PIN pad);
// stretched form: keys share the row's width, 80 high with a gap of 6.
Item {
    id: row
    required property int firstDigit
    property bool stretched: false
    property string keyPrefix: "pad.key:"
    signal number(int digit)

    implicitWidth: stretched ? 372 : 3 * (100 + 12)
    implicitHeight: 80 + 12

    Row {
        anchors.centerIn: parent
        spacing: 12
        Repeater {
            model: 3
            PadKey {
                required property int index
                objectName: row.keyPrefix + (row.firstDigit + index)
                width: row.stretched ? (row.width - 2 * 12 - 12) / 3 : 100
                height: 80
                label: String(row.firstDigit + index)
                onClicked: row.number(row.firstDigit + index)
            }
        }
    }
}
