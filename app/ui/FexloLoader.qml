import QtQuick
import Fexlo

// The one waiting indicator: a pulsing pixel beside a text that changes as the wait
// grows long.
Row {
    id: loader

    property string label
    property int pixelSize: Theme.fontCaption
    property int weight: Font.Medium

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: clock.text

    LoaderClock {
        id: clock
        label: loader.label
    }

    PulsingPixel {
        size: 8
        anchors.verticalCenter: parent.verticalCenter
    }

    Text {
        id: stage
        anchors.verticalCenter: parent.verticalCenter
        text: clock.text
        textFormat: Text.PlainText
        font.pixelSize: loader.pixelSize
        font.weight: loader.weight
        color: Theme.secondary
        Behavior on text {
            SequentialAnimation {
                NumberAnimation { target: stage; property: "opacity"; to: 0; duration: 90 }
                PropertyAction {}
                NumberAnimation { target: stage; property: "opacity"; to: 1; duration: 90 }
            }
        }
    }
}
