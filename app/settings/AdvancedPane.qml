import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// The Advanced pane: the server, AI use, working offline, the developer's address and
// user id, the local data with syncing and erasing, and the last sync's failure.
Column {
    id: pane

    required property AdvancedPaneModel model
    property bool showDeveloper: false

    width: parent ? parent.width : 472
    spacing: 16

    component Field: TextField {
        implicitHeight: 24
        // The control's default padding leaves a 13-pixel line less than 24 pixels.
        topPadding: 0
        bottomPadding: 0
        leftPadding: 6
        rightPadding: 6
        verticalAlignment: TextInput.AlignVCenter
        FocusRing { targetRadius: 5; shown: parent.activeFocus }
        font.pixelSize: 13
        color: Theme.primary
        placeholderTextColor: Theme.secondary
        background: Rectangle {
            radius: 5
            color: Theme.windowBackground
            border.width: 1
            border.color: Theme.pillStroke
        }
    }

    SettingsCard {
        title: pane.model.texts.serverCard
        footer: pane.model.texts.serverFooter
        SettingRow {
            label: pane.model.texts.status
            detail: pane.model.keyringNote
            Row {
                spacing: 8
                Row {
                    visible: pane.model.statusKind !== "checking"
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Glyph {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "circle.fill"
                        size: 10
                        color: pane.model.statusKind === "live" ? Theme.success : Theme.warning
                    }
                    Text {
                        objectName: "settings.status"
                        anchors.verticalCenter: parent.verticalCenter
                        text: pane.model.statusText
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: pane.model.statusKind === "live" ? Theme.success : Theme.warningText
                    }
                }
                FexloLoader {
                    visible: pane.model.statusKind === "checking"
                    anchors.verticalCenter: parent.verticalCenter
                    label: pane.model.statusText
                    pixelSize: 13
                }
                WindowButton {
                    anchors.verticalCenter: parent.verticalCenter
                    small: true
                    enabled: !pane.model.testing
                    text: pane.model.testText
                    onClicked: pane.model.test()
                }
            }
        }
        SettingRow {
            label: pane.model.texts.useAI
            detail: pane.model.aiDetail
            SettingsSwitch {
                objectName: "settings.useAI"
                label: pane.model.texts.useAI
                on: pane.model.aiOn
                onFlipped: value => pane.model.setAiOn(value)
            }
        }
        SettingRow {
            label: pane.model.texts.workOffline
            detail: pane.model.texts.workOfflineDetail
            last: true
            SettingsSwitch {
                objectName: "settings.workOffline"
                label: pane.model.texts.workOffline
                on: pane.model.workOffline
                onFlipped: value => pane.model.setWorkOffline(value)
            }
        }
    }

    Column {
        width: pane.width
        spacing: 8

        // The ring sits outside the Row: a positioner would place it as one more child and
        // lay itself out again for ever, the ring's size following the row's.
        Item {
            id: developerToggle
            objectName: "settings.developer"
            implicitWidth: developerRow.implicitWidth
            implicitHeight: developerRow.implicitHeight
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: pane.model.texts.developer
            Keys.onSpacePressed: pane.showDeveloper = !pane.showDeveloper
            Keys.onReturnPressed: pane.showDeveloper = !pane.showDeveloper
            Keys.onEnterPressed: pane.showDeveloper = !pane.showDeveloper
            FocusRing { targetRadius: 4 }
            Row {
                id: developerRow
                spacing: 4
                Glyph {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    size: 16
                    color: Theme.secondary
                    rotation: pane.showDeveloper ? 0 : -90
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.model.texts.developer
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.primary
                }
            }
            TapHandler { onTapped: pane.showDeveloper = !pane.showDeveloper }
        }

        SettingsCard {
            visible: pane.showDeveloper
            title: pane.model.texts.connectionCard
            SettingRow {
                label: pane.model.texts.serverURL
                Field {
                    objectName: "settings.serverURL"
                    width: 240
                    placeholderText: pane.model.baseURLPlaceholder
                    text: pane.model.baseURL
                    font.weight: Font.Medium
                    onTextEdited: pane.model.setBaseURL(text)
                    onAccepted: pane.model.test()
                }
            }
            SettingRow {
                label: pane.model.texts.userID
                last: true
                Field {
                    objectName: "settings.userID"
                    width: 140
                    text: pane.model.userID
                    font.weight: Font.Medium
                    onTextEdited: pane.model.setUserID(text)
                    onAccepted: pane.model.test()
                }
            }
        }
    }

    SettingsCard {
        title: pane.model.texts.dataCard
        footer: pane.model.eraseMessage
        SettingRow {
            label: pane.model.texts.saved
            Text {
                text: pane.model.savedText
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.secondary
            }
        }
        SettingRow {
            label: pane.model.texts.waiting
            Row {
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.model.waitingText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.secondary
                }
                WindowButton {
                    visible: pane.model.syncAvailable
                    anchors.verticalCenter: parent.verticalCenter
                    small: true
                    enabled: pane.model.syncEnabled
                    text: pane.model.syncText
                    onClicked: pane.model.sync()
                }
            }
        }
        SettingRow {
            label: pane.model.texts.erase
            detail: pane.model.texts.eraseDetail
            last: true
            WindowButton {
                id: eraseButton
                objectName: "settings.erase"
                small: true
                destructive: true
                text: pane.model.texts.eraseButton
                onClicked: confirmErase.open()
            }
        }
    }

    Row {
        visible: pane.model.syncWarning.length > 0
        width: pane.width
        spacing: 6
        Glyph {
            name: "exclamationmark.triangle"
            size: 13
            color: Theme.secondary
        }
        Text {
            width: parent.width - 19
            text: pane.model.syncWarning
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.secondary
        }
    }

    // The confirmation takes the keys while it is up: Tab moves between its buttons,
    // Cancel has the focus first (Return on it erases nothing), Escape cancels. Closed, it
    // gives the keys back to the item that had them, "Erase…" with its ring when Tab had
    // reached it.
    Popup {
        id: confirmErase
        objectName: "settings.eraseConfirmation"
        property Item before: null
        property bool fromKeys: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onAboutToShow: {
            before = pane.Window.activeFocusItem
            fromKeys = eraseButton.activeFocus
        }
        onOpened: cancelErase.forceActiveFocus(Qt.TabFocusReason)
        onClosed: {
            if (fromKeys)
                eraseButton.forceActiveFocus(Qt.TabFocusReason)
            else if (before)
                before.forceActiveFocus()
            before = null
        }
        x: (pane.width - width) / 2
        y: Math.max(0, pane.height - height - 60)
        width: 340
        modal: true
        padding: 20
        background: Rectangle {
            radius: 12
            color: Theme.windowBackground
            border.width: 0.5
            border.color: Theme.cardStroke
        }
        contentItem: Column {
            spacing: 12
            Text {
                width: confirmErase.availableWidth
                text: pane.model.texts.eraseTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            Text {
                width: confirmErase.availableWidth
                text: pane.model.texts.eraseMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.secondary
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                WindowButton {
                    id: cancelErase
                    objectName: "settings.eraseCancel"
                    text: pane.model.texts.cancel
                    onClicked: confirmErase.close()
                }
                WindowButton {
                    objectName: "settings.eraseConfirm"
                    prominent: true
                    destructive: true
                    text: pane.model.texts.eraseConfirm
                    onClicked: {
                        confirmErase.close()
                        pane.model.erase()
                    }
                }
            }
        }
    }
}
