pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A full-screen notice that payment is not possible now. Argument: "message". A long press
// anywhere closes it; the order and the cart stay as they were.
Rectangle {
    id: page
    required property var arguments
    signal done(var value)

    width: 1080
    height: 1920
    color: Theme.surface

    // The shade lies over the white, so nothing behind the page shows through.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.1) }
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spaceXl
        spacing: Theme.spaceL

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 200
            radius: 100
            color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.15)
            MaterialIcon {
                anchors.centerIn: parent
                icon: "warning"
                size: 120
                color: Theme.secondary
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Oops!"
            font.family: Theme.fontFamily
            font.pixelSize: 96
            font.bold: true
            color: Theme.secondary
        }
        Text {
            objectName: "paymentUnavailable.message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.arguments.message ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            color: Theme.primary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "We apologize for the inconvenience"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            font.italic: true
            color: Theme.muted
        }
    }

    MouseArea {
        objectName: "paymentUnavailable.area"
        anchors.fill: parent
        onPressAndHold: page.done(undefined)
    }
}
