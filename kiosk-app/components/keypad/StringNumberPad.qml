pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// An on-screen pad that edits a short text of digits and points; reports the whole text after
// every key through `edited`.
Column {
    id: pad
    property string initialText
    property bool useDash3Format: false
    readonly property string text: padState.text
    signal edited(string text)

    width: 396
    spacing: 0

    StringNumberPadState {
        id: padState
        initialText: pad.initialText
        useDash3Format: pad.useDash3Format
        onEdited: text => pad.edited(text)
    }

    Rectangle {
        width: 372
        height: 90
        anchors.horizontalCenter: parent.horizontalCenter
        radius: Theme.radiusS
        border.color: Theme.outline
        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.spaceS
            Text {
                text: "Input"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                color: Theme.muted
            }
            Text {
                objectName: "pad.display"
                text: padState.displayText
                font.family: Theme.fontFamily
                font.pixelSize: 34
                color: Theme.surfaceContent
            }
        }
    }
    Item { width: 1; height: 40 }
    Repeater {
        model: [7, 4, 1]
        NumberRow {
            required property int modelData
            width: pad.width
            firstDigit: modelData
            stretched: true
            onNumber: digit => padState.handleNumberButton(digit)
        }
    }
    LastNumberRow {
        width: pad.width
        onNumber: digit => padState.handleNumberButton(digit)
        onDeleteKey: padState.handleDeleteButton()
        onPoint: padState.handlePointButton()
    }
}
