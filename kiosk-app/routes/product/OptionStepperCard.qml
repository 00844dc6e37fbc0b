pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A value with its own quantity: the name, its price and a minus/plus stepper.
Rectangle {
    id: card
    required property string name
    required property string priceText
    required property int quantity
    required property string imgUrl
    property bool showPhoto: false
    // The stepper's ceiling and whether the option is already full.
    required property int limit
    required property bool full
    property string controlName
    signal edited(int quantity)

    width: 140
    height: column.implicitHeight + 16
    radius: Theme.radiusS
    border.width: 1
    border.color: Theme.outline
    color: quantity >= 1 ? Theme.secondary : Theme.surface

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: parent.width - 12
        spacing: 6
        NetworkPicture {
            visible: card.showPhoto
            width: 110
            height: card.showPhoto ? 108 : 0
            anchors.horizontalCenter: parent.horizontalCenter
            source: card.imgUrl
        }
        Text {
            width: parent.width
            text: card.name
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: card.priceText.length > 0 ? 2 : 4
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 20
            color: card.quantity >= 1 ? Theme.secondaryContent : Theme.surfaceContent
        }
        Text {
            width: parent.width
            visible: card.priceText.length > 0
            text: card.priceText
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 17
            color: card.quantity >= 1 ? Theme.secondaryContent : Theme.surfaceContent
        }
        NumberInput {
            objectName: card.controlName
            anchors.horizontalCenter: parent.horizontalCenter
            value: card.quantity
            max: card.limit
            isFull: card.full
            onEdited: v => card.edited(v)
        }
    }
}
