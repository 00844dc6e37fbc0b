pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// One order of the history grid: number, time, amount, table or type, and payment state.
Rectangle {
    id: tile
    required property int index
    required property string uuid
    required property string numberText
    required property string timeText
    required property string amountText
    required property string placeText
    required property string statusText
    required property bool selected
    property color accent: Theme.secondary
    signal tapped(int row)

    objectName: "history.order:" + uuid
    radius: Theme.radiusS
    border.width: 5
    border.color: selected ? accent : "#E0E0E0"
    color: area.pressed ? Theme.tile : Theme.surface
    scale: area.pressed ? 0.97 : 1

    Column {
        anchors.fill: parent
        anchors.margins: Theme.spaceS + 5
        spacing: Theme.spaceXs

        Text {
            width: parent.width
            elide: Text.ElideRight
            text: tile.numberText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            font.weight: Font.DemiBold
            color: Theme.surfaceContent
        }
        Rectangle {
            width: parent.width
            height: 1
            color: "#DDDDDD"
        }
        Repeater {
            model: [{ icon: "access_time", text: tile.timeText },
                    { icon: "attach_money", text: tile.amountText },
                    { icon: "restaurant", text: tile.placeText }]
            delegate: Row {
                id: line
                required property var modelData
                spacing: Theme.spaceXs
                MaterialIcon {
                    icon: line.modelData.icon
                    size: 26
                    color: Theme.muted
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    width: tile.width - 2 * (Theme.spaceS + 5) - 32
                    elide: Text.ElideRight
                    text: line.modelData.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSmall
                    color: Theme.surfaceContent
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
    Rectangle {
        anchors.bottom: status.top
        anchors.bottomMargin: Theme.spaceXs
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * (Theme.spaceS + 5)
        height: 1
        color: "#DDDDDD"
    }
    Text {
        id: status
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spaceS + 5
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * (Theme.spaceS + 5)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: tile.statusText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSmall
        font.weight: Font.DemiBold
        color: Theme.surfaceContent
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: tile.tapped(tile.index)
    }
}
