import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import Fexlo

// The fix-mode panel: header row, phase content, bottom strip, and the actions list over
// them. Every rule comes from the panel's view models; keys go through the window's key
// router, not through this view.
Rectangle {
    id: root

    required property PanelViewModel panel
    required property ResultViewModel result
    required property PanelInputModel input
    required property BottomBarModel bar
    required property StatusLineModel status
    required property RecentListModel recent
    // The live fix/translate switch; without it the switch shows fix mode only.
    property ModeSwitchModel modes: null
    // Set while the window is rendered once before its first showing: every phase's content
    // is made and drawn then, so that the first opening finds their types and glyphs ready.
    property bool warmingUp: false

    implicitWidth: Theme.panelWidth
    implicitHeight: panel.fixedHeight > 0 ? panel.fixedHeight : column.implicitHeight
    height: implicitHeight
    radius: Theme.panelRadius
    color: Theme.windowBackground
    border.color: Theme.separator
    border.width: 1
    clip: true

    // The panel moves when dragged by its background (anywhere no control takes the press).
    MouseArea {
        property point pressedAt
        property point windowAt
        anchors.fill: parent
        onPressed: (mouse) => {
            pressedAt = mapToGlobal(mouse.x, mouse.y)
            windowAt = Qt.point(root.Window.window.x, root.Window.window.y)
        }
        onPositionChanged: (mouse) => {
            const now = mapToGlobal(mouse.x, mouse.y)
            root.Window.window.x = windowAt.x + now.x - pressedAt.x
            root.Window.window.y = windowAt.y + now.y - pressedAt.y
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        // Header row: the mark, the one input editor, the mode badge and the mode switch.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            Layout.bottomMargin: 12
            spacing: 10

            Item {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 4
                FexloMark { anchors.centerIn: parent; size: 15; color: Theme.secondary; Accessible.ignored: true }
            }

            TextArea {
                id: editor
                Layout.fillWidth: true
                // At most five whole lines (measured as laid out: a line with an emoji is
                // taller than the font's own line); the rest is clipped at a line's edge.
                Layout.maximumHeight: (lineCount > 0 ? contentHeight / lineCount : metrics.height) * 5
                                      + topPadding + bottomPadding
                clip: true
                padding: 0
                topPadding: 2
                bottomPadding: 2
                background: null
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pixelSize: Theme.fontInput
                ColorEmoji.enabled: true
                color: Theme.primary
                placeholderText: root.input.placeholder
                placeholderTextColor: Theme.secondary
                selectionColor: Theme.selectionFill
                selectedTextColor: Theme.primary
                enabled: root.input.editorEnabled
                opacity: enabled ? 1 : 0.5
                // One way each: the model's text is shown when it changes, and the user's
                // edits go to the model; a text set from the model is not an edit (the
                // editor may rewrite its line breaks, and the model's change signal is
                // shared by every property, so a plain binding would loop).
                property bool showingModelText: false
                function showModelText() {
                    if (text === root.input.editorText)
                        return
                    showingModelText = true
                    text = root.input.editorText
                    showingModelText = false
                }
                Component.onCompleted: showModelText()
                Connections {
                    target: root.input
                    function onChanged() { editor.showModelText() }
                }
                onTextChanged: if (!showingModelText) root.input.editText(text)
                Accessible.name: root.input.editorAccessibleName
                // The header holds a long text cut; select-all takes the whole of it.
                Keys.onPressed: (event) => {
                    if (event.matches(StandardKey.SelectAll) && root.input.editorCut) {
                        root.input.showWholeText()
                        editor.selectAll()
                        event.accepted = true
                    }
                }
                FontMetrics { id: metrics; font: editor.font }
            }

            ModeBadge {
                visible: root.input.modeBadge.length > 0
                text: root.input.modeBadge
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
            }

            ModeSwitch {
                segments: root.modes ? root.modes.segments : root.input.modeSegments
                accessibleName: root.input.modeSwitchName
                tooltip: root.modes ? root.modes.tooltip : ""
                Layout.alignment: Qt.AlignTop
                onPicked: (index) => { if (root.modes) root.modes.pick(index) }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }

        // Phase content: scrolls while the panel has its fixed height.
        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: root.panel.scrollable
            Layout.preferredHeight: root.panel.scrollable ? -1 : phaseContent.implicitHeight + 30
            contentWidth: availableWidth
            ScrollBar.vertical.policy: root.panel.scrollable ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff

            Item {
                width: scroller.availableWidth
                implicitHeight: phaseContent.implicitHeight + 30

                // One slot per phase; only the phase's own shows. The result is made while
                // the answer streams, a little at a time, so that the answer's end only has
                // to show it.
                Item {
                    id: phaseContent
                    readonly property string phase: root.panel.phase
                    readonly property Item shown: {
                        switch (phase) {
                        case "input": return inputSlot
                        case "reading":
                        case "streaming": return streamingSlot
                        case "done": return root.result.hasResult ? resultSlot : null
                        default: return failedSlot
                        }
                    }
                    x: 16
                    y: 14
                    width: parent.width - 32
                    implicitHeight: shown ? shown.implicitHeight : 0

                    // The answer's end cross-fades, ease-out over 180 ms: the streaming view
                    // (holding its last look) fades out under the result fading in, so every
                    // frame shows the answer. Every other change shows at once.
                    property Item wasShown: null
                    onShownChanged: {
                        if (shown === resultSlot && wasShown === streamingSlot && !root.warmingUp)
                            answerEnd.begin()
                        else
                            answerEnd.settle()
                        wasShown = shown
                    }
                    Component.onCompleted: wasShown = shown
                    AnswerFade {
                        id: answerEnd
                        onScreen: root.Window.window !== null && root.Window.window.visible
                    }

                    Loader {
                        id: inputSlot
                        width: parent.width
                        active: root.warmingUp || phaseContent.shown === this
                        visible: root.warmingUp || phaseContent.shown === this
                        sourceComponent: inputContent
                    }
                    Loader {
                        id: streamingSlot
                        objectName: "phase.streaming"
                        // Also while the change of phase is being handled, before the fade
                        // starts: the view is kept, not made again.
                        readonly property bool leaving: phaseContent.shown !== this
                                                        && (answerEnd.running || phaseContent.wasShown === this)
                        width: parent.width
                        active: root.warmingUp || phaseContent.shown === this || leaving
                        visible: root.warmingUp || phaseContent.shown === this || leaving
                        opacity: leaving ? 1 - answerEnd.progress : 1
                        sourceComponent: streamingContent
                    }
                    Loader {
                        id: resultSlot
                        objectName: "phase.result"
                        width: parent.width
                        active: root.warmingUp || phaseContent.phase === "streaming" || phaseContent.phase === "done"
                        // Made in the background until it is needed, then finished at once;
                        // not before the answer streams, so the panel's first frame comes first.
                        asynchronous: phaseContent.phase === "streaming"
                        visible: root.warmingUp || phaseContent.shown === this
                        opacity: answerEnd.progress
                        sourceComponent: resultContent
                    }
                    Loader {
                        id: failedSlot
                        width: parent.width
                        active: root.warmingUp || phaseContent.shown === this
                        visible: root.warmingUp || phaseContent.shown === this
                        sourceComponent: failedContent
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: !root.panel.scrollable
            Layout.fillWidth: true
        }

        // Bottom strip.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Theme.bottomBarHeight
            color: Theme.quinaryFill
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.separator
            }
            BottomBar {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                model: root.bar
                status: root.status
            }
        }
    }

    // The feedback card, under the actions list, above the bottom strip at the trailing edge.
    Loader {
        active: root.panel.feedbackVisible
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 10
        anchors.bottomMargin: 50
        sourceComponent: FeedbackCard { panel: root.panel }
    }

    // The actions list, above the bottom strip at the trailing edge.
    Loader {
        active: root.panel.actionsVisible
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 10
        anchors.bottomMargin: 50
        sourceComponent: ActionsMenu { panel: root.panel }
    }

    Component {
        id: inputContent
        ColumnLayout {
            spacing: 8
            InputContent { model: root.input; Layout.fillWidth: true }
            RecentList {
                visible: root.recent.shown
                model: root.recent
                Layout.fillWidth: true
            }
        }
    }

    Component {
        id: streamingContent
        StreamingView { model: root.input }
    }

    Component {
        id: resultContent
        ColumnLayout {
            spacing: 10
            RetryView { id: retryView; result: root.result; Layout.fillWidth: true }
            ResultView { visible: !retryView.active; model: root.result; Layout.fillWidth: true }
            StatusRow { model: root.status; singleLine: false; Layout.fillWidth: true }
        }
    }

    Component {
        id: failedContent
        FailureView { model: root.input }
    }

    // The keyboard focus follows the phase: into the editor while typing.
    function placeFocus() {
        // Hidden while the panel shows translate mode: the focus is the other layout's.
        if (!root.visible)
            return
        if (root.panel.fieldFocused)
            editor.forceActiveFocus()
        else
            root.forceActiveFocus()
    }
    Connections {
        target: root.panel
        function onFieldFocusedChanged() { root.placeFocus() }
    }
    Component.onCompleted: placeFocus()
    // Back from translate mode: the focus returns to the editor.
    onVisibleChanged: if (visible) placeFocus()
}
