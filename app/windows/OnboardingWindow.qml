import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import Fexlo

// The first-run window: 480 wide, as tall as the current step. Its first child is the
// content; every key goes through the view model's router.
Window {
    id: window

    required property OnboardingViewModel model

    title: model.windowTitle
    width: 480
    height: content.implicitHeight
    minimumWidth: 480
    maximumWidth: 480
    minimumHeight: content.implicitHeight
    maximumHeight: content.implicitHeight
    color: Theme.windowBackground

    component Title: Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 20
        font.bold: true
        color: Theme.primary
    }
    component BodyText: Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBody
        color: Theme.primary
        opacity: 0.85
    }
    component Note: Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontSmall
        color: Theme.secondary
    }
    component RowLabel: Text {
        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontBody
        color: Theme.primary
    }

    Item {
        id: content
        width: window.width
        implicitHeight: column.implicitHeight
        focus: true
        Keys.onPressed: event => { event.accepted = window.model.handleKey(event.key, event.modifiers) }

        Column {
            id: column
            width: parent.width

            // The step area.
            Column {
                x: 40
                width: parent.width - 80
                topPadding: 34
                bottomPadding: 24
                spacing: 12

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    radius: 14
                    color: Theme.windowBackground
                    border.width: 0.5
                    border.color: Theme.separator
                    Accessible.ignored: true
                    // The soft shadow under the tile.
                    Rectangle {
                        z: -1
                        y: 1
                        width: parent.width
                        height: parent.height
                        radius: parent.radius
                        color: Qt.rgba(0, 0, 0, 0.12)
                    }
                    Glyph {
                        anchors.centerIn: parent
                        name: window.model.symbol
                        size: 30
                        color: Theme.accent
                    }
                }

                Column {
                    width: parent.width
                    spacing: 8

                    Title { text: window.model.title }
                    BodyText { text: window.model.body }

                    // Step 0: level and languages.
                    Item {
                        visible: window.model.step === 0
                        width: parent.width
                        implicitHeight: grid.implicitHeight + 8
                        GridLayout {
                            id: grid
                            y: 8
                            anchors.horizontalCenter: parent.horizontalCenter
                            columns: 2
                            columnSpacing: 12
                            rowSpacing: 10

                            RowLabel { text: window.model.labels.myEnglish }
                            ComboBox {
                                id: levelPicker
                                Layout.alignment: Qt.AlignLeft
                                focusPolicy: Qt.NoFocus
                                implicitHeight: Theme.controlHeight
                                font.pixelSize: Theme.fontBody
                                model: window.model.levelLabels
                                currentIndex: window.model.levelIndex
                                Accessible.name: window.model.labels.myEnglish
                                onActivated: index => window.model.setLevelIndex(index)
                                background: Rectangle {
                                    implicitWidth: 200
                                    radius: 6
                                    color: Theme.subtleFill
                                    border.width: 0.5
                                    border.color: Theme.pillStroke
                                }
                            }

                            RowLabel { text: window.model.labels.yourLanguage }
                            NativeLanguagePicker {
                                Layout.alignment: Qt.AlignLeft
                                label: window.model.labels.yourLanguage
                                currentIndex: window.model.nativeIndex
                                onPicked: index => window.model.setNativeIndex(index)
                            }

                            RowLabel { text: window.model.labels.explainIn }
                            LanguagePill {
                                Layout.alignment: Qt.AlignLeft
                                nativeSelected: window.model.explainNative
                                nativeCode: window.model.nativeCode
                                nativeFlag: window.model.nativeFlag
                                nativeName: window.model.nativeName
                                englishFlag: window.model.englishFlag
                                onPicked: isNative => window.model.chooseExplain(isNative)
                            }
                        }
                    }

                    // Step 1: the check shortcut.
                    Item {
                        visible: window.model.step === 1
                        width: parent.width
                        implicitHeight: shortcutRow.implicitHeight + 4
                        Row {
                            id: shortcutRow
                            y: 4
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 12
                            ShortcutField {
                                model: window.model.recorder
                            }
                            WindowButton {
                                visible: window.model.suggestionVisible
                                text: window.model.suggestionText
                                onClicked: window.model.useSuggestion()
                            }
                        }
                    }

                    // Step 2: reading and typing into other applications.
                    Row {
                        visible: window.model.allowedVisible
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 6
                        Glyph {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "checkmark.circle.fill"
                            size: 16
                            color: Theme.success
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: window.model.labels.allowed
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontBody
                            font.weight: Font.Medium
                            color: Theme.primary
                        }
                    }

                    // Step 3: starting at login.
                    Item {
                        visible: window.model.step === 3
                        width: parent.width
                        implicitHeight: loginSwitch.implicitHeight + 4
                        Switch {
                            id: loginSwitch
                            y: 4
                            anchors.horizontalCenter: parent.horizontalCenter
                            focusPolicy: Qt.NoFocus
                            text: window.model.labels.openAtLogin
                            font.pixelSize: Theme.fontBody
                            checked: window.model.loginOn
                            onToggled: window.model.setLoginOn(checked)
                        }
                    }

                    Note {
                        visible: text.length > 0
                        text: window.model.note
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.separator
            }

            // The footer.
            Item {
                width: parent.width
                implicitHeight: footer.implicitHeight + 24
                RowLayout {
                    id: footer
                    x: 16
                    width: parent.width - 32
                    anchors.verticalCenter: parent.verticalCenter

                    Row {
                        spacing: 8
                        Accessible.role: Accessible.StaticText
                        Accessible.name: window.model.stepLabel
                        Repeater {
                            model: window.model.stepCount
                            delegate: Rectangle {
                                required property int index
                                width: 6
                                height: 6
                                radius: 3
                                color: index === window.model.step ? Theme.accent : Theme.separator
                            }
                        }
                    }
                    TessoltFooter {
                        Layout.leftMargin: 12
                    }
                    Item { Layout.fillWidth: true }
                    WindowButton {
                        visible: window.model.backVisible
                        text: window.model.labels.back
                        onClicked: window.model.back()
                    }
                    WindowButton {
                        visible: window.model.skipText.length > 0
                        text: window.model.skipText
                        onClicked: window.model.skip()
                    }
                    WindowButton {
                        prominent: true
                        text: window.model.primaryText
                        onClicked: window.model.primary()
                    }
                }
            }
        }
    }
}
