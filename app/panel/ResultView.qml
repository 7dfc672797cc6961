import QtQuick
import QtQuick.Layouts
import Fexlo

// A finished correction: every text comes from the result view model.
ColumnLayout {
    id: view

    required property ResultViewModel model

    spacing: 12

    RowLayout {
        visible: view.model.offline
        Layout.fillWidth: true
        spacing: 4
        Glyph { name: "wifi.slash"; size: Theme.fontCaption; color: Theme.secondary; Layout.alignment: Qt.AlignTop }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: view.model.offlineText
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            font.weight: Font.Medium
            color: Theme.secondary
        }
    }

    Text {
        text: view.model.header
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontCaption
        font.weight: Font.Medium
        color: Theme.secondary
    }

    // While Listen has phrase meanings for the fix, its phrases replace the fix's text.
    AlignedText {
        id: aligned
        visible: showsPhrases
        Layout.fillWidth: true
        text: view.model.correctedText
        player: view.model.listen
    }

    // The fix, a piece of a few hundred characters per text item: a long fix is laid
    // out a piece a frame.
    Column {
        objectName: "result.corrected"
        visible: !aligned.showsPhrases
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: view.model.accessibleText

        Repeater {
            model: view.model.correctedPieces
            delegate: TextEdit {
                id: pieceText
                required property string piece
                required property int index
                width: parent ? parent.width : 0
                text: piece
                textFormat: TextEdit.RichText
                ColorEmoji.enabled: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: Theme.fontLarge
                color: Theme.primary
                selectionColor: Theme.selectionFill

                SpokenWordHighlight {
                    start: pieceText.index === view.model.spokenPiece ? view.model.spokenStart : -1
                    length: view.model.spokenLength
                }
            }
        }
    }

    Text {
        visible: text.length > 0
        Layout.fillWidth: true
        text: view.model.diffNote
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontCaption
        color: Theme.secondary
    }

    MeaningLine {
        visible: view.model.meaning.length > 0
        Layout.fillWidth: true
        badge: view.model.meaningBadge
        text: view.model.meaning
        accessibleName: view.model.meaningAccessibleName
    }

    // Long rows wrap inside the panel, their symbol beside the first line.
    RowLayout {
        visible: view.model.intentLine.length > 0
        Layout.fillWidth: true
        spacing: 4
        Glyph { name: "text.bubble"; size: Theme.fontSmall; color: Theme.secondary; Layout.alignment: Qt.AlignTop }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            objectName: "result.intent"
            text: view.model.intentLine
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSmall
            color: Theme.secondary
        }
    }

    DidYouMeanRow {
        visible: view.model.alternatives.length > 0
        Layout.fillWidth: true
        model: view.model
    }

    LessonBox {
        objectName: "result.lesson"
        visible: view.model.hasLesson
        Layout.fillWidth: true
        model: view.model
    }

    MoreList {
        objectName: "result.more"
        visible: view.model.moreTitle.length > 0
        Layout.fillWidth: true
        model: view.model
    }

    ExplainMore {
        Layout.fillWidth: true
        result: view.model
    }

    RowLayout {
        visible: view.model.longTip.length > 0
        Layout.fillWidth: true
        spacing: 4
        Glyph { name: "scissors"; size: Theme.fontSmall; color: Theme.secondary; Layout.alignment: Qt.AlignTop }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: view.model.longTip
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSmall
            color: Theme.secondary
        }
    }

    RowLayout {
        visible: view.model.closingText.length > 0
        Layout.fillWidth: true
        spacing: 6
        Glyph {
            name: view.model.closingSymbol
            size: Theme.fontBody
            color: view.model.closingSymbol === "checkmark.circle.fill" ? Theme.success : Theme.secondary
            Layout.alignment: Qt.AlignTop
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            objectName: "result.closing"
            text: view.model.closingText
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            color: Theme.primary
        }
    }
}
