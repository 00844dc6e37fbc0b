pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The staff dialogs' frame: a white rounded card with a title bar (80 high, thin bottom rule), the
// title centred and a close button at its end; the content goes below the bar.
Rectangle {
    id: frame
    property string title
    // objectName prefix of the dialog, for the close button: "<scope>.close"
    property string scope: "dialog"
    property bool closable: true
    default property alias content: body.data
    signal closeRequested()

    radius: Theme.radiusM
    color: Theme.surface
    clip: true

    Item {
        id: bar
        width: parent.width
        height: 80
        Text {
            anchors.centerIn: parent
            width: parent.width - 2 * (Theme.touchMin + Theme.spaceM)
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: frame.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.weight: Font.DemiBold
            color: Theme.surfaceContent
        }
        IconButton {
            objectName: frame.scope + ".close"
            visible: frame.closable
            icon: "close"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spaceS
            anchors.verticalCenter: parent.verticalCenter
            onClicked: frame.closeRequested()
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "#DDDDDD"
        }
    }
    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
