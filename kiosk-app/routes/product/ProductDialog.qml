pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Hosts the options editor over the menu (adding) or the cart (editing a line).
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    readonly property var line: dialog.arguments.line
    width: (AppState.optionPhotoMode === SettingEnums.SHOW ? 0.9 : 0.73) * dialog.Window.width
    height: Math.max(400, 0.65 * dialog.Window.height) + 83
    radius: Theme.radiusM
    color: Theme.surface
    clip: true

    PointHandler {
        onActiveChanged: if (!active) TimeoutRouteObserver.resetTimeout()
    }

    Item {
        id: title
        width: parent.width
        height: 80
        Text {
            objectName: "product.title"
            anchors.centerIn: parent
            width: 0.6 * dialog.Window.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: editor.productName
            font.family: Theme.fontFamily
            font.pixelSize: 30
            font.bold: true
            color: Theme.surfaceContent
        }
        IconButton {
            objectName: "product.close"
            icon: "close"
            iconSize: 50
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onClicked: dialog.done(undefined)
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 3
            color: "#E0E0E0"
        }
    }
    ProductOptions {
        id: editor
        anchors.top: title.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        scope: "product"
        line: dialog.line
        onCloseHost: dialog.done(true)
    }
}
