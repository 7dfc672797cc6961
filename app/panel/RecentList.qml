import QtQuick
import QtQuick.Layouts
import Fexlo

// The newest checks under the empty input: a header with "See all", then one row per
// check with its application's icon, the fix and its age, or on hover or selection the
// row's inline actions.
ColumnLayout {
    id: list

    required property RecentListModel model

    spacing: 4
    Accessible.role: Accessible.List
    Accessible.name: model.accessibleName

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        Text {
            text: list.model.title
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            font.weight: Font.Medium
            color: Theme.secondary
        }
        Item { Layout.fillWidth: true }
        InlineAction {
            title: list.model.seeAllTitle
            keys: list.model.seeAllKeys
            Accessible.name: list.model.seeAllName
            onClicked: list.model.seeAll()
        }
    }

    Repeater {
        model: list.model.rows
        delegate: Rectangle {
            id: rowItem
            required property var modelData
            required property int index
            readonly property bool showsActions: area.containsMouse || modelData.selected
            Layout.fillWidth: true
            implicitHeight: Math.max(30, content.implicitHeight + 10)
            radius: 6
            color: modelData.selected ? Theme.quaternaryFill : "transparent"
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.accessibleName
            Accessible.selected: modelData.selected

            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onEntered: list.model.select(rowItem.index)
                onClicked: list.model.copy(rowItem.index)
            }

            RowLayout {
                id: content
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                spacing: 8
                Image {
                    source: rowItem.modelData.iconSource
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    sourceSize.width: 32
                    sourceSize.height: 32
                    smooth: true
                    Accessible.ignored: true
                }
                Text {
                    Layout.fillWidth: true
                    text: rowItem.modelData.corrected
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.fontBody
                    color: Theme.primary
                }
                Text {
                    visible: !rowItem.showsActions
                    text: rowItem.modelData.age
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCaption
                    color: Theme.secondary
                }
                InlineAction {
                    visible: rowItem.showsActions
                    title: rowItem.modelData.copyTitle
                    keys: list.model.copyKeys
                    onClicked: list.model.copy(rowItem.index)
                }
                InlineAction {
                    visible: rowItem.showsActions && list.model.retryAvailable
                    title: list.model.retryTitle
                    keys: list.model.retryKeys
                    onClicked: list.model.retry(rowItem.index)
                }
            }
        }
    }
}
