import QtQuick
import QtQuick.Window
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
        // Each showing of the loader's window is a new wait.
        shown: loader.visible && loader.Window.visibility !== Window.Hidden
    }

    PulsingPixel {
        size: 8
        anchors.verticalCenter: parent.verticalCenter
    }

    // Shows the clock's text: a later stage eases in (out, then in); a new start (a new
    // label, a new opening) shows at once, also over a change still easing in.
    Text {
        id: stage
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        font.pixelSize: loader.pixelSize
        font.weight: loader.weight
        color: Theme.secondary
        Component.onCompleted: text = clock.text
    }

    SequentialAnimation {
        id: advance
        NumberAnimation { target: stage; property: "opacity"; to: 0; duration: 90 }
        ScriptAction { script: stage.text = clock.text }
        NumberAnimation { target: stage; property: "opacity"; to: 1; duration: 90 }
    }

    Connections {
        target: clock
        function onTextChanged() {
            if (clock.advancing) {
                advance.restart()
                return
            }
            advance.stop()
            stage.text = clock.text
            stage.opacity = 1
        }
    }
}
