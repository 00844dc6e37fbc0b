pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The Linkly terminal's settings view: its status and Pair while unpaired.
Column {
    id: view
    signal pairRequested()

    spacing: Theme.spaceM
    StatusLine {
        objectName: "linkly.status"
        statusKey: SpiState.pairedStatusKey
    }
    KioskButton {
        objectName: "linkly.pair"
        visible: SpiState.statusName === "UNPAIRED" && !SpiState.hasSecrets
        width: 400
        text: Tr.byKey("pair")
        onClicked: view.pairRequested()
    }
}
