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

        // The symbol, the title, the category and the language pill on one line, placed by
        // hand: a RowLayout kept the widths it had before the title's text arrived (the
        // title cut to nothing beside a long category), since it did not lay out again
        // when its items' limits changed.
        Item {
            id: heading
            Layout.fillWidth: true
            implicitHeight: Math.max(symbol.implicitHeight, title.implicitHeight, pill.implicitHeight)
            readonly property real spacing: 6
            // What the title and the category share: the row less the symbol, the
            // language pill and the gaps between them.
            readonly property real room: Math.max(0, width - symbol.implicitWidth - pill.implicitWidth - 3 * spacing - 2)
            // The title takes what it needs of that, the category the rest.
            readonly property real titleWidth: Math.min(Math.ceil(title.implicitWidth), room)
            Glyph {
                id: symbol
                anchors.verticalCenter: parent.verticalCenter
                name: box.model.lessonSymbol
                size: Theme.fontSmall
                color: Theme.secondary
            }
            // The title and the category keep to one line each and give way (elided, the
            // category first) before the language pill, which stays whole and in the box.
            Text {
                id: title
                objectName: "result.lessonTitle"
                x: symbol.implicitWidth + heading.spacing
                width: heading.titleWidth
                anchors.verticalCenter: parent.verticalCenter
                text: box.model.lessonTitle
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                font.bold: true
                color: Theme.primary
                elide: Text.ElideRight
            }
            Text {
                objectName: "result.lessonCategory"
                x: title.x + title.width + heading.spacing
                width: Math.max(0, heading.room - heading.titleWidth)
                anchors.verticalCenter: parent.verticalCenter
                text: box.model.lessonSubtitle
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                color: Theme.secondary
                elide: Text.ElideRight
                // A text given no room draws nothing (a zero width does not elide).
                clip: true
            }
            LanguagePill {
                id: pill
                objectName: "result.lessonPill"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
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
