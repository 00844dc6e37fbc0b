import QtQuick
import Vornex

// Blocks the screen with a spinner while the overlay says something is loading.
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
}
