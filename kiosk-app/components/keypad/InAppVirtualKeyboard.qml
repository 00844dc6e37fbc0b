pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The kiosk's own letter keyboard. It keeps the text itself and reports the whole text after every
// key through `edited`. Keys: "keyboard.key:<char>" (" " is "keyboard.key:space"), "keyboard.shift",
// "keyboard.backspace", "keyboard.return".
Item {
    id: keyboard
    property string initialText
    readonly property string text: kb.text
    signal edited(string text)

    implicitWidth: 972
    implicitHeight: 20 + 480

    VirtualKeyboardState {
        id: kb
        initialText: keyboard.initialText
        onEdited: text => keyboard.edited(text)
    }

    readonly property var rows: [
        "1234567890".split(""),
        "qwertyuiop".split(""),
        "asdfghjkl".split(""),
        "zxcvbnm".split("")
    ]
    readonly property real keyWidth: (board.width - 2 * Theme.spaceS - 9 * Theme.spaceXs) / 10
    readonly property real keyHeight: (board.height - 2 * Theme.spaceS - 4 * Theme.spaceXs) / 5

    Rectangle {
        id: board
        y: 20
        width: keyboard.width
        height: keyboard.height - 20
        radius: Theme.radiusS
        color: "#5F6368"

        Column {
            anchors.centerIn: parent
            spacing: Theme.spaceXs
            Repeater {
                model: keyboard.rows
                Row {
                    id: keyRow
                    required property var modelData
                    required property int index
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: Theme.spaceXs
                    PadKey {
                        visible: keyRow.index === 3
                        objectName: visible ? "keyboard.shift" : ""
                        width: keyboard.keyWidth * 1.5
                        height: keyboard.keyHeight
                        icon: "keyboard_capslock"
                        fill: kb.shift ? Theme.secondary : "#3C4043"
                        content: "white"
                        textSize: 20
                        onClicked: kb.pressAction(VirtualKeyboardState.Shift)
                    }
                    Repeater {
                        model: keyRow.modelData
                        PadKey {
                            required property string modelData
                            objectName: "keyboard.key:" + modelData
                            width: keyboard.keyWidth
                            height: keyboard.keyHeight
                            label: kb.shift ? modelData.toUpperCase() : modelData
                            fill: "#3C4043"
                            content: "white"
                            textSize: 20
                            onClicked: kb.pressCharacter(modelData, modelData.toUpperCase())
                        }
                    }
                    PadKey {
                        visible: keyRow.index === 3
                        objectName: visible ? "keyboard.backspace" : ""
                        width: keyboard.keyWidth * 1.5
                        height: keyboard.keyHeight
                        icon: "backspace"
                        fill: "#3C4043"
                        content: "white"
                        textSize: 20
                        onPressedChange: down => kb.holdBackspace(down)
                    }
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.spaceXs
                Repeater {
                    model: ["@", "."]
                    PadKey {
                        required property string modelData
                        objectName: "keyboard.key:" + modelData
                        width: keyboard.keyWidth
                        height: keyboard.keyHeight
                        label: modelData
                        fill: "#3C4043"
                        content: "white"
                        textSize: 20
                        onClicked: kb.pressCharacter(modelData, modelData)
                    }
                }
                PadKey {
                    objectName: "keyboard.key:space"
                    width: keyboard.keyWidth * 5 + 4 * Theme.spaceXs
                    height: keyboard.keyHeight
                    icon: "space_bar"
                    fill: "#3C4043"
                    content: "white"
                    textSize: 20
                    onClicked: kb.pressAction(VirtualKeyboardState.Space)
                }
                PadKey {
                    objectName: "keyboard.return"
                    width: keyboard.keyWidth * 2 + Theme.spaceXs
                    height: keyboard.keyHeight
                    icon: "keyboard_return"
                    fill: "#3C4043"
                    content: "white"
                    textSize: 20
                    onClicked: kb.pressAction(VirtualKeyboardState.Return)
                }
            }
        }
    }
}
