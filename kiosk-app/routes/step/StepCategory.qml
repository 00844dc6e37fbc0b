pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// "/category": the products of one category as photo tiles.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: Theme.secondary

    StepPagesState {
        id: stepState
        app: AppState
        cart: CartState
        routeArgs: page.routeArgs
    }
    PointHandler {
        onActiveChanged: if (!active) TimeoutRouteObserver.resetTimeout()
    }

    Item {
        id: header
        x: 30
        y: 20
        width: parent.width - 60
        height: 64
        IconButton {
            id: back
            objectName: "category.back"
            icon: "arrow_back"
            iconColor: Theme.secondaryContent
            anchors.verticalCenter: parent.verticalCenter
            onClicked: AppRoot.navigator.pop()
        }
        Text {
            anchors.left: back.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: stepState.categoryName
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            color: Theme.secondaryContent
        }
    }
    Rectangle {
        id: divider
        x: 30
        anchors.top: header.bottom
        anchors.topMargin: 20
        width: parent.width - 60
        height: 2
        color: Qt.rgba(1, 1, 1, 0.7)
    }
    GridView {
        id: grid
        x: 30
        anchors.top: divider.bottom
        anchors.topMargin: 20
        anchors.bottom: parent.bottom
        width: parent.width - 60
        clip: true
        readonly property int columns: Math.max(1, Math.floor((page.width - 250) / 200))
        cellWidth: width / columns
        cellHeight: cellWidth
        model: stepState.products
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
                objectName: "category.product:" + cell.productId
                anchors.fill: parent
                anchors.margins: 5
                name: cell.name
                priceText: cell.priceText
                imageUrl: cell.imageUrl
                description: cell.description
                showPhoto: true
                onTapped: stepState.tapProduct(cell.index)
            }
        }
    }
}
