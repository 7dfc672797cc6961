import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Fexlo

// The actions list over the result: a search field and the actions that match it. The
// arrows move the selection, Return runs it, Escape or Ctrl+K closes the list.
Rectangle {
    id: menu
    objectName: "actions.menu"

    required property PanelViewModel panel

    ActionsMenuModel {
        id: menuState
        panel: menu.panel
    }

    implicitWidth: 280
    // Comes in from the bottom-trailing corner.
    transformOrigin: Item.BottomRight
    ParallelAnimation {
        running: true
        NumberAnimation { target: menu; property: "scale"; from: 0.98; to: 1; duration: 180; easing.type: Easing.OutQuad }
        NumberAnimation { target: menu; property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutQuad }
    }
    implicitHeight: menuState.menuHeight
    radius: 8
    color: Theme.floatingBackground
    border.color: Theme.floatingStroke
    border.width: 0.5
    Accessible.role: Accessible.PopupMenu
    Accessible.name: "Actions"

    SoftShadow { radius: menu.radius }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            spacing: 10
            Glyph { name: "magnifyingglass"; size: 12; color: Theme.secondary }
            TextField {
                id: search
                objectName: "actions.search"
                Layout.fillWidth: true
                placeholderText: menuState.placeholder
                placeholderTextColor: Theme.secondary
                font.pixelSize: Theme.fontBody
                color: Theme.primary
                background: null
                focus: true
                Accessible.name: menuState.placeholder
                onTextChanged: menuState.query = text
                Component.onCompleted: forceActiveFocus()
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Down) {
                        menuState.moveDown()
                    } else if (event.key === Qt.Key_Up) {
                        menuState.moveUp()
                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        menuState.activate()
                    } else if (event.key === Qt.Key_Escape) {
                        menuState.close()
                    } else if (event.key === Qt.Key_K && (event.modifiers & Qt.ControlModifier)) {
                        menuState.close()
                    } else {
                        return
                    }
                    event.accepted = true
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
            opacity: 0.5
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 6
            spacing: 0

            Text {
                visible: menuState.empty
                Layout.fillWidth: true
                Layout.minimumHeight: 30
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: menuState.emptyText
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSmall
                color: Theme.secondary
            }

            Repeater {
                model: menuState.shown
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    readonly property bool selected: menuState.index === modelData.row
                    Layout.fillWidth: true
                    implicitHeight: 30
                    radius: 6
                    color: selected ? Theme.selectionFill : "transparent"
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: modelData.title
                    Accessible.description: modelData.help
                    ToolTip.visible: rowArea.containsMouse && modelData.help.length > 0
                    ToolTip.text: modelData.help

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 8
                        Item {
                            Layout.preferredWidth: 16
                            implicitHeight: 14
                            Glyph {
                                anchors.centerIn: parent
                                name: row.modelData.symbol
                                size: 14
                                color: row.selected && row.modelData.enabled ? Theme.primary : Theme.secondary
                            }
                        }
                        Text {
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontBody
                            // A dimmed row keeps its tooltip, so it is drawn in the
                            // secondary colour rather than faded past reading.
                            color: !row.modelData.enabled ? Theme.secondary
                                 : row.modelData.destructive ? Theme.destructive : Theme.primary
                        }
                        Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                        Item {
                            Layout.preferredWidth: 64
                            implicitHeight: caps.implicitHeight
                            Keycaps { id: caps; anchors.right: parent.right; keys: row.modelData.keys }
                        }
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: menuState.hover(row.modelData.row)
                        onClicked: menuState.click(row.modelData.row)
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
