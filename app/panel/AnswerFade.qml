import QtQuick

// An answer's end eases in: `progress` goes from 0 to 1, ease-out over 180 ms, while the
// view it ends fades out under it. A view starts it where its answer arrives and settles
// it on every other change, which shows at once; so does an answer that arrives while
// the window is hidden, as nothing was on screen to fade from.
NumberAnimation {
    id: fade

    property real progress: 1
    // Whether the view's window is on screen.
    property bool onScreen: true

    function begin() {
        if (!onScreen) {
            settle()
            return
        }
        progress = 0
        restart()
    }
    function settle() {
        stop()
        progress = 1
    }

    target: fade
    property: "progress"
    from: 0
    to: 1
    duration: 180
    easing.type: Easing.OutQuad
}
