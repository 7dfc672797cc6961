import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// The daily drill: 520 wide, as tall as its content, long texts scrolling in their boxes.
// Keys go through the view model's router; digits reach the answer field while answering.
Rectangle {
    id: view

    required property DrillViewModel model

    width: 520
    implicitWidth: 520
    implicitHeight: view.model.state === "item" ? itemState.implicitHeight : endState.implicitHeight
    color: Theme.windowBackground
    focus: true
    Keys.onPressed: event => { event.accepted = view.model.handleKey(event.key, event.modifiers) }

    // The answer field has the keys while answering; the view's router otherwise.
    function placeFocus() {
        if (view.model.state === "item" && !view.model.revealed)
            field.forceActiveFocus()
        else
            view.forceActiveFocus()
    }
    Connections {
        target: view.model
        function onChanged() { view.placeFocus() }
    }
    // The host gives the view the focus when the window opens or comes back.
    onActiveFocusChanged: if (activeFocus) placeFocus()

    // Long texts scroll inside boxes of their own, so the window stays within the screen
    // with the answer field and the buttons in it.
    readonly property real screenRoom: Screen.desktopAvailableHeight > 0 ? Screen.desktopAvailableHeight : 720
    component TextBox: Item {
        id: box
        property real maxHeight
        property alias contentHeight: flick.contentHeight
        default property alias content: flick.flickableData
        readonly property bool scrolls: flick.contentHeight > maxHeight
        width: parent.width
        height: Math.min(flick.contentHeight, maxHeight)
        Flickable {
            id: flick
            anchors.fill: parent
            contentWidth: width
            clip: box.scrolls
            boundsBehavior: Flickable.StopAtBounds
            // In the window's margin, beside the text.
            ScrollBar.vertical: ScrollBar {
                parent: box
                x: box.width + 6
                height: box.height
                policy: box.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
        }
    }

    component GradeButton: WindowButton {
        property var spec
        text: spec.title + "   " + spec.key
        prominent: spec.isDefault
        ToolTip.visible: hovered
        ToolTip.text: spec.help
        ToolTip.delay: 500
    }

    // Asking, then grading.
    Column {
        id: itemState
        visible: view.model.state === "item"
        width: parent.width

        Column {
            x: 24
            width: parent.width - 48
            topPadding: 16
            bottomPadding: 16
            spacing: 8

            Item {
                width: parent.width
                height: captionText.implicitHeight
                Text {
                    id: captionText
                    width: parent.width - progressText.implicitWidth - 12
                    text: view.model.caption
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: Theme.secondary
                }
                Text {
                    id: progressText
                    anchors.right: parent.right
                    text: view.model.progress
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.secondary
                }
            }
            Text {
                text: view.model.instruction
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.primary
            }
            TextBox {
                objectName: "drillPrompt"
                maxHeight: Math.max(80, view.screenRoom * 0.2)
                contentHeight: promptText.implicitHeight
                TextEdit {
                    id: promptText
                    width: parent.width
                    text: view.model.prompt
                    textFormat: TextEdit.PlainText
                    ColorEmoji.enabled: true
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 22
                    font.weight: Font.Medium
                    color: Theme.primary
                    activeFocusOnPress: false
                }
            }
            Item { width: 1; height: 0 }
            TextArea {
                id: field
                objectName: "drillAnswer"
                width: parent.width
                enabled: !view.model.revealed
                text: view.model.answer
                ColorEmoji.enabled: true
                onTextChanged: if (text !== view.model.answer) view.model.answer = text
                placeholderText: "Write it from memory"
                placeholderTextColor: Theme.secondary
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14
                color: Theme.primary
                Accessible.name: "Your answer"
                // One to three lines.
                implicitHeight: Math.min(Math.max(contentHeight, font.pixelSize * 1.4), font.pixelSize * 4.2) + topPadding + bottomPadding
                background: Rectangle {
                    radius: 5
                    color: Theme.windowBackground
                    border.width: 1
                    border.color: field.activeFocus ? Theme.accent : Theme.pillStroke
                    opacity: field.enabled ? 1 : 0.6
                }
                Keys.onPressed: event => { event.accepted = view.model.handleKey(event.key, event.modifiers) }
            }
        }

        // The answer revealed.
        Rectangle {
            visible: view.model.revealed
            width: parent.width
            height: visible ? reveal.implicitHeight : 0
            color: Theme.quinaryFill
            Rectangle { width: parent.width; height: 1; color: Theme.separator }
            Column {
                id: reveal
                x: 24
                width: parent.width - 48
                topPadding: 12
                bottomPadding: 12
                spacing: 8
                Accessible.role: Accessible.StaticText
                Accessible.name: view.model.verdict
                Row {
                    spacing: 6
                    Glyph {
                        name: view.model.correct ? "checkmark.circle.fill" : "arrow.uturn.backward.circle.fill"
                        size: 15
                        color: view.model.correct ? Theme.success : Theme.warning
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: view.model.verdict
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.bold: true
                        color: view.model.correct ? Theme.primary : Theme.warningText
                    }
                }
                TextBox {
                    objectName: "drillExpected"
                    maxHeight: Math.max(60, view.screenRoom * 0.16)
                    contentHeight: expectedText.implicitHeight
                    TextEdit {
                        id: expectedText
                        width: parent.width
                        // Escaped by the view model; only the emphasis is markup.
                        text: view.model.expectedAnswerText
                        textFormat: TextEdit.RichText
                        ColorEmoji.enabled: true
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 15
                        color: Theme.primary
                        activeFocusOnPress: false
                    }
                }
                TextBox {
                    objectName: "drillExplanation"
                    maxHeight: Math.max(48, view.screenRoom * 0.1)
                    contentHeight: explanationText.implicitHeight
                    Text {
                        id: explanationText
                        width: parent.width
                        text: view.model.explanation
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: Theme.secondary
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.separator }

        // The bottom bar.
        Item {
            width: parent.width
            height: 24 + Theme.controlHeight
            Row {
                visible: !view.model.revealed
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                WindowButton {
                    id: showButton
                    text: "Show Answer"
                    onClicked: view.model.showAnswer()
                }
                Item { width: parent.width - showButton.width - checkButton.width; height: 1 }
                WindowButton {
                    id: checkButton
                    text: "Check"
                    prominent: true
                    enabled: view.model.canCheck
                    onClicked: view.model.check()
                }
            }
            Row {
                visible: view.model.revealed
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    id: gradeQuestion
                    anchors.verticalCenter: parent.verticalCenter
                    text: "How well did you know it?"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.secondary
                }
                Item { width: Math.max(0, parent.width - gradeQuestion.width - grades.width - 16); height: 1 }
                Row {
                    id: grades
                    objectName: "drillGrades"
                    spacing: 8
                    Repeater {
                        model: view.model.gradeButtons
                        delegate: GradeButton {
                            required property var modelData
                            required property int index
                            spec: modelData
                            onClicked: view.model.grade(index)
                        }
                    }
                }
            }
        }
    }

    // Finished, or nothing due.
    Column {
        id: endState
        visible: view.model.state !== "item"
        width: parent.width
        topPadding: 24
        bottomPadding: 24
        spacing: 12

        Glyph {
            anchors.horizontalCenter: parent.horizontalCenter
            name: view.model.state === "finished" ? "checkmark.seal.fill" : view.model.emptySymbol
            size: view.model.state === "finished" ? 34 : 30
            color: view.model.state === "finished" ? Theme.success : Theme.secondary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.model.state === "finished" ? "Done for today" : view.model.emptyTitle
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            color: Theme.primary
        }
        Text {
            x: 24
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            text: view.model.state === "finished" ? view.model.summary : view.model.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.secondary
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            topPadding: 8
            WindowButton {
                visible: view.model.state === "finished" || view.model.canPracticeAnyway
                text: view.model.state === "finished" ? "Practice More" : "Practice Anyway"
                onClicked: view.model.practiceMore()
            }
            WindowButton {
                text: "Close"
                prominent: true
                onClicked: view.model.close()
            }
        }
    }
}
