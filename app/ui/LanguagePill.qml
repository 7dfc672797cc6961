import QtQuick
import Fexlo

// The explanation-language switch: native first, then English, and an optional key hint.
Rectangle {
    id: pill

    property bool nativeSelected: true
    property string nativeCode
    // Lower-case countries of the two flags, drawn from our own images.
    property string nativeCountry
    property string nativeName
    property string englishCountry
    property var keyHint: null

    signal picked(bool isNative)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: Theme.controlHeight
    radius: height / 2
    color: Theme.subtleFill
    border.color: Theme.pillStroke
    border.width: 0.5
    Accessible.name: "Explain in"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2

        Repeater {
            model: [
                { isNative: true, country: pill.nativeCountry, code: pill.nativeCode, name: pill.nativeName },
                { isNative: false, country: pill.englishCountry, code: "EN", name: "English" }
            ]
            delegate: Rectangle {
                required property var modelData
                readonly property bool selected: modelData.isNative === pill.nativeSelected
                height: Theme.controlHeight - 4
                width: segment.implicitWidth + 18
                radius: height / 2
                color: selected ? Theme.accent : "transparent"
                Accessible.name: modelData.name
                Accessible.selected: selected
                Row {
                    id: segment
                    anchors.centerIn: parent
                    spacing: 4
                    FlagBadge {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 12
                        menuIcon: true
                        country: parent.parent.modelData.country
                    }
                    Text {
                        text: parent.parent.modelData.code
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontSmall
                        font.bold: parent.parent.selected
                        font.weight: parent.parent.selected ? Font.Bold : Font.Medium
                        color: parent.parent.selected ? Theme.onAccent : Theme.secondary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pill.picked(parent.modelData.isNative)
                }
            }
        }

        Keycaps {
            visible: pill.keyHint !== null
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 4
            rightPadding: 4
            keys: pill.keyHint !== null ? pill.keyHint : []
        }
    }
}
