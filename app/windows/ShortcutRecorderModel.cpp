/*
 * Turns key presses into one named global shortcut. Starting a recording disables the standard
 * shortcuts that are registered and remembers their names; stopping enables those names again. A
 * complete combination goes through `store`, which has it checked by `refusal`, ends the
 * recording, writes to GlobalShortcuts and emits `reported`. The current shortcut is read from
 * that service on demand and not kept here.
 */
#include "app/windows/ShortcutRecorderModel.h"

#include "app/platform/HotkeyGrabber.h"
#include "app/services/GlobalShortcuts.h"
#include "app/windows/ShortcutText.h"
#include "core/client/Brand.h"

ShortcutRecorderModel::ShortcutRecorderModel(QString name, GlobalShortcuts &shortcuts, HotkeyGrabber &grabber,
                                             QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_shortcuts(shortcuts)
    , m_grabber(grabber)
{
    // The service is the source of the value, so a change made elsewhere to this name must also
    // refresh the view.
    connect(&m_shortcuts, &GlobalShortcuts::shortcutChanged, this, [this](const QString &changedName) {
        if (changedName == m_name)
            Q_EMIT changed();
    });
}

ShortcutRecorderModel::~ShortcutRecorderModel()
{
    // A window closed while recording must not leave the program's shortcuts let go.
    if (m_recording)
        m_shortcuts.enable(m_paused);
}

std::optional<QKeyCombination> ShortcutRecorderModel::shortcut() const
{
    return m_shortcuts.shortcut(m_name);
}

QString ShortcutRecorderModel::displayText() const
{
    if (m_recording)
        return QStringLiteral("Press a shortcut");
    const auto current = shortcut();
    return current ? ShortcutText::display(*current) : QStringLiteral("Record Shortcut");
}

QStringList ShortcutRecorderModel::keycaps() const
{
    const auto current = shortcut();
    return current && !m_recording ? ShortcutText::keycaps(*current) : QStringList();
}

void ShortcutRecorderModel::startRecording()
{
    if (m_recording)
        return;
    m_paused.clear();
    // Names that are not registered now are left out, so stopping does not switch on a shortcut
    // that was off before the recording.
    for (const auto &entry : GlobalShortcuts::standardNames()) {
        if (m_shortcuts.isRegistered(entry.name))
            m_paused << entry.name;
    }
    m_shortcuts.disable(m_paused);
    m_recording = true;
    m_message.clear();
    Q_EMIT changed();
}

void ShortcutRecorderModel::cancel()
{
    if (!m_recording)
        return;
    stop();
    Q_EMIT changed();
}

void ShortcutRecorderModel::stop()
{
    m_recording = false;
    m_message.clear();
    // Empties the list before the call, so whatever `enable` sets off finds no paused names left
    // over.
    const QStringList paused = std::exchange(m_paused, {});
    m_shortcuts.enable(paused);
}

void ShortcutRecorderModel::clear()
{
    // The paused shortcuts, this one included if it was registered, come back first; removing this
    // one is then the last step and holds.
    if (m_recording)
        stop();
    m_shortcuts.setShortcut(m_name, std::nullopt);
    Q_EMIT changed();
    Q_EMIT reported(std::nullopt);
}

bool ShortcutRecorderModel::handleKey(int key, int modifiers)
{
    if (!m_recording)
        return false;
    const QKeyCombination combination = ShortcutText::fromKeyEvent(key, modifiers);
    // Escape, Backspace and Delete are commands only when pressed bare. Ctrl+Backspace goes on to
    // `store` as a combination, and so does Shift+Escape, which is refused there for having Shift
    // alone. The flags are tested after `fromKeyEvent`, so the keypad's Delete counts as bare too.
    if (combination.keyboardModifiers() == Qt::NoModifier) {
        if (key == Qt::Key_Escape) {
            cancel();
            return true;
        }
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            clear();
            return true;
        }
    }
    if (ShortcutText::isModifierKey(key))
        return true; // wait for the key that completes the combination
    store(combination);
    // A refused combination is used as well: the key was meant for the recorder, and the message
    // answers it.
    return true;
}

bool ShortcutRecorderModel::store(QKeyCombination combination)
{
    // The probe below must not meet the program's own grab of the name's combination.
    const bool wasRecording = m_recording;
    // Outside a recording, one is opened just for the check, which lets go the program's own
    // grabs.
    if (!wasRecording)
        startRecording();
    if (const auto why = refusal(combination)) {
        // A recording the user began goes on after a refusal, so another combination can be
        // pressed; one opened above is closed.
        if (!wasRecording)
            stop();
        // Must follow `stop`, which clears the message.
        setMessage(*why);
        Q_EMIT changed();
        return false;
    }
    // Ends the recording before the signals, so their listeners see `recording` false together
    // with the new shortcut.
    stop();
    m_shortcuts.setShortcut(m_name, combination);
    Q_EMIT changed();
    Q_EMIT reported(combination);
    return true;
}

std::optional<QString> ShortcutRecorderModel::refusal(QKeyCombination combination)
{
    const QString shown = ShortcutText::display(combination);
    const auto modifiers = combination.keyboardModifiers();
    const bool functionKey = combination.key() >= Qt::Key_F1 && combination.key() <= Qt::Key_F35;
    // Shift does not count as enough: Shift+A is refused, while F5 and Shift+F5 pass as function
    // keys.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !functionKey)
        return QStringLiteral("Add Ctrl, Alt or Super to the key.");
    for (const auto &entry : GlobalShortcuts::standardNames()) {
        // This name is skipped, so recording the combination it already has is accepted. A name
        // without a shortcut matches nothing.
        if (entry.name != m_name && m_shortcuts.shortcut(entry.name) == combination)
            return shown + QStringLiteral(" is already a ") + Brand::name() + QStringLiteral(" shortcut.");
    }
    // Our own grabs are let go while recording, so a refused grab means another
    // application holds the combination.
    if (!m_grabber.grab(combination))
        return shown + QStringLiteral(" is taken by another application. Press another combination.");
    // The grab was a probe; it is given back here, before `store` hands the combination to
    // GlobalShortcuts.
    m_grabber.ungrab(combination);
    return std::nullopt;
}

void ShortcutRecorderModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT changed();
}
