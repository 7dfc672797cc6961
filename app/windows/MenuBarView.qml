import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// The popover under the tray item: 320 wide, as tall as its content. Keys go through
// the view model.
Rectangle {
    id: view

    required property MenuBarViewModel model

    width: 320
    implicitWidth: 320
    implicitHeight: column.implicitHeight
    color: Theme.windowBackground
    radius: Theme.popoverRadius
    focus: true
    Keys.onPressed: event => { event.accepted = view.model.handleKey(event.key, event.modifiers) }

    component Divider: Rectangle {
        x: 14
        width: parent ? parent.width - 28 : 0
        height: 1
        color: Theme.separator
    }

    component SectionTitle: Row {
        property string title
        property string trailing
        width: parent.width
        Text {
            id: titleText
            text: parent.title
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.secondary
        }
        Item { width: parent.width - titleText.width - trailingText.width; height: 1 }
        Text {
            id: trailingText
            text: parent.trailing
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.secondary
        }
    }

    component StatRow: Item {
        property string title
        property string value
        property real bar: -1
        width: parent.width
        implicitHeight: Math.max(titleLabel.implicitHeight, valueLabel.implicitHeight)
        Text {
            id: titleLabel
            text: parent.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.primary
        }
        Text {
            id: valueLabel
            anchors.right: parent.right
            anchors.baseline: titleLabel.baseline
            width: parent.bar >= 0 ? Math.max(18, implicitWidth) : implicitWidth
            horizontalAlignment: Text.AlignRight
            text: parent.value
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.secondary
        }
        Rectangle {
            visible: parent.bar >= 0
            anchors.right: valueLabel.left
            anchors.rightMargin: 8
            y: titleLabel.y + titleLabel.baselineOffset - 8
            width: 64
            height: 4
            radius: 2
            color: Theme.quaternaryFill
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, parent.parent.bar))
                height: parent.height
                radius: 2
                color: Theme.secondary
            }
        }
    }

    component MenuRow: Rectangle {
        id: row
        property string title
        property string shortcut
        signal activated()
        width: parent.width
        implicitHeight: 24
        radius: 5
        color: hover.hovered ? Theme.accent : "transparent"
        HoverHandler { id: hover }
        TapHandler { onTapped: row.activated() }
        Text {
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: hover.hovered ? Theme.onAccent : Theme.primary
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.shortcut
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: hover.hovered ? Qt.rgba(Theme.onAccent.r, Theme.onAccent.g, Theme.onAccent.b, 0.7) : Theme.secondary
        }
    }

    Column {
        id: column
        width: parent.width

        // Header: the mark, the connection dot, the streak.
        Item {
            width: parent.width
            height: 35
            FexloMark {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                size: 15
                Accessible.name: view.model.brandName
            }
            Rectangle {
                x: 35
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                color: view.model.connectionState === "live" ? Theme.success
                     : view.model.connectionState === "offline" ? Theme.warning : Theme.secondary
                Accessible.name: view.model.connectionText
                HoverHandler { id: dotHover }
                ToolTip.visible: dotHover.hovered
                ToolTip.text: view.model.connectionText
            }
            Row {
                visible: view.model.streakText !== ""
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Glyph { name: "flame.fill"; size: 11; color: Theme.warning; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: view.model.streakText
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.secondary
                }
            }
        }
        Divider {}

        // First run: the hint.
        Column {
            visible: view.model.firstRun
            x: 14
            width: parent.width - 28
            topPadding: 9
            bottomPadding: 9
            spacing: 5
            Text {
                text: view.model.hintTitle
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            Text {
                width: parent.width
                text: view.model.hintText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.secondary
            }
        }

        // The day's sections.
        Column {
            visible: !view.model.firstRun
            width: parent.width

            Column {
                visible: view.model.gapLabel !== ""
                width: parent.width
                Column {
                    x: 14
                    width: parent.width - 28
                    topPadding: 9
                    bottomPadding: 9
                    spacing: 5
                    SectionTitle { title: "Current gap"; trailing: "last 14 days" }
                    Text {
                        text: view.model.gapLabel
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                    Flow {
                        visible: view.model.gapWrong !== "" || view.model.gapFix !== ""
                        width: parent.width
                        Text {
                            text: view.model.gapWrong
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.strikeout: true
                            color: Theme.secondary
                        }
                        Text {
                            text: "  →  "
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.secondary
                        }
                        Text {
                            text: view.model.gapFix
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.primary
                        }
                    }
                }
                Divider {}
            }

            Column {
                x: 14
                width: parent.width - 28
                topPadding: 9
                bottomPadding: 9
                spacing: 5
                StatRow { title: "English first"; value: view.model.englishFirstValue }
                Item {
                    width: parent.width
                    height: 7
                    Rectangle {
                        width: parent.width
                        height: 4
                        radius: 2
                        color: Theme.quaternaryFill
                        Rectangle {
                            width: parent.width * Math.max(0, Math.min(1, view.model.englishShare))
                            height: parent.height
                            radius: 2
                            color: Theme.success
                        }
                    }
                }
                StatRow { title: "Today's drill"; value: view.model.drillValue }
            }

            Column {
                visible: view.model.topMistakes.length > 0
                width: parent.width
                Divider {}
                Column {
                    x: 14
                    width: parent.width - 28
                    topPadding: 9
                    bottomPadding: 9
                    spacing: 5
                    SectionTitle { title: "Top mistakes"; trailing: "" }
                    Repeater {
                        model: view.model.topMistakes
                        delegate: StatRow {
                            required property var modelData
                            title: modelData.title
                            value: modelData.value
                            bar: modelData.bar
                        }
                    }
                }
            }
        }
        Divider {}

        Column {
            x: 6
            width: parent.width - 12
            topPadding: 5
            bottomPadding: 5
            Repeater {
                model: view.model.rows
                delegate: MenuRow {
                    required property var modelData
                    required property int index
                    title: modelData.title
                    shortcut: modelData.shortcut
                    onActivated: view.model.activateRow(index)
                }
            }
        }
        Divider {}
        Column {
            x: 6
            width: parent.width - 12
            topPadding: 5
            bottomPadding: 5
            MenuRow {
                title: view.model.quitTitle
                shortcut: "Ctrl+Q"
                onActivated: view.model.quit()
            }
        }
    }

    // The outline, over the fill. As the root's own border it would take the outermost
    // pixels from the fill, and its translucent colour over the window's transparent
    // background shows as a black line on a desktop without a compositor.
    Rectangle {
        anchors.fill: parent
        radius: view.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.separator
    }
}
