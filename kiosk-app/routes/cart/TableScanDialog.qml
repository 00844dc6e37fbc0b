pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Asks for the buzzer or plate code; the barcode scanner types it and the cart keeps it as its note.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    property string scanned
    width: 0.7 * dialog.Window.width
    height: 80 + 0.3 * dialog.Window.height
    radius: Theme.radiusM
    color: Theme.surface

    KeyboardWedgeScanner {
        active: dialog.visible
        onScanned: code => {
            dialog.scanned = code
            CartState.updateNote(code)
            dialog.done(undefined)
        }
    }

    Item {
        id: title
        width: parent.width
        height: 80
        Text {
            anchors.left: parent.left
            anchors.leftMargin: Theme.spaceM
            anchors.right: close.left
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            text: Tr.byKey("scanBuzzer")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            font.bold: true
            color: Theme.surfaceContent
        }
        IconButton {
            id: close
            objectName: "tableScan.close"
            icon: "close"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onClicked: dialog.done(undefined)
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "#DDDDDD"
        }
    }
    BusyIndicatorDots {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 40
        visible: dialog.scanned.length === 0
    }
}
