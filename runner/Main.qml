import QtQuick
import Vornex

Window {
    visible: true
    Text { text: Probe.text }
}
