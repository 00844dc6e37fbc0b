pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Grid or list presentation of the products; a tap sets it and closes.
DialogFrame {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 1080 * 0.7
    height: 80 + 1920 * 0.4
    scope: "menuView"
    title: Tr.byKey("setMenuView")
    onCloseRequested: dialog.done(undefined)

    StaffChoicesState {
        id: choices
        appState: AppState
    }

    Row {
        anchors.centerIn: parent
        spacing: Theme.spaceXl
        Repeater {
            model: [{ name: "grid", icon: "grid_view", list: false }, { name: "list", icon: "view_list", list: true }]
            Rectangle {
                id: choice
                required property var modelData
                readonly property bool current: (AppState.menuView === 1) === modelData.list
                objectName: "menuView." + modelData.name
                width: 220
                height: 220
                radius: Theme.radiusM
                color: tap.pressed ? Theme.tile : "transparent"
                MaterialIcon {
                    anchors.centerIn: parent
                    icon: choice.modelData.icon
                    size: 180
                    color: choice.current ? Theme.secondary : "#33000000"
                }
                MouseArea {
                    id: tap
                    anchors.fill: parent
                    onClicked: {
                        choices.chooseMenuView(choice.modelData.list)
                        dialog.done(true)
                    }
                }
            }
        }
    }
}
