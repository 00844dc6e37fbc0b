pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The menu the kiosk sells: fetched on opening; a tap sets it and closes.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 1080 * 0.8
    height: Math.min(1500, 140 + content.implicitHeight + Theme.spaceL)
    radius: Theme.radiusM
    color: Theme.surface

    StaffChoicesState {
        id: choices
        appState: AppState
        Component.onCompleted: loadMenus()
    }

    Text {
        x: Theme.spaceL
        y: Theme.spaceL
        text: Tr.byKey("selectMenu")
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textTitle
        font.weight: Font.DemiBold
        color: Theme.surfaceContent
    }
    IconButton {
        objectName: "assignMenu.close"
        anchors.right: parent.right
        anchors.rightMargin: Theme.spaceS
        y: Theme.spaceS + 8
        icon: "close"
        onClicked: dialog.done(undefined)
    }

    Flickable {
        anchors.fill: parent
        anchors.topMargin: 140
        contentHeight: content.implicitHeight
        clip: true
        Column {
            id: content
            width: parent.width
            spacing: 30
            Rectangle {
                objectName: "assignMenu.loading"
                visible: choices.loadingMenus
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64
                height: 64
                radius: 32
                color: "transparent"
                border.width: 6
                border.color: Theme.secondary
                RotationAnimation on rotation { running: choices.loadingMenus; from: 0; to: 360; duration: 900; loops: Animation.Infinite }
                Rectangle { width: 16; height: 16; radius: 8; color: Theme.primary; anchors.horizontalCenter: parent.horizontalCenter }
            }
            Text {
                objectName: "assignMenu.none"
                visible: !choices.loadingMenus && choices.menus.length === 0
                anchors.horizontalCenter: parent.horizontalCenter
                text: Tr.byKey("noMenus")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: Theme.muted
            }
            Repeater {
                model: choices.loadingMenus ? [] : choices.menus
                KioskButton {
                    required property var modelData
                    objectName: "assignMenu.menu:" + modelData.uuid
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 1080 * 0.65
                    radius: 40
                    icon: modelData.current ? "check" : ""
                    text: modelData.name
                    onClicked: {
                        choices.chooseMenu(modelData.uuid)
                        dialog.done(true)
                    }
                }
            }
        }
    }
}
