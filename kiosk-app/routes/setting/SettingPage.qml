pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The staff control centre: connection chip, the eleven entries, close-down, exit and logout, on
// the staff-chosen theme colour.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: AppState.themeColor

    SettingPageState {
        id: setting
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Theme.spaceXl
        clip: true
        Column {
            id: column
            y: Theme.spaceXl
            width: parent.width - 2 * Theme.spaceXl
            x: Theme.spaceXl
            spacing: Theme.spaceL

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Tr.byKey("setting")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textHeadline
                font.weight: Font.DemiBold
                color: "white"
            }
            Rectangle {
                objectName: "setting.status"
                anchors.horizontalCenter: parent.horizontalCenter
                width: statusRow.implicitWidth + 2 * Theme.spaceM
                height: 56
                radius: 28
                color: "#33FFFFFF"
                Row {
                    id: statusRow
                    anchors.centerIn: parent
                    spacing: Theme.spaceS
                    Rectangle {
                        width: 16
                        height: 16
                        radius: 8
                        anchors.verticalCenter: parent.verticalCenter
                        color: setting.status === SettingPageState.Offline ? Theme.danger : Theme.success
                    }
                    Text {
                        objectName: "setting.statusText"
                        text: setting.status === SettingPageState.LocalConnected ? Tr.byKey("localConnected")
                              : setting.status === SettingPageState.Offline ? Tr.byKey("offline")
                              : Tr.byKey("cloudConnected")
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textBody
                        color: "white"
                    }
                }
            }
            Grid {
                columns: 2
                spacing: Theme.spaceM
                Repeater {
                    model: ["refreshStoreData", "setTable", "menuView", "setMenu", "history", "themeColor",
                        "pincode", "advancedSetting", "printing", "eftpos", "connectionStatus"]
                    KioskButton {
                        required property string modelData
                        objectName: "setting.entry." + modelData
                        width: (column.width - Theme.spaceM) / 2
                        height: 110
                        fill: "white"
                        content: AppState.themeColor
                        textSize: Theme.textBody
                        text: modelData === "setTable" ? setting.tableLabel
                              : modelData === "menuView" ? setting.menuViewLabel
                              : Tr.byKey(modelData)
                        onClicked: setting.open(modelData)
                    }
                }
            }
            KioskButton {
                objectName: "setting.closeDown"
                width: parent.width
                fill: "white"
                content: Theme.danger
                text: setting.closeDown ? Tr.byKey("reOpen") : Tr.byKey("closeDown")
                onClicked: setting.closeDownTapped()
                onPressAndHold: setting._closeDown()
            }
            KioskButton {
                objectName: "setting.exit"
                width: parent.width
                fill: Theme.warning
                content: Theme.surfaceContent
                text: Tr.byKey("exitApp")
                onClicked: setting._exitApp()
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Version " + AppRoot.version
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSmall
                color: "#CCFFFFFF"
            }
        }
    }

    IconButton {
        objectName: "setting.back"
        x: Theme.spaceS
        y: Theme.spaceS
        icon: "arrow_back"
        iconColor: "white"
        onClicked: AppRoot.navigator.pop()
    }
    IconButton {
        objectName: "setting.logout"
        anchors.right: parent.right
        anchors.rightMargin: Theme.spaceS
        y: Theme.spaceS
        icon: "logout"
        iconColor: "white"
        onClicked: setting.logOut()
    }
}
