import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import Fexlo

// The middle of the translate panel: the loader while a translation comes, the failure
// with "Try again", or the answer with its header, meaning, notes, phrase and idioms.
// Every text from the service is plain text.
Item {
    id: view

    required property TranslateResultModel model

    implicitHeight: model.phase === "loading" ? loadingLook.implicitHeight : answer.implicitHeight

    // The answer eases in, ease-out over 180 ms, over the loading look it ends (kept, at
    // its place, fading out), so every frame shows one or the other and the answer lays
    // out once, where it stays. Every other change of phase shows at once.
    readonly property string phase: model.phase
    property string wasPhase
    onPhaseChanged: {
        if (phase === "done" && wasPhase === "loading")
            answerEnd.begin()
        else
            answerEnd.settle()
        wasPhase = phase
    }
    Component.onCompleted: wasPhase = phase
    AnswerFade {
        id: answerEnd
        onScreen: view.Window.window !== null && view.Window.window.visible
    }

    // Loading.
    ColumnLayout {
        id: loadingLook
        objectName: "translate.loading"
        width: parent.width
        spacing: view.model.rowSpacing
        visible: view.phase === "loading" || answerEnd.running
        opacity: view.phase === "loading" ? 1 : 1 - answerEnd.progress

        FexloLoader {
            label: view.model.loaderLabel
        }
        Item {
            // The sentence to come, drawn as grey bars only: the text lays the bars out and is
            // never drawn, so no unreadable text sits on the screen.
            Layout.fillWidth: true
            implicitHeight: shape.implicitHeight
            Accessible.ignored: true
            Text {
                id: shape
                visible: false
                width: parent.width
                text: view.model.placeholderSentence
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: view.model.translationSize
                font.weight: Font.DemiBold
            }
            Repeater {
                model: shape.lineCount
                delegate: Rectangle {
                    required property int index
                    readonly property real lineHeight: shape.height / Math.max(1, shape.lineCount)
                    y: index * lineHeight + 3
                    width: index === shape.lineCount - 1 ? shape.width * 0.6 : shape.width
                    height: lineHeight - 6
                    radius: 4
                    color: Theme.quaternaryFill
                }
            }
        }

    }

    // The failure or the answer.
    ColumnLayout {
        id: answer
        objectName: "translate.answer"
        width: parent.width
        spacing: view.model.rowSpacing
        visible: view.phase !== "loading"
        opacity: answerEnd.progress

        // Failed.
        Text {
            visible: view.model.phase === "failed"
            Layout.fillWidth: true
            text: view.model.failure
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: view.model.meaningSize
            color: Theme.secondary
        }
        AbstractButton {
            id: retry
            objectName: "translate.retry"
            visible: view.model.phase === "failed"
            Accessible.name: view.model.retryTitle
            Accessible.role: Accessible.Button
            implicitWidth: retryRow.implicitWidth
            implicitHeight: retryRow.implicitHeight
            focusPolicy: Qt.NoFocus
            onClicked: view.model.retry()
            contentItem: Row {
                id: retryRow
                spacing: 4
                Glyph {
                    name: "arrow.clockwise"
                    size: view.model.meaningSize
                    color: Theme.accentText
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: view.model.retryTitle
                    textFormat: Text.PlainText
                    font.pixelSize: view.model.meaningSize
                    font.weight: Font.DemiBold
                    color: Theme.accentText
                }
            }
        }

        // Done: the header row.
        RowLayout {
            visible: view.model.hasResult
            spacing: 6
            FlagBadge {
                country: view.model.flagCountry
                implicitWidth: 16
                implicitHeight: 12
            }
            Text {
                text: view.model.languageName
                textFormat: Text.PlainText
                font.pixelSize: view.model.languageNameSize
                font.weight: Font.Medium
                color: Theme.secondary
            }
            Rectangle {
                visible: view.model.toneLabel.length > 0
                implicitWidth: toneText.implicitWidth + 14
                implicitHeight: toneText.implicitHeight + 4
                radius: height / 2
                color: Theme.selectionFill
                Accessible.name: view.model.toneAccessibleName
                Text {
                    id: toneText
                    anchors.centerIn: parent
                    text: view.model.toneLabel
                    textFormat: Text.PlainText
                    font.pixelSize: view.model.smallLabelSize
                    font.weight: Font.Medium
                    color: Theme.primary
                }
            }
        }

        // The translation can be selected and copied with the mouse.
        TextEdit {
            objectName: "translate.text"
            visible: view.model.hasResult
            Layout.fillWidth: true
            text: view.model.translation
            textFormat: TextEdit.PlainText
            ColorEmoji.enabled: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: view.model.translationSize
            font.weight: Font.DemiBold
            color: Theme.primary
            selectionColor: Theme.selectionFill
            selectedTextColor: Theme.primary
            activeFocusOnPress: false
        }

        Text {
            visible: view.model.hasResult && view.model.showsMeaning
            Layout.fillWidth: true
            text: view.model.meaning
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: view.model.meaningSize
            font.weight: Font.DemiBold
            color: Theme.primary
        }

        Text {
            visible: view.model.hasResult && view.model.showsToneNote
            Layout.fillWidth: true
            text: view.model.toneNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: view.model.noteSize
            color: Theme.secondary
        }

        // The phrase to learn.
        Rectangle {
            visible: view.model.hasResult && view.model.showsChunk
            Layout.fillWidth: true
            implicitHeight: chunkColumn.implicitHeight + view.model.rowSpacing * 2
            radius: 10
            color: Theme.quaternaryFill
            Column {
                id: chunkColumn
                x: view.model.rowSpacing
                y: view.model.rowSpacing
                width: parent.width - view.model.rowSpacing * 2
                spacing: 2
                Text {
                    text: view.model.chunkHeading
                    textFormat: Text.PlainText
                    font.pixelSize: view.model.smallLabelSize
                    font.weight: Font.Medium
                    color: Theme.secondary
                }
                Text {
                    width: parent.width
                    text: view.model.chunkText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: view.model.cardPhraseSize
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                Text {
                    width: parent.width
                    text: view.model.chunkMeaning
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: view.model.cardGlossSize
                    color: Theme.secondary
                }
            }
        }

        Text {
            visible: view.model.hasResult && view.model.showsNudge
            Layout.fillWidth: true
            text: view.model.nudge
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: view.model.noteSize
            color: Theme.secondary
        }

        // The idioms.
        Rectangle {
            visible: view.model.hasResult && view.model.idioms.length > 0
            Layout.fillWidth: true
            implicitHeight: idiomColumn.implicitHeight + view.model.rowSpacing * 2
            radius: 10
            color: Theme.quaternaryFill
            Column {
                id: idiomColumn
                x: view.model.rowSpacing
                y: view.model.rowSpacing
                width: parent.width - view.model.rowSpacing * 2
                spacing: view.model.idiomSpacing
                Text {
                    text: view.model.idiomsHeading
                    textFormat: Text.PlainText
                    font.pixelSize: view.model.smallLabelSize
                    font.weight: Font.Medium
                    color: Theme.secondary
                }
                Repeater {
                    model: view.model.idioms
                    delegate: Column {
                        required property var modelData
                        width: idiomColumn.width
                        spacing: 2
                        Text {
                            width: parent.width
                            text: parent.modelData.phrase
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: view.model.cardPhraseSize
                            font.weight: Font.DemiBold
                            color: Theme.primary
                        }
                        Text {
                            width: parent.width
                            text: parent.modelData.meaning
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: view.model.cardGlossSize
                            color: Theme.secondary
                        }
                    }
                }
            }
        }
    }
}
