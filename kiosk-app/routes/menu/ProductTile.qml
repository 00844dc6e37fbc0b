pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// One product cell: a photo card (grid) or a text row (list), darkened while pressed.
Rectangle {
    id: tile
    required property string name
    required property string priceText
    required property string imageUrl
    required property string description
    property bool listView: false
    property bool showPhoto: true
    readonly property bool pressed: area.pressed
    signal tapped()

    radius: Theme.radiusS
    color: pressed ? Theme.tile : Theme.surface
    border.width: 1
    border.color: "#1F000000"
    scale: pressed ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: 80 } }

    Column {
        id: card
        visible: !tile.listView
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4
        // Two lines of the name always fit; the photo takes what is left above them.
        readonly property real nameHeight: Math.ceil(2 * nameMetrics.height) + 2
        readonly property real free: height - 2 * spacing - priceText.implicitHeight
        FontMetrics {
            id: nameMetrics
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
        }
        NetworkPicture {
            objectName: tile.objectName + ".picture"
            visible: tile.showPhoto
            width: parent.width
            height: tile.showPhoto ? Math.max(0, card.free - card.nameHeight) : 0
            source: tile.imageUrl
            radius: Theme.radiusS
        }
        Text {
            width: parent.width
            height: tile.showPhoto ? card.nameHeight : card.free
            text: tile.name
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
            color: "black"
        }
        Text {
            id: priceText
            text: tile.priceText
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: "black"
        }
    }

    Row {
        visible: tile.listView
        anchors.fill: parent
        anchors.margins: 12
        Column {
            width: parent.width - 110
            spacing: 3
            Text {
                width: parent.width
                text: tile.name
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.bold: true
                color: "black"
            }
            Text {
                width: parent.width
                visible: tile.description.length > 0
                text: tile.description
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Medium
                color: "black"
            }
        }
        Item {
            width: 110
            height: parent.height
            Text {
                anchors.right: parent.right
                text: tile.priceText
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: "black"
            }
            MaterialIcon {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                icon: "add_circle"
                size: 50
                color: Theme.secondary
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: tile.tapped()
    }
}
