import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Fexlo

// The fix-mode panel: header row, phase content, bottom strip, with the overlays and the
// keyboard layers of each phase. All rules come from the panel's view model.
Rectangle {
    id: root

    required property PanelViewModel panel
    required property ResultViewModel result

    implicitWidth: Theme.panelWidth
    implicitHeight: panel.fixedHeight > 0 ? panel.fixedHeight : column.implicitHeight
    height: implicitHeight
    radius: Theme.panelRadius
    color: Theme.windowBackground
    border.color: Theme.separator
    border.width: 1
    clip: true

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        // Header row.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            Layout.bottomMargin: 12
            spacing: 10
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
            enabled: true
            ScrollBar.vertical.policy: root.panel.scrollable ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff

            Item {
                width: scroller.availableWidth
                implicitHeight: phaseContent.implicitHeight + 30

                Loader {
                    id: phaseContent
                    x: 16
                    y: 14
                    width: parent.width - 32
                    sourceComponent: root.panel.phase === "done" ? resultContent
                                   : root.panel.phase === "failed" ? failedContent
                                   : null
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
        }
    }

    Component {
        id: resultContent
        ResultView {
            model: root.result
        }
    }

    Component {
        id: failedContent
        Text {
            text: root.panel.failure
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontBody
            color: Theme.primary
        }
    }

    // Command-Return while the selection is read or the fix streams: finish when ready.
    Shortcut {
        enabled: root.panel.finishWhenReadyActive
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: root.panel.finishWhenReady()
    }
}
