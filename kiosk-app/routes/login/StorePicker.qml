pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The store picker after a sign-in to an account with several stores: one card per store; a tap
// loads that store and goes home. The close action returns to the sign-in form.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: Theme.surface

    readonly property LoginState login: page.routeArgs as LoginState

    Rectangle {
        id: bar
        width: parent.width
        height: 120
        color: Theme.primary
        IconButton {
            objectName: "storePicker.close"
            anchors.left: parent.left
            anchors.leftMargin: Theme.spaceS
            anchors.verticalCenter: parent.verticalCenter
            icon: "close"
            iconColor: "white"
            onClicked: AppRoot.navigator.pop()
        }
        Text {
            anchors.centerIn: parent
            text: Tr.byKey("selectStore")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.weight: Font.DemiBold
            color: "white"
        }
    }

    ListView {
        objectName: "storePicker.list"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.spaceM
        spacing: Theme.spaceM
        clip: true
        model: page.login ? page.login.stores : null
        delegate: Rectangle {
            id: card
            required property string storeId
            required property string name
            required property string logoUrl
            objectName: "storePicker.store:" + storeId
            width: ListView.view.width
            height: 120
            radius: Theme.radiusM
            color: tap.pressed ? Theme.tile : Theme.surface
            border.color: "#DDDDDD"
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: Theme.spaceM
                spacing: Theme.spaceM
                Rectangle {
                    width: 50
                    height: 50
                    radius: 25
                    clip: true
                    color: Theme.tile
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        id: logo
                        anchors.fill: parent
                        source: card.logoUrl
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: logo.status !== Image.Ready
                        icon: logo.status === Image.Loading ? "hourglass_empty" : "error_outline"
                        size: 30
                        color: Theme.muted
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: card.width - 420
                    elide: Text.ElideRight
                    text: card.name
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    font.weight: Font.DemiBold
                    color: Theme.surfaceContent
                }
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: Theme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.byKey("selectStore")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSmall
                color: Theme.secondary
            }
            MouseArea {
                id: tap
                anchors.fill: parent
                onClicked: page.login.selectStore(card.storeId)
            }
        }
    }
}
