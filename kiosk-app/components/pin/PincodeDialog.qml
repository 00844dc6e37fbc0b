pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Asks for the staff PIN (check mode) or sets a new one ("setMode": true). Result true after a
// right PIN or a stored one. Without "hasSuccessAction" a right PIN opens the settings page.
DialogFrame {
    id: dialog
    required property var arguments
    signal done(var value)

    readonly property bool setMode: dialog.arguments.setMode === true
    width: 460
    height: 80 + keypad.implicitHeight + 2 * Theme.spaceM
    scope: "pin"
    title: setMode ? Tr.byKey("setPincode") : Tr.byKey("enterPincode")
    onCloseRequested: dialog.done(undefined)

    PinPadState {
        id: pad
        setMode: dialog.setMode
        appState: AppState
        guard: AppRoot.pinAttemptGuard
        readonly property bool wrongLine: wrongPin
        readonly property bool waitLine: waitSeconds > 0
        onSucceeded: {
            dialog.done(true)
            if (!dialog.setMode && dialog.arguments.hasSuccessAction !== true)
                AppRoot.navigator.pushNamed("/setting")
        }
        onExpired: dialog.done(undefined)
        Component.onCompleted: start()
    }

    Column {
        id: keypad
        anchors.horizontalCenter: parent.horizontalCenter
        y: Theme.spaceM
        spacing: Theme.spaceS

        Text {
            id: warning
            objectName: "pin.countdown"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !dialog.setMode && pad.secondsLeft <= 10
            text: Tr.byKey("dialogWillBeClose") + " " + pad.secondsLeft + "s."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSmall
            color: Theme.danger
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spaceS
            Repeater {
                model: pad.boxes
                Rectangle {
                    required property string modelData
                    required property int index
                    width: 50
                    height: 60
                    radius: Theme.radiusS
                    border.color: Theme.outline
                    border.width: 2
                    Text {
                        objectName: "pin.box:" + parent.index
                        anchors.centerIn: parent
                        text: parent.modelData
                        font.family: Theme.fontFamily
                        font.pixelSize: 30
                        color: Theme.surfaceContent
                    }
                }
            }
        }
        Text {
            objectName: "pin.invalid"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: pad.wrongPin && !pad.waitLine
            text: Tr.byKey("invalidPin")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSmall
            color: Theme.danger
        }
        Text {
            objectName: "pin.wait"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: pad.waitLine
            text: Tr.byKey("pinRetryAfter") + " " + pad.waitSeconds + "s."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSmall
            color: Theme.danger
        }
        Repeater {
            model: [1, 4, 7]
            NumberRow {
                required property int modelData
                anchors.horizontalCenter: parent.horizontalCenter
                firstDigit: modelData
                keyPrefix: "pin.key:"
                onNumber: digit => pad.handleNumberButton(digit)
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            PadKey {
                objectName: "pin.delete"
                width: 100
                height: 80
                icon: "close"
                onClicked: pad.handleDeleteButton()
            }
            PadKey {
                objectName: "pin.key:0"
                width: 100
                height: 80
                label: "0"
                onClicked: pad.handleNumberButton(0)
            }
            PadKey {
                objectName: "pin.ok"
                width: 100
                height: 80
                label: "OK"
                fill: pad.complete ? Theme.secondary : Theme.tile
                content: pad.complete ? Theme.secondaryContent : Theme.surfaceContent
                onClicked: pad.handleOKButton()
            }
        }
    }
}
