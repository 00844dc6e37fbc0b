pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// One stored order in the history's bottom panel: type and number, times, customer details and
// note with the Reprint button, the payment transactions on the left; the lines and totals on the
// right.
Item {
    id: root
    required property OrderCardState card

    readonly property var kindIcons: ({ provider: "directions_bike", time: "access_time", person: "person",
                                        phone: "phone", place: "place" })

    component InfoLine: Row {
        id: infoLine
        property string icon
        property string text
        property real lineWidth: 400
        spacing: Theme.spaceS
        MaterialIcon {
            icon: infoLine.icon
            size: 30
            color: Theme.muted
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            width: infoLine.lineWidth - Theme.spaceS - 30
            wrapMode: Text.Wrap
            text: infoLine.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSmall
            color: Theme.surfaceContent
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    component DetailBox: Rectangle {
        id: box
        property string title
        property var rows: []
        property var icons: ({})
        visible: rows.length > 0
        width: parent.width
        height: boxColumn.implicitHeight + 2 * Theme.spaceS
        radius: Theme.radiusS
        color: Theme.surface
        border.width: 1
        border.color: "#DDDDDD"
        Column {
            id: boxColumn
            x: Theme.spaceS
            y: Theme.spaceS
            spacing: Theme.spaceXs
            Text {
                text: box.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSmall
                font.weight: Font.DemiBold
                color: Theme.surfaceContent
            }
            Repeater {
                model: box.rows
                delegate: InfoLine {
                    required property var modelData
                    lineWidth: box.width - 2 * Theme.spaceS
                    icon: box.icons[modelData.kind] ?? "info"
                    text: modelData.text
                }
            }
        }
    }

    Item {
        id: left
        width: parent.width / 2
        height: parent.height

        Column {
            id: head
            x: Theme.spaceM
            y: Theme.spaceM
            width: parent.width - 2 * Theme.spaceM
            spacing: Theme.spaceS

            Text {
                objectName: "orderCard.title"
                width: parent.width
                elide: Text.ElideRight
                text: root.card.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textTitle
                font.weight: Font.DemiBold
                color: Theme.surfaceContent
            }
            Rectangle {
                width: parent.width
                height: info.implicitHeight + 2 * Theme.spaceS
                radius: Theme.radiusS
                color: Theme.tile
                Column {
                    id: info
                    x: Theme.spaceS
                    y: Theme.spaceS
                    width: parent.width - 2 * Theme.spaceS
                    spacing: Theme.spaceXs
                    Item {
                        width: parent.width
                        height: Math.max(timeLine.implicitHeight, reprint.height)
                        InfoLine {
                            id: timeLine
                            objectName: "orderCard.time"
                            anchors.verticalCenter: parent.verticalCenter
                            lineWidth: parent.width - reprint.width - Theme.spaceS
                            icon: "access_time"
                            text: root.card.timeLine
                        }
                        KioskButton {
                            id: reprint
                            objectName: "orderCard.reprint"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            height: Theme.touchMin + Theme.spaceS
                            icon: "print"
                            textSize: Theme.textSmall
                            fill: AppState.themeColor
                            text: Tr.byKey("reprint")
                            enabled: !root.card.reprinting
                            onClicked: root.card.reprint()
                        }
                    }
                    InfoLine {
                        visible: root.card.note.length > 0
                        lineWidth: parent.width
                        icon: "notes"
                        text: root.card.note
                    }
                    DetailBox {
                        title: Tr.byKey("pickupDetail")
                        icons: root.kindIcons
                        rows: root.card.pickupRows
                    }
                    DetailBox {
                        title: Tr.byKey("deliveryDetail")
                        icons: root.kindIcons
                        rows: root.card.deliveryRows
                    }
                }
            }
        }

        ListView {
            objectName: "orderCard.transactions"
            anchors.top: head.bottom
            anchors.topMargin: Theme.spaceS
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.spaceS
            x: Theme.spaceM
            width: parent.width - 2 * Theme.spaceM
            clip: true
            spacing: Theme.spaceS
            model: root.card.transactions
            delegate: Rectangle {
                id: txBox
                required property var lines
                width: ListView.view.width
                height: txLines.implicitHeight + 2 * Theme.spaceS
                radius: Theme.radiusS
                border.width: 1
                border.color: "#DDDDDD"
                Column {
                    id: txLines
                    x: Theme.spaceS
                    y: Theme.spaceS
                    width: parent.width - 2 * Theme.spaceS
                    Repeater {
                        model: txBox.lines
                        delegate: Text {
                            required property string modelData
                            width: txLines.width
                            elide: Text.ElideRight
                            text: modelData
                            font.family: Theme.fontFamily
                            font.pixelSize: 17
                            color: Theme.surfaceContent
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        x: left.width
        width: 1
        height: parent.height
        color: "#DDDDDD"
    }

    Item {
        id: right
        x: parent.width / 2
        width: parent.width / 2
        height: parent.height

        ListView {
            objectName: "orderCard.items"
            anchors.top: parent.top
            anchors.bottom: totals.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: Theme.spaceM
            clip: true
            spacing: Theme.spaceS
            model: root.card.items
            delegate: Row {
                id: itemRow
                required property string quantityText
                required property string name
                required property var options
                required property string noteText
                width: ListView.view.width
                Text {
                    width: 70
                    text: itemRow.quantityText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSmall
                    color: Theme.surfaceContent
                }
                Column {
                    width: parent.width - 70
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: itemRow.name
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSmall
                        font.weight: Font.DemiBold
                        color: Theme.surfaceContent
                    }
                    Repeater {
                        model: itemRow.options
                        delegate: Row {
                            id: group
                            required property var modelData
                            spacing: Theme.spaceS
                            Text {
                                text: group.modelData.name
                                font.family: Theme.fontFamily
                                font.pixelSize: 17
                                color: Theme.muted
                            }
                            Column {
                                Repeater {
                                    model: group.modelData.values
                                    delegate: Text {
                                        required property var modelData
                                        text: modelData.name + modelData.price + " " + modelData.quantity
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 17
                                        color: Theme.muted
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        visible: itemRow.noteText.length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: itemRow.noteText
                        font.family: Theme.fontFamily
                        font.pixelSize: 17
                        font.italic: true
                        color: Theme.muted
                    }
                }
            }
        }

        Rectangle {
            id: totals
            anchors.bottom: parent.bottom
            width: parent.width
            height: 80
            color: Theme.tile
            Text {
                objectName: "orderCard.itemCount"
                anchors.left: parent.left
                anchors.leftMargin: Theme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                text: root.card.itemCountText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: Theme.surfaceContent
            }
            Text {
                objectName: "orderCard.total"
                anchors.right: parent.right
                anchors.rightMargin: Theme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                text: root.card.totalText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                font.weight: Font.DemiBold
                color: Theme.surfaceContent
            }
        }
    }
}
