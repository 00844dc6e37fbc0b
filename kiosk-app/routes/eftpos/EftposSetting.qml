pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vornex

// "/eftposSetting": the card-terminal provider and the pairing view of the chosen one. The
// provider's view is loaded by its file, so a view that is not part of the build leaves the panel
// empty.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: "#F5F5F5"

    EftposSettingState {
        id: setting
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 112
        color: AppState.themeColor

        IconButton {
            id: back
            objectName: "eftposSetting.back"
            icon: "arrow_back"
            iconColor: "white"
            anchors.left: parent.left
            anchors.leftMargin: Theme.spaceS
            anchors.verticalCenter: parent.verticalCenter
            onClicked: AppRoot.navigator.pop()
        }
        Text {
            objectName: "eftposSetting.title"
            anchors.left: back.right
            anchors.leftMargin: Theme.spaceS
            anchors.right: actions.visible ? actions.left : parent.right
            anchors.rightMargin: Theme.spaceM
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: "EFTPOS " + Tr.byKey("setting")
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.weight: Font.DemiBold
        }
        Row {
            id: actions
            visible: setting.showDropdown
            anchors.right: parent.right
            anchors.rightMargin: Theme.spaceM
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spaceS
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.byKey("eftposType")
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
            }
            ComboBox {
                id: providers
                objectName: "eftposSetting.type"
                width: 320
                height: Theme.touchMin + 8
                model: setting.entries
                textRole: "label"
                valueRole: "value"
                currentIndex: setting.currentIndex
                displayText: currentIndex < 0 ? "" : currentText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "eftposSetting.type:" + entry.modelData.value
                    width: providers.width
                    height: Theme.touchMin + 16
                    text: entry.modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    highlighted: providers.highlightedIndex === entry.index
                }
                onActivated: index => setting.switchEftposType(setting.entries[index].value)
            }
        }
    }

    Item {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        Text {
            objectName: "eftposSetting.choose"
            visible: setting.type.length === 0
            anchors.centerIn: parent
            text: Tr.byKey("choosePaymentProvider")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            color: Theme.muted
        }
        Loader {
            id: view
            objectName: "eftposSetting.view"
            anchors.top: parent.top
            anchors.topMargin: Theme.spaceL
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.spaceL
            anchors.horizontalCenter: parent.horizontalCenter
            width: 600
            source: setting.viewUrl
        }
        // The provider views ask the page for what they cannot do themselves.
        Connections {
            target: view.item
            ignoreUnknownSignals: true
            function onPairRequested() { setting.pair() }
            function onUnpairRequested() { setting.unpair() }
            function onResetRequested() { setting.reset() }
            function onEditSerialNumber() { setting.editSerialNumber() }
            function onEditIpAddress() { setting.editIpAddress() }
        }
    }
}
