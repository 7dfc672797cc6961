/*
 * Wraps a ShortcutRecorderModel for a display of key caps, with its own copy of the shortcut and
 * its own recording flag. Keys and suggestions go down to the recorder; a stored or cleared
 * shortcut comes back through `reported`, which updates the copy and ends the recording here. An
 * end that brings no report is found by comparing the two flags after a key.
 */
#include "app/windows/ShortcutCapsRecorderModel.h"

#include "app/services/GlobalShortcuts.h"
#include "app/windows/ShortcutRecorderModel.h"
#include "app/windows/ShortcutText.h"

ShortcutCapsRecorderModel::ShortcutCapsRecorderModel(const QString &name, QKeyCombination suggested,
                                                     GlobalShortcuts &shortcuts, HotkeyGrabber &grabber,
                                                     QObject *parent)
    : QObject(parent)
    , m_suggested(suggested)
    , m_recorder(new ShortcutRecorderModel(name, shortcuts, grabber, this))
    , m_shortcut(shortcuts.shortcut(name))
{
    // Runs inside the recorder's `store` or `clear`, before they return, so callers below find the
    // copy already up to date. An empty value means the shortcut was cleared.
    connect(m_recorder, &ShortcutRecorderModel::reported, this, [this](std::optional<QKeyCombination> value) {
        m_shortcut = value;
        m_recording = false;
        Q_EMIT changed();
    });
}

QString ShortcutCapsRecorderModel::name() const
{
    return m_recorder->name();
}

QStringList ShortcutCapsRecorderModel::keycaps() const
{
    return m_shortcut ? ShortcutText::keycaps(*m_shortcut) : QStringList();
}

QString ShortcutCapsRecorderModel::recordButtonText() const
{
    return m_shortcut ? QStringLiteral("Change") : QStringLiteral("Record");
}

QString ShortcutCapsRecorderModel::suggestionText() const
{
    return QStringLiteral("Use ") + ShortcutText::display(m_suggested);
}

void ShortcutCapsRecorderModel::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    m_recorder->startRecording();
    // Emitted after the recorder has started: `message` is read from it, and starting clears the
    // old one.
    Q_EMIT changed();
}

void ShortcutCapsRecorderModel::cancel()
{
    if (!m_recording)
        return;
    m_recording = false;
    m_recorder->cancel();
    Q_EMIT changed();
}

void ShortcutCapsRecorderModel::useSuggestion()
{
    // A suggestion that another application holds is refused like a recorded one: the
    // recorder's message says why, and the shortcut stays as it was.
    if (m_recorder->store(m_suggested))
        return; // the report sets `shortcut`
    // The shortcut is unchanged, but `message` now holds the refusal and the view rereads it on
    // this signal.
    Q_EMIT changed();
}

bool ShortcutCapsRecorderModel::handleKey(int key, int modifiers)
{
    if (!m_recording)
        return false;
    // A stored combination, or Backspace, has already reset `m_recording` through `reported` when
    // this returns, so no second signal follows below. A refused key leaves both flags set.
    const bool used = m_recorder->handleKey(key, modifiers);
    // Escape inside the recorder stops it without a report.
    if (!m_recorder->recording() && m_recording) {
        m_recording = false;
        Q_EMIT changed();
    }
    return used;
}
