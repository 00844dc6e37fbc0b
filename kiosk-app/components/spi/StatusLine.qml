pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// "Status: <status text>" of a terminal component; `statusKey` is the string-table key.
Text {
    required property string statusKey
    text: Tr.byKey("eftposStatus") + ": " + Tr.byKey(statusKey)
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textBody
    color: Theme.surfaceContent
}
