import QtQuick
import Fexlo

// The Learning pane: level, explanation language, the daily drill reminder, my words.
Column {
    id: pane

    required property LearningPaneModel model

    width: parent ? parent.width : 472
    spacing: 16

    SettingsCard {
        title: pane.model.texts.levelCard
        footer: pane.model.texts.levelFooter
        SettingRow {
            label: pane.model.texts.myEnglish
            SettingsPicker {
                objectName: "settings.level"
                label: pane.model.texts.myEnglish
                model: pane.model.levelLabels
                currentIndex: pane.model.levelIndex
                onPicked: index => pane.model.setLevelIndex(index)
            }
        }
        SettingRow {
            label: pane.model.texts.explainIn
            detail: pane.model.texts.explainDetail
            last: true
            LanguagePill {
                objectName: "explainIn"
                activeFocusOnTab: true
                nativeSelected: pane.model.explainNative
                nativeCode: pane.model.nativeCode
                nativeCountry: pane.model.nativeCountry
                nativeName: pane.model.nativeName
                englishCountry: pane.model.englishCountry
                onPicked: isNative => pane.model.chooseExplain(isNative)
            }
        }
    }

    SettingsCard {
        title: pane.model.texts.drillCard
        footer: pane.model.drillFooter
        SettingRow {
            label: pane.model.texts.remindMe
            SettingsSwitch {
                objectName: "settings.remindMe"
                label: pane.model.texts.remindMe
                on: pane.model.reminderOn
                onFlipped: value => pane.model.setReminderOn(value)
            }
        }
        SettingRow {
            label: pane.model.texts.at
            last: true
            SettingsPicker {
                objectName: "settings.hour"
                label: pane.model.texts.at
                enabled: pane.model.reminderOn
                model: pane.model.hourLabels
                currentIndex: pane.model.hourIndex
                onPicked: index => pane.model.setHourIndex(index)
            }
        }
    }

    MyWordsCard {
        model: pane.model.myWords
    }
}
