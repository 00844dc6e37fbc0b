pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// One glyph of the Material icon font, named by its ligature ("close", "translate", ...).
Text {
    required property string icon
    property int size: Theme.iconSize
    text: icon
    font.family: Theme.iconFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
