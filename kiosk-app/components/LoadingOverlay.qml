import QtQuick
import Vornex

// Blocks the screen with a spinner, and the status line under it when one is given, while the
// overlay says something is loading.
Rectangle {
    objectName: "loadingOverlay"
    anchors.fill: parent
    z: 900
    visible: AppRoot.overlay.loading
    color: "#66000000"
    MouseArea { anchors.fill: parent }
    Rectangle {
        id: spinner
        anchors.centerIn: parent
        width: 72
        height: 72
        radius: 36
        color: "transparent"
        border.width: 8
        border.color: "white"
        Rectangle {
            width: 20
            height: 20
            radius: 10
            color: Theme.secondary
            anchors.horizontalCenter: parent.horizontalCenter
        }
        RotationAnimation on rotation {
            running: spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
    Text {
        objectName: "loadingStatus"
        visible: text.length > 0
        anchors.top: spinner.bottom
        anchors.topMargin: Theme.spaceM
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.spaceXl
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: AppRoot.overlay.status
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textTitle
        color: "white"
    }
}
