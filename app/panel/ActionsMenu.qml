import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Fexlo

// The actions list over the result: a search field and the actions that match it.
Rectangle {
    id: menu

    required property PanelViewModel panel
    property var shown: panel.searchActions(search.text)

    implicitWidth: 280
    implicitHeight: column.implicitHeight + 12
    radius: Theme.cardRadius
    color: Theme.windowBackground
    border.color: Theme.separator
    border.width: 0.5

    Connections {
        target: menu.panel
        function onActionsChanged() { menu.shown = menu.panel.searchActions(search.text) }
    }

    ColumnLayout {
        id: column
        x: 6
        y: 6
        width: menu.width - 12
        spacing: 2

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 4
            spacing: 6
            Glyph { name: "magnifyingglass"; size: Theme.fontBody; color: Theme.secondary }
            TextField {
                id: search
                Layout.fillWidth: true
                placeholderText: menu.panel.searchPlaceholder
                font.pixelSize: Theme.fontBody
                color: Theme.primary
                background: null
                focus: true
                onTextChanged: menu.shown = menu.panel.searchActions(text)
                Keys.onEscapePressed: menu.panel.closeActions()
            }
        }

        Repeater {
            model: menu.shown
            delegate: Rectangle {
                id: row
                required property var modelData
                Layout.fillWidth: true
                implicitHeight: Theme.controlHeight
                radius: 6
                color: rowArea.containsMouse && modelData.enabled ? Theme.selectionFill : "transparent"
                opacity: modelData.enabled ? 1 : 0.45
                Accessible.role: Accessible.MenuItem
                Accessible.name: modelData.title

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 8
                    Glyph { name: row.modelData.symbol; size: Theme.fontBody; color: Theme.secondary }
                    Text {
                        Layout.fillWidth: true
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontBody
                        color: Theme.primary
                        elide: Text.ElideRight
                    }
                    Keycaps { keys: row.modelData.keys }
                }
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: menu.panel.runAction(row.modelData.id)
                }
            }
        }
    }
}
