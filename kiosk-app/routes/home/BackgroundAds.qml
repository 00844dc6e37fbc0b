pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// The idle screen's slideshow: one full-screen page per advertisement, moving on every 5 s over
// 800 ms; two or more wrap around without end; a touch pauses it while it lasts. Without any, the
// packaged background fills the screen.
Item {
    id: ads
    required property var sources
    property int interval: 5000
    property int moveDuration: 800
    readonly property int count: sources.length

    Image {
        objectName: "ads.placeholder"
        anchors.fill: parent
        visible: ads.count === 0
        source: "image://assets/login_bg.png"
        fillMode: Image.Stretch
    }

    // Position in pages; page i sits at (i - position) screen widths, wrapped when there are two or more.
    property real position: 0
    readonly property int currentIndex: ads.count > 0 ? ((Math.round(position) % ads.count) + ads.count) % ads.count : 0

    function offsetOf(i) {
        let d = i - ads.position
        if (ads.count > 1) {
            d = ((d % ads.count) + ads.count) % ads.count
            if (d > ads.count / 2)
                d -= ads.count
        }
        return d * ads.width
    }
    function moveTo(target) {
        move.stop()
        move.from = ads.position
        move.to = ads.count > 1 ? target : 0
        move.start()
    }
    onCountChanged: { move.stop(); ads.position = 0 }

    Item {
        objectName: "ads.carousel"
        anchors.fill: parent
        visible: ads.count > 0
        clip: true
        Repeater {
            model: ads.sources
            Rectangle {
                id: page
                required property string modelData
                required property int index
                objectName: "ads.page:" + index
                x: ads.offsetOf(index)
                width: ads.width
                height: ads.height
                visible: Math.abs(x) < ads.width
                color: Theme.primary
                Image {
                    id: picture
                    objectName: "ads.picture:" + page.index
                    anchors.fill: parent
                    source: page.modelData
                    fillMode: Image.Stretch
                    asynchronous: true
                    cache: true
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: picture.status !== Image.Ready
                    icon: picture.status === Image.Error ? "error_outline" : "restaurant"
                    size: 50
                    color: Theme.primaryContent
                }
            }
        }
    }

    // Each move: 800 ms on the cubic curve through (0.2, 0) and (0, 1).
    NumberAnimation {
        id: move
        objectName: "ads.move"
        target: ads
        property: "position"
        duration: ads.moveDuration
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.2, 0, 0, 1, 1, 1]
        onStopped: if (ads.count > 0) ads.position = ((Math.round(ads.position) % ads.count) + ads.count) % ads.count
    }
    Timer {
        id: advance
        objectName: "ads.timer"
        interval: ads.interval
        repeat: true
        running: ads.count > 1 && !swipe.pressed
        onTriggered: ads.moveTo(Math.round(ads.position) + 1)
    }
    // Swiping between pages; a touch holds the slideshow while it lasts.
    MouseArea {
        id: swipe
        anchors.fill: parent
        enabled: ads.count > 1
        property real startX
        property real startPosition
        onPressed: mouse => { move.stop(); startX = mouse.x; startPosition = ads.position }
        onPositionChanged: mouse => ads.position = startPosition - (mouse.x - startX) / ads.width
        onReleased: mouse => {
            const moved = (startX - mouse.x) / ads.width
            ads.moveTo(Math.abs(moved) > 0.2 ? Math.round(startPosition) + (moved > 0 ? 1 : -1) : Math.round(startPosition))
        }
    }
}
