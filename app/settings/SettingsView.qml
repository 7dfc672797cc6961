import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// The settings window's view, 720 × 520: the sidebar of panes and the current pane's
// page. Tab moves through the sidebar and the pane's controls; the keys they leave go
// through the view model (Ctrl+1 to Ctrl+4, then the pane's recorders).
Rectangle {
    id: view

    required property SettingsViewModel model

    implicitWidth: 720
    implicitHeight: 520
    width: 720
    height: 520
    color: Theme.windowBackground
    focus: true
    Keys.onPressed: event => { event.accepted = view.model.handleKey(event.key, event.modifiers) }
    FocusHome { home: view }

    // The page scrolls to show the control that has the keys: when Tab reaches it, and
    // when it moves (names added above a field push it down the page).
    function keepFocusInView() {
        const item = view.Window.activeFocusItem
        let inPage = item
        while (inPage && inPage !== page.contentItem)
            inPage = inPage.parent
        if (!item || !inPage)
            return
        const shown = item.mapToItem(page.contentItem, 0, 0, item.width, item.height)
        const margin = 12
        if (shown.y - margin < page.contentY)
            page.contentY = Math.max(0, shown.y - margin)
        else if (shown.y + shown.height + margin > page.contentY + page.height)
            page.contentY = Math.min(Math.max(0, page.contentHeight - page.height),
                                     shown.y + shown.height + margin - page.height)
    }
    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() { view.keepFocusInView() }
    }

    Row {
        anchors.fill: parent

        // The sidebar.
        Rectangle {
            width: 200
            height: parent.height
            color: Theme.subtleFill

            Column {
                id: sidebarTop
                x: 12
                y: 16
                width: parent.width - 24
                spacing: 2

                Item {
                    width: parent.width
                    height: 18 + 16
                    FexloMark {
                        x: 12
                        size: 18
                        Accessible.name: view.model.brandName
                    }
                }
                Item {
                    width: parent.width
                    height: settingsLabel.implicitHeight + 4
                    MonoLabel {
                        id: settingsLabel
                        x: 12
                        text: view.model.sidebarTitle
                    }
                }
                Repeater {
                    model: view.model.panes
                    delegate: SidebarRow {
                        required property var modelData
                        required property int index
                        raw: modelData.raw
                        title: modelData.title
                        icon: modelData.icon
                        selected: modelData.selected
                        onChosen: view.model.choose(index)
                    }
                }
            }

            Column {
                x: 16
                width: parent.width - 32
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                spacing: 4
                TessoltFooter {
                    showSupport: true
                    showCopyright: true
                }
                MonoLabel { text: view.model.versionText }
            }
        }

        Rectangle {
            width: 1
            height: parent.height
            color: Theme.separator
        }

        // The page of the current pane.
        Flickable {
            id: page
            objectName: "settings.page"
            width: parent.width - 201
            height: parent.height
            clip: true
            contentWidth: width
            contentHeight: pageColumn.implicitHeight + 48
            // The page's layout settles over the frame's polish: look once it has.
            onContentHeightChanged: Qt.callLater(view.keepFocusInView)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Column {
                id: pageColumn
                x: 24
                y: 24
                width: page.width - 48
                spacing: 16

                Text {
                    objectName: "settings.page.title"
                    text: view.model.pageTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }

                Loader {
                    id: paneLoader
                    width: parent.width

                    readonly property var files: ({general: "GeneralPane", learning: "LearningPane",
                                                   profile: "ProfilePane", advanced: "AdvancedPane"})
                    // Each pane's view is made afresh with its new view model.
                    function reload() {
                        page.contentY = 0
                        setSource("qrc:/Fexlo/settings/" + files[view.model.currentRaw] + ".qml",
                                  {model: view.model.paneModel})
                    }
                    Component.onCompleted: reload()
                    Connections {
                        target: view.model
                        function onChanged() {
                            if (!paneLoader.item || paneLoader.item.model !== view.model.paneModel)
                                paneLoader.reload()
                        }
                    }
                }
            }
        }
    }
}
