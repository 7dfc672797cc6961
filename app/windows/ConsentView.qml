import QtQuick
import Fexlo

// The AI-consent view: 480 wide, as tall as its text. Return goes through the view
// model's router.
Rectangle {
    id: view

    required property ConsentViewModel model

    width: 480
    implicitWidth: 480
    implicitHeight: content.implicitHeight
    color: Theme.windowBackground
    focus: true
    Keys.onPressed: event => { event.accepted = view.model.handleKey(event.key, event.modifiers) }
    // The sheet opens with the keys and their ring on "Agree and Continue", as an
    // onboarding step opens on its first control; once the window has given the view its
    // focus, which it does after making the view.
    Component.onCompleted: Qt.callLater(() => agreeButton.forceActiveFocus(Qt.TabFocusReason))

    Item {
        id: content
        width: view.width
        implicitHeight: column.implicitHeight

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
                        text: view.model.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontLarge
                        font.bold: true
                        color: Theme.primary
                    }
                    Text {
                        width: parent.width
                        text: view.model.lead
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
                        model: view.model.services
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
                        model: view.model.footnotes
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
                        // As wide as the link, which its focus ring then hugs.
                        width: Math.min(implicitWidth, parent.width)
                        // Built from a fixed address; nothing from the user or the service.
                        text: view.model.privacyLink
                        textFormat: Text.StyledText
                        linkColor: Theme.primary
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontCaption
                        color: Theme.secondary
                        onLinkActivated: link => view.model.openLink(link)
                        // The link is a Tab stop too: Space and Return open it.
                        objectName: "consent.privacy"
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Link
                        Accessible.name: "Privacy policy"
                        Keys.onSpacePressed: view.model.openPrivacyPolicy()
                        Keys.onReturnPressed: view.model.openPrivacyPolicy()
                        Keys.onEnterPressed: view.model.openPrivacyPolicy()
                        FocusRing { targetRadius: 2 }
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
                        text: view.model.notNowText
                        onClicked: view.model.notNow()
                    }
                    WindowButton {
                        id: agreeButton
                        prominent: true
                        text: view.model.agreeText
                        onClicked: view.model.agree()
                    }
                }
            }
        }
    }
}
