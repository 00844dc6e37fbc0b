pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// "/order_complete": thanks, the order number or name, the e-receipt QR code, back home after 15 s.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: Theme.surface

    OrderEndState {
        id: endState
        app: AppState
        navigator: AppRoot.navigator
        seconds: 15
        order: page.routeArgs
    }
    Component.onCompleted: endState.start()

    Flickable {
        width: parent.width
        height: parent.height * 2 / 3
        contentHeight: Math.max(height, column.implicitHeight + 80)
        clip: true
        Column {
            id: column
            width: Math.min(560, page.width - 60)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(40, (parent.height - implicitHeight) / 2)
            spacing: 24
            Rectangle {
                width: 140
                height: 140
                radius: 70
                color: Theme.success
                anchors.horizontalCenter: parent.horizontalCenter
                MaterialIcon {
                    anchors.centerIn: parent
                    icon: "check"
                    size: 100
                    color: "white"
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Tr.byKey("orderSuccessful")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textHeadline
                font.bold: true
                color: Theme.surfaceContent
            }
            // Names asked: the name we will call, with a small receipt code.
            Column {
                visible: AppState.inputUserName
                width: parent.width
                spacing: 16
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Tr.byKey("callYourName")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textTitle
                    color: Theme.muted
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: endState.customerName.length > 0 ? endState.customerName : Tr.byKey("namePlaceholder")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textHeadline
                    font.bold: true
                    color: AppState.themeColor
                }
                Rectangle {
                    width: Math.min(460, parent.width)
                    height: 140
                    anchors.horizontalCenter: parent.horizontalCenter
                    border.width: 1
                    border.color: Theme.outline
                    radius: Theme.radiusS
                    Column {
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 108 - 60
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: Tr.byKey("scanTheQrCode")
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textSmall
                            color: Theme.surfaceContent
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: Tr.byKey("toGetReceipt")
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textSmall
                            color: Theme.surfaceContent
                        }
                    }
                    QrCode {
                        objectName: "orderComplete.qrSmall"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 108
                        height: 108
                        text: endState.receiptUrl
                    }
                }
            }
            // Otherwise: the order number and a large receipt code.
            Column {
                visible: !AppState.inputUserName
                width: parent.width
                spacing: 16
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Tr.byKey("orderNumberTitle")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textTitle
                    color: Theme.muted
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: endState.orderNumberText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textDisplay
                    font.bold: true
                    color: AppState.themeColor
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Tr.byKey("scanToGetReceipt")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    color: Theme.surfaceContent
                }
                Rectangle {
                    width: 264
                    height: 264
                    radius: Theme.radiusM
                    border.width: 1
                    border.color: Theme.outline
                    anchors.horizontalCenter: parent.horizontalCenter
                    QrCode {
                        objectName: "orderComplete.qr"
                        anchors.centerIn: parent
                        width: 240
                        height: 240
                        text: endState.receiptUrl
                    }
                }
            }
            KioskButton {
                objectName: "orderComplete.back"
                width: Math.min(320, parent.width)
                anchors.horizontalCenter: parent.horizontalCenter
                outlined: true
                fill: AppState.themeColor
                text: Tr.byKey("orderAgain") + " (" + endState.seconds + ")"
                onClicked: endState._backToHome()
            }
        }
    }
    AdvertBand {
        anchors.bottom: parent.bottom
        width: parent.width
        height: parent.height / 3
    }
}
