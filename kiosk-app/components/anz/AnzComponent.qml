pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The ANZ panel of the EFTPOS settings page: the terminal's address, Save, Pair or Unpair, and the
// pairing and terminal status. Self-contained: it reaches AnzState itself and opens its own
// dialogs (progress, unpair, address pad).
// Interface for the embedding page:
//   width / height   set by the page (the list scrolls inside);
//   signal paired()   a pairing was started from the panel;
//   signal unpaired() an unpair was started from the panel;
//   signal saved()    the address was saved.
Flickable {
    id: panel
    signal paired()
    signal unpaired()
    signal saved()

    readonly property bool loggedIn: AnzState.connectionName === "loggedIn"
    readonly property string pairing: AnzState.pairingName
    readonly property bool chainRunning: pairing !== "activated" && pairing !== "failed" && pairing !== "idle"

    implicitWidth: 720
    implicitHeight: content.implicitHeight
    contentHeight: content.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    AnzPanelActions {
        id: actions
    }

    // After the first frame, as the panel's set-up.
    Timer {
        interval: 0
        running: true
        onTriggered: AnzState.loadAnzConfigFromPrefs()
    }

    Column {
        id: content
        width: panel.width
        spacing: Theme.spaceM

        // The address field: read-only while logged in; a tap opens the number pad.
        Column {
            width: parent.width
            spacing: Theme.spaceXs
            Text {
                text: "ANZ EFTPOS IP ADDRESS"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSmall
                color: Theme.muted
            }
            Rectangle {
                objectName: "anzComponent.ipAddress"
                width: parent.width
                height: Math.max(Theme.touchMin, 80)
                radius: Theme.radiusS
                color: panel.loggedIn ? Theme.tile : Theme.surface
                border.width: 2
                border.color: Theme.outline
                Text {
                    objectName: "anzComponent.ipAddressText"
                    anchors.verticalCenter: parent.verticalCenter
                    x: Theme.spaceM
                    width: parent.width - 2 * Theme.spaceM
                    elide: Text.ElideRight
                    text: AnzState.ipAddress.substring(0, 16)
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    color: panel.loggedIn ? Theme.muted : Theme.surfaceContent
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !panel.loggedIn
                    onClicked: actions.editIpAddress()
                }
            }
        }

        Row {
            spacing: Theme.spaceM
            AnzButton {
                objectName: "anzComponent.save"
                variant: "positive"
                minWidth: 250
                minHeight: 52
                text: Tr.byKey("save")
                enabled: !panel.loggedIn
                onClicked: {
                    AnzState.saveAnzConfig()
                    panel.saved()
                }
            }
            AnzButton {
                objectName: "anzComponent.pair"
                visible: !panel.loggedIn
                variant: "positive"
                minWidth: 250
                minHeight: 52
                text: panel.chainRunning ? "Pairing . . ." : Tr.byKey("pair")
                enabled: !panel.chainRunning
                onClicked: {
                    actions.pair()
                    panel.paired()
                }
            }
            AnzButton {
                objectName: "anzComponent.unpair"
                visible: panel.loggedIn
                variant: "negative"
                minWidth: 250
                minHeight: 52
                text: Tr.byKey("unpair")
                onClicked: {
                    actions.unpair()
                    panel.unpaired()
                }
            }
        }

        Text {
            objectName: "anzComponent.status"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            text: "ANZ Pair " + Tr.byKey("eftposStatus") + ": " + AnzState.pairingText
                  + "<br>Terminal:&nbsp;&nbsp;<b><font color=\"" + AnzState.connectionColor + "\">"
                  + AnzState.connectionText + "</font></b>"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            color: Theme.surfaceContent
        }
    }
}
