import QtQuick
import Fexlo

// The explanation-language switch: native first, then English, and an optional key hint.
// Where it is a Tab stop (`activeFocusOnTab`), Space and Return switch the side and the
// arrows choose one.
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
    Keys.onSpacePressed: pill.picked(!pill.nativeSelected)
    Keys.onReturnPressed: pill.picked(!pill.nativeSelected)
    Keys.onEnterPressed: pill.picked(!pill.nativeSelected)
    Keys.onLeftPressed: pill.picked(true)
    Keys.onRightPressed: pill.picked(false)

    FocusRing { targetRadius: pill.radius }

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
                id: segmentButton
                required property var modelData
                readonly property bool selected: modelData.isNative === pill.nativeSelected
                readonly property bool pressed: area.pressed
                height: Theme.controlHeight - 4
                width: segment.implicitWidth + 18
                radius: height / 2
                color: selected ? Theme.accent
                                : (pressed || area.containsMouse) ? ButtonLooks.compactFill(pressed, area.containsMouse)
                                                                  : "transparent"
                scale: ButtonLooks.pressableScale(pressed, ButtonLooks.reduceMotion)
                Accessible.role: Accessible.Button
                Accessible.name: modelData.name
                Accessible.selected: selected

                Behavior on scale {
                    enabled: !ButtonLooks.reduceMotion
                    SpringAnimation { spring: 5; damping: 0.6 }
                }
                Behavior on color {
                    enabled: !ButtonLooks.reduceMotion
                    ColorAnimation { duration: 180; easing.type: Easing.OutCubic }
                }

                Row {
                    id: segment
                    anchors.centerIn: parent
                    spacing: 4
                    opacity: ButtonLooks.pressableOpacity(segmentButton.pressed, ButtonLooks.reduceMotion)
                    FlagBadge {
                        country: segmentButton.modelData.country
                        width: 16
                        height: 12
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: segmentButton.modelData.code
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontSmall
                        font.weight: segmentButton.selected ? Font.Bold : Font.Medium
                        color: segmentButton.selected ? Theme.onAccent : Theme.secondary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pill.picked(segmentButton.modelData.isNative)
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
