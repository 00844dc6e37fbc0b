pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vornex

// The Windcave panel of the EFTPOS settings page: choose the station, save it, mark Windcave
// paired or unpaired. Self-contained: it reads and changes WindcaveState itself and toasts each
// outcome. Interface for the page: no required properties (give it a width and height);
// signal pairingChanged(bool paired) after Pair or Unpair; signal stationSaved(string stationId)
// after Save.
Flickable {
    id: panel
    signal pairingChanged(bool paired)
    signal stationSaved(string stationId)

    property var stationIds: []
    property string selectedStationId: ""

    implicitWidth: 600
    implicitHeight: column.implicitHeight
    contentHeight: column.implicitHeight
    clip: true

    function adopt(list: var) {
        panel.stationIds = list
        panel.selectedStationId = WindcaveState.preferredStation(list)
    }

    Component.onCompleted: adopt(WindcaveState.getStationIdList())

    Connections {
        target: WindcaveState
        function onStationIdsRefreshed(list: var) { panel.adopt(list) }
    }

    Column {
        id: column
        width: panel.width
        spacing: Theme.spaceM

        Text {
            objectName: "windcave.title"
            text: panel.stationIds.length === 1 ? "Windcave Station ID:" : "Select Windcave Station ID"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            font.weight: Font.DemiBold
            color: Theme.surfaceContent
        }
        Text {
            objectName: "windcave.none"
            visible: panel.stationIds.length === 0
            width: parent.width
            wrapMode: Text.Wrap
            text: "No available Station IDs.\nPlease refresh the list."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSmall
            color: Theme.muted
        }
        Text {
            objectName: "windcave.station"
            visible: panel.stationIds.length === 1
            text: panel.selectedStationId
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }
        ComboBox {
            id: stations
            objectName: "windcave.stations"
            visible: panel.stationIds.length > 1
            width: Math.min(parent.width, 480)
            height: Theme.touchMin
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            model: panel.stationIds
            displayText: panel.selectedStationId.length > 0 ? panel.selectedStationId : "Station ID"
            currentIndex: panel.stationIds.indexOf(panel.selectedStationId)
            onActivated: index => panel.selectedStationId = panel.stationIds[index]
        }
        KioskButton {
            objectName: "windcave.refresh"
            visible: panel.stationIds.length === 0
            width: 300
            text: Tr.byKey("refresh")
            onClicked: WindcaveState.startRefreshStationIdList()
        }
        Row {
            spacing: Theme.spaceM
            KioskButton {
                objectName: "windcave.save"
                visible: panel.stationIds.length >= 2 && !WindcaveState.paired
                width: 240
                outlined: true
                text: Tr.byKey("save")
                onClicked: {
                    WindcaveState.save(panel.selectedStationId)
                    panel.stationSaved(panel.selectedStationId)
                }
            }
            KioskButton {
                objectName: WindcaveState.paired ? "windcave.unpair" : "windcave.pair"
                width: 240
                text: WindcaveState.paired ? Tr.byKey("unpair") : Tr.byKey("pair")
                onClicked: {
                    if (WindcaveState.paired)
                        WindcaveState.unpair()
                    else
                        WindcaveState.pair(panel.selectedStationId)
                    panel.pairingChanged(WindcaveState.paired)
                }
            }
        }
    }
}
