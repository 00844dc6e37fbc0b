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
    // A dark card behind the spinner and its status line, so the line reads over any page.
    Rectangle {
        visible: status.visible
        anchors.centerIn: column
        width: column.width + 2 * Theme.spaceL
        height: column.height + 2 * Theme.spaceL
        radius: Theme.radiusM
        color: "#202020"
    }
    Item {
        id: column
        anchors.centerIn: parent
        width: Math.max(spinner.width, status.visible ? status.implicitWidth : 0)
        height: spinner.height + (status.visible ? Theme.spaceM + status.height : 0)
    }
    Rectangle {
        id: spinner
        anchors.top: column.top
        anchors.horizontalCenter: column.horizontalCenter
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
        id: status
        objectName: "loadingStatus"
        visible: text.length > 0
        anchors.top: spinner.bottom
        anchors.topMargin: Theme.spaceM
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 4 * Theme.spaceXl)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: AppRoot.overlay.status
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textTitle
        color: "white"
    }
}
