import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Fexlo

// The translate layout of the panel: the field with the mode switch, the explanation or
// the result, and the bar of each phase. Keys go through the window's key router.
Rectangle {
    id: root

    required property TranslatePanelModel model

    implicitWidth: Theme.panelWidth
    implicitHeight: model.fixedHeight > 0 ? model.fixedHeight : column.implicitHeight
    height: implicitHeight
    radius: Theme.panelRadius
    color: Theme.windowBackground
    border.color: Theme.separator
    border.width: 1
    clip: true

    // The panel moves when dragged by its background.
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

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            Layout.bottomMargin: 12
            spacing: 10

            Glyph {
                name: "character.bubble"
                size: 14
                color: Theme.secondary
                Layout.preferredWidth: 18
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 3
            }

            TextArea {
                id: field
                objectName: "translate.field"
                Layout.fillWidth: true
                Layout.maximumHeight: metrics.height * 5 + topPadding + bottomPadding
                padding: 0
                topPadding: 2
                bottomPadding: 2
                background: null
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pixelSize: Theme.fontInput
                ColorEmoji.enabled: true
                color: Theme.primary
                placeholderText: root.model.placeholder
                placeholderTextColor: Theme.secondary
                selectionColor: Theme.selectionFill
                selectedTextColor: Theme.primary
                Accessible.name: root.model.fieldAccessibleName
                // One way each, as in the fix layout: the model's text is shown when it
                // changes, and only the user's edits go back.
                property bool showingModelText: false
                function showModelText() {
                    if (text === root.model.fieldText)
                        return
                    showingModelText = true
                    text = root.model.fieldText
                    // A field that opens with text kept from before (or read from the
                    // selection) takes new typing after it, not in front of it.
                    cursorPosition = length
                    showingModelText = false
                }
                Component.onCompleted: showModelText()
                Connections {
                    target: root.model
                    function onChanged() { field.showModelText() }
                }
                onTextChanged: if (!showingModelText) root.model.editText(text)
                onActiveFocusChanged: root.model.setFieldFocused(activeFocus)
                FontMetrics { id: metrics; font: field.font }
            }

            ModeSwitch {
                segments: root.model.modes.segments
                accessibleName: root.model.modes.accessibleName
                tooltip: root.model.modes.tooltip
                Layout.alignment: Qt.AlignTop
                onPicked: (index) => root.model.modes.pick(index)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }

        // Idle: what translate mode does.
        Text {
            visible: root.model.phase === "idle"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            text: root.model.explanation
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontBody
            color: Theme.secondary
        }

        ScrollView {
            id: scroller
            visible: root.model.phase !== "idle"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            Item {
                width: scroller.availableWidth
                implicitHeight: resultView.implicitHeight + 30
                TranslateResultView {
                    id: resultView
                    x: 16
                    y: 14
                    width: parent.width - 32
                    model: root.model.result
                }
            }
        }

        Item {
            Layout.fillHeight: root.model.phase === "idle"
            Layout.fillWidth: true
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Theme.bottomBarHeight
            color: Theme.quinaryFill
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.separator
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                spacing: 8

                Text {
                    visible: root.model.barNote.length > 0
                    text: root.model.barNote
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontSmall
                    color: Theme.secondary
                }

                ActionChip {
                    readonly property bool shown: root.model.leadingChip.id !== undefined
                    visible: shown
                    title: shown ? root.model.leadingChip.title : ""
                    keys: shown ? root.model.leadingChip.keys : []
                    prominent: shown && root.model.leadingChip.prominent
                    accent: shown && root.model.leadingChip.accent
                    symbol: shown ? root.model.leadingChip.symbol : ""
                    onClicked: root.model.press(root.model.leadingChip.id)
                }

                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                }

                ActionChip {
                    title: root.model.trailingChip.title
                    keys: root.model.trailingChip.keys
                    prominent: root.model.trailingChip.prominent
                    accent: root.model.trailingChip.accent
                    symbol: root.model.trailingChip.symbol
                    fillOpacity: root.model.trailingChip.opacity
                    onClicked: root.model.press(root.model.trailingChip.id)
                }
            }
        }
    }

    // The field has the keyboard focus as soon as the layout shows, and whenever the
    // panel takes the focus.
    Component.onCompleted: field.forceActiveFocus()
    Connections {
        target: root.Window.window
        function onActiveChanged() {
            if (root.Window.window && root.Window.window.active)
                field.forceActiveFocus()
        }
    }
}
