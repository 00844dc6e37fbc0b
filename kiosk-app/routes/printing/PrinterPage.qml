pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The staff's printer page: automatic printing, the saved printers with test and edit, the USB
// search with what it found, and the manual add of a network printer.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: "#F5F5F5"

    PrinterPageState {
        id: printing
    }

    component SectionHeader: Text {
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textTitle
        font.weight: Font.DemiBold
        color: Theme.surfaceContent
    }

    component Card: Rectangle {
        width: parent ? parent.width : 0
        radius: Theme.radiusM
        color: Theme.surface
        border.width: 1
        border.color: "#E0E0E0"
    }

    StaffTitleBar {
        id: titleBar
        width: parent.width
        scope: "printing"
        title: Tr.byKey("printing")
        onBackRequested: AppRoot.navigator.pop()
    }

    Flickable {
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.implicitHeight + 2 * Theme.spaceL
        clip: true

        Column {
            id: content
            x: Theme.spaceL
            y: Theme.spaceL
            width: page.width - 2 * Theme.spaceL
            spacing: Theme.spaceM

            SectionHeader {
                text: Tr.byKey("printSetting")
            }
            Card {
                height: 128
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spaceM
                    anchors.right: autoToggle.left
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    text: Tr.byKey("autoPrintOrderReceipt")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    color: Theme.surfaceContent
                }
                OnOffToggle {
                    id: autoToggle
                    scope: "printing.autoPrint"
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spaceM
                    anchors.verticalCenter: parent.verticalCenter
                    value: printing.autoPrint
                    onPicked: on => printing.setAutoPrint(on)
                }
            }

            SectionHeader {
                text: Tr.byKey("printers")
            }
            Text {
                objectName: "printing.noPrinter"
                visible: !printing.hasPrinters
                text: Tr.byKey("noPrinter")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: Theme.muted
            }
            Repeater {
                model: printing.savedPrinters
                delegate: Card {
                    id: printerCard
                    required property int index
                    required property string title
                    required property string statusText
                    height: 200
                    Column {
                        anchors.left: parent.left
                        anchors.leftMargin: Theme.spaceM
                        anchors.right: buttons.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Theme.spaceS
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: printerCard.title
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textTitle
                            font.weight: Font.DemiBold
                            color: Theme.surfaceContent
                        }
                        Row {
                            spacing: Theme.spaceS
                            Rectangle {
                                width: 14
                                height: 14
                                radius: 7
                                color: Theme.success
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                text: printerCard.statusText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.textSmall
                                color: Theme.muted
                            }
                        }
                    }
                    Row {
                        id: buttons
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.spaceM
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Theme.spaceS
                        KioskButton {
                            objectName: "printing.test:" + printerCard.index
                            outlined: true
                            fill: AppState.themeColor
                            icon: "print"
                            text: Tr.byKey("test")
                            onClicked: printing.printTest(printerCard.index)
                        }
                        KioskButton {
                            objectName: "printing.edit:" + printerCard.index
                            fill: AppState.themeColor
                            icon: "edit"
                            text: Tr.byKey("editPrinter")
                            onClicked: printing.editPrinter(printerCard.index)
                        }
                    }
                }
            }

            KioskButton {
                objectName: "printing.search"
                width: parent.width
                fill: AppState.themeColor
                icon: printing.scanning ? "" : "search"
                text: printing.searchText
                enabled: !printing.scanning
                onClicked: printing.scan()
                MaterialIcon {
                    visible: printing.scanning
                    icon: "autorenew"
                    size: 36
                    color: "white"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.horizontalCenter
                    anchors.rightMargin: 150
                    RotationAnimation on rotation {
                        running: printing.scanning
                        loops: Animation.Infinite
                        from: 0
                        to: 360
                        duration: 1000
                    }
                }
            }
            Text {
                objectName: "printing.found"
                text: printing.foundText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: Theme.surfaceContent
            }
            KioskButton {
                objectName: "printing.manual"
                width: parent.width
                outlined: true
                fill: AppState.themeColor
                icon: "add"
                text: Tr.byKey("manualConnectPrinter")
                onClicked: printing.showManuallyAddedDialog()
            }
            Repeater {
                model: printing.devices
                delegate: Card {
                    id: deviceTile
                    required property int index
                    required property string title
                    required property string subtitle
                    required property bool inUse
                    objectName: "printing.device:" + deviceTile.title
                    height: 128
                    color: area.pressed && !inUse ? Theme.tile : Theme.surface
                    MaterialIcon {
                        id: printerIcon
                        anchors.left: parent.left
                        anchors.leftMargin: Theme.spaceM
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "print"
                        size: 48
                        color: Theme.surfaceContent
                        opacity: deviceTile.inUse ? 0.35 : 1
                    }
                    Column {
                        anchors.left: printerIcon.right
                        anchors.leftMargin: Theme.spaceM
                        anchors.right: chevron.left
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: deviceTile.title
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textBody
                            font.weight: Font.DemiBold
                            color: Theme.surfaceContent
                        }
                        Text {
                            text: deviceTile.subtitle
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textSmall
                            color: Theme.muted
                        }
                    }
                    MaterialIcon {
                        id: chevron
                        visible: !deviceTile.inUse
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.spaceM
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "chevron_right"
                        size: 44
                        color: Theme.muted
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        enabled: !deviceTile.inUse
                        onClicked: printing.openDevice(deviceTile.index)
                    }
                }
            }
        }
    }
}
