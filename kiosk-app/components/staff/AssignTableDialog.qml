pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The table this kiosk serves: tiles by sort order, the current one marked; a tap on another
// assigns it and closes.
DialogFrame {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 1080 * 0.73
    height: 80 + 1920 * 0.5
    scope: "assignTable"
    title: Tr.byKey("selectTable")
    onCloseRequested: dialog.done(undefined)

    StaffChoicesState {
        id: choices
        appState: AppState
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: Theme.spaceM
        contentHeight: tiles.implicitHeight
        clip: true
        Flow {
            id: tiles
            width: parent.width
            spacing: Theme.spaceM
            Repeater {
                model: choices.tables
                Rectangle {
                    id: tile
                    required property var modelData
                    objectName: "assignTable.tile:" + modelData.code
                    width: 150
                    height: 80
                    radius: Theme.radiusS
                    color: modelData.current ? Theme.secondary : (tap.pressed ? Theme.tilePressed : Theme.tile)
                    border.color: modelData.current ? Theme.secondary : Theme.outline
                    border.width: 2
                    Text {
                        anchors.centerIn: parent
                        text: tile.modelData.code
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textBody
                        color: tile.modelData.current ? "white" : Theme.surfaceContent
                    }
                    MouseArea {
                        id: tap
                        anchors.fill: parent
                        onClicked: if (choices.chooseTable(tile.modelData.id)) dialog.done(true)
                    }
                }
            }
        }
    }
}
