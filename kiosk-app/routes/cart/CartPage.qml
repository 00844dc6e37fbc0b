pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// "/cart": the lines, the note and names, the totals and the ways to pay.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: "#F5F5F5"

    CartPageState {
        id: cartState
        app: AppState
        cart: CartState
        windcavePaired: WindcaveState.paired
    }
    Component.onCompleted: {
        cartState.start()
        firstFrame.start()
    }
    // The default method and the scan dialog come after the page is first shown.
    Timer {
        id: firstFrame
        interval: 0
        onTriggered: cartState.afterFirstFrame()
    }
    PointHandler {
        onActiveChanged: if (!active) TimeoutRouteObserver.resetTimeout()
    }

    // Order region: header, divider, lines.
    Item {
        id: order
        anchors.top: parent.top
        anchors.bottom: payment.top
        width: parent.width

        Item {
            id: header
            x: 30
            y: 20
            width: parent.width - 60
            height: 80
            Text {
                anchors.left: parent.left
                anchors.right: addMore.left
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: cartState.headerLine
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textTitle
                font.weight: Font.DemiBold
                color: Theme.surfaceContent
            }
            KioskButton {
                id: addMore
                objectName: "cart.addMore"
                anchors.right: empty.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 260
                height: 72
                outlined: true
                text: Tr.byKey("addMore")
                onClicked: cartState.addMore()
            }
            IconButton {
                id: empty
                objectName: "cart.emptyCart"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: "remove_shopping_cart"
                iconColor: Theme.danger
                onClicked: if (CartState.cartTotalQuantity > 0) emptyConfirm.visible = true
            }
        }
        Rectangle {
            id: divider
            x: 30
            anchors.top: header.bottom
            anchors.topMargin: 10
            width: parent.width - 60
            height: 2
            color: "#DDDDDD"
        }
        CartList {
            x: 30
            anchors.top: divider.bottom
            anchors.topMargin: 16
            anchors.bottom: parent.bottom
            width: parent.width - 60
            onEditLine: lineId => cartState.editLine(lineId)
            onRemoveLine: lineId => {
                removeConfirm.lineId = lineId
                removeConfirm.visible = true
            }
        }
    }

    // Payment region.
    Rectangle {
        id: payment
        anchors.bottom: parent.bottom
        width: parent.width
        height: cartState.loading || cartState.noMethods ? 200 : (cartState.compact ? 480 : paymentColumn.implicitHeight + 48)
        color: Theme.surface

        BusyIndicatorDots {
            anchors.centerIn: parent
            visible: cartState.loading
        }
        Text {
            anchors.centerIn: parent
            width: parent.width - 60
            visible: !cartState.loading && cartState.noMethods
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Tr.byKey("noPaymentMethods")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }

        component NoteField: Rectangle {
            id: noteField
            property int lines: 1
            objectName: "cart.note"
            height: Math.max(Theme.touchMin, lines * 40 + 24)
            radius: Theme.radiusS
            border.width: 1
            border.color: Theme.outline
            color: area.pressed ? Theme.tile : Theme.surface
            Text {
                objectName: "cart.noteText"
                x: 16
                y: 12
                width: parent.width - 32 - counter.width
                height: parent.height - 24
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                text: cartState.noteText.length > 0 ? cartState.noteText : Tr.byKey("addNote")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: cartState.noteText.length > 0 ? Theme.surfaceContent : Theme.muted
            }
            Text {
                id: counter
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                text: cartState.noteCounter
                font.family: Theme.fontFamily
                font.pixelSize: 16
                color: Theme.muted
            }
            MouseArea {
                id: area
                anchors.fill: parent
                onClicked: cartState.editNote()
            }
        }
        component NameField: Rectangle {
            id: nameField
            required property string hint
            required property string value
            required property string counterText
            required property bool error
            signal edited(string text)
            signal typeRequested()
            height: Theme.touchMin + 8
            radius: Theme.radiusS
            border.width: error ? 3 : 1
            border.color: error ? Theme.danger : Theme.outline
            TextInput {
                id: input
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: nameCounter.left
                anchors.verticalCenter: parent.verticalCenter
                text: nameField.value
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: Theme.surfaceContent
                onTextEdited: nameField.edited(text)
                Text {
                    visible: input.text.length === 0
                    text: nameField.hint
                    font: input.font
                    color: Theme.muted
                }
            }
            Text {
                id: nameCounter
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: nameField.counterText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                color: Theme.muted
            }
            // A press brings up the kiosk's keyboard for this field and still reaches the text input.
            MouseArea {
                anchors.fill: parent
                onPressed: mouse => {
                    nameField.typeRequested()
                    mouse.accepted = false
                }
            }
        }
        component Names: Row {
            spacing: 16
            NameField {
                objectName: "cart.firstName"
                width: (parent.width - 16) / 2
                hint: Tr.byKey("firstNameHint")
                value: cartState.firstName
                counterText: cartState.firstNameCounter
                error: cartState.firstNameError
                onEdited: text => cartState.firstName = text
                onTypeRequested: cartState.editName(true)
            }
            NameField {
                objectName: "cart.lastName"
                width: (parent.width - 16) / 2
                hint: Tr.byKey("lastNameHint")
                value: cartState.lastName
                counterText: cartState.lastNameCounter
                error: cartState.lastNameError
                onEdited: text => cartState.lastName = text
                onTypeRequested: cartState.editName(false)
            }
        }
        component Summary: Column {
            id: summary
            property bool compact: false
            spacing: 6
            Row {
                width: parent.width
                Text {
                    width: parent.width / 2
                    text: cartState.itemsText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    color: Theme.surfaceContent
                }
                Text {
                    width: parent.width / 2
                    horizontalAlignment: Text.AlignRight
                    text: Tr.byKey("subtotal")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    color: Theme.surfaceContent
                }
            }
            Rectangle { width: parent.width; height: 1; color: "#DDDDDD" }
            Row {
                width: parent.width
                Text {
                    width: parent.width / 2
                    text: Tr.byKey("gstIncluded")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSmall
                    color: Theme.muted
                }
                Text {
                    width: parent.width / 2
                    horizontalAlignment: Text.AlignRight
                    text: cartState.totalText
                    font.family: Theme.fontFamily
                    font.pixelSize: summary.compact ? Theme.textTitle : Theme.textHeadline
                    font.bold: true
                    color: Theme.surfaceContent
                }
            }
        }

        // Fewer than two tiles: note and names on the left, totals and one button on the right.
        Row {
            visible: !cartState.loading && !cartState.noMethods && cartState.compact
            x: 30
            y: 24
            width: parent.width - 60
            spacing: 30
            Column {
                width: (parent.width - 30) * 0.55
                spacing: 16
                NoteField {
                    width: parent.width
                    lines: cartState.askNames ? 4 : 6
                }
                Names {
                    visible: cartState.askNames
                    width: parent.width
                }
            }
            Column {
                width: (parent.width - 30) * 0.45
                spacing: 24
                Summary {
                    width: parent.width
                    compact: true
                }
                KioskButton {
                    objectName: "cart.submit"
                    width: parent.width
                    enabled: !cartState.submitting
                    text: cartState.buttonLabel
                    onClicked: cartState.checkout()
                }
            }
        }

        // Two or more tiles.
        Column {
            id: paymentColumn
            visible: !cartState.loading && !cartState.noMethods && !cartState.compact
            x: 30
            y: 24
            width: parent.width - 60
            spacing: 16
            Summary {
                width: parent.width
            }
            NoteField {
                width: parent.width
            }
            Names {
                visible: cartState.askNames
                width: parent.width
            }
            Grid {
                columns: 2
                columnSpacing: 22
                rowSpacing: 16
                Repeater {
                    model: cartState.tiles
                    delegate: Rectangle {
                        id: tile
                        required property var modelData
                        required property int index
                        objectName: "cart.tile:" + modelData.method
                        width: (page.width - 70) / 2 - 8
                        height: 160
                        radius: Theme.radiusM
                        color: area.pressed ? Qt.darker(tile.fillColor, 1.15) : tile.fillColor
                        readonly property color fillColor: modelData.highlighted ? Theme.secondary : Theme.tile
                        scale: area.pressed ? 0.97 : 1
                        Column {
                            anchors.centerIn: parent
                            spacing: 8
                            MaterialIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                height: 80
                                icon: tile.modelData.card ? "credit_card" : "qr_code_2"
                                size: 80
                                color: tile.modelData.highlighted ? Theme.secondaryContent : Theme.surfaceContent
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: tile.modelData.label
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.textBody
                                font.bold: true
                                color: tile.modelData.highlighted ? Theme.secondaryContent : Theme.surfaceContent
                            }
                        }
                        MouseArea {
                            id: area
                            anchors.fill: parent
                            onClicked: cartState.tapTile(tile.index)
                        }
                    }
                }
            }
        }
    }

    // Confirmations near the top of the screen; a tap outside does not close them.
    component Confirm: Rectangle {
        id: confirmBox
        required property string scope
        required property string message
        property string detail
        signal confirmed()
        visible: false
        anchors.fill: parent
        color: Theme.scrim
        z: 500
        MouseArea { anchors.fill: parent }
        Rectangle {
            y: 200
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width * 0.8
            height: box.implicitHeight + 60
            radius: Theme.radiusM
            color: Theme.surface
            Column {
                id: box
                anchors.centerIn: parent
                width: parent.width - 60
                spacing: 24
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: confirmBox.message
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textTitle
                    color: Theme.surfaceContent
                }
                Text {
                    width: parent.width
                    visible: confirmBox.detail.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "(" + confirmBox.detail + ")"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textTitle
                    color: Theme.surfaceContent
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 24
                    KioskButton {
                        objectName: confirmBox.scope + ".cancel"
                        width: 240
                        outlined: true
                        text: Tr.byKey("cancel")
                        onClicked: confirmBox.visible = false
                    }
                    KioskButton {
                        objectName: confirmBox.scope + ".confirm"
                        width: 240
                        text: Tr.byKey("confirm")
                        onClicked: {
                            confirmBox.visible = false
                            confirmBox.confirmed()
                        }
                    }
                }
            }
        }
    }
    Confirm {
        id: emptyConfirm
        scope: "cart.emptyConfirm"
        message: Tr.byKey("emptyCartConfirm")
        onConfirmed: cartState.confirmEmptyCart()
    }
    Confirm {
        id: removeConfirm
        property string lineId
        scope: "cart.removeConfirm"
        message: Tr.byKey("confirmRemoveItem")
        detail: visible ? cartState.lineName(lineId) : ""
        onConfirmed: cartState.removeLine(lineId)
    }
}
