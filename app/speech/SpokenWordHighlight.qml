import QtQuick
import Fexlo

// The mark behind the word being spoken in a text edit, made as the edit's child: it
// slides from word to word with a short ease-out (moves at once when motion is reduced),
// and appears, disappears and follows a re-wrap without sliding. `start` and `length`
// place the word in the edit's text (positions of the edit's document); a start below 0
// is no word.
Rectangle {
    id: mark

    readonly property Item edit: parent
    property int start: -1
    property int length: 0
    // Off while hidden, so that the first word is marked where it is.
    property bool slides: false

    // How long a move from one word to the next takes.
    readonly property int moveDuration: 120

    // Below the edit's text.
    z: -1
    visible: start >= 0
    color: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.6)

    Behavior on x { enabled: mark.slides && !ButtonLooks.reduceMotion; NumberAnimation { duration: mark.moveDuration; easing.type: Easing.OutCubic } }
    Behavior on y { enabled: mark.slides && !ButtonLooks.reduceMotion; NumberAnimation { duration: mark.moveDuration; easing.type: Easing.OutCubic } }
    Behavior on width { enabled: mark.slides && !ButtonLooks.reduceMotion; NumberAnimation { duration: mark.moveDuration; easing.type: Easing.OutCubic } }
    Behavior on height { enabled: mark.slides && !ButtonLooks.reduceMotion; NumberAnimation { duration: mark.moveDuration; easing.type: Easing.OutCubic } }

    // A word's start and length change one after the other: the mark moves once, to both.
    onStartChanged: Qt.callLater(mark.place, true)
    onLengthChanged: Qt.callLater(mark.place, true)
    Connections {
        target: mark.edit
        function onContentSizeChanged() { Qt.callLater(mark.place, false) }
        function onWidthChanged() { Qt.callLater(mark.place, false) }
    }
    Component.onCompleted: place(false)

    function place(slide) {
        if (!edit || start < 0 || start + length > edit.length) {
            slides = false;
            return;
        }
        slides = slide && slides;
        const from = edit.positionToRectangle(start);
        const to = edit.positionToRectangle(start + length);
        // A word broken over two lines is marked to the end of its first line.
        const right = Math.abs(to.y - from.y) < 1 ? to.x : edit.width;
        x = from.x;
        y = from.y;
        width = Math.max(0, right - from.x);
        height = from.height;
        slides = true;
    }
}
