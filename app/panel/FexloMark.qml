import QtQuick
import Fexlo

// The brand mark: a small square of the brand colour with a notch.
Item {
    id: mark

    property int size: 15

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: mark.size / 4
        color: Theme.brand
    }
    Rectangle {
        x: mark.size * 0.3
        y: mark.size * 0.3
        width: mark.size * 0.4
        height: mark.size * 0.4
        radius: width / 4
        color: Theme.onAccent
        opacity: 0.8
    }
}
