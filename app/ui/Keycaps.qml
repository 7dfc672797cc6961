import QtQuick
import Fexlo

// A row of keycaps, one per key, in the given order.
Row {
    id: caps

    property var keys: []
    // On an accent fill the caps take the accent's label colour.
    property bool onAccent: false

    spacing: 3
    Accessible.ignored: true

    Repeater {
        model: parent.keys.length
        delegate: Rectangle {
            readonly property string key: parent.keys[index]
            readonly property bool padded: Keycap.padded(key)
            radius: Theme.keycapRadius
            color: Theme.keycapFill
            height: Theme.keycapSize
            width: Math.max(Theme.keycapSize, label.implicitWidth + (padded ? 8 : 0))
            Text {
                id: label
                anchors.centerIn: parent
                text: parent.key
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontKeycap
                font.weight: Font.Medium
                color: caps.onAccent ? Theme.onAccent : Theme.secondary
                opacity: caps.onAccent ? 0.7 : 1
            }
        }
    }
}
