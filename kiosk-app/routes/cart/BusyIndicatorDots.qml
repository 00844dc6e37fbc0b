pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// A row of dots that wave up and down while something is awaited.
Row {
    id: dots
    property color color: Theme.secondary
    spacing: 14
    Repeater {
        model: 5
        delegate: Rectangle {
            id: dot
            required property int index
            width: 18
            height: 18
            radius: 9
            color: dots.color
            SequentialAnimation on y {
                running: dots.visible
                loops: Animation.Infinite
                PauseAnimation { duration: dot.index * 120 }
                NumberAnimation { from: 0; to: -16; duration: 300; easing.type: Easing.OutQuad }
                NumberAnimation { from: -16; to: 0; duration: 300; easing.type: Easing.InQuad }
                PauseAnimation { duration: (4 - dot.index) * 120 }
            }
        }
    }
}
