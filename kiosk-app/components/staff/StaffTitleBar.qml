pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The staff pages' title bar on the staff theme colour, with a back arrow that closes the page.
Rectangle {
    id: bar
    property string title
    // objectName prefix of the page: the back arrow is "<scope>.back"
    property string scope: "page"
    signal backRequested()

    implicitHeight: 112
    color: AppState.themeColor

    IconButton {
        objectName: bar.scope + ".back"
        icon: "arrow_back"
        iconColor: "white"
        anchors.left: parent.left
        anchors.leftMargin: Theme.spaceS
        anchors.verticalCenter: parent.verticalCenter
        onClicked: bar.backRequested()
    }
    Text {
        anchors.centerIn: parent
        width: parent.width - 2 * (Theme.touchMin + Theme.spaceL)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: bar.title
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textTitle
        font.weight: Font.DemiBold
    }
}
