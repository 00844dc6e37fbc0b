pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// After an unpair: tells staff how to finish unpairing on the terminal itself.
SettingsInfoDialog {
    arguments: ({
        title: Tr.byKey("unPairSuccess"),
        message: Tr.byKey("unPairFinshedMessage"),
        buttonLabel: "OK"
    })
}
