import QtQuick
import QtQml.Models
import QtQuick.Controls.Basic
import Fexlo

// One mistake category: the trend, a bar per day of the period and the user's own
// sentences with the mistake marked; a sentence's menu sends feedback on its correction.
ScrollView {
    id: root

    required property CategoryPageModel page

    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    Column {
        id: content
        x: 24
        y: 24
        width: root.availableWidth - 48
        spacing: 16
        bottomPadding: 24

        Text {
            width: parent.width
            text: root.page.trendSentence
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.secondary
        }

        Column {
            width: parent.width
            spacing: 4
            Accessible.role: Accessible.Chart
            Accessible.name: root.page.chartName

            Row {
                id: bars
                objectName: "category.bars"
                width: parent.width
                height: 100
                spacing: 3
                Repeater {
                    model: root.page.bars
                    Item {
                        required property var modelData
                        width: (bars.width - bars.spacing * (root.page.bars.length - 1)) / Math.max(root.page.bars.length, 1)
                        height: bars.height
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            // A day without the mistake has no bar; a day with one shows at least a sliver.
                            height: modelData.filled ? Math.max(modelData.fraction * parent.height, 2) : 0
                            radius: 2
                            color: modelData.filled ? Theme.accent : Theme.quaternaryFill
                        }
                    }
                }
            }
            Item {
                width: parent.width
                height: first.implicitHeight
                Text {
                    id: first
                    text: root.page.firstAxisLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.secondary
                }
                Text {
                    anchors.right: parent.right
                    text: root.page.lastAxisLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.secondary
                }
            }
        }

        ProfileSectionTitle {
            topPadding: 8
            text: root.page.examplesHeading
        }

        Column {
            width: parent.width
            spacing: 0
            Repeater {
                model: root.page.examples
                Item {
                    id: example
                    required property var modelData
                    required property int index
                    width: content.width
                    height: exampleColumn.implicitHeight + 16 + 1

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        enabled: example.modelData.canSendFeedback
                        onClicked: feedbackMenu.popup()
                    }

                    Column {
                        id: exampleColumn
                        y: 8
                        width: parent.width
                        spacing: 3
                        DiffLineText {
                            width: parent.width
                            html: example.modelData.html
                        }
                        Row {
                            visible: example.modelData.confirmation.length > 0
                            spacing: 4
                            Glyph {
                                name: "checkmark.circle.fill"
                                size: 12
                                color: Theme.secondary
                            }
                            Text {
                                text: example.modelData.confirmation
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                color: Theme.secondary
                            }
                        }
                        Text {
                            visible: example.modelData.confirmation.length === 0
                            text: example.modelData.detail
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: Theme.secondary
                        }
                    }

                    Rectangle {
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        height: 1
                        color: Theme.separator
                    }

                    // A section headed "Wrong?" with one entry per verdict.
                    Menu {
                        id: feedbackMenu
                        objectName: "category.feedbackMenu"
                        MenuItem {
                            objectName: "category.feedbackHeader"
                            text: root.page.feedbackMenuTitle
                            enabled: false
                            Accessible.role: Accessible.StaticText
                            contentItem: Text {
                                leftPadding: 4
                                text: root.page.feedbackMenuTitle
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.fontCaption
                                font.weight: Font.Medium
                                color: Theme.secondary
                            }
                        }
                        Instantiator {
                            model: root.page.feedbackChoices
                            delegate: ProfileMenuItem {
                                required property var modelData
                                title: modelData.title
                                glyph: modelData.glyph
                                onTriggered: root.page.sendFeedback(example.index, modelData.verdict)
                            }
                            onObjectAdded: (index, object) => feedbackMenu.insertItem(index + 1, object)
                            onObjectRemoved: (index, object) => feedbackMenu.removeItem(object)
                        }
                    }
                }
            }
        }
    }
}
