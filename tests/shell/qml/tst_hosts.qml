import QtQuick
import QtTest
import Vornex

// The page stack, the dialog host and the toasts, following the root's navigator, dialogs and overlay.
Item {
    id: root
    width: 1080
    height: 1920
    PageStack { id: stack; anchors.fill: parent }
    DialogHost { id: host }
    ToastHost { id: toasts }

    TestCase {
        id: test
        name: "Hosts"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function test_pageStackFollowsTheNavigator() {
            AppRoot.navigator.pushNamedAndRemoveAll("/login")
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem.objectName, "/login")
            compare(stack.currentItem.width, root.width)
            AppRoot.navigator.pushNamed("/select_store")
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.objectName, "/select_store")
            verify(!stack.pages[0].visible)
            AppRoot.navigator.pop()
            tryCompare(stack, "depth", 1)
            verify(stack.currentItem.visible)
            // Replacing everything leaves one page.
            AppRoot.navigator.pushNamed("/select_store")
            AppRoot.navigator.pushNamedAndRemoveAll("/login")
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem.objectName, "/login")
        }

        function test_dialogHost_data() {
            return [
                { tag: "confirm", dismissible: true, tap: "message.confirm", result: true },
                { tag: "cancel", dismissible: true, tap: "message.cancel", result: false },
                { tag: "scrim closes a dismissible one", dismissible: true, tap: "dialogScrim", result: undefined },
                { tag: "scrim leaves a modal one", dismissible: false, tap: "dialogScrim", result: "open" },
            ]
        }

        function test_dialogHost(data) {
            let closedWith = "open"
            const id = testHooks.openDialog("MessageDialog", { text: "Sure?" }, data.dismissible)
            verify(id > 0)
            const connection = (closedId, value) => { if (closedId === id) closedWith = value }
            AppRoot.dialogs.closed.connect(connection)
            tryVerify(() => findChild(host, "dialog:MessageDialog") !== null)
            const layer = findChild(host, "dialog:MessageDialog")
            tryVerify(() => findChild(layer, "message.text") !== null)
            compare(findChild(layer, "message.text").text, "Sure?")
            const target = findChild(layer, data.tap)
            verify(target)
            if (data.tap === "dialogScrim")
                mouseClick(target, 10, 10)
            else
                mouseClick(target)
            compare(closedWith, data.result)
            if (data.result === "open") {
                verify(findChild(host, "dialog:MessageDialog") !== null)
                AppRoot.dialogs.closeByName("MessageDialog")
            }
            tryVerify(() => findChild(host, "dialog:MessageDialog") === null)
            AppRoot.dialogs.closed.disconnect(connection)
        }

        function test_toastsOneAtATime() {
            const toast = findChild(toasts, "toast")
            const text = findChild(toasts, "toastText")
            AppRoot.overlay.showToast("first", Overlay.Bottom, 150)
            AppRoot.overlay.showToast("second", Overlay.Top, 150)
            verify(toast.visible)
            compare(text.text, "first")
            tryCompare(text, "text", "second")
            verify(toast.visible)
            tryCompare(toast, "visible", false)
        }
    }
}
