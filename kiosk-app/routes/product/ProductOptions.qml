pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The options editor: every option with its values (one list, or one tab per option), the note
// and the confirm button. The host closes on `closeHost`.
Item {
    id: editor
    required property var line
    property bool fullPage: false
    property string scope: "productOptions"
    readonly property alias productName: optionsState.productName
    signal closeHost()
    signal addedToCart(var animationKey)
    signal closeCategoryPage()

    readonly property bool tabs: AppState.suboptionMode === SettingEnums.NEW && optionsState.options.length > 0
    readonly property bool showPhoto: AppState.optionPhotoMode === SettingEnums.SHOW
    readonly property color textColor: fullPage ? Theme.secondaryContent : Theme.surfaceContent
    readonly property color lightText: fullPage ? Qt.rgba(1, 1, 1, 0.7) : Qt.rgba(0, 0, 0, 0.54)
    readonly property color lightBg: fullPage ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.12)
    property int currentTab: 0

    ProductOptionsState {
        id: optionsState
        cart: CartState
        line: editor.line
        flatMode: AppState.orderMode === SettingEnums.FLAT
        onCloseHost: editor.closeHost()
        onAddedToCart: key => editor.addedToCart(key)
        onCloseCategoryPage: editor.closeCategoryPage()
    }

    component ValueViews: Flow {
        id: flow
        required property var option
        required property int optionIdx
        spacing: 10
        Repeater {
            model: flow.option.values
            delegate: Item {
                id: valueCell
                required property var modelData
                readonly property bool stepper: modelData.view === "stepper"
                readonly property string controlName: editor.scope + ".value:" + flow.optionIdx + "." + modelData.valueIdx
                width: 140
                height: stepper ? stepperCard.height : valueButton.height
                OptionValueButton {
                    id: valueButton
                    visible: !valueCell.stepper
                    objectName: valueCell.stepper ? "" : valueCell.controlName
                    name: valueCell.modelData.name
                    priceText: valueCell.modelData.priceText
                    chosen: valueCell.modelData.chosen
                    imgUrl: valueCell.modelData.imgUrl
                    showPhoto: editor.showPhoto
                    showPrice: valueCell.modelData.view === "toggle"
                    onTapped: valueCell.modelData.view === "single"
                              ? optionsState.tapSingle(flow.optionIdx, valueCell.modelData.valueIdx)
                              : optionsState.tapToggle(flow.optionIdx, valueCell.modelData.valueIdx)
                }
                OptionStepperCard {
                    id: stepperCard
                    visible: valueCell.stepper
                    controlName: valueCell.stepper ? valueCell.controlName : ""
                    name: valueCell.modelData.name
                    priceText: valueCell.modelData.priceText
                    quantity: valueCell.modelData.quantity
                    imgUrl: valueCell.modelData.imgUrl
                    showPhoto: editor.showPhoto
                    limit: valueCell.modelData.limit
                    full: flow.option.full
                    onEdited: q => optionsState.changeOptionValueQuantity(flow.optionIdx, valueCell.modelData.valueIdx, q)
                }
            }
        }
    }

    Column {
        anchors.fill: parent
        spacing: 10

        // List layout: one row per option, its header on the left.
        Flickable {
            id: list
            visible: !editor.tabs
            width: parent.width
            height: parent.height - noteField.height - confirm.height - 30 - (editor.tabs ? 0 : 0)
            contentHeight: listColumn.implicitHeight + 40
            clip: true
            Column {
                id: listColumn
                x: 40
                y: 20
                width: list.width - 80
                Repeater {
                    model: editor.tabs ? [] : optionsState.options
                    delegate: Rectangle {
                        id: optionRow
                        required property var modelData
                        required property int index
                        width: listColumn.width
                        height: Math.max(header.implicitHeight, values.implicitHeight) + 20
                        color: editor.fullPage ? Theme.secondary : Theme.surface
                        Rectangle { width: parent.width; height: 2; anchors.bottom: parent.bottom; color: editor.lightBg }
                        Column {
                            id: header
                            x: 0
                            y: 10
                            width: 130
                            Text {
                                width: parent.width
                                text: optionRow.modelData.name
                                wrapMode: Text.Wrap
                                lineHeight: 1.5
                                font.family: Theme.fontFamily
                                font.pixelSize: 17
                                color: editor.textColor
                            }
                            Text {
                                visible: text.length > 0
                                text: optionRow.modelData.pickLine
                                lineHeight: 1.5
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                color: editor.lightText
                            }
                            Text {
                                visible: optionRow.modelData.required
                                text: Tr.byKey("required")
                                lineHeight: 1.5
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                color: "#B8860B"
                            }
                        }
                        Rectangle { x: 136; width: 2; height: parent.height; color: editor.lightBg }
                        ValueViews {
                            id: values
                            x: 148
                            y: 10
                            width: parent.width - 148
                            option: optionRow.modelData
                            optionIdx: optionRow.index
                        }
                    }
                }
            }
        }

        // Tab layout: a strip of headers and one page per option.
        Column {
            visible: editor.tabs
            width: parent.width
            height: editor.tabs ? parent.height - noteField.height - confirm.height - 30 : 0
            spacing: 10
            Rectangle {
                width: parent.width
                height: 80
                color: Theme.secondary
                ListView {
                    id: strip
                    anchors.fill: parent
                    anchors.topMargin: 10
                    orientation: ListView.Horizontal
                    spacing: 6
                    model: editor.tabs ? optionsState.options : []
                    delegate: Rectangle {
                        id: tabHeader
                        required property var modelData
                        required property int index
                        readonly property bool current: index === editor.currentTab
                        objectName: editor.scope + ".tab:" + index
                        width: Math.max(100, tabColumn.implicitWidth + 20)
                        height: 70
                        radius: 8
                        color: current ? Theme.surface : Theme.secondary
                        Column {
                            id: tabColumn
                            anchors.centerIn: parent
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: tabHeader.modelData.name
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                color: tabHeader.current ? "black" : "white"
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                visible: text.length > 0
                                text: tabHeader.modelData.pickLine
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.bold: tabHeader.modelData.invalid
                                color: tabHeader.modelData.invalid ? "red" : (tabHeader.current ? Qt.rgba(0, 0, 0, 0.54) : "white")
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                visible: tabHeader.modelData.required
                                text: Tr.byKey("required")
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                color: "red"
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: editor.currentTab = tabHeader.index
                        }
                    }
                }
            }
            Flickable {
                width: Math.min(parent.width, editor.showPhoto ? 800 : 600)
                height: parent.height - 80 - 10 - navRow.height - 10
                anchors.horizontalCenter: parent.horizontalCenter
                contentHeight: tabValues.implicitHeight
                clip: true
                ValueViews {
                    id: tabValues
                    width: parent.width
                    option: editor.tabs && editor.currentTab < optionsState.options.length
                            ? optionsState.options[editor.currentTab] : ({ values: [] })
                    optionIdx: editor.currentTab
                }
            }
            Item {
                id: navRow
                width: parent.width
                height: 64
                KioskButton {
                    objectName: editor.scope + ".prev"
                    x: 30
                    width: 140
                    height: 64
                    radius: 32
                    icon: "arrow_back"
                    text: Tr.byKey("prev")
                    textSize: 20
                    fill: editor.currentTab > 0 ? Theme.secondary : Theme.surface
                    content: editor.currentTab > 0 ? Theme.secondaryContent : Theme.surfaceContent
                    onClicked: if (editor.currentTab > 0) editor.currentTab -= 1
                }
                KioskButton {
                    objectName: editor.scope + ".next"
                    anchors.right: parent.right
                    anchors.rightMargin: 30
                    width: 140
                    height: 64
                    radius: 32
                    text: Tr.byKey("next")
                    textSize: 20
                    readonly property bool canMove: editor.currentTab < optionsState.options.length - 1
                    fill: canMove ? Theme.secondary : Theme.surface
                    content: canMove ? Theme.secondaryContent : Theme.surfaceContent
                    onClicked: if (canMove) editor.currentTab += 1
                }
            }
        }

        Rectangle {
            id: noteField
            objectName: editor.scope + ".note"
            width: parent.width - 80
            x: 40
            height: 70
            radius: 8
            color: editor.fullPage ? Theme.secondary : Theme.surface
            border.width: noteArea.pressed ? 1.5 : 1
            border.color: editor.lightText
            Text {
                objectName: editor.scope + ".noteText"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: counter.left
                anchors.verticalCenter: parent.verticalCenter
                text: optionsState.note.length > 0 ? optionsState.note : Tr.byKey("note")
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 24
                color: optionsState.note.length > 0 ? editor.textColor : editor.lightText
            }
            Text {
                id: counter
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: optionsState.noteCounter
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: editor.lightText
            }
            MouseArea {
                id: noteArea
                anchors.fill: parent
                onClicked: optionsState.editNote()
            }
        }

        KioskButton {
            id: confirm
            objectName: editor.scope + ".confirm"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(editor.width / 3, 300)
            height: 72
            radius: height / 2
            textSize: 22
            text: optionsState.buttonLabel
            onClicked: optionsState.confirm()
        }
    }
}
