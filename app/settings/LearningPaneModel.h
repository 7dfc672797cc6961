#pragma once

#include "app/services/DrillReminder.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Preferences;
class QSettings;
#include "app/settings/MyWordsCardModel.h"

// The Learning pane: the English level, the language of explanations, the daily drill
// reminder (its switch is kept under "drillReminderOn" in the standard domain) with its
// hour, and the "My words" card. Turning the switch or changing the hour (re)arms the
// reminder; opening the pane changes nothing. When arming fails, the card's footer says
// why. Main thread only. QML: LearningPane.qml.
class LearningPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")

    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QStringList levelLabels READ levelLabels CONSTANT)
    Q_PROPERTY(int levelIndex READ levelIndex NOTIFY changed)
    Q_PROPERTY(bool explainNative READ explainNative NOTIFY changed)
    Q_PROPERTY(QString nativeCode READ nativeCode NOTIFY changed)
    Q_PROPERTY(QString nativeCountry READ nativeCountry NOTIFY changed)
    Q_PROPERTY(QString nativeName READ nativeName NOTIFY changed)
    Q_PROPERTY(QString englishCountry READ englishCountry CONSTANT)
    Q_PROPERTY(bool reminderOn READ reminderOn NOTIFY changed)
    Q_PROPERTY(QStringList hourLabels READ hourLabels CONSTANT)
    Q_PROPERTY(int hourIndex READ hourIndex NOTIFY changed)
    Q_PROPERTY(QString drillFooter READ drillFooter NOTIFY changed)
    Q_PROPERTY(MyWordsCardModel *myWords READ myWords CONSTANT)

public:
    // The hours the "At" picker offers: 7 to 23.
    static constexpr int firstHour = 7;
    static constexpr int lastHour = 23;

    LearningPaneModel(Preferences &prefs, QSettings &standardDefaults, DrillReminder *reminder,
                      QObject *parent = nullptr);
    ~LearningPaneModel() override;

    static QVariantMap texts();
    static QStringList levelLabels();
    int levelIndex() const;
    bool explainNative() const;
    QString nativeCode() const;
    QString nativeCountry() const;
    QString nativeName() const;
    static QString englishCountry();
    bool reminderOn() const;
    // "07:00" to "23:00".
    static QStringList hourLabels();
    // The stored hour's option; -1 when it is none of them.
    int hourIndex() const;
    QString drillFooter() const;
    // The footer's text for the outcome of the last arming.
    static QString drillFooter(std::optional<DrillReminder::Outcome> failure);
    MyWordsCardModel *myWords() const { return m_myWords; }

    Q_INVOKABLE void setLevelIndex(int index);
    Q_INVOKABLE void chooseExplain(bool native);
    Q_INVOKABLE void setReminderOn(bool on);
    Q_INVOKABLE void setHourIndex(int index);

Q_SIGNALS:
    void changed();
    // A reminder run of this pane ended (tests wait for it).
    void reminderSettled();

private:
    void reschedule(bool on, qint64 hour);
    static QCoro::Task<void> run(QPointer<LearningPaneModel> self, QPointer<DrillReminder> reminder, bool on,
                                 qint64 hour);

    Preferences &m_prefs;
    QSettings &m_defaults;
    QPointer<DrillReminder> m_reminder;
    MyWordsCardModel *m_myWords;
    // Why the last arming failed; nothing after one that did not.
    std::optional<DrillReminder::Outcome> m_failure;
};
