import QtQuick
import QtQuick.Window
import Fexlo

// The AI-consent window: 480 wide, as tall as its text. Its first child is the content.
Window {
    id: window

    required property ConsentViewModel model

    title: model.windowTitle
    width: 480
    height: content.implicitHeight
    minimumWidth: 480
    maximumWidth: 480
    minimumHeight: content.implicitHeight
    maximumHeight: content.implicitHeight
    color: Theme.windowBackground

    Item {
        id: content
        width: window.width
        implicitHeight: column.implicitHeight
        focus: true
        Keys.onPressed: event => { event.accepted = window.model.handleKey(event.key, event.modifiers) }

        Column {
            id: column
            width: parent.width

            // The consent text.
            Column {
                x: 36
                width: parent.width - 72
                topPadding: 34
                bottomPadding: 24
                spacing: 16

                Column {
                    width: parent.width
                    spacing: 8
                    Text {
                        width: parent.width
                        text: window.model.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontLarge
                        font.bold: true
                        color: Theme.primary
                    }
                    Text {
                        width: parent.width
                        text: window.model.lead
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontBody
                        color: Theme.secondary
                    }
                }

                Column {
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: window.model.services
                        delegate: Column {
                            required property var modelData
                            width: parent.width
                            spacing: 2
                            Text {
                                width: parent.width
                                text: modelData.name
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: Theme.fontBody
                                font.bold: true
                                color: Theme.primary
                            }
                            Text {
                                width: parent.width
                                text: modelData.gets
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: Theme.fontCaption
                                color: Theme.secondary
                            }
                        }
                    }
                }

                Column {
                    width: parent.width
                    spacing: 4
                    Repeater {
                        model: window.model.footnotes
                        delegate: Text {
                            required property string modelData
                            width: parent.width
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontCaption
                            color: Theme.secondary
                        }
                    }
                    Text {
                        width: parent.width
                        // Built from a fixed address; nothing from the user or the service.
                        text: window.model.privacyLink
                        textFormat: Text.StyledText
                        linkColor: Theme.primary
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontCaption
                        color: Theme.secondary
                        onLinkActivated: link => window.model.openLink(link)
                        HoverHandler {
                            cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.separator
            }

            Item {
                width: parent.width
                implicitHeight: buttons.implicitHeight + 24
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    WindowButton {
                        text: window.model.notNowText
                        onClicked: window.model.notNow()
                    }
                    WindowButton {
                        prominent: true
                        text: window.model.agreeText
                        onClicked: window.model.agree()
                    }
                }
            }
        }
    }
}
