pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A value of an option as a button: single choice or toggle. Chosen values take the accent colour.
Rectangle {
    id: button
    required property string name
    required property string priceText
    required property bool chosen
    required property string imgUrl
    property bool showPhoto: false
    property bool showPrice: false
    readonly property bool pressed: area.pressed
    signal tapped()

    width: 140
    height: Math.max(64, column.implicitHeight + 12)
    radius: Theme.radiusS
    border.width: 1
    border.color: Theme.outline
    color: pressed ? Qt.darker(chosen ? Theme.secondary : Theme.surface, 1.15) : (chosen ? Theme.secondary : Theme.surface)
    scale: pressed ? 0.97 : 1

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 12
        spacing: 4
        NetworkPicture {
            visible: button.showPhoto
            width: 110
            height: button.showPhoto ? 108 : 0
            anchors.horizontalCenter: parent.horizontalCenter
            source: button.imgUrl
        }
        Text {
            width: parent.width
            text: button.name
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: button.showPrice && button.priceText.length > 0 ? 2 : 4
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 19
            color: button.chosen ? Theme.secondaryContent : Theme.surfaceContent
        }
        Text {
            width: parent.width
            visible: button.showPrice && button.priceText.length > 0
            text: button.priceText
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 17
            color: button.chosen ? Theme.secondaryContent : Theme.surfaceContent
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.tapped()
    }
}
