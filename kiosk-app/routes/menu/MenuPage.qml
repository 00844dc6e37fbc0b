pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// "/menu": the rail of menu categories on the left, the products of the selected one on the right,
// the view-cart and call-service buttons. A direct add flies the tile onto the view-cart button.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: "#F5F5F5"

    readonly property bool gridView: AppState.menuView === SettingEnums.GRID
    readonly property bool showPhoto: AppState.photoMode === SettingEnums.SHOW

    MenuPageState {
        id: menuState
        app: AppState
        cart: CartState
        onFlyToCart: row => page.fly(row)
    }
    Component.onCompleted: menuState.start()

    function fly(row) {
        bounceDelay.restart()
        const tile = grid.itemAtIndex(row)
        if (!tile)
            return
        const from = tile.mapToItem(page, 0, 0)
        const to = viewCart.mapToItem(page, 0, 0)
        flight.x = from.x
        flight.y = from.y
        flight.width = tile.width
        flight.height = tile.height
        tile.grabToImage(function(result) {
            flightImage.source = result.url
            flightAnimation.toX = to.x
            flightAnimation.toY = to.y
            flightAnimation.restart()
        })
    }

    // Every release restarts the inactivity countdown.
    PointHandler {
        onActiveChanged: if (!active) TimeoutRouteObserver.resetTimeout()
    }

    Rectangle {
        id: rail
        width: 175
        height: parent.height
        color: Theme.surface

        IconButton {
            id: back
            objectName: "menu.back"
            icon: "arrow_back"
            iconSize: 50
            x: 12
            y: 12
            onClicked: menuState.back()
        }
        Item {
            id: logo
            objectName: "menu.logo"
            width: 80
            height: 80
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: back.bottom
            anchors.topMargin: 12
            NetworkPicture {
                anchors.centerIn: parent
                width: 50
                height: 50
                source: menuState.logoUrl
            }
            MouseArea {
                anchors.fill: parent
                onPressed: logoHold.restart()
                onReleased: logoHold.stop()
                onCanceled: logoHold.stop()
            }
            Timer {
                id: logoHold
                interval: 7000
                onTriggered: menuState.openSettings()
            }
        }
        ListView {
            id: railList
            anchors.top: logo.bottom
            anchors.topMargin: 30
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            model: menuState.categories
            delegate: Item {
                id: railCell
                required property var modelData
                required property int index
                width: railList.width
                height: railEntry.height
                CategoryRailEntry {
                    id: railEntry
                    objectName: "menu.category:" + railCell.modelData.id
                    name: railCell.modelData.name
                    imgUrl: railCell.modelData.imgUrl
                    selected: railCell.modelData.selected
                    showPhoto: page.showPhoto
                    onTapped: menuState.selectCategory(railCell.index)
                }
            }
        }
    }

    Item {
        id: items
        anchors.left: rail.right
        anchors.right: parent.right
        height: parent.height

        readonly property int columns: Math.max(1, Math.floor((page.width - 175 - 32) / 125))
        readonly property real ratio: page.gridView ? (page.showPhoto ? 0.7 : 1.35)
                                                    : (page.width >= page.height ? 6.5 : 3.5)

        GridView {
            id: grid
            objectName: "menu.grid"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 12
            anchors.bottomMargin: 0
            bottomMargin: 140
            clip: true
            visible: !menuState.noProducts
            model: menuState.products
            cacheBuffer: 400
            // Tiles scrolled out are handed to the rows scrolling in rather than made anew.
            reuseItems: true
            readonly property int columnCount: page.gridView ? items.columns : 1
            cellWidth: width / columnCount
            cellHeight: cellWidth / items.ratio
            delegate: Item {
                id: cell
                required property int index
                required property string productId
                required property string name
                required property string priceText
                required property string imageUrl
                required property string description
                width: grid.cellWidth
                height: grid.cellHeight
                ProductTile {
                    objectName: "menu.product:" + cell.productId
                    anchors.fill: parent
                    anchors.margins: 8
                    name: cell.name
                    priceText: cell.priceText
                    imageUrl: cell.imageUrl
                    description: cell.description
                    listView: !page.gridView
                    showPhoto: page.showPhoto
                    onTapped: menuState.tapProduct(cell.index)
                }
            }
        }
        Text {
            anchors.centerIn: parent
            visible: menuState.noProducts
            text: Tr.byKey("noProductsAvailable")
            font.family: Theme.fontFamily
            font.pixelSize: 18
            color: Theme.surfaceContent
        }

        Rectangle {
            id: viewCart
            objectName: "menu.viewCart"
            width: 220
            height: 58
            radius: height / 2
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 25
            color: cartArea.pressed ? Qt.darker(Theme.secondary, 1.2) : Theme.secondary
            Text {
                anchors.centerIn: parent
                text: Tr.byKey("viewCart") + " (" + CartState.cartTotalQuantity + ")"
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.bold: true
                color: Theme.secondaryContent
            }
            MouseArea {
                id: cartArea
                anchors.fill: parent
                onClicked: menuState.viewCart()
            }
            SequentialAnimation {
                id: bounce
                NumberAnimation { target: viewCart; property: "scale"; to: 1.15; duration: 250; easing.type: Easing.OutQuad }
                NumberAnimation { target: viewCart; property: "scale"; to: 0.95; duration: 250; easing.type: Easing.InOutQuad }
                NumberAnimation { target: viewCart; property: "scale"; to: 1.05; duration: 250; easing.type: Easing.InOutQuad }
                NumberAnimation { target: viewCart; property: "scale"; to: 1.0; duration: 250; easing.type: Easing.OutQuad }
            }
            Timer {
                id: bounceDelay
                interval: 300
                onTriggered: bounce.restart()
            }
        }

        IconButton {
            objectName: "menu.callService"
            icon: "support_agent"
            iconColor: Theme.secondaryContent
            color: pressed ? Qt.darker(Theme.secondary, 1.2) : Theme.secondary
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 25
            onClicked: menuState.callService()
        }
    }

    Image {
        id: flight
        visible: flightAnimation.running
        opacity: 0.75
        z: 900
        Image {
            id: flightImage
            anchors.fill: parent
        }
        ParallelAnimation {
            id: flightAnimation
            property real toX
            property real toY
            NumberAnimation { target: flight; property: "x"; to: flightAnimation.toX; duration: 300; easing.type: Easing.InQuad }
            NumberAnimation { target: flight; property: "y"; to: flightAnimation.toY; duration: 300; easing.type: Easing.InQuad }
            NumberAnimation { target: flight; property: "width"; to: viewCart.width; duration: 300; easing.type: Easing.InQuad }
            NumberAnimation { target: flight; property: "height"; to: viewCart.height; duration: 300; easing.type: Easing.InQuad }
        }
    }
}
