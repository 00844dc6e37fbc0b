import QtQuick
import QtTest
import Vornex

// The kiosk's letter keyboard: the text it reports is built from its own keys alone.
Item {
    id: root
    width: 1000
    height: 600

    TestCase {
        id: test
        name: "Keyboard"
        when: windowShown

        Component {
            id: keyboardComponent
            InAppVirtualKeyboard { width: 972; height: 500 }
        }
        SignalSpy {
            id: spy
            signalName: "edited"
        }

        function init() {
            failOnWarning(/.*/)
            spy.clear()
        }

        function key(board, k) {
            const names = { "^": "keyboard.shift", "<": "keyboard.backspace", " ": "keyboard.key:space", "\n": "keyboard.return" }
            const name = names[k] ?? "keyboard.key:" + k
            const item = findChild(board, name)
            verify(item, name)
            return item
        }

        function test_keys_data() {
            return [
                { tag: "backspace to empty, then silent", start: "ab", keys: "<<<", reports: ["a", ""] },
                { tag: "shift stays on", start: "", keys: "^ab^c", reports: ["", "A", "AB", "AB", "ABc"] },
                { tag: "return leaves the text", start: "x", keys: "\n", reports: ["x"] },
                { tag: "space appends a blank", start: "a", keys: " b", reports: ["a ", "a b"] },
                { tag: "digits and signs", start: "", keys: "1@.", reports: ["1", "1@", "1@."] },
            ]
        }

        function test_keys(data) {
            const board = createTemporaryObject(keyboardComponent, root, { initialText: data.start })
            spy.target = board
            for (const k of data.keys) {
                const item = key(board, k)
                if (k === "<") {
                    // Backspace acts on finger down.
                    mousePress(item)
                    mouseRelease(item)
                } else {
                    mouseClick(item)
                }
            }
            const got = []
            for (let i = 0; i < spy.count; ++i)
                got.push(spy.signalArguments[i][0])
            compare(got, data.reports)
        }

        function test_shiftShowsUpperCaseLabels() {
            const board = createTemporaryObject(keyboardComponent, root)
            const a = key(board, "a")
            mouseClick(key(board, "^"))
            compare(a.label, "A")
            mouseClick(key(board, "^"))
            compare(a.label, "a")
        }
    }
}
