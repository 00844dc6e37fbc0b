pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// "/menu_step": the categories as large tiles, with the view-cart button.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: Theme.primary

    StepPagesState {
        id: stepState
        app: AppState
        cart: CartState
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
            objectName: "menuStep.back"
            icon: "arrow_back"
            iconColor: "white"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: stepState.back()
        }
        Text {
            anchors.left: back.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.byKey("selectCategory")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            color: "white"
        }
        KioskButton {
            objectName: "menuStep.viewCart"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 260
            height: 64
            radius: 32
            textSize: 20
            text: Tr.byKey("viewCart") + " (" + CartState.cartTotalQuantity + ")"
            onClicked: stepState.viewCart()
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
        model: stepState.categories
        delegate: Item {
            id: cell
            required property var modelData
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                objectName: "menuStep.category:" + cell.modelData.id
                anchors.fill: parent
                anchors.leftMargin: 15
                anchors.rightMargin: 15
                anchors.bottomMargin: 10
                radius: Theme.radiusS
                color: area.pressed ? "#333333" : "transparent"
                scale: area.pressed ? 0.97 : 1
                NetworkPicture {
                    id: photo
                    width: parent.width
                    height: parent.height - name.height - 8
                    source: cell.modelData.imgUrl
                }
                Text {
                    id: name
                    anchors.bottom: parent.bottom
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: cell.modelData.name
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    onClicked: stepState.selectCategory(cell.modelData.id)
                }
            }
        }
    }
}
