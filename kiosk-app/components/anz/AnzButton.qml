pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The rounded button of the ANZ views: "positive" (filled, secondary colour), "negative" (filled,
// error colour) or "neutral" (outlined on the surface). minWidth × minHeight is its least size;
// it never drops below a touch target. Disabled while `enabled` is false.
KioskButton {
    id: button
    property string variant: "neutral"
    property int minWidth: 120
    property int minHeight: 50

    implicitWidth: Math.max(minWidth, Theme.touchMin * 2, label.implicitWidth + 2 * Theme.spaceM)
    implicitHeight: Math.max(minHeight, Theme.touchMin)
    radius: Theme.radiusS
    outlined: variant === "neutral"
    // An outlined KioskButton draws its label in the fill colour.
    fill: variant === "negative" ? Theme.error : variant === "positive" ? Theme.secondary : Theme.surfaceContent
    // A disabled filled button keeps a readable label on its grey.
    content: !enabled ? Theme.muted : variant === "negative" ? Theme.errorContent : Theme.secondaryContent
    border.color: variant === "neutral" ? Qt.rgba(0, 0, 0, 0.12) : fill
    color: variant === "neutral" ? (pressed ? Theme.tile : Theme.surface)
                                 : (enabled ? (pressed ? Qt.darker(fill, 1.25) : fill) : Theme.tilePressed)

    // Only for its width; KioskButton draws the label.
    Text {
        id: label
        visible: false
        text: button.text
        font.family: Theme.fontFamily
        font.pixelSize: button.textSize
        font.bold: button.bold
    }
}
