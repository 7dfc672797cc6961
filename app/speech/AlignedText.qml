import QtQuick
import Fexlo

// A text that the speech player may be reading: its phrases with their meanings as
// buttons (a click replays the phrase) when the player has meanings for it, else the
// text with the spoken word marked. Everything shown comes from AlignedTextModel.
Item {
    id: root

    property alias text: aligned.text
    property alias player: aligned.player
    property alias showTurkish: aligned.showTurkish
    property int fontPixelSize: Theme.fontLarge
    readonly property bool showsPhrases: aligned.showsPhrases

    implicitWidth: showsPhrases ? flow.implicitWidth : label.implicitWidth
    implicitHeight: showsPhrases ? flow.implicitHeight : label.implicitHeight

    AlignedTextModel {
        id: aligned
    }

    TextEdit {
        id: label
        visible: !root.showsPhrases
        width: root.width
        // A hidden label lays nothing out (its text may be long).
        text: visible ? aligned.text : ""
        textFormat: TextEdit.PlainText
        readOnly: true
        activeFocusOnPress: false
        wrapMode: TextEdit.Wrap
        font.pixelSize: root.fontPixelSize
        color: Theme.primary

        SpokenWordHighlight {
            objectName: "aligned.spokenWord"
            start: label.visible ? aligned.spokenStart : -1
            length: aligned.spokenLength
        }
    }

    FlowLayout {
        id: flow
        visible: root.showsPhrases
        width: root.width
        spacing: 6
        lineSpacing: 6

        Repeater {
            model: aligned.phraseRows
            delegate: Rectangle {
                id: phrase
                required property var modelData
                required property int index
                readonly property bool current: index === aligned.currentPhrase

                implicitWidth: lines.implicitWidth + 8
                implicitHeight: lines.implicitHeight + 4
                radius: 6
                color: current ? Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.45) : "transparent"
                Behavior on color {
                    enabled: !ButtonLooks.reduceMotion
                    ColorAnimation { duration: 150; easing.type: Easing.OutCubic }
                }

                Accessible.role: Accessible.Button
                Accessible.name: modelData.accessibleName
                Accessible.description: aligned.phraseHint

                Column {
                    id: lines
                    x: 4
                    y: 2
                    spacing: 1
                    Text {
                        text: phrase.modelData.english
                        textFormat: Text.PlainText
                        font.pixelSize: root.fontPixelSize
                        color: Theme.primary
                    }
                    Text {
                        visible: text.length > 0
                        text: phrase.modelData.meaning
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontSmall
                        color: Theme.secondary
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: aligned.playPhrase(phrase.index)
                }
            }
        }
    }
}
