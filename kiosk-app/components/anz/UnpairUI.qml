pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The unpair result. While the unpair chain runs it has no button and cannot be closed.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    readonly property string status: AnzState.unpairName
    // resolveAnzStatusColor: green when disposed, red when failed, faint on-surface while idle.
    readonly property color statusColor: status === "disposed" ? Theme.success
                                       : status === "failed" ? Theme.danger : Qt.rgba(0, 0, 0, 0.6)

    width: 560
    height: column.implicitHeight + 2 * Theme.spaceL
    radius: Theme.radiusM
    color: Theme.surface

    Column {
        id: column
        objectName: "unpairUi.status:" + dialog.status
        y: Theme.spaceL
        width: parent.width
        spacing: Theme.spaceM

        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "link_off"
            size: 96
            color: dialog.statusColor
        }
        Text {
            objectName: "unpairUi.text"
            anchors.horizontalCenter: parent.horizontalCenter
            text: dialog.status === "disposed" ? "Unpair Completed" : dialog.status === "failed" ? "Unpair Failed" : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.bold: true
            color: dialog.statusColor
        }
        AnzButton {
            objectName: "unpairUi.close"
            visible: dialog.status === "disposed" || dialog.status === "failed"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: "positive"
            minWidth: 140
            minHeight: 52
            text: "Close"
            onClicked: dialog.done(undefined)
        }
    }
}
