pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Shows every dialog the dialog service opens as a modal layer above the pages and reports its
// result back. A dismissible dialog closes with an empty result on a tap outside it. A dialog
// declares `required property var arguments` and `signal done(var value)`; the layer owns it and
// destroys it when the service closes it.
Item {
    id: host
    anchors.fill: parent
    z: 800

    Component {
        id: layerComponent
        Item {
            id: layer
            property int dialogId
            property bool dismissible
            property bool alignBottom
            property var arguments
            property url source
            property var result: undefined
            anchors.fill: parent

            function close(value) {
                result = value
                AppRoot.dialogs.finish(dialogId, value)
            }

            Rectangle {
                anchors.fill: parent
                color: Theme.scrim
                MouseArea {
                    objectName: "dialogScrim"
                    anchors.fill: parent
                    onClicked: if (layer.dismissible) layer.close(undefined)
                }
            }
            // A tap on the dialog itself never reaches the scrim.
            MouseArea {
                anchors.fill: loader
            }
            Loader {
                id: loader
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: layer.alignBottom ? undefined : parent.verticalCenter
                anchors.bottom: layer.alignBottom ? parent.bottom : undefined
                onLoaded: {
                    const content = loader.item
                    if (content && content.hasOwnProperty("done"))
                        content.done.connect(function(value) { layer.close(value) })
                }
            }
            // The dialog sees its own id as "dialogId", for what it reports while open.
            Component.onCompleted: loader.setSource(layer.source, {
                arguments: Object.assign({ dialogId: layer.dialogId }, layer.arguments) })
        }
    }

    property var layers: ({})

    Connections {
        target: AppRoot.dialogs
        function onOpened(id, name, component, args, dismissible, alignBottom) {
            const layer = layerComponent.createObject(host, {
                dialogId: id, arguments: args, dismissible: dismissible, alignBottom: alignBottom,
                source: component, objectName: "dialog:" + name })
            host.layers[id] = layer
        }
        function onClosed(id, result) {
            const layer = host.layers[id]
            delete host.layers[id]
            if (layer)
                layer.destroy()
        }
    }
}
