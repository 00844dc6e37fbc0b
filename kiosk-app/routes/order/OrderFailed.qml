pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// "/order_failed": the failure in the staff colour, back home after 10 s.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: AppState.themeColor

    OrderEndState {
        id: endState
        app: AppState
        navigator: AppRoot.navigator
        seconds: 10
    }
    Component.onCompleted: endState.start()

    Column {
        anchors.centerIn: parent
        width: parent.width - 120
        spacing: 40
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "cancel"
            size: 220
            color: "white"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Tr.byKey("orderFailed")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textHeadline
            color: "white"
        }
        KioskButton {
            objectName: "orderFailed.back"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 320
            fill: Theme.primaryContainer
            text: Tr.byKey("backToHome") + " (" + endState.seconds + ")"
            onClicked: endState._backToHome()
        }
    }
}
