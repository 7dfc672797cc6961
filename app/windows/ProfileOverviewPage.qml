import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// The overview: current gap, how messages start, the words written most, where the
// mistakes happen, and progress. An invitation until the first check is stored.
Item {
    id: root

    required property OverviewPageModel page

    ProfileEmptyState {
        anchors.fill: parent
        visible: !root.page.hasContent
        glyph: root.page.emptyGlyph
        title: root.page.emptyTitle
        text: root.page.emptyText
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        visible: root.page.hasContent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        Column {
            id: content
            x: 24
            y: 24
            width: scroll.availableWidth - 48
            spacing: 24
            bottomPadding: 24

            // Current gap.
            Column {
                visible: root.page.gapVisible
                width: parent.width
                spacing: 8
                ProfileSectionTitle { text: root.page.gapHeading }
                Text {
                    width: parent.width
                    text: root.page.gapLabel
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                Text {
                    width: parent.width
                    text: root.page.gapSentence
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.secondary
                }
                DiffLineText {
                    visible: root.page.gapExample.length > 0
                    width: parent.width
                    topPadding: 2
                    html: root.page.gapExample
                }
            }

            // How you start your messages.
            Column {
                width: parent.width
                spacing: 8
                ProfileSectionTitle { text: root.page.startHeading }
                Text {
                    text: root.page.englishFirstLine
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.primary
                }
                ProfileShareChart {
                    width: parent.width
                    height: 110
                    days: root.page.dayShares
                    axisLabels: root.page.shareAxisLabels
                    Accessible.name: root.page.shareChartName
                }
            }

            // What you write about, and where the mistakes happen.
            Row {
                id: sideBySide
                width: parent.width
                spacing: 24
                readonly property real half: (width - spacing) / 2

                Column {
                    width: sideBySide.half
                    spacing: 8
                    ProfileSectionTitle { text: root.page.wordsHeading }
                    Text {
                        visible: root.page.words.length === 0
                        text: root.page.noWordsText
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.secondary
                    }
                    ProfileFlowWords {
                        visible: root.page.words.length > 0
                        width: parent.width
                        words: root.page.words
                    }
                }

                Column {
                    width: sideBySide.half
                    spacing: 8
                    ProfileSectionTitle { text: root.page.sourcesHeading }
                    Repeater {
                        model: root.page.sources
                        Item {
                            required property var modelData
                            width: parent.width
                            height: 20
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.key + " " + modelData.count
                            Text {
                                anchors { left: parent.left; right: bar.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                text: modelData.key
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 13
                                color: Theme.primary
                            }
                            Rectangle {
                                id: bar
                                anchors { right: count.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                width: 80
                                height: 4
                                radius: 2
                                color: Theme.quaternaryFill
                                Rectangle {
                                    width: parent.width * modelData.fraction
                                    height: parent.height
                                    radius: 2
                                    color: Theme.accent
                                }
                            }
                            Text {
                                id: count
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                width: 24
                                horizontalAlignment: Text.AlignRight
                                text: modelData.count
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: Theme.secondary
                            }
                        }
                    }
                }
            }

            // Progress.
            Column {
                width: parent.width
                spacing: 8
                ProfileSectionTitle { text: root.page.progressHeading }
                Grid {
                    columns: 2
                    columnSpacing: 28
                    rowSpacing: 6
                    Repeater {
                        model: root.page.stats
                        Row {
                            required property var modelData
                            spacing: 8
                            Text {
                                id: value
                                text: modelData.value
                                textFormat: Text.PlainText
                                font.pixelSize: 17
                                font.weight: Font.DemiBold
                                color: Theme.primary
                            }
                            Text {
                                anchors.baseline: value.baseline
                                text: modelData.label
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: Theme.secondary
                            }
                        }
                    }
                }
            }
        }
    }
}
