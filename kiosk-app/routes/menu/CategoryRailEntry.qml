pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// One entry of the menu rail: a round picture with a ring when selected, and the name.
Item {
    id: entry
    property string name
    property string imgUrl
    property bool selected
    property bool showPhoto: true
    readonly property bool hasImage: showPhoto && imgUrl.length > 0
    readonly property int imageSize: selected ? 112 : 84
    readonly property int nameSize: selected ? 22 : 16
    signal tapped()

    width: 175
    height: hasImage ? imageSize + 6 + 2 * 1.2 * nameSize : (imageSize + 6 + 2 * 1.2 * nameSize) / 2
    Behavior on height { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.leftMargin: entry.selected ? 3 : 0
        color: area.pressed ? Theme.tile : Theme.surface
        border.width: entry.selected ? 1 : 0
        border.color: "#1F000000"
        opacity: entry.selected ? 1.0 : 0.35
        Column {
            anchors.centerIn: parent
            width: parent.width - 12
            spacing: 6
            Item {
                visible: entry.hasImage
                width: entry.imageSize
                height: entry.imageSize
                anchors.horizontalCenter: parent.horizontalCenter
                Behavior on width { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
                Behavior on height { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
                NetworkPicture {
                    anchors.fill: parent
                    source: entry.hasImage ? entry.imgUrl : ""
                    radius: width / 2
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: entry.selected ? 6 : 0
                    border.color: Theme.secondary
                }
            }
            Text {
                width: parent.width
                text: entry.name
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 1.2
                font.family: Theme.fontFamily
                font.pixelSize: entry.nameSize
                font.weight: entry.selected ? Font.Bold : Font.Medium
                color: Theme.surfaceContent
            }
        }
    }
    Rectangle {
        visible: entry.selected
        anchors.right: parent.right
        anchors.rightMargin: -3
        width: 5
        height: parent.height
        color: Theme.surface
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: entry.tapped()
    }
}
