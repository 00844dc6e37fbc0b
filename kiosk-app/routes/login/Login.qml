pragma ComponentBehavior: Bound
import QtQuick
import Vornex

// Staff sign-in: mobile number and password, both typed on the kiosk's keyboard (the password
// shown masked), a login button and the version line.
Rectangle {
    id: page
    property string routeName
    property var routeArgs
    objectName: routeName
    color: Theme.primary

    LoginState {
        id: login
    }

    Image {
        anchors.fill: parent
        source: "image://assets/castorel/login_bg.png"
        fillMode: Image.Stretch
    }

    component Field: Column {
        id: field
        required property string label
        required property string value
        required property string error
        required property string icon
        signal tapped()
        width: parent.width
        spacing: Theme.spaceXs
        Text {
            text: field.label
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSmall
            color: "white"
        }
        Rectangle {
            width: parent.width
            height: Theme.buttonHeight
            radius: Theme.radiusS
            color: area.pressed ? "#DDFFFFFF" : "white"
            border.color: field.error.length > 0 ? Theme.danger : "transparent"
            border.width: 2
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: Theme.spaceM
                spacing: Theme.spaceS
                MaterialIcon {
                    icon: field.icon
                    size: 32
                    color: Theme.muted
                }
                Text {
                    objectName: field.objectName + ".value"
                    text: field.value
                    width: field.width - 120
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBody
                    color: Theme.surfaceContent
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            MouseArea {
                id: area
                anchors.fill: parent
                onClicked: field.tapped()
            }
        }
        Text {
            visible: field.error.length > 0
            text: field.error
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSmall
            color: "#FF8A80"
        }
    }

    Rectangle {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -180
        width: 760
        height: form.implicitHeight + 2 * Theme.spaceL
        radius: Theme.radiusM
        color: "#59000000"
        Column {
            id: form
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.spaceL
            spacing: Theme.spaceM
            Field {
                objectName: "login.mobile"
                label: Tr.byKey("mobile")
                value: "+61 " + login.mobile
                error: login.mobileError
                icon: "phone_iphone"
                onTapped: login.editUsername()
            }
            Field {
                objectName: "login.password"
                label: Tr.byKey("password")
                value: login.maskedPassword
                error: login.passwordError
                icon: "lock"
                onTapped: login.editPassword()
            }
            KioskButton {
                objectName: "login.submit"
                width: parent.width
                text: Tr.byKey("login").toUpperCase()
                onClicked: login.submit()
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Version: " + AppRoot.version
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSmall
                color: "#CCFFFFFF"
            }
        }
    }
}
