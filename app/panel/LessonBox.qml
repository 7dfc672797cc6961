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
            Layout.fillWidth: true
            spacing: 6
            Glyph {
                name: box.model.lessonSymbol
                size: Theme.fontSmall
                color: Theme.secondary
            }
            // The title and the category keep to one line each and give way (elided)
            // before the language pill, which stays whole and in the box.
            Text {
                objectName: "result.lessonTitle"
                text: box.model.lessonTitle
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                font.bold: true
                color: Theme.primary
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: Math.min(implicitWidth, 40)
            }
            Text {
                text: box.model.lessonSubtitle
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                color: Theme.secondary
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.rightMargin: 2
            }
            LanguagePill {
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
