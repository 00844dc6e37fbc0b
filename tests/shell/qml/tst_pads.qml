import QtQuick
import QtTest
import Vornex

// The number pads: digit rows, the string pad's keys, its 15-character cut and dash display.
Item {
    id: root
    width: 600
    height: 900

    TestCase {
        id: test
        name: "Pads"
        when: windowShown

        Component {
            id: padComponent
            StringNumberPad { }
        }
        Component {
            id: rowComponent
            NumberRow { }
        }
        SignalSpy {
            id: spy
            signalName: "edited"
        }

        function init() {
            failOnWarning(/.*/)
            spy.clear()
        }

        function press(pad, keys) {
            for (const k of keys) {
                const name = k === "." ? "pad.point" : k === "<" ? "pad.delete" : "pad.key:" + k
                const key = findChild(pad, name)
                verify(key, name)
                mouseClick(key)
            }
        }

        function test_stringPad_data() {
            return [
                { tag: "appends to the start text", start: "192.168.1.1", keys: "0", reported: "192.168.1.10", shown: "192.168.1.10", dash: false },
                { tag: "points are free", start: "", keys: "1..2", reported: "1..2", shown: "1..2", dash: false },
                { tag: "backspace on empty reports empty", start: "", keys: "<", reported: "", shown: "", dash: false },
                { tag: "cut at 15", start: "123456789012345", keys: "6", reported: "123456789012345", shown: "123456789012345", dash: false },
                { tag: "dash display", start: "", keys: "1234567", reported: "1234567", shown: "123-456-7", dash: true },
                { tag: "dashes in the start text", start: "123-456", keys: "7", reported: "123-4567", shown: "123-456-7", dash: true },
            ]
        }

        function test_stringPad(data) {
            const pad = createTemporaryObject(padComponent, root, { initialText: data.start, useDash3Format: data.dash })
            verify(pad)
            spy.target = pad
            press(pad, data.keys)
            compare(spy.count, data.keys.length)
            compare(spy.signalArguments[spy.count - 1][0], data.reported)
            compare(pad.text, data.reported)
            compare(findChild(pad, "pad.display").text, data.shown)
        }

        function test_numberRow_data() {
            return [{ tag: "from 1", first: 1, tap: 2 }, { tag: "from 7", first: 7, tap: 9 }]
        }

        function test_numberRow(data) {
            const row = createTemporaryObject(rowComponent, root, { firstDigit: data.first, width: 372 })
            const digits = []
            row.number.connect(d => digits.push(d))
            for (let i = 0; i < 3; ++i)
                verify(findChild(row, "pad.key:" + (data.first + i)))
            mouseClick(findChild(row, "pad.key:" + data.tap))
            compare(digits, [data.tap])
        }
    }
}
