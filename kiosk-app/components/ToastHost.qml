import QtQuick
import Vornex

// Shows the overlay's toasts one at a time, each for its own duration.
Item {
    id: host
    anchors.fill: parent
    z: 1000

    property var queue: []

    function showNext() {
        if (toast.visible || queue.length === 0)
            return
        const next = queue.shift()
        label.text = next.text
        toast.anchors.verticalCenter = undefined
        toast.anchors.top = undefined
        toast.anchors.bottom = undefined
        if (next.position === Overlay.Center)
            toast.anchors.verticalCenter = host.verticalCenter
        else if (next.position === Overlay.Top)
            toast.anchors.top = host.top
        else
            toast.anchors.bottom = host.bottom
        timer.interval = next.duration
        toast.visible = true
        timer.restart()
    }

    Connections {
        target: AppRoot.overlay
        function onToastRequested(text, position, durationMs) {
            host.queue.push({ text: text, position: position, duration: durationMs })
            host.showNext()
        }
    }

    Rectangle {
        id: toast
        objectName: "toast"
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.margins: 48
        radius: 8
        color: "white"
        border.color: "#DDDDDD"
        width: Math.min(label.implicitWidth + 48, host.width * 0.9)
        height: label.implicitHeight + 24
        Text {
            id: label
            objectName: "toastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.width * 0.9 - 48)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 24
            color: "black"
        }
    }

    Timer {
        id: timer
        onTriggered: {
            toast.visible = false
            host.showNext()
        }
    }
}
