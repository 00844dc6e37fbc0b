import QtQuick
import QtTest
import Vornex

// The idle slideshow: the packaged picture without advertisements; one page that stays; two that
// move on by themselves over 800 ms on the (0.2, 0) (0, 1) curve and wrap both ways; a touch holds it.
Item {
    id: root
    width: 540
    height: 960

    Component {
        id: adsComponent
        BackgroundAds { anchors.fill: parent }
    }

    TestCase {
        id: test
        name: "Ads"
        when: windowShown

        readonly property string picture: "qrc:/Vornex/assets/login_bg.png"

        function init() {
            failOnWarning(/.*/)
        }

        // Shorter times for the moving cases; the production ones are checked on their own.
        function make(sources, interval) {
            const props = { sources: sources }
            if (interval !== undefined) {
                props.interval = interval
                props.moveDuration = interval / 2
            }
            const ads = createTemporaryObject(adsComponent, root, props)
            verify(ads)
            return ads
        }

        function test_noAdvertisement() {
            const ads = make([])
            verify(findChild(ads, "ads.placeholder").visible)
            verify(!findChild(ads, "ads.carousel").visible)
            verify(!findChild(ads, "ads.timer").running)
        }

        function test_oneStays() {
            const ads = make([picture], 50)
            verify(!findChild(ads, "ads.placeholder").visible)
            verify(!findChild(ads, "ads.timer").running)
            wait(150)
            compare(ads.position, 0)
            compare(findChild(ads, "ads.page:0").x, 0)
        }

        function test_timingAndCurve() {
            const ads = make([picture, picture])
            compare(findChild(ads, "ads.timer").interval, 5000)
            const move = findChild(ads, "ads.move")
            compare(move.duration, 800)
            compare(move.easing.type, Easing.Bezier)
            compare(move.easing.bezierCurve, [0.2, 0, 0, 1, 1, 1])
        }

        function test_twoWrapAround() {
            const ads = make([picture, picture], 100)
            verify(findChild(ads, "ads.timer").running)
            tryCompare(ads, "currentIndex", 1, 2000)
            tryCompare(ads, "position", 1, 2000)
            // After the last comes the first again, sliding in from the right.
            tryCompare(ads, "currentIndex", 0, 2000)
            tryCompare(ads, "position", 0, 2000)
        }

        function test_touchHoldsAndSwipesBack() {
            const ads = make([picture, picture, picture], 400)
            const timer = findChild(ads, "ads.timer")
            mousePress(ads, 100, 400)
            verify(!timer.running)
            // A swipe to the right from the first page shows the last.
            mouseMove(ads, 300, 400)
            mouseMove(ads, 420, 400)
            mouseRelease(ads, 420, 400)
            verify(timer.running)
            tryCompare(ads, "currentIndex", 2, 2000)
        }
    }
}
