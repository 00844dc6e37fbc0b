pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The order history: one day's orders from the local database as a grid of tiles, filtered by
// order type and payment status, with the selected order's card in the bottom panel.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: Theme.surface

    HistoryState {
        id: history
    }

    StaffTitleBar {
        id: titleBar
        width: parent.width
        scope: "history"
        title: Tr.byKey("history")
        onBackRequested: AppRoot.navigator.pop()
    }

    Row {
        id: toolbar
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.leftMargin: Theme.spaceM
        height: 112
        spacing: Theme.spaceM

        KioskButton {
            objectName: "history.date"
            anchors.verticalCenter: parent.verticalCenter
            height: Theme.touchMin + Theme.spaceS
            outlined: true
            fill: Theme.primary
            icon: "date_range"
            textSize: Theme.textSmall
            text: history.dayText
            onClicked: history.showDatePicker()
        }
        HistoryDropdown {
            objectName: "history.orderType"
            anchors.verticalCenter: parent.verticalCenter
            keys: history.orderTypeKeys
            current: history.orderTypeEntry
            onChosen: entry => history.chooseOrderTypeEntry(entry)
        }
        HistoryDropdown {
            objectName: "history.paymentStatus"
            anchors.verticalCenter: parent.verticalCenter
            keys: history.paymentStatusKeys
            current: history.paymentStatusEntry
            onChosen: entry => history.choosePaymentStatusEntry(entry)
        }
        Text {
            objectName: "history.total"
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.byKey("total") + ": " + history.total
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textBody
            font.weight: Font.DemiBold
            color: Theme.surfaceContent
        }
    }

    Rectangle {
        id: divider
        anchors.top: toolbar.bottom
        width: parent.width
        height: 1
        color: "#DDDDDD"
    }

    Item {
        id: gridArea
        anchors.top: divider.bottom
        anchors.bottom: panel.top
        width: parent.width

        Text {
            objectName: "history.empty"
            visible: history.total === 0
            anchors.centerIn: parent
            text: Tr.byKey("noOrdersFound")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            color: Theme.muted
        }

        GridView {
            id: grid
            objectName: "history.grid"
            readonly property int gap: 27
            visible: history.total > 0
            anchors.fill: parent
            anchors.leftMargin: gap
            anchors.topMargin: gap
            clip: true
            cellWidth: width / 5
            cellHeight: (cellWidth - gap) / 0.6 + gap
            model: history.orders
            delegate: HistoryTile {
                width: grid.cellWidth - grid.gap
                height: grid.cellHeight - grid.gap
                accent: AppState.themeColor
                onTapped: row => history.selectOrder(row)
            }
        }
    }

    Rectangle {
        id: panel
        anchors.bottom: parent.bottom
        width: parent.width
        height: page.height * 0.4
        color: Theme.surface
        Rectangle {
            width: parent.width
            height: 1
            color: "#DDDDDD"
        }
        OrderCard {
            visible: history.hasSelection
            anchors.fill: parent
            card: history.card
        }
    }
}
