pragma Singleton
import QtQuick

// The application's fixed theme. The staff-chosen theme colour is separate and lives in the settings.
QtObject {
    readonly property color primary: "#212121"
    readonly property color primaryContent: "#FFFFFF"
    readonly property color secondary: "#589FF9"
    readonly property color secondaryContent: "#FFFFFF"
    readonly property color error: "#000000"
    readonly property color errorContent: "#FFFFFF"
    readonly property color surface: "#FFFFFF"
    readonly property color surfaceContent: "#000000"
    readonly property color primaryContainer: "#FF9800"
    readonly property color secondaryContainer: "#589FF9"
    readonly property string fontFamily: "Poppins"
    readonly property string iconFamily: "Material Icons"
    readonly property int labelLargeSize: 24
    readonly property int titleMediumSize: 16

    // Relative luminance as the colour scheme uses it to pick readable text.
    function luminance(c) {
        function channel(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
    }
}
