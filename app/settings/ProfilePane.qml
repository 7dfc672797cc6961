import QtQuick
import Fexlo

// The Profile pane: who and at what level, the current gap, this week's figures.
Column {
    id: pane

    required property ProfilePaneModel model

    width: parent ? parent.width : 472
    spacing: 16

    component Value: Text {
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.secondary
    }

    SettingsCard {
        title: pane.model.texts.youCard
        SettingRow {
            label: pane.model.texts.user
            detail: pane.model.texts.userDetail
            Value {
                text: pane.model.userID
                font.family: "monospace"
            }
        }
        SettingRow {
            label: pane.model.texts.level
            Value { text: pane.model.levelText }
        }
        SettingRow {
            label: pane.model.texts.gap
            detail: pane.model.texts.gapDetail
            last: true
            Value {
                text: pane.model.gapText
                font.weight: Font.Medium
                color: Theme.primary
            }
        }
    }

    SettingsCard {
        title: pane.model.texts.weekCard
        SettingRow {
            label: pane.model.texts.englishFirst
            detail: pane.model.texts.englishFirstDetail
            Value {
                text: pane.model.englishFirstText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.primary
            }
        }
        SettingRow {
            label: pane.model.texts.learning
            Value { text: pane.model.learningText }
        }
        SettingRow {
            label: pane.model.texts.mastered
            last: true
            Value { text: pane.model.masteredText }
        }
    }

    WindowButton {
        text: pane.model.texts.openProfile
        onClicked: pane.model.openMistakeProfile()
    }
}
