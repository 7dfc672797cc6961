/*
 * Keeps no copy of the level, language, hour or switch: getters read Preferences or the settings
 * each time, and setters write there. Changes in Preferences come back as its signals and are
 * passed on as `changed`; the switch lives in plain settings that send no such signal, so its
 * setter emits by itself. Turning the switch and changing the hour both end in `reschedule`, which
 * starts the coroutine `run`. That waits for DrillReminder and stores only a failure, from which
 * the footer picks its text.
 */
#include "app/settings/LearningPaneModel.h"

#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/windows/OnboardingViewModel.h"
#include "core/client/Brand.h"

#include <QSettings>

#include <cstdio>

LearningPaneModel::LearningPaneModel(Preferences &prefs, QSettings &standardDefaults, DrillReminder *reminder,
                                     QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_defaults(standardDefaults)
    , m_reminder(reminder)
    , m_myWords(new MyWordsCardModel(prefs, this))
{
    // One `changed` serves every property, so any of these signals makes QML read them all again.
    // The four must share one signature, or the braced list has no single type to deduce.
    for (auto signal : {&Preferences::levelChanged, &Preferences::explainInChanged,
                        &Preferences::nativeLanguageChanged, &Preferences::drillReminderHourChanged})
        connect(&m_prefs, signal, this, &LearningPaneModel::changed);
    // A new hour replaces the armed reminder; the switch decides whether there is one.
    connect(&m_prefs, &Preferences::drillReminderHourChanged, this,
            [this] { reschedule(reminderOn(), m_prefs.drillReminderHour()); });
}

LearningPaneModel::~LearningPaneModel() = default;

QVariantMap LearningPaneModel::texts()
{
    const QString name = Brand::name();
    return {
        {QStringLiteral("levelCard"), QStringLiteral("Level")},
        {QStringLiteral("levelFooter"),
         name + QStringLiteral(" keeps your casual tone and fixes only what is wrong, at your level.")},
        {QStringLiteral("myEnglish"), QStringLiteral("My English")},
        {QStringLiteral("explainIn"), QStringLiteral("Explain mistakes in")},
        {QStringLiteral("explainDetail"), QStringLiteral("One short sentence. Press Ctrl+T in the panel to switch.")},
        {QStringLiteral("drillCard"), QStringLiteral("Daily drill")},
        {QStringLiteral("remindMe"), QStringLiteral("Remind me")},
        {QStringLiteral("at"), QStringLiteral("At")},
    };
}

QStringList LearningPaneModel::levelLabels()
{
    QStringList labels;
    for (const Level level : Level::allCases())
        labels << level.label();
    return labels;
}

int LearningPaneModel::levelIndex() const
{
    // The position matches `levelLabels`, as both go through `Level::allCases()` in order; a level
    // outside that list gives -1.
    return int(Level::allCases().indexOf(m_prefs.level()));
}

void LearningPaneModel::setLevelIndex(int index)
{
    if (index >= 0 && index < Level::allCases().size())
        m_prefs.setLevel(Level::allCases().at(index));
}

bool LearningPaneModel::explainNative() const
{
    return m_prefs.explainIn() == ExplainLanguage::native;
}

QString LearningPaneModel::nativeCode() const
{
    return m_prefs.nativeLanguage().shortCode();
}

QString LearningPaneModel::nativeCountry() const
{
    return m_prefs.nativeLanguage().country();
}

QString LearningPaneModel::nativeName() const
{
    return m_prefs.nativeLanguage().nativeName();
}

QString LearningPaneModel::englishCountry()
{
    return NativeLanguage::englishCountry();
}

void LearningPaneModel::chooseExplain(bool native)
{
    m_prefs.chooseExplainIn(native ? ExplainLanguage::native : ExplainLanguage::en);
}

bool LearningPaneModel::reminderOn() const
{
    // With no readable value under the key the reminder counts as off.
    return SettingsValues::readBool(m_defaults, DrillReminder::onKey).value_or(false);
}

void LearningPaneModel::setReminderOn(bool on)
{
    // Compared before the write, because `reminderOn` reads the same key and would afterwards
    // always equal `on`. Setting the switch to its present state still stores it, but neither
    // notifies nor arms again.
    const bool changedValue = on != reminderOn();
    m_defaults.setValue(DrillReminder::onKey, on);
    if (!changedValue)
        return;
    Q_EMIT changed();
    reschedule(on, m_prefs.drillReminderHour());
}

QStringList LearningPaneModel::hourLabels()
{
    QStringList labels;
    for (int hour = firstHour; hour <= lastHour; ++hour) {
        char text[8];
        // Zero-padded to two digits, so 7 gives "07:00"; five characters and the terminator fit
        // the eight bytes.
        std::snprintf(text, sizeof text, "%02d:00", hour);
        labels << QString::fromLatin1(text);
    }
    return labels;
}

int LearningPaneModel::hourIndex() const
{
    // Hour 7 is option 0 and hour 23 option 16; a stored 5 gives -1, so no option is marked.
    const qint64 hour = m_prefs.drillReminderHour();
    return hour >= firstHour && hour <= lastHour ? int(hour - firstHour) : -1;
}

void LearningPaneModel::setHourIndex(int index)
{
    // The picker is disabled while the switch is off.
    if (!reminderOn() || index < 0 || index > lastHour - firstHour)
        return;
    // Option 2 stores hour 9. No arming here: the constructor's connection to
    // `drillReminderHourChanged` does it, which also covers an hour changed elsewhere.
    m_prefs.setDrillReminderHour(firstHour + index);
}

QString LearningPaneModel::drillFooter() const
{
    return drillFooter(m_failure);
}

QString LearningPaneModel::drillFooter(std::optional<DrillReminder::Outcome> failure)
{
    // Nothing on this desktop refuses notifications: when none can be shown, it is because
    // no notification service answers on the session bus.
    if (failure == DrillReminder::Outcome::unavailable)
        return QStringLiteral("No notification service is running, so ") + Brand::name()
            + QStringLiteral(" can't show the reminder.");
    // The footer sits under the card, below the hour picker.
    if (failure == DrillReminder::Outcome::invalidHour)
        return QStringLiteral("The reminder could not be set: its hour must be from 0 to 23. Choose one above.");
    // Also the text for any failure without its own sentence above.
    return QStringLiteral("3 sentences a day from your own messages. One reminder, only when sentences are waiting.");
}

void LearningPaneModel::reschedule(bool on, qint64 hour)
{
    run(this, m_reminder, on, hour);
}

// Static, with guarded pointers taken by value, because the pane or the reminder may be deleted
// while the coroutine is suspended; a member coroutine would go on with a dangling `this`.
// `reschedule` drops the returned task, so the end of a run is told only by `reminderSettled`.
QCoro::Task<void> LearningPaneModel::run(QPointer<LearningPaneModel> self, QPointer<DrillReminder> reminder, bool on,
                                         qint64 hour)
{
    // Stands when there is no reminder object: the run then ends as a failure, even for switching
    // off.
    DrillReminder::Outcome outcome = DrillReminder::Outcome::unavailable;
    if (reminder) {
        auto scheduling = reminder->schedule(on, hour);
        outcome = co_await std::move(scheduling);
    }
    // `self` is checked again only after the wait. A superseded run leaves `m_failure` alone and
    // does not report itself settled, so an older request can't overwrite the result of a newer
    // one.
    if (!self || outcome == DrillReminder::Outcome::superseded)
        co_return;
    const std::optional<DrillReminder::Outcome> failure =
        DrillReminder::allowed(outcome) ? std::nullopt : std::optional(outcome);
    // The footer is the only text that depends on the failure, so an equal result needs no
    // `changed`.
    if (failure != self->m_failure) {
        self->m_failure = failure;
        Q_EMIT self->changed();
    }
    Q_EMIT self->reminderSettled();
}
