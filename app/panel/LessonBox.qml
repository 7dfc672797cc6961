import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Fexlo

// The framed box of the one explained mistake or the saved phrase.
Rectangle {
    id: box

    required property ResultViewModel model

    implicitHeight: content.implicitHeight + 20
    radius: Theme.cardRadius
    color: Theme.quaternaryFill
    border.color: Theme.separator
    border.width: 0.5

    ColumnLayout {
        id: content
        x: 12
        y: 10
        width: box.width - 24
        spacing: 6

        RowLayout {
            id: heading
            Layout.fillWidth: true
            spacing: 6
            // What the title and the category share: the row less the symbol, the
            // language pill and the gaps between them.
            readonly property real room: Math.max(0, content.width - symbol.width - pill.implicitWidth - 3 * spacing - 2)
            // The title takes what it needs of that, the category the rest.
            readonly property real titleWidth: Math.min(Math.ceil(title.implicitWidth), room)
            Glyph {
                id: symbol
                name: box.model.lessonSymbol
                size: Theme.fontSmall
                color: Theme.secondary
            }
            // The title and the category keep to one line each and give way (elided, the
            // category first) before the language pill, which stays whole and in the box.
            Text {
                id: title
                objectName: "result.lessonTitle"
                text: box.model.lessonTitle
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                font.bold: true
                color: Theme.primary
                elide: Text.ElideRight
                Layout.preferredWidth: heading.titleWidth
                Layout.minimumWidth: heading.titleWidth
                Layout.maximumWidth: heading.titleWidth
            }
            Text {
                objectName: "result.lessonCategory"
                text: box.model.lessonSubtitle
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                color: Theme.secondary
                elide: Text.ElideRight
                // A text given no room draws nothing (a zero width does not elide).
                clip: true
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.maximumWidth: Math.max(0, heading.room - heading.titleWidth)
                Layout.rightMargin: 2
            }
            LanguagePill {
                id: pill
                objectName: "result.lessonPill"
                Layout.minimumWidth: implicitWidth
                nativeSelected: box.model.explainNative
                nativeCode: box.model.nativeCode
                nativeCountry: box.model.nativeCountry
                nativeName: box.model.nativeName
                englishCountry: box.model.englishCountry
                keyHint: ["Ctrl", "T"]
                onPicked: isNative => box.model.setExplainNative(isNative)
                HoverHandler { id: pillHover }
                ToolTip.visible: pillHover.hovered
                ToolTip.text: box.model.pillTooltip
            }
        }

        Text {
            Layout.fillWidth: true
            text: box.model.lessonText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontBody
            color: Theme.primary
            opacity: 0.85
        }
    }
}
