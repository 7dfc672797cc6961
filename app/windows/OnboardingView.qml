import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Fexlo

// The first-run view: 480 wide, as tall as the current step. Tab moves through the
// step's controls; every key they leave goes through the view model's router.
Rectangle {
    id: view

    required property OnboardingViewModel model

    width: 480
    implicitWidth: 480
    implicitHeight: content.implicitHeight
    color: Theme.windowBackground
    focus: true
    Keys.onPressed: event => { event.accepted = view.model.handleKey(event.key, event.modifiers) }
    // A control that goes away hands the keys to the step's next control, else to the
    // step's main button.
    FocusHome {
        home: view
        area: stepArea
        fallback: primaryButton
    }

    // A new step eases in over 0.18 s, and the window's height follows it on the same curve.
    readonly property int shownStep: view.model.step
    // The first step shows at once: only a change from a step already shown eases in.
    property int lastStep: -1
    onShownStepChanged: {
        if (lastStep >= 0 && lastStep !== shownStep)
            stepFade.restart()
        lastStep = shownStep
        Qt.callLater(view.focusStep)
    }
    Component.onCompleted: {
        lastStep = shownStep
        Qt.callLater(view.focusStep)
    }

    // Each step opens with the keys on its first control, its ring shown (a step with no
    // control of its own: on its main button), once the step's controls are shown. The
    // step put them there, not the user: until he moves them (`keysMovedByUser`, which the
    // window calls for Tab and Shift+Tab), Return goes on as the main button does, except
    // while the control records a shortcut or shows its list. The window asks
    // `returnContinues` before the control sees the key.
    property Item stepFocus: null
    readonly property bool returnContinues: stepFocus !== null && view.Window.activeFocusItem === stepFocus
                                            && !view.model.recorder.recording
                                            && !(stepFocus.popup && stepFocus.popup.visible)
    function keysMovedByUser() {
        // While recording, Tab is a key for the recorder, not a move.
        if (!view.model.recorder.recording)
            stepFocus = null
    }
    function focusStep() {
        let first = stepArea.nextItemInFocusChain(true)
        let inStep = first
        while (inStep && inStep !== stepArea)
            inStep = inStep.parent
        if (!inStep)
            first = primaryButton
        first.forceActiveFocus(Qt.TabFocusReason)
        stepFocus = first
    }
    NumberAnimation {
        id: stepFade
        target: stepArea
        property: "opacity"
        from: 0
        to: 1
        duration: 180
        easing.type: Easing.OutQuad
    }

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
        width: view.width
        implicitHeight: column.implicitHeight
        Behavior on implicitHeight {
            enabled: stepFade.running
            NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
        }

        Column {
            id: column
            width: parent.width

            // The step area.
            Column {
                id: stepArea
                objectName: "onboarding.stepArea"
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
                        name: view.model.symbol
                        size: 30
                        color: Theme.accent
                    }
                }

                Column {
                    width: parent.width
                    spacing: 8

                    Title { text: view.model.title }
                    BodyText { text: view.model.body }

                    // Step 0: level and languages.
                    Item {
                        visible: view.model.step === 0
                        width: parent.width
                        implicitHeight: grid.implicitHeight + 8
                        GridLayout {
                            id: grid
                            y: 8
                            anchors.horizontalCenter: parent.horizontalCenter
                            columns: 2
                            columnSpacing: 12
                            rowSpacing: 10

                            RowLabel { text: view.model.labels.myEnglish }
                            TextPicker {
                                objectName: "level"
                                Layout.alignment: Qt.AlignLeft
                                label: view.model.labels.myEnglish
                                model: view.model.levelLabels
                                currentIndex: view.model.levelIndex
                                onPicked: index => view.model.setLevelIndex(index)
                            }

                            RowLabel { text: view.model.labels.yourLanguage }
                            NativeLanguagePicker {
                                Layout.alignment: Qt.AlignLeft
                                label: view.model.labels.yourLanguage
                                currentIndex: view.model.nativeIndex
                                onPicked: index => view.model.setNativeIndex(index)
                            }

                            RowLabel { text: view.model.labels.explainIn }
                            LanguagePill {
                                Layout.alignment: Qt.AlignLeft
                                objectName: "explainIn"
                                activeFocusOnTab: true
                                nativeSelected: view.model.explainNative
                                nativeCode: view.model.nativeCode
                                nativeCountry: view.model.nativeCountry
                                nativeName: view.model.nativeName
                                englishCountry: view.model.englishCountry
                                onPicked: isNative => view.model.chooseExplain(isNative)
                            }
                        }
                    }

                    // Step 1: the check shortcut.
                    Item {
                        visible: view.model.step === 1
                        width: parent.width
                        implicitHeight: shortcutRow.implicitHeight + 4
                        Row {
                            id: shortcutRow
                            y: 4
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 12
                            ShortcutField {
                                model: view.model.recorder
                            }
                            WindowButton {
                                visible: view.model.suggestionVisible
                                text: view.model.suggestionText
                                onClicked: view.model.useSuggestion()
                            }
                        }
                    }

                    // Step 2: reading and typing into other applications.
                    Row {
                        visible: view.model.allowedVisible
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
                            text: view.model.labels.allowed
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontBody
                            font.weight: Font.Medium
                            color: Theme.primary
                        }
                    }

                    // Step 3: starting at login.
                    Item {
                        visible: view.model.step === 3
                        width: parent.width
                        implicitHeight: loginSwitch.implicitHeight + 4
                        Switch {
                            id: loginSwitch
                            y: 4
                            anchors.horizontalCenter: parent.horizontalCenter
                            objectName: "onboarding.openAtLogin"
                            focusPolicy: Qt.TabFocus
                            text: view.model.labels.openAtLogin
                            font.pixelSize: Theme.fontBody
                            // The control's label follows the desktop palette, not the theme.
                            palette.windowText: Theme.primary
                            checked: view.model.loginOn
                            onToggled: view.model.setLoginOn(checked)
                            Keys.onReturnPressed: view.model.setLoginOn(!checked)
                            Keys.onEnterPressed: view.model.setLoginOn(!checked)
                            FocusRing { targetRadius: 4 }
                        }
                    }

                    Note {
                        visible: text.length > 0
                        text: view.model.note
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.separator
            }

            // The footer: the step dots and the maker on the left, the buttons on the right;
            // the buttons take a line of their own when both don't fit between the insets.
            Item {
                id: footerArea
                width: parent.width
                readonly property real inner: width - 32
                readonly property bool oneLine: marks.implicitWidth + 16 + buttons.implicitWidth <= inner
                implicitHeight: 24 + (oneLine ? Math.max(marks.implicitHeight, buttons.implicitHeight)
                                              : marks.implicitHeight + 10 + buttons.implicitHeight)

                Row {
                    id: marks
                    x: 16
                    y: footerArea.oneLine ? (footerArea.height - height) / 2 : 12
                    spacing: 12
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Accessible.role: Accessible.StaticText
                        Accessible.name: view.model.stepLabel
                        Repeater {
                            model: view.model.stepCount
                            delegate: Rectangle {
                                required property int index
                                width: 6
                                height: 6
                                radius: 3
                                color: index === view.model.step ? Theme.accent : Theme.separator
                            }
                        }
                    }
                    TessoltFooter {
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Row {
                    id: buttons
                    objectName: "onboarding.buttons"
                    x: footerArea.width - 16 - width
                    y: footerArea.oneLine ? (footerArea.height - height) / 2 : marks.y + marks.height + 10
                    spacing: 8
                    WindowButton {
                        visible: view.model.backVisible
                        text: view.model.labels.back
                        onClicked: view.model.back()
                    }
                    WindowButton {
                        visible: view.model.skipText.length > 0
                        text: view.model.skipText
                        onClicked: view.model.skip()
                    }
                    WindowButton {
                        id: primaryButton
                        prominent: true
                        text: view.model.primaryText
                        onClicked: view.model.primary()
                    }
                }
            }
        }
    }
}
