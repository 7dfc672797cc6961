import QtQuick
import Fexlo

// The General pane: language, the two shortcuts, starting at login, the permission.
Column {
    id: pane

    required property GeneralPaneModel model

    width: parent ? parent.width : 472
    spacing: 16

    SettingsCard {
        title: pane.model.texts.languageCard
        footer: pane.model.texts.languageFooter
        SettingRow {
            label: pane.model.texts.yourLanguage
            last: true
            NativeLanguagePicker {
                label: pane.model.texts.yourLanguage
                currentIndex: pane.model.nativeIndex
                onPicked: index => pane.model.setNativeIndex(index)
            }
        }
    }

    SettingsCard {
        title: pane.model.texts.shortcutsCard
        footer: pane.model.texts.shortcutsFooter
        SettingRow {
            label: pane.model.texts.fixText
            ShortcutCapsRecorder { model: pane.model.checkRecorder }
        }
        SettingRow {
            label: pane.model.texts.translate
            last: true
            ShortcutCapsRecorder { model: pane.model.translateRecorder }
        }
    }

    SettingsCard {
        title: pane.model.texts.startupCard
        SettingRow {
            label: pane.model.texts.openAtLogin
            detail: pane.model.loginDetail
            last: true
            SettingsSwitch {
                objectName: "settings.openAtLogin"
                label: pane.model.texts.openAtLogin
                on: pane.model.loginOn
                onFlipped: value => pane.model.setLoginOn(value)
            }
        }
    }

    SettingsCard {
        title: pane.model.texts.permissionsCard
        footer: pane.model.permissionsFooter
        SettingRow {
            label: pane.model.texts.accessibility
            last: true
            Row {
                spacing: 4
                Glyph {
                    visible: pane.model.trusted
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle.fill"
                    size: 14
                    color: Theme.success
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.model.permissionValue
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: pane.model.trusted ? Theme.primary : Theme.secondary
                }
            }
        }
    }
}
