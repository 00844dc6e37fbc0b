pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The common face of the QR wallet dialogs: total, surcharge, the code, cancel. `scope` names the
// dialog in objectNames.
Rectangle {
    id: layout
    required property QrPayDialogState state
    required property string scope
    property bool showBrands: false
    signal cancelRequested()

    color: Theme.surface
    radius: Theme.radiusM

    Column {
        anchors.fill: parent
        anchors.margins: Theme.spaceM
        spacing: Theme.spaceM

        Text {
            objectName: layout.scope + ".total"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.byKey("total") + ": $" + (layout.state.amount / 100).toFixed(2)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody * 2
            font.bold: true
            color: Theme.surfaceContent
        }
        Text {
            objectName: layout.scope + ".surcharge"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.byKey("surcharge") + ": $0.00"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.muted
        }
        Row {
            visible: layout.showBrands
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spaceM
            Repeater {
                model: [{ label: "WeChat Pay", tint: "#1AAD19" }, { label: "Alipay", tint: "#1677FF" }]
                delegate: Rectangle {
                    id: brand
                    required property var modelData
                    width: 220
                    height: 64
                    radius: Theme.radiusS
                    color: brand.modelData.tint
                    Text {
                        anchors.centerIn: parent
                        text: brand.modelData.label
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textBody
                        font.bold: true
                        color: "white"
                    }
                }
            }
        }
        Rectangle {
            id: box
            anchors.horizontalCenter: parent.horizontalCenter
            width: 375 + 2 * Theme.spaceS
            height: width
            border.width: 2
            border.color: Theme.outline
            radius: Theme.radiusS

            QrCode {
                objectName: layout.scope + ".qr"
                visible: layout.state.kind !== "pyng"
                anchors.centerIn: parent
                width: 375
                height: 375
                text: layout.state.qrText
            }
            Base64Image {
                id: picture
                objectName: layout.scope + ".image"
                visible: layout.state.kind === "pyng" && valid
                anchors.centerIn: parent
                width: 375
                height: 375
                data: layout.state.kind === "pyng" ? layout.state.imageBase64 : ""
            }
            MaterialIcon {
                objectName: layout.scope + ".imageError"
                visible: layout.state.kind === "pyng" && !picture.valid
                anchors.centerIn: parent
                icon: "error"
                size: 160
                color: Theme.danger
            }
        }
        KioskButton {
            objectName: layout.scope + ".simulate"
            visible: layout.state.canSimulate
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "bug_report"
            text: "Simulate"
            outlined: true
            onClicked: layout.state.simulate()
        }
        KioskButton {
            objectName: layout.scope + ".cancel"
            width: parent.width
            text: Tr.byKey("cancel")
            onClicked: layout.cancelRequested()
        }
    }
}
