import QtQuick
import Fexlo

// The loader's square pixel, pulsing in opacity with the wall clock.
Rectangle {
    id: pixel

    property int size: 8

    width: size
    height: size
    color: Theme.loaderPixel
    opacity: ButtonLooks.reduceMotion ? 1 : clock.pulseNow()
    Accessible.ignored: true

    LoaderClock { id: clock }

    FrameAnimation {
        running: pixel.visible && !ButtonLooks.reduceMotion
        onTriggered: pixel.opacity = clock.pulseNow()
    }
}
