pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The cart's lines: name, chosen values, note, price, and edit / remove buttons.
ListView {
    id: list
    objectName: "cart.list"
    clip: true
    spacing: 12
    boundsBehavior: Flickable.DragOverBounds
    signal editLine(string lineId)
    signal removeLine(string lineId)

    model: CartListModel {
        cart: CartState
    }
    delegate: Rectangle {
        id: card
        required property string lineId
        required property string name
        required property var optionRows
        required property string noteRow
        required property string priceText
        width: list.width
        height: Math.max(120, texts.implicitHeight + 32)
        radius: Theme.radiusS
        color: Theme.surface
        border.width: 1
        border.color: "#1F000000"

        Column {
            id: texts
            x: 20
            y: 16
            width: parent.width - 20 - 160 - buttons.width
            spacing: 4
            Text {
                width: parent.width
                text: card.name
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                font.bold: true
                color: Theme.surfaceContent
            }
            Repeater {
                model: card.optionRows
                delegate: Text {
                    required property string modelData
                    width: texts.width
                    text: modelData
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSmall
                    color: Theme.muted
                }
            }
            Text {
                width: parent.width
                visible: card.noteRow.length > 0
                text: card.noteRow
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSmall
                color: Theme.muted
            }
        }
        Text {
            anchors.right: buttons.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: card.priceText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            font.weight: Font.DemiBold
            color: Theme.surfaceContent
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            IconButton {
                objectName: "cart.edit:" + card.lineId
                icon: "edit"
                onClicked: list.editLine(card.lineId)
            }
            IconButton {
                objectName: "cart.remove:" + card.lineId
                icon: "delete"
                iconColor: Theme.danger
                onClicked: list.removeLine(card.lineId)
            }
        }
    }
}
