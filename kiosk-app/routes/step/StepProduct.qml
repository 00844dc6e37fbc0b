pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// "/product": the options editor of one product on the whole page.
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
            objectName: "productPage.back"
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
            text: stepState.productName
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
    ProductOptions {
        anchors.top: divider.bottom
        anchors.topMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        x: 30
        width: parent.width - 60
        scope: "productPage"
        fullPage: true
        // Made once: the editor keeps its choices when the page is drawn again.
        line: stepState.productLine
        onCloseHost: AppRoot.navigator.pop()
        onCloseCategoryPage: AppRoot.navigator.pop()
    }
}
