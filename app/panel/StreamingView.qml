import QtQuick
import QtQuick.Layouts
import Fexlo

// The loader and the text as it streams in.
ColumnLayout {
    id: view

    required property PanelInputModel model

    spacing: 10

    FexloLoader {
        label: view.model.loaderLabel
        pixelSize: Theme.fontCaption
    }

    SkeletonLines {
        visible: view.model.showSkeleton
        lines: view.model.skeletonLines
        Accessible.name: view.model.skeletonName
    }

    // The answer in pieces of a few hundred characters, each its own text item: as the
    // answer grows only the last piece is laid out again, so a new piece of the answer
    // costs the same however much came before, and a long word is never laid out whole.
    Column {
        objectName: "streaming.text"
        visible: !view.model.showSkeleton
        Layout.fillWidth: true

        Repeater {
            id: pieces
            model: view.model.streamPieces
            delegate: TextEdit {
                id: streamed
                required property string piece
                required property int index
                readonly property bool last: index === pieces.count - 1
                width: parent ? parent.width : 0
                text: piece
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pixelSize: Theme.fontLarge
                ColorEmoji.enabled: true
                color: Theme.primary
                selectionColor: Theme.selectionFill
                Text {
                    objectName: "streaming.cursor"
                    // The cursor follows the last character of the streamed text, placed
                    // again whenever the text or its wrapping changes (a piece made whole at
                    // once is laid out before it has its width): the values it depends on
                    // go in as arguments, so the binding is bound to each.
                    function endOf(length, width, contentWidth, contentHeight) {
                        return streamed.positionToRectangle(length)
                    }
                    readonly property rect end: streamed.last
                        ? endOf(streamed.length, streamed.width, streamed.contentWidth, streamed.contentHeight)
                        : Qt.rect(0, 0, 0, 0)
                    visible: streamed.last
                    x: end.x
                    y: end.y
                    text: view.model.streamCursor
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontLarge
                    color: Theme.secondary
                }
            }
        }
    }
}
