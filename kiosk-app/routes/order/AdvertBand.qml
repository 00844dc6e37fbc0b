pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The lower band of the completed page: a drawn promotion in the staff colour.
Rectangle {
    id: band
    gradient: Gradient {
        GradientStop { position: 0.0; color: Qt.lighter(AppState.themeColor, 1.3) }
        GradientStop { position: 1.0; color: AppState.themeColor }
    }
    MaterialIcon {
        anchors.centerIn: parent
        icon: "ramen_dining"
        size: Math.min(band.height * 0.6, 360)
        color: Qt.rgba(1, 1, 1, 0.85)
    }
}
