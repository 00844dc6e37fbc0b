import QtQuick
import Vornex

// Shows every dialog the dialog service opens as a modal layer above the pages and reports its
// result back. A dismissible dialog closes with an empty result on a tap outside it.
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
            property var result: undefined
            anchors.fill: parent

            function close(value) {
                result = value
                AppRoot.dialogs.finish(dialogId, value)
            }

            Rectangle {
                anchors.fill: parent
                color: "#80000000"
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (layer.dismissible) layer.close(undefined)
                }
            }
            Loader {
                id: loader
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: layer.alignBottom ? undefined : parent.verticalCenter
                anchors.bottom: layer.alignBottom ? parent.bottom : undefined
                onLoaded: {
                    if (item.hasOwnProperty("arguments"))
                        item.arguments = layer.arguments
                    if (item.hasOwnProperty("done"))
                        item.done.connect(function(value) { layer.close(value) })
                }
            }
            function load(source) { loader.source = source }
        }
    }

    property var layers: ({})

    Connections {
        target: AppRoot.dialogs
        function onOpened(id, name, component, args, dismissible, alignBottom) {
            const layer = layerComponent.createObject(host, {
                dialogId: id, arguments: args, dismissible: dismissible, alignBottom: alignBottom })
            layer.objectName = "dialog:" + name
            host.layers[id] = layer
            // Called through the untyped registry: to the linter createObject gives a plain QObject.
            host.layers[id].load(component)
        }
        function onClosed(id, result) {
            const layer = host.layers[id]
            delete host.layers[id]
            if (layer)
                layer.destroy()
        }
    }
}
