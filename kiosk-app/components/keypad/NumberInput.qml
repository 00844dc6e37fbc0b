pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A minus / value / plus stepper. The caller keeps the value: `edited` gives the new one; a refused
// step shows its toast. objectNames: "<objectName>.minus", "<objectName>.plus", "<objectName>.value".
Row {
    id: input
    required property int value
    property int max: 0
    property bool isFull: false
    signal edited(int value)

    spacing: 4

    NumberInputState {
        id: rules
        value: input.value
        max: input.max
        isFull: input.isFull
        onRequested: v => input.edited(v)
        onRefused: message => AppRoot.overlay.showToast(message)
    }

    // Keys are drawn 38 x 36; the touch area around each is a full touch target.
    component StepKey: Item {
        id: stepKey
        required property string icon
        signal clicked()
        width: 38
        height: 36
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: touch.pressed ? Theme.tilePressed : Theme.tile
            MaterialIcon {
                anchors.centerIn: parent
                icon: stepKey.icon
                size: 26
                color: Theme.surfaceContent
            }
        }
        MouseArea {
            id: touch
            anchors.centerIn: parent
            width: Theme.touchMin
            height: Theme.touchMin
            onClicked: stepKey.clicked()
        }
    }

    StepKey {
        objectName: input.objectName + ".minus"
        icon: "remove"
        onClicked: rules._handleMinus()
    }
    Rectangle {
        width: 40
        height: 36
        radius: 5
        border.color: Theme.outline
        border.width: 1
        Text {
            objectName: input.objectName + ".value"
            anchors.centerIn: parent
            text: String(input.value)
            font.family: Theme.fontFamily
            font.pixelSize: 20
            color: Theme.surfaceContent
        }
    }
    StepKey {
        objectName: input.objectName + ".plus"
        icon: "add"
        onClicked: rules._handlePlus()
    }
}
