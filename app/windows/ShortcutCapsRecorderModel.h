#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class GlobalShortcuts;
class HotkeyGrabber;
#include "app/windows/ShortcutRecorderModel.h"

// One global shortcut shown as key caps, with a button to record another and, when the
// shortcut is not the suggested one, a button that puts the suggestion back. While it
// records it shows the recorder control and "Cancel". The stored shortcut is read once,
// when the control is made; afterwards it follows only what this control records or sets.
// Main thread only. QML: ShortcutCapsRecorder.qml.
class ShortcutCapsRecorderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window's view model")

    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(bool hasShortcut READ hasShortcut NOTIFY changed)
    Q_PROPERTY(QStringList keycaps READ keycaps NOTIFY changed)
    Q_PROPERTY(QString notSetText READ notSetText CONSTANT)
    Q_PROPERTY(QString recordButtonText READ recordButtonText NOTIFY changed)
    Q_PROPERTY(bool suggestionVisible READ suggestionVisible NOTIFY changed)
    Q_PROPERTY(QString suggestionText READ suggestionText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(ShortcutRecorderModel *recorder READ recorder CONSTANT)
    // Why the last combination was refused; empty otherwise.
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    ShortcutCapsRecorderModel(const QString &name, QKeyCombination suggested, GlobalShortcuts &shortcuts,
                              HotkeyGrabber &grabber, QObject *parent = nullptr);

    QString name() const;
    QKeyCombination suggested() const { return m_suggested; }
    std::optional<QKeyCombination> shortcut() const { return m_shortcut; }
    bool recording() const { return m_recording; }
    bool hasShortcut() const { return m_shortcut.has_value(); }
    // Empty without a shortcut.
    QStringList keycaps() const;
    static QString notSetText() { return QStringLiteral("Not set"); }
    QString recordButtonText() const;
    bool suggestionVisible() const { return m_shortcut != m_suggested; }
    QString suggestionText() const;
    static QString cancelText() { return QStringLiteral("Cancel"); }
    ShortcutRecorderModel *recorder() const { return m_recorder; }
    QString message() const { return m_recorder->message(); }

    // "Record" or "Change".
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void useSuggestion();
    // Keys go to the recorder while recording. True when the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

Q_SIGNALS:
    void changed();

private:
    QKeyCombination m_suggested;
    ShortcutRecorderModel *m_recorder;
    std::optional<QKeyCombination> m_shortcut;
    bool m_recording = false;
};
