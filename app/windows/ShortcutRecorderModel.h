#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class GlobalShortcuts;
class HotkeyGrabber;

// The control that records one named global shortcut from a key press and stores it in
// GlobalShortcuts, where the grabs are made. While it records, the program's own grabs
// are let go so that their keys reach the window, and come back when it stops.
//
// A combination is refused, with a message, when it has no Ctrl, Alt or Super (only
// function keys may go without), when another of the program's shortcuts has it, or
// when the desktop refuses our grab of it because another application holds it.
// Escape stops recording, Backspace or Delete clears the shortcut.
// Main thread only. QML: ShortcutField.qml.
class ShortcutRecorderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window's view model")

    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(bool hasShortcut READ hasShortcut NOTIFY changed)
    Q_PROPERTY(QString displayText READ displayText NOTIFY changed)
    Q_PROPERTY(QStringList keycaps READ keycaps NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    ShortcutRecorderModel(QString name, GlobalShortcuts &shortcuts, HotkeyGrabber &grabber, QObject *parent = nullptr);
    ~ShortcutRecorderModel() override;

    QString name() const { return m_name; }
    std::optional<QKeyCombination> shortcut() const;
    bool recording() const { return m_recording; }
    bool hasShortcut() const { return shortcut().has_value(); }
    // The shortcut written out, "Record Shortcut" without one, "Press a shortcut" while recording.
    QString displayText() const;
    QStringList keycaps() const;
    // Why the last key press was refused; empty otherwise.
    QString message() const { return m_message; }

    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void cancel();
    // Removes the stored shortcut.
    Q_INVOKABLE void clear();
    // A key press while the control has the keyboard. True when the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    // Stores a combination given without a key press (a suggestion button), with the same
    // checks; false, with the message set, when it is refused.
    bool store(QKeyCombination combination);

Q_SIGNALS:
    void changed();
    // A new shortcut was stored, or the stored one was cleared (nothing).
    void reported(std::optional<QKeyCombination> shortcut);

private:
    // Which refusal applies to the combination, if any.
    std::optional<QString> refusal(QKeyCombination combination);
    void stop();
    void setMessage(const QString &message);

    QString m_name;
    GlobalShortcuts &m_shortcuts;
    HotkeyGrabber &m_grabber;
    bool m_recording = false;
    QString m_message;
    QStringList m_paused; // our shortcuts let go while recording
};
