pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The no-network notice: no buttons; only the connectivity probe closes it.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 900
    height: message.implicitHeight + 2 * Theme.spaceXl
    radius: Theme.radiusM
    color: Theme.surface
    Text {
        id: message
        objectName: "noNetwork.text"
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spaceL
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: Tr.byKey("noNetwork")
        font.family: Theme.fontFamily
        font.pixelSize: Tr.languageCode === "zh" ? Theme.textHeadline : Theme.textTitle
        color: Theme.surfaceContent
    }
}
