import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Fexlo

// The loader and the text as it streams in. When the stream ends the view keeps its
// last look (the panel fades it out over the result): the model then has nothing to
// show, and the text items it fed go a turn later, so the view takes their texts over.
ColumnLayout {
    id: view

    required property PanelInputModel model

    // The stream's look as it last ran.
    property bool ended: false
    property string label
    property bool skeleton: true
    property var endedPieces: []

    function follow() {
        // The loader has wording exactly while something reads or streams.
        if (view.model.loaderLabel.length === 0) {
            if (!view.ended) {
                // What is seen: a piece that starts below the window's bottom is not.
                const texts = []
                for (let i = 0; i < pieces.count; ++i) {
                    const piece = pieces.itemAt(i)
                    if (piece.mapToItem(null, 0, 0).y >= view.Window.height)
                        break
                    texts.push(piece.text)
                }
                view.endedPieces = texts
                view.ended = true
            }
            return
        }
        view.ended = false
        view.endedPieces = []
        view.label = view.model.loaderLabel
        view.skeleton = view.model.showSkeleton
    }
    Component.onCompleted: follow()
    Connections {
        target: view.model
        function onChanged() { view.follow() }
        function onStreamedTextChanged() { view.follow() }
    }

    spacing: 10

    FexloLoader {
        label: view.label
        pixelSize: Theme.fontCaption
    }

    SkeletonLines {
        visible: view.skeleton
        lines: view.model.skeletonLines
        Accessible.name: view.model.skeletonName
    }

    // The answer in pieces of a few hundred characters, each its own text item: as the
    // answer grows only the last piece is laid out again, so a new piece of the answer
    // costs the same however much came before, and a long word is never laid out whole.
    Column {
        objectName: "streaming.text"
        visible: !view.skeleton
        Layout.fillWidth: true

        Repeater {
            id: pieces
            model: view.model.streamPieces
            delegate: StreamedPiece {
                required property string piece
                required property int index
                text: piece
                last: index === pieces.count - 1
                cursor: view.model.streamCursor
            }
        }
        // Made only once the model's items have gone (a turn after the end), so that the
        // turn that ends the stream lays nothing out again.
        Repeater {
            model: view.ended && pieces.count === 0 ? view.endedPieces : []
            delegate: StreamedPiece {
                required property string modelData
                required property int index
                text: modelData
                last: index === view.endedPieces.length - 1
                cursor: view.model.streamCursor
            }
        }
    }

    component StreamedPiece: TextEdit {
        id: streamed
        // The last piece carries the cursor.
        property bool last
        property string cursor
        width: parent ? parent.width : 0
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
            text: streamed.cursor
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontLarge
            color: Theme.secondary
        }
    }
}
