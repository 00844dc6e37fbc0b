pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The kiosk's theme colour: five squares, the current one checked; a tap sets it and closes.
DialogFrame {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 1080 * 0.7
    height: 80 + 1920 * 0.4
    scope: "theme"
    title: Tr.byKey("setThemeColor")
    onCloseRequested: dialog.done(undefined)

    StaffChoicesState {
        id: choices
        appState: AppState
    }

    Row {
        anchors.centerIn: parent
        spacing: Theme.spaceM
        Repeater {
            model: choices.themeColors
            Rectangle {
                id: square
                required property var modelData
                required property int index
                objectName: "theme.color:" + index
                width: 100
                height: 100
                radius: Theme.radiusS
                color: modelData.color
                scale: tap.pressed ? 0.92 : 1
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: square.modelData.current
                    icon: "check"
                    size: 30
                    color: "white"
                }
                MouseArea {
                    id: tap
                    anchors.fill: parent
                    onClicked: {
                        choices.chooseThemeColor(square.index)
                        dialog.done(true)
                    }
                }
            }
        }
    }
}
