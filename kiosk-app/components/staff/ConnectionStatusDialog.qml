pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The local (station) and cloud (backend) connection checks, run on opening and on refresh.
DialogFrame {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 1080 * 0.7
    height: 80 + body.implicitHeight + 2 * Theme.spaceL
    scope: "connectionStatus"
    title: Tr.byKey("connectionStatus")
    closable: false

    ConnectionStatusState {
        id: checks
        Component.onCompleted: runChecks()
    }

    component CheckRow: Item {
        id: row
        required property string label
        required property string detail
        required property int check
        property string rowName
        width: body.width
        height: 100
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 260
            Text {
                text: row.label
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: Theme.surfaceContent
            }
            Text {
                visible: row.detail.length > 0
                width: parent.width
                elide: Text.ElideMiddle
                text: row.detail
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSmall
                color: Theme.muted
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spaceS
            Rectangle {
                visible: row.check !== ConnectionStatusState.Idle
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 8
                color: row.check === ConnectionStatusState.Connected ? Theme.success
                       : row.check === ConnectionStatusState.Offline ? Theme.danger : "transparent"
                border.width: row.check === ConnectionStatusState.Checking ? 3 : 0
                border.color: Theme.secondary
                RotationAnimation on rotation { running: row.check === ConnectionStatusState.Checking; from: 0; to: 360; duration: 900; loops: Animation.Infinite }
            }
            Text {
                objectName: "connectionStatus." + row.rowName
                text: row.check === ConnectionStatusState.Idle ? "-"
                      : row.check === ConnectionStatusState.Checking ? Tr.byKey("checking")
                      : row.check === ConnectionStatusState.Connected ? Tr.byKey("connected") : Tr.byKey("offline")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: Theme.surfaceContent
            }
        }
    }

    Column {
        id: body
        x: Theme.spaceL
        y: Theme.spaceL
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceM
        CheckRow {
            rowName: "local"
            label: Tr.byKey("localConnection")
            detail: checks.stationHost
            check: checks.local
        }
        Rectangle { width: parent.width; height: 1; color: "#DDDDDD" }
        CheckRow {
            rowName: "cloud"
            label: Tr.byKey("cloudConnection")
            detail: checks.backendAddress
            check: checks.cloud
        }
        Rectangle {
            objectName: "connectionStatus.warning"
            visible: checks.local === ConnectionStatusState.Offline && checks.cloud === ConnectionStatusState.Offline
            width: parent.width
            height: visible ? warningText.implicitHeight + 2 * Theme.spaceM : 0
            radius: Theme.radiusS
            color: "#1AD32F2F"
            Row {
                x: Theme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spaceS
                MaterialIcon { icon: "warning"; size: 32; color: Theme.danger }
                Text {
                    id: warningText
                    width: body.width - 100
                    wrapMode: Text.Wrap
                    text: Tr.byKey("offlineWarning")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSmall
                    color: Theme.danger
                }
            }
        }
        Row {
            spacing: Theme.spaceM
            KioskButton {
                objectName: "connectionStatus.refresh"
                width: (body.width - Theme.spaceM) / 2
                outlined: true
                enabled: checks.local !== ConnectionStatusState.Checking && checks.cloud !== ConnectionStatusState.Checking
                text: Tr.byKey("refresh")
                onClicked: checks.runChecks()
            }
            KioskButton {
                objectName: "connectionStatus.ok"
                width: (body.width - Theme.spaceM) / 2
                text: "OK"
                onClicked: dialog.done(undefined)
            }
        }
    }
}
