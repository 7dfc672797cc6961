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

    TextEdit {
        id: streamed
        visible: !view.model.showSkeleton
        Layout.fillWidth: true
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        font.pixelSize: Theme.fontLarge
        ColorEmoji.enabled: true
        color: Theme.primary
        selectionColor: Theme.selectionFill
        // The answer grows piece by piece: each piece is appended, as setting the whole
        // text again would lay all of it out again every time.
        Component.onCompleted: text = view.model.streamedText
        Connections {
            target: view.model
            function onStreamAppended(piece) { streamed.insert(streamed.length, piece) }
            function onStreamReplaced(text) { streamed.text = text }
        }
        Text {
            // The cursor follows the last character of the streamed text.
            readonly property rect end: parent.positionToRectangle(parent.length)
            x: end.x
            y: end.y
            text: view.model.streamCursor
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontLarge
            color: Theme.secondary
        }
    }
}
