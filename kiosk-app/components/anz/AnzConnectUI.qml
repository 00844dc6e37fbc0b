pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The ANZ pairing progress: the chain's status, the Connect → Login → Activate stepper and the
// pairing and connection texts. Stays until "Close"; "Reconnect" while idle or failed starts the
// chain again.
Rectangle {
    id: dialog
    required property var arguments
    signal done(var value)

    readonly property string status: AnzState.pairingName

    width: 960
    height: column.implicitHeight + 2 * Theme.spaceL
    radius: Theme.radiusM
    color: Theme.surface

    AnzPanelActions {
        id: actions
    }
    AnzPairingSteps {
        id: steps
        status: dialog.status
    }

    Column {
        id: column
        x: Theme.spaceL
        y: Theme.spaceL
        width: parent.width - 2 * Theme.spaceL
        spacing: Theme.spaceL

        Row {
            spacing: Theme.spaceS
            MaterialIcon {
                objectName: "anzConnect.headerIcon"
                icon: "point_of_sale"
                size: Theme.iconSize
                color: AnzState.pairingColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: "ANZ Terminal Pairing Progress"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textTitle
                font.bold: true
                color: Theme.surfaceContent
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        // The chain's status.
        Column {
            objectName: "anzConnect.status:" + dialog.status
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spaceS
            Item {
                width: 96
                height: 96
                anchors.horizontalCenter: parent.horizontalCenter
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: dialog.status === "idle" || dialog.status === "activated" || dialog.status === "failed"
                    icon: dialog.status === "idle" ? "info" : dialog.status === "activated" ? "check_circle" : "cancel"
                    size: 96
                    color: dialog.status === "idle" ? "#607D8B" : dialog.status === "activated" ? Theme.success
                                                                                                 : Theme.danger
                }
                AnzProgressRing {
                    anchors.centerIn: parent
                    visible: dialog.status !== "idle" && dialog.status !== "activated" && dialog.status !== "failed"
                    size: 80
                    color: AnzState.pairingColor
                }
            }
            Text {
                objectName: "anzConnect.statusText"
                visible: dialog.status !== "idle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: dialog.status === "activated" ? "ANZ Terminal Connected"
                    : dialog.status === "failed" ? "Connection Failed" : "Waiting for terminal response"
                font.family: Theme.fontFamily
                font.pixelSize: dialog.status === "activated" || dialog.status === "failed" ? Theme.textTitle
                                                                                             : Theme.textBody
                font.bold: true
                color: dialog.status === "activated" ? Theme.success
                     : dialog.status === "failed" ? Theme.danger : Theme.surfaceContent
            }
        }

        // Side by side from 640 px on, else the texts below the stepper.
        Grid {
            id: progress
            readonly property bool wide: column.width >= 640
            width: parent.width
            columns: wide ? 2 : 1
            spacing: Theme.spaceM

            Row {
                id: stepper
                width: progress.wide ? progress.width - texts.width - progress.spacing : progress.width
                Repeater {
                    model: ["Connect", "Login", "Activate"]
                    delegate: Item {
                        id: step
                        required property string modelData
                        required property int index
                        readonly property string mark: steps.marks[index]
                        width: stepper.width / 3
                        height: 150

                        // The line to the next step.
                        Rectangle {
                            visible: step.index < 2
                            x: parent.width / 2 + 36
                            y: 35
                            width: parent.width - 72
                            height: 3
                            color: step.index < steps.currentStep ? Theme.secondary : Theme.tilePressed
                        }
                        Rectangle {
                            objectName: "anzConnect.step:" + step.index + ":" + step.mark
                            x: (parent.width - width) / 2
                            width: 72
                            height: 72
                            radius: 36
                            color: step.mark === "error" ? Theme.danger
                                 : step.index <= steps.currentStep ? Theme.secondary : Theme.tilePressed
                            MaterialIcon {
                                anchors.centerIn: parent
                                visible: step.mark === "done" || step.mark === "error"
                                icon: step.mark === "done" ? "check" : "close"
                                size: 44
                                color: Theme.secondaryContent
                            }
                            AnzProgressRing {
                                anchors.centerIn: parent
                                visible: step.mark === "progress"
                                size: 52
                                lineWidth: 5
                                color: Theme.secondaryContent
                            }
                            Text {
                                anchors.centerIn: parent
                                visible: step.mark === "number"
                                text: step.index + 1
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.textBody
                                font.bold: true
                                color: Theme.secondaryContent
                            }
                        }
                        Text {
                            id: stepTitle
                            y: 84
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: step.modelData
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textSmall
                            font.weight: Font.DemiBold
                            color: Theme.surfaceContent
                        }
                        Text {
                            anchors.top: stepTitle.bottom
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: steps.subtitles[step.index]
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textSmall
                            color: step.mark === "error" ? Theme.danger : Theme.muted
                        }
                    }
                }
            }

            Column {
                id: texts
                spacing: Theme.spaceS
                topPadding: progress.wide ? 12 : 0
                Repeater {
                    model: [
                        { label: "Pairing: ", value: AnzState.pairingText, colour: AnzState.pairingColor, key: "pairing" },
                        { label: "Connection: ", value: AnzState.connectionText, colour: AnzState.connectionColor, key: "connection" }
                    ]
                    delegate: Row {
                        id: line
                        required property var modelData
                        spacing: Theme.spaceS
                        Rectangle {
                            width: 10
                            height: 10
                            radius: 5
                            color: Theme.outline
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            objectName: "anzConnect.text:" + line.modelData.key
                            textFormat: Text.StyledText
                            text: line.modelData.label + "<font color=\"" + line.modelData.colour + "\">"
                                  + line.modelData.value + "</font>"
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textSmall
                            font.bold: true
                            color: Theme.surfaceContent
                        }
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: Theme.spaceM
            AnzButton {
                objectName: "anzConnect.close"
                variant: "neutral"
                minWidth: 120
                minHeight: 50
                text: "Close"
                onClicked: dialog.done(undefined)
            }
            AnzButton {
                objectName: "anzConnect.reconnect"
                visible: dialog.status === "idle" || dialog.status === "failed"
                variant: "positive"
                minWidth: 160
                minHeight: 50
                text: "Reconnect"
                onClicked: actions.reconnect()
            }
        }
    }
}
