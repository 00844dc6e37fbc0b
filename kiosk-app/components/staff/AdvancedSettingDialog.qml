pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The staff panel for the ordering options and the cloud / local connection: every tap applies at
// once; "OK" only closes.
DialogFrame {
    id: dialog
    required property var arguments
    signal done(var value)

    width: 1080 * 0.9
    height: Math.min(80 + rows.implicitHeight + 2 * Theme.spaceL, 1920 * 0.85)
    scope: "advancedSetting"
    title: Tr.byKey("advancedSetting")
    closable: false

    AdvancedSettingState {
        id: adv
        Component.onCompleted: open()
    }

    // A two-state button: the secondary colour when selected, the surface colour otherwise.
    component Choice: Rectangle {
        id: choice
        property string label
        property bool selected
        signal tapped()
        width: Math.max(120, choiceText.implicitWidth + 2 * Theme.spaceM)
        height: Theme.touchMin
        radius: 20
        color: selected ? Theme.secondary : (choiceArea.pressed ? Theme.tile : Theme.surface)
        border.width: 2
        border.color: selected ? Theme.secondary : Theme.surfaceContent
        Text {
            id: choiceText
            anchors.centerIn: parent
            text: choice.label
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            color: choice.selected ? Theme.secondaryContent : Theme.surfaceContent
        }
        MouseArea {
            id: choiceArea
            anchors.fill: parent
            onClicked: choice.tapped()
        }
    }

    // One row: the label on the left, the controls wrapping in a column on the right, a divider below.
    component SettingRow: Column {
        id: row
        property string label
        property bool divider: true
        default property alias controls: controlFlow.data
        width: rows.width
        spacing: Theme.spaceS
        Item {
            width: row.width
            height: Math.max(rowLabel.implicitHeight, controlFlow.implicitHeight) + Theme.spaceS
            Text {
                id: rowLabel
                width: row.width * 0.36
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                text: row.label
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textBody
                font.weight: Font.DemiBold
                color: Theme.surfaceContent
            }
            Flow {
                id: controlFlow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: row.width * 0.62
                spacing: Theme.spaceS
            }
        }
        Rectangle {
            visible: row.divider
            width: row.width
            height: 1
            color: "#DDDDDD"
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.margins: Theme.spaceL
        contentHeight: rows.implicitHeight
        clip: true
        // The address pad opens scrolled into view, the field just above it.
        onContentHeightChanged: if (addressPad.active) contentY = Math.max(0, contentHeight - height)
        Column {
            id: rows
            width: scroller.width
            spacing: Theme.spaceS

            SettingRow {
                label: Tr.byKey("clearTableAfterOrderPlaced")
                Rectangle {
                    objectName: "advancedSetting.clearTable"
                    width: 112
                    height: Theme.touchMin
                    radius: height / 2
                    color: adv.clearTableAfterOrderPlaced ? Theme.secondary : Theme.tilePressed
                    Rectangle {
                        width: parent.height - 12
                        height: width
                        radius: width / 2
                        y: 6
                        x: adv.clearTableAfterOrderPlaced ? parent.width - width - 6 : 6
                        color: "white"
                        Behavior on x { NumberAnimation { duration: 120 } }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: adv.setClearTable(!adv.clearTableAfterOrderPlaced)
                    }
                }
            }
            SettingRow {
                label: Tr.byKey("orientation")
                Repeater {
                    model: [0, 90, 180, 270]
                    Choice {
                        required property int modelData
                        objectName: "advancedSetting.orientation:" + modelData
                        width: 96
                        label: String(modelData)
                        selected: adv.orientationAngle === modelData
                        onTapped: adv.setOrientation(modelData)
                    }
                }
            }
            SettingRow {
                label: Tr.byKey("orderMode")
                Choice {
                    objectName: "advancedSetting.orderMode:FLAT"
                    label: Tr.byKey("flatMode")
                    selected: adv.orderMode === "FLAT"
                    onTapped: adv.setOrderMode("FLAT")
                }
                Choice {
                    objectName: "advancedSetting.orderMode:STEP"
                    label: Tr.byKey("stepMode")
                    selected: adv.orderMode === "STEP"
                    onTapped: adv.setOrderMode("STEP")
                }
            }
            SettingRow {
                label: Tr.byKey("paymentMethods")
                Repeater {
                    model: adv.paymentMethods
                    Choice {
                        required property var modelData
                        objectName: "advancedSetting.payment:" + modelData.method
                        label: modelData.label
                        selected: modelData.selected
                        onTapped: adv.togglePaymentMethod(modelData.method)
                    }
                }
            }
            SettingRow {
                label: Tr.byKey("orderTypeOption")
                Repeater {
                    model: adv.orderTypes
                    Choice {
                        required property var modelData
                        objectName: "advancedSetting.orderType:" + modelData.type
                        label: Tr.byKey(modelData.labelKey)
                        selected: modelData.selected
                        onTapped: adv.toggleOrderType(modelData.type)
                    }
                }
            }
            SettingRow {
                objectName: "advancedSetting.inputUserNameRow"
                visible: adv.showInputUserName
                label: Tr.byKey("inputUserName")
                Choice {
                    objectName: "advancedSetting.inputUserName:on"
                    label: Tr.byKey("on")
                    selected: adv.inputUserName
                    onTapped: adv.setInputUserName(true)
                }
                Choice {
                    objectName: "advancedSetting.inputUserName:off"
                    label: Tr.byKey("off")
                    selected: !adv.inputUserName
                    onTapped: adv.setInputUserName(false)
                }
            }
            SettingRow {
                label: Tr.byKey("tableScanConfig")
                Repeater {
                    model: adv.scanningTypes
                    Choice {
                        required property var modelData
                        objectName: "advancedSetting.tableScan:" + modelData.type
                        label: Tr.byKey(modelData.labelKey)
                        selected: modelData.selected
                        onTapped: adv.toggleScanningType(modelData.type)
                    }
                }
            }
            SettingRow {
                label: Tr.byKey("productPhoto")
                Choice {
                    objectName: "advancedSetting.productPhoto:show"
                    label: Tr.byKey("showMode")
                    selected: adv.photoShown
                    onTapped: adv.setPhotoShown(true)
                }
                Choice {
                    objectName: "advancedSetting.productPhoto:hide"
                    label: Tr.byKey("hideMode")
                    selected: !adv.photoShown
                    onTapped: adv.setPhotoShown(false)
                }
            }
            SettingRow {
                label: Tr.byKey("optionPhoto")
                Choice {
                    objectName: "advancedSetting.optionPhoto:show"
                    label: Tr.byKey("showMode")
                    selected: adv.optionPhotoShown
                    onTapped: adv.setOptionPhotoShown(true)
                }
                Choice {
                    objectName: "advancedSetting.optionPhoto:hide"
                    label: Tr.byKey("hideMode")
                    selected: !adv.optionPhotoShown
                    onTapped: adv.setOptionPhotoShown(false)
                }
            }
            SettingRow {
                label: Tr.byKey("suboptionMode")
                Choice {
                    objectName: "advancedSetting.suboption:new"
                    label: Tr.byKey("suboptionNew")
                    selected: adv.suboptionNew
                    onTapped: adv.setSuboptionNew(true)
                }
                Choice {
                    objectName: "advancedSetting.suboption:old"
                    label: Tr.byKey("suboptionOld")
                    selected: !adv.suboptionNew
                    onTapped: adv.setSuboptionNew(false)
                }
            }
            SettingRow {
                label: Tr.byKey("standaloneMode")
                Choice {
                    objectName: "advancedSetting.standalone:on"
                    label: Tr.byKey("on")
                    selected: adv.standaloneMode
                    onTapped: adv.setStandaloneMode(true)
                }
                Choice {
                    objectName: "advancedSetting.standalone:off"
                    label: Tr.byKey("off")
                    selected: !adv.standaloneMode
                    onTapped: adv.setStandaloneMode(false)
                }
            }
            SettingRow {
                label: Tr.byKey("connection")
                divider: adv.localMode
                Choice {
                    objectName: "advancedSetting.connection:cloud"
                    label: Tr.byKey("cloud")
                    selected: !adv.localMode
                    onTapped: adv.selectCloudConnection()
                }
                Choice {
                    objectName: "advancedSetting.connection:local"
                    label: Tr.byKey("local")
                    selected: adv.localMode
                    onTapped: adv.selectLocalConnection()
                }
            }
            SettingRow {
                objectName: "advancedSetting.addressRow"
                visible: adv.localMode
                divider: false
                label: Tr.byKey("posSocketIp")
                Item {
                    width: 12
                    height: Theme.touchMin
                    Rectangle {
                        objectName: "advancedSetting.dot"
                        anchors.centerIn: parent
                        width: 12
                        height: 12
                        radius: 6
                        color: adv.isConnected ? Theme.success : "#FF8A80"
                    }
                }
                Rectangle {
                    objectName: "advancedSetting.address"
                    width: 240
                    height: Theme.touchMin
                    radius: Theme.radiusS
                    border.width: 2
                    border.color: addressPad.active ? Theme.secondary : Theme.outline
                    Text {
                        objectName: "advancedSetting.addressText"
                        anchors.fill: parent
                        anchors.leftMargin: Theme.spaceS
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideLeft
                        text: adv.address.length > 0 ? adv.address : "192.168.x.x"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textBody
                        color: adv.address.length > 0 ? Theme.surfaceContent : Theme.muted
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: addressPad.shown = !addressPad.shown
                    }
                }
                Item {
                    width: 200
                    height: Theme.touchMin
                    Rectangle {
                        objectName: "advancedSetting.connecting"
                        visible: adv.isConnecting
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        radius: 20
                        color: "transparent"
                        border.width: 5
                        border.color: Theme.secondary
                        Rectangle { width: 10; height: 10; radius: 5; color: Theme.surface; anchors.horizontalCenter: parent.horizontalCenter }
                        RotationAnimation on rotation { running: adv.isConnecting; from: 0; to: 360; duration: 900; loops: Animation.Infinite }
                    }
                    KioskButton {
                        objectName: adv.isConnected ? "advancedSetting.disconnect" : "advancedSetting.connect"
                        visible: !adv.isConnecting
                        anchors.fill: parent
                        outlined: true
                        fill: adv.isConnected ? Theme.danger : Theme.secondary
                        text: adv.isConnected ? "Disconnect" : "Connect"
                        onClicked: adv.isConnected ? adv.disconnectSocket() : adv.connectSocket()
                    }
                }
            }
            // The numeric keyboard of the address field, with a decimal point; made when the field
            // is tapped, so it starts from the text shown then.
            Item {
                id: addressPad
                objectName: "advancedSetting.addressPad"
                property bool shown: false
                readonly property bool active: shown && adv.localMode
                visible: active
                anchors.right: parent.right
                width: 396
                height: active ? padColumn.implicitHeight : 0
                Column {
                    id: padColumn
                    Repeater {
                        model: addressPad.active ? 1 : 0
                        StringNumberPad {
                            initialText: adv.address
                            onEdited: text => adv.address = text
                        }
                    }
                }
            }
            Item { width: 1; height: Theme.spaceS }
            KioskButton {
                objectName: "advancedSetting.ok"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 360
                text: "OK"
                onClicked: dialog.done(undefined)
            }
        }
    }
}
