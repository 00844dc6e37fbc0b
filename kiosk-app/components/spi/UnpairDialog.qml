pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// After an unpair: tells staff how to finish unpairing on the terminal itself.
Item {
    id: dialog
    required property var arguments
    signal done(var value)

    width: info.width
    height: info.height

    SettingsInfoDialog {
        id: info
        arguments: ({
            title: Tr.byKey("unPairSuccess"),
            message: Tr.byKey("unPairFinshedMessage"),
            buttonLabel: "OK"
        })
        onDone: value => dialog.done(value)
    }
}
