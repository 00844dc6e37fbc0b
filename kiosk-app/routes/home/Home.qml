pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The idle screen: the slideshow, the order entry for the configured order types (or the closed or
// "No Table" notice) and the language switch, over the run-time start-up in HomeState.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: Theme.primary

    HomeState {
        id: home
        Component.onCompleted: start()
    }

    LoadingState {
        anchors.fill: parent
        visible: home.content === HomeState.Loading
    }

    Item {
        anchors.fill: parent
        visible: home.content !== HomeState.Loading

        BackgroundAds {
            anchors.fill: parent
            sources: home.adSources
        }

        // a. Closed.
        Column {
            visible: home.content === HomeState.Closed
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 160
            spacing: Theme.spaceL
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: closedText.implicitWidth + 2 * Theme.spaceL
                height: closedText.implicitHeight + 2 * Theme.spaceM
                radius: Theme.radiusM
                color: "#B3000000"
                Text {
                    id: closedText
                    objectName: "home.closedMessage"
                    anchors.centerIn: parent
                    horizontalAlignment: Text.AlignHCenter
                    text: Tr.byKey("closeDownMainMessage")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textHeadline
                    font.weight: Font.DemiBold
                    color: "white"
                }
            }
            Rectangle {
                objectName: "home.logo"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: home.logoUrl.length > 0
                width: 120
                height: 120
                radius: Theme.radiusM
                color: Theme.surface
                clip: true
                Image {
                    id: logo
                    anchors.fill: parent
                    source: home.logoUrl
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: logo.status !== Image.Ready
                    icon: logo.status === Image.Error ? "error_outline" : "restaurant"
                    size: 50
                    color: Theme.muted
                }
                MouseArea {
                    anchors.fill: parent
                    onPressAndHold: home.handleSetting()
                }
            }
            Text {
                objectName: "home.storeName"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: home.logoUrl.length === 0
                text: home.storeName
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textTitle
                color: "white"
            }
            KioskButton {
                objectName: "home.closedLanguage"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                text: home.languageCode === "ZH_CN" ? "中文" : "ENG"
                icon: "translate"
                onClicked: languageMenu.visible = true
            }
        }

        // b. Eat In and Take Away.
        Row {
            visible: home.content === HomeState.BothTypes
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 220
            spacing: 140
            Repeater {
                model: [
                    { name: "eatIn", key: "eatIn", picture: "eat_in" },
                    { name: "takeAway", key: "takeAway", picture: "take_away" }
                ]
                Item {
                    id: choice
                    required property var modelData
                    objectName: "home." + modelData.name
                    width: 300
                    height: 300 + Theme.spaceM + 60
                    Image {
                        id: picture
                        width: 300
                        height: 300
                        source: "image://assets/castorel/" + choice.modelData.picture
                                + (press.pressed ? "_press.png" : ".png")
                    }
                    Rectangle {
                        anchors.top: picture.bottom
                        anchors.topMargin: Theme.spaceM
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 300
                        height: 60
                        radius: 30
                        color: press.pressed ? Qt.darker(Theme.secondary, 1.25) : Theme.secondary
                        border.color: "white"
                        border.width: 3
                        Text {
                            anchors.centerIn: parent
                            text: Tr.byKey(choice.modelData.key)
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textTitle
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }
                    MouseArea {
                        id: press
                        anchors.fill: parent
                        onClicked: choice.modelData.name === "eatIn" ? home.orderEatIn() : home.orderTakeAway()
                    }
                }
            }
        }

        // c. One start button.
        Rectangle {
            objectName: "home.start"
            visible: home.content === HomeState.StartButton
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 260
            width: 220
            height: 220
            radius: 110
            clip: true
            scale: startPress.pressed ? 0.95 : 1
            AnimatedImage {
                anchors.fill: parent
                source: "qrc:/Vornex/assets/order.gif"
                playing: parent.visible
            }
            MouseArea {
                id: startPress
                anchors.fill: parent
                onClicked: home.orderStart()
            }
        }

        // d. No table.
        Rectangle {
            objectName: "home.noTable"
            visible: home.content === HomeState.NoTable
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 260
            width: 360
            height: 88
            radius: 44
            color: noTablePress.pressed ? "#E0FFFFFF" : "#B3FFFFFF"
            Text {
                anchors.centerIn: parent
                text: Tr.byKey("assignTableRequired")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textTitle
                font.weight: Font.DemiBold
                color: Theme.surfaceContent
            }
            MouseArea {
                id: noTablePress
                anchors.fill: parent
                onPressAndHold: home.handleAssignTable()
            }
        }

        IconButton {
            objectName: "home.language"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 32
            icon: "translate"
            iconColor: "white"
            color: pressed ? "#66000000" : "#33000000"
            onClicked: languageMenu.visible = true
        }

        // The language pop-up menu.
        MouseArea {
            anchors.fill: parent
            visible: languageMenu.visible
            onClicked: languageMenu.visible = false
        }
        Rectangle {
            id: languageMenu
            objectName: "home.languageMenu"
            visible: false
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 32
            anchors.bottomMargin: 32 + Theme.touchMin + Theme.spaceS
            width: 280
            height: menuColumn.implicitHeight
            radius: Theme.radiusS
            color: Theme.surface
            Column {
                id: menuColumn
                width: parent.width
                Repeater {
                    model: [{ label: "ENGLISH", code: "en" }, { label: "中文", code: "zh" }]
                    Rectangle {
                        id: entry
                        required property var modelData
                        objectName: "home.language:" + modelData.code
                        width: menuColumn.width
                        height: Theme.buttonHeight
                        radius: Theme.radiusS
                        color: entryPress.pressed ? Theme.tile : "transparent"
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            x: Theme.spaceM
                            text: entry.modelData.label
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textBody
                            color: Theme.surfaceContent
                        }
                        MouseArea {
                            id: entryPress
                            anchors.fill: parent
                            onClicked: {
                                languageMenu.visible = false
                                home.updateLanguage(entry.modelData.code)
                            }
                        }
                    }
                }
            }
        }
    }
}
