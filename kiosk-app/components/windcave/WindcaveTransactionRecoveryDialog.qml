pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Shown once at start-up when the previous run stopped in the middle of a Windcave payment.
DialogFrame {
    id: dialog
    required property var arguments
    signal done(var value)

    scope: "windcaveRecovery"
    title: "Transaction Failed"
    width: Window.width * 0.5
    height: 80 + Window.height * 0.3
    onCloseRequested: dialog.done(undefined)

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceM
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "error_outline"
            size: 96
            color: Theme.danger
        }
        Text {
            objectName: "windcaveRecovery.message"
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: "Oops! Something went wrong..."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            font.weight: Font.DemiBold
            color: Theme.surfaceContent
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: "Please start a new order"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }
    }
}
