import QtQuick
import QtQuick.Layouts
import Fexlo

// The done phase while the fix is written again from memory: the prompt, then how the
// rewrite differs from the fix and the score.
ColumnLayout {
    id: view

    required property ResultViewModel result
    readonly property bool active: retry.active

    RetryViewModel {
        id: retry
        result: view.result
    }

    visible: retry.active
    spacing: 10

    Text {
        visible: !retry.scored
        Layout.fillWidth: true
        text: retry.prompt
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBody
        color: Theme.secondary
    }

    TextEdit {
        visible: retry.scored
        Layout.fillWidth: true
        text: retry.diffRichText
        textFormat: TextEdit.RichText
        ColorEmoji.enabled: true
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: Theme.fontLarge
        color: Theme.primary
        selectionColor: Theme.selectionFill
    }

    Row {
        visible: retry.scored
        spacing: 6
        Glyph {
            name: retry.scoreSymbol
            size: Theme.fontBody
            color: retry.perfect ? Theme.success : Theme.secondary
        }
        Text {
            text: retry.scoreLine
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            font.weight: Font.DemiBold
            color: retry.perfect ? Theme.primary : Theme.secondary
        }
    }
}
