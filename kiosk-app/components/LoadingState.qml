import QtQuick
import Vornex

// Fills its area while the store detail is still loading.
Rectangle {
    objectName: "loadingState"
    color: Theme.primary
    Text {
        anchors.centerIn: parent
        text: "Loading..."
        font.family: Theme.fontFamily
        font.pixelSize: Theme.titleMediumSize
        font.weight: Font.Medium
        color: Theme.luminance(Theme.primary) >= 0.5 ? Theme.surfaceContent : Theme.primaryContent
        opacity: 0.7
    }
}
