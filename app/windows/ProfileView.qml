import QtQuick
import Fexlo

// The profile window: the sidebar of pages on the left, the page shown on the right with
// its title and the period picker above it. The window sizes the view.
Rectangle {
    id: view

    required property ProfileViewModel model

    color: Theme.windowBackground

    Rectangle {
        id: sidebar
        objectName: "profile.sidebar"
        // Starts at 220; the divider drags it wider, or narrower down to 200, while the
        // page keeps room of its own.
        width: 220
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        color: Theme.subtleFill

        Flickable {
            anchors.fill: parent
            anchors.margins: 10
            contentHeight: rows.implicitHeight
            clip: true

            Column {
                id: rows
                width: parent.width
                spacing: 2

                Repeater {
                    model: view.model.pageRows
                    ProfileSidebarRow {
                        required property var modelData
                        width: rows.width
                        title: modelData.title
                        glyph: modelData.glyph
                        badge: modelData.badge
                        selected: view.model.selectedTag === modelData.tag
                        onClicked: view.model.select(modelData.tag)
                    }
                }

                Text {
                    topPadding: 14
                    bottomPadding: 4
                    leftPadding: 8
                    text: view.model.sectionTitle
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCaption
                    font.bold: true
                    color: Theme.secondary
                }

                Text {
                    visible: text.length > 0
                    leftPadding: 8
                    text: view.model.noMistakesText
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontBody
                    color: Theme.secondary
                }

                Repeater {
                    model: view.model.categoryRows
                    ProfileSidebarRow {
                        required property var modelData
                        width: rows.width
                        title: modelData.title
                        badge: modelData.badge
                        selected: view.model.selectedTag === modelData.tag
                        onClicked: view.model.select(modelData.tag)
                    }
                }
            }
        }
    }

    Rectangle {
        id: divider
        width: 1
        anchors { top: parent.top; bottom: parent.bottom; left: sidebar.right }
        color: Theme.separator

        MouseArea {
            objectName: "profile.divider"
            width: 7
            height: parent.height
            x: -3
            cursorShape: Qt.SplitHCursor
            preventStealing: true
            property real pressedAt: 0
            property real startWidth: 0
            onPressed: mouse => {
                pressedAt = mapToItem(view, mouse.x, 0).x
                startWidth = sidebar.width
            }
            onPositionChanged: mouse => {
                const moved = mapToItem(view, mouse.x, 0).x - pressedAt
                sidebar.width = Math.max(200, Math.min(startWidth + moved, view.width - 400))
            }
        }
    }

    Item {
        id: detail
        anchors { top: parent.top; bottom: parent.bottom; left: divider.right; right: parent.right }

        Item {
            id: toolbar
            height: 44
            anchors { top: parent.top; left: parent.left; right: parent.right }

            Text {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                text: view.model.pageTitle
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontLarge
                font.bold: true
                color: Theme.primary
            }

            ProfilePeriodPicker {
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                label: view.model.periodLabel
                choices: view.model.periodChoices
                value: view.model.windowDays
                onPicked: days => { view.model.windowDays = days }
            }
        }

        Loader {
            anchors { top: toolbar.bottom; bottom: parent.bottom; left: parent.left; right: parent.right }
            sourceComponent: {
                switch (view.model.pageKind) {
                case "today": return todayPage
                case "chunks": return chunkPage
                case "category": return categoryPage
                case "noCategory": return noCategory
                default: return overviewPage
                }
            }
        }
    }

    Component { id: todayPage; ProfileTodayPage { page: view.model.today } }
    Component { id: overviewPage; ProfileOverviewPage { page: view.model.overview } }
    Component { id: chunkPage; ProfileChunkBankPage { page: view.model.chunkBank } }
    Component { id: categoryPage; ProfileCategoryPage { page: view.model.category } }
    Component {
        id: noCategory
        ProfileEmptyState { glyph: view.model.noCategoryGlyph; title: view.model.noCategoryTitle }
    }
}
