pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Completes a found printer before it is saved, or changes or removes a saved one: its name, the
// kitchen zones it serves, the documents it takes and whether it prints lines without a zone.
// Arguments: "printer", "printerIndex", "isEdit".
DialogFrame {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 720
    height: body.implicitHeight + 80 + 2 * Theme.spaceM
    scope: "printerEdit"
    title: editor.title
    onCloseRequested: editor.close()

    PrinterEditDialogState {
        id: editor
        arguments: dialog.arguments
        onFinished: result => dialog.done(result)
    }

    component Label: Text {
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textBody
        font.weight: Font.DemiBold
        color: Theme.surfaceContent
    }

    Column {
        id: body
        x: Theme.spaceM
        y: Theme.spaceM
        width: parent.width - 2 * Theme.spaceM
        spacing: Theme.spaceS

        Label {
            text: Tr.byKey("printerName")
        }
        ReadOnlyField {
            objectName: "printerEdit.name"
            width: parent.width
            editable: true
            text: editor.name
            hint: Tr.byKey("printerName")
            onTapped: editor.editName()
        }
        Label {
            text: Tr.byKey("connection")
        }
        ReadOnlyField {
            objectName: "printerEdit.connection"
            width: parent.width
            text: editor.connectionText
        }
        Label {
            text: Tr.byKey("printZones")
        }
        Flow {
            width: parent.width
            spacing: Theme.spaceS
            Repeater {
                model: editor.zones
                delegate: SelectablePill {
                    required property int index
                    required property string label
                    required property bool selected
                    objectName: "printerEdit.zone:" + label
                    text: label
                    chosen: selected
                    onTapped: editor.selectPrintZone(index)
                }
            }
        }
        Label {
            text: Tr.byKey("printTypes")
        }
        Flow {
            width: parent.width
            spacing: Theme.spaceS
            Repeater {
                model: editor.printTypes
                delegate: SelectablePill {
                    required property int index
                    required property string label
                    required property bool selected
                    objectName: "printerEdit.type:" + label
                    text: label
                    chosen: selected
                    onTapped: editor.selectPrintType(index)
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 112
            radius: Theme.radiusM
            color: Theme.tile
            Label {
                anchors.left: parent.left
                anchors.leftMargin: Theme.spaceM
                anchors.right: noZone.left
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                text: Tr.byKey("printNoZoneItems")
            }
            OnOffToggle {
                id: noZone
                scope: "printerEdit.noZone"
                anchors.right: parent.right
                anchors.rightMargin: Theme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.surface
                value: editor.noZoneItems
                onPicked: on => editor.noZoneItems = on
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: Theme.spaceS
            spacing: Theme.spaceM
            KioskButton {
                objectName: "printerEdit.save"
                width: editor.isEdit ? 300 : 400
                fill: AppState.themeColor
                text: Tr.byKey("save")
                onClicked: editor.save()
            }
            KioskButton {
                objectName: "printerEdit.remove"
                visible: editor.isEdit
                width: 300
                fill: Theme.danger
                outlined: true
                text: Tr.byKey("remove")
                onClicked: editor.askRemove()
            }
        }
    }

    // The removal question, over the dialog.
    Rectangle {
        visible: editor.confirmingRemove
        parent: dialog
        anchors.fill: parent
        color: Theme.scrim
        radius: dialog.radius
        MouseArea {
            anchors.fill: parent
        }
        Rectangle {
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.spaceL
            height: question.implicitHeight + Theme.buttonHeight + 3 * Theme.spaceL
            radius: Theme.radiusM
            color: Theme.surface
            Text {
                id: question
                objectName: "printerEdit.removeQuestion"
                x: Theme.spaceL
                y: Theme.spaceL
                width: parent.width - 2 * Theme.spaceL
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                text: Tr.byKey("removePrinterQuestion")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                color: Theme.surfaceContent
            }
            Row {
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Theme.spaceL
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.spaceM
                KioskButton {
                    objectName: "printerEdit.removeNo"
                    width: 220
                    outlined: true
                    fill: Theme.primary
                    text: Tr.byKey("no")
                    onClicked: editor.answerRemove(false)
                }
                KioskButton {
                    objectName: "printerEdit.removeYes"
                    width: 220
                    fill: Theme.danger
                    text: Tr.byKey("yes")
                    onClicked: editor.answerRemove(true)
                }
            }
        }
    }
}
