pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Follows the terminal's pairing until it ends: progress, the code check on the kiosk or on the
// terminal, and the end. Cancel asks the terminal to stop; the dialog stays until the flow ends.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 540
    height: title.height + 768 + 2 * Theme.spaceM
    radius: Theme.radiusM
    color: Theme.surface

    readonly property string section: SpiState.pairingSection

    Text {
        id: title
        y: Theme.spaceM
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: Tr.byKey("eftposPairing")
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textTitle
        font.bold: true
        color: Theme.surfaceContent
    }

    Column {
        objectName: "pairing.section:" + dialog.section
        // Centred in the body, which keeps its size whatever the section shows.
        y: title.y + title.height + Math.max(Theme.spaceL, (768 - implicitHeight) / 2)
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceL

        Text {
            objectName: "pairing.message"
            visible: dialog.section !== "checkPos" && dialog.section !== "checkEftpos" && dialog.section !== ""
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: dialog.section === "connecting" ? Tr.byKey("connectingEftpos") : SpiState.pairingMessage
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }
        Text {
            visible: dialog.section === "checkPos" || dialog.section === "checkEftpos"
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: Tr.byKey("spiCheckSignature")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }
        Text {
            objectName: "pairing.code"
            visible: dialog.section === "checkPos" || dialog.section === "checkEftpos"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: SpiState.confirmationCode
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textDisplay
            font.bold: true
            color: Theme.surfaceContent
        }
        Text {
            visible: dialog.section === "checkPos" || dialog.section === "checkEftpos"
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: dialog.section === "checkPos" ? Tr.byKey("spiCheckSignatureMatch")
                                                 : Tr.byKey("spiCheckSignatureConfirmEFTPOS")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.muted
        }
        KioskButton {
            objectName: "pairing.cancel"
            visible: dialog.section === "connecting" || dialog.section === "progress"
                     || dialog.section === "checkEftpos"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300
            outlined: true
            text: Tr.byKey("cancel")
            onClicked: SpiState.cancelPair()
        }
        Row {
            visible: dialog.section === "checkPos"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spaceM
            KioskButton {
                objectName: "pairing.no"
                width: 210
                outlined: true
                text: Tr.byKey("spiCheckSignatureNo")
                onClicked: SpiState.cancelPair()
            }
            KioskButton {
                objectName: "pairing.yes"
                width: 210
                text: Tr.byKey("spiCheckSignatureYes")
                onClicked: SpiState.confirmPairingCode()
            }
        }
        KioskButton {
            objectName: "pairing.confirm"
            visible: dialog.section === "end"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300
            text: Tr.byKey("confirm")
            onClicked: dialog.done(undefined)
        }
    }
}
