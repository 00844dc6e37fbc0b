pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The inactivity warning: the seconds left before the kiosk goes back to the home screen, and a
// button to go on ordering (which restarts the countdown).
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 1080 * 0.73
    height: 1920 / 2
    radius: Theme.radiusM
    color: Theme.surface

    Row {
        objectName: "timeout.message"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -35
        spacing: 10
        Text {
            anchors.baseline: count.baseline
            text: Tr.byKey("backToHomeAfter")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }
        Text {
            id: count
            objectName: "timeout.seconds"
            text: String(TimeoutRouteObserver.secondsLeft)
            font.family: Theme.fontFamily
            font.pixelSize: 36
            font.weight: Font.Bold
            color: Theme.surfaceContent
        }
        Text {
            anchors.baseline: count.baseline
            text: Tr.byKey("seconds")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: Theme.surfaceContent
        }
    }
    KioskButton {
        objectName: "timeout.continue"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 70
        radius: 0
        text: Tr.byKey("continueOrder")
        fill: Theme.secondary
        content: AppState.themeColor
        onClicked: {
            dialog.done(undefined)
            TimeoutRouteObserver.resetTimeout()
        }
    }
}
