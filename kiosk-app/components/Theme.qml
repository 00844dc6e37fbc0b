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

    // Shared tokens of the screens: text sizes, spacing, corner radii and touch sizes.
    readonly property int textSmall: 18
    readonly property int textBody: 24
    readonly property int textTitle: 32
    readonly property int textHeadline: 44
    readonly property int textDisplay: 56
    readonly property int spaceXs: 6
    readonly property int spaceS: 12
    readonly property int spaceM: 24
    readonly property int spaceL: 40
    readonly property int spaceXl: 64
    readonly property int radiusS: 8
    readonly property int radiusM: 16
    readonly property int radiusL: 40
    readonly property int touchMin: 64
    readonly property int buttonHeight: 88
    readonly property int iconSize: 40
    // Fixed colours of status marks and tiles.
    readonly property color success: "#2E9E44"
    readonly property color danger: "#D32F2F"
    readonly property color warning: "#FFD54F"
    readonly property color tile: "#EEEEEE"
    readonly property color tilePressed: "#CFCFCF"
    readonly property color outline: "#9E9E9E"
    readonly property color muted: "#757575"
    readonly property color scrim: "#80000000"
    // The staff-chosen theme colour until the settings are loaded.
    readonly property color defaultThemeColor: "#3E71B2"

    // Relative luminance as the colour scheme uses it to pick readable text.
    function luminance(c) {
        function channel(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
    }
}
