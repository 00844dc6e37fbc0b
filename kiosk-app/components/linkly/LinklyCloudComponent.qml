pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The Linkly Cloud pairing form of the EFTPOS settings page: user name, password (masked) and pair
// code, PAIR while unpaired; a paired notice, the form read-only and RESET PAIRING once paired.
Flickable {
    id: view

    implicitWidth: 400
    contentHeight: column.implicitHeight
    clip: true

    LinklyCloudPairingState {
        id: form
    }
    Component.onCompleted: form.start()

    Column {
        id: column
        width: view.width
        spacing: Theme.spaceM

        Rectangle {
            objectName: "linklyCloud.paired"
            visible: form.paired
            width: parent.width
            height: Theme.buttonHeight
            radius: Theme.radiusS
            color: Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.12)
            border.color: Theme.success
            border.width: 2
            Row {
                anchors.centerIn: parent
                spacing: Theme.spaceS
                MaterialIcon {
                    icon: "check_circle"
                    size: Theme.iconSize
                    color: Theme.success
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.byKey("linklyPaired")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    font.weight: Font.DemiBold
                    color: Theme.success
                }
            }
        }
        TerminalField {
            objectName: "linklyCloud.username"
            width: parent.width
            label: Tr.byKey("linklyUsername")
            text: form.username
            color: form.paired ? Theme.tile : Theme.surface
            onTapped: form.editUsername()
        }
        TerminalField {
            objectName: "linklyCloud.password"
            width: parent.width
            label: Tr.byKey("linklyPassword")
            text: form.passwordMask
            color: form.paired ? Theme.tile : Theme.surface
            onTapped: form.editPassword()
        }
        TerminalField {
            objectName: "linklyCloud.pairCode"
            width: parent.width
            label: Tr.byKey("linklyPairCode")
            text: form.pairCode
            color: form.paired ? Theme.tile : Theme.surface
            onTapped: form.editPairCode()
        }
        KioskButton {
            objectName: "linklyCloud.pair"
            visible: !form.paired
            enabled: !form.busy
            width: parent.width
            text: Tr.byKey("pair").toUpperCase()
            onClicked: form.pair()
        }
        KioskButton {
            objectName: "linklyCloud.resetPairing"
            visible: form.paired
            enabled: !form.busy
            width: parent.width
            fill: Theme.danger
            text: Tr.byKey("linklyResetPairing")
            onClicked: form.resetPairing()
        }
    }
}
