import QtQuick
import Vornex

// Stands for a page whose screen is not built yet; shows the route it was opened for.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: Theme.surface
    Text {
        anchors.centerIn: parent
        text: page.routeName
        font.family: Theme.fontFamily
        font.pixelSize: 32
        color: Theme.surfaceContent
    }
}
