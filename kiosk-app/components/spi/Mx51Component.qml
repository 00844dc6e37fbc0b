pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vornex

// The mx51 terminal's settings view: payment provider, POS id, address, serial, status, and Save,
// Pair, Unpair and Reset. The page answers the edit, pair, unpair and reset requests.
Flickable {
    id: view
    signal editIpAddress()
    signal editSerialNumber()
    signal pairRequested()
    signal unpairRequested()
    signal resetRequested()

    implicitWidth: 400
    contentHeight: column.implicitHeight
    clip: true

    Column {
        id: column
        width: view.width
        spacing: Theme.spaceM
        Text {
            text: Tr.byKey("selectPaymentProvider")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            font.weight: Font.DemiBold
        }
        Text {
            visible: !SpiState.hasTenantsList
            width: parent.width
            wrapMode: Text.Wrap
            text: Tr.byKey("noPaymentProviders")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSmall
            color: Theme.muted
        }
        Rectangle {
            width: SpiState.hasTenantsList ? 220 : 100
            height: 60
            radius: Theme.radiusS
            border.color: Theme.outline
            ComboBox {
                objectName: "mx51.tenant"
                visible: SpiState.tenantsList.length > 0
                anchors.fill: parent
                model: SpiState.tenantsList
                textRole: "name"
                valueRole: "code"
                displayText: currentIndex < 0 ? Tr.byKey("paymentProviderHint") : currentText
                currentIndex: indexOfValue(SpiState.tenantCode)
                onActivated: SpiState.updateTenant(currentValue)
            }
            KioskButton {
                objectName: "mx51.refresh"
                visible: SpiState.tenantsList.length === 0
                anchors.fill: parent
                textSize: Theme.textSmall
                text: Tr.byKey("refresh")
                onClicked: SpiState.startRefreshTenantsList()
            }
        }
        Text {
            text: Tr.byKey("posIdLabel") + SpiState.posId
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
        }
        TerminalField {
            objectName: "mx51.address"
            width: parent.width
            label: Tr.byKey("eftposIpAddressLabel")
            text: SpiState.eftPosAddress
            onTapped: view.editIpAddress()
        }
        TerminalField {
            objectName: "mx51.serial"
            width: parent.width
            label: Tr.byKey("serialNumberLabel")
            text: SpiState.serialNumber
            onTapped: view.editSerialNumber()
        }
        StatusLine {
            objectName: "mx51.status"
            statusKey: SpiState.pairedStatusKey
        }
        KioskButton {
            objectName: "mx51.save"
            width: parent.width
            text: Tr.byKey("save")
            onClicked: SpiState.startSave()
        }
        KioskButton {
            objectName: "mx51.pair"
            visible: SpiState.statusName === "UNPAIRED" && !SpiState.hasSecrets
            width: parent.width
            text: Tr.byKey("pair")
            onClicked: view.pairRequested()
        }
        KioskButton {
            objectName: "mx51.unpair"
            visible: SpiState.hasSecrets
            width: parent.width
            fill: Theme.danger
            text: Tr.byKey("unpair")
            onClicked: view.unpairRequested()
        }
        Item { width: 1; height: Theme.spaceXl }
        KioskButton {
            objectName: "mx51.reset"
            width: parent.width
            outlined: true
            text: Tr.byKey("reset")
            onClicked: view.resetRequested()
        }
    }
}
