import QtQuick
import QtQuick.Window
import Vornex

// The kiosk's one window: the page stack that follows the navigator, with the dialog, loading and
// toast layers above it.
Window {
    id: window
    objectName: "rootWindow"
    title: "Castorel"
    color: "transparent"
    width: 1080
    height: 1920

    PageStack {
        anchors.fill: parent
        focus: true
    }
    DialogHost { }
    LoadingOverlay { }
    ToastHost { }

    // Shown once the root has been built, full screen.
    Component.onCompleted: window.showFullScreen()
}
