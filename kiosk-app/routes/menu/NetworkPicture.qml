pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A picture from the network (through the engine's disk cache), cropped to cover. A dining icon
// stands in while it loads or when there is no address, a red error icon when it fails.
Item {
    id: picture
    property string source
    property int radius: 0
    property int iconSize: 50
    // Image.Null without an address, Loading, Ready or Error.
    readonly property int status: image.status

    Image {
        id: image
        anchors.fill: parent
        source: picture.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        // Decoded at the size it is shown, so each frame draws it without scaling.
        sourceSize.width: Math.max(1, picture.width)
        sourceSize.height: Math.max(1, picture.height)
        visible: status === Image.Ready
    }
    MaterialIcon {
        anchors.centerIn: parent
        visible: image.status !== Image.Ready
        icon: image.status === Image.Error ? "error" : "restaurant"
        size: picture.iconSize
        color: image.status === Image.Error ? Theme.danger : Theme.muted
    }
}
