#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QKeySequence>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class HotkeyGrabber;
class QSettings;

// The names of the program's global shortcuts.
namespace ShortcutName {
inline const QString checkText = QStringLiteral("checkText");
inline const QString translateText = QStringLiteral("translateText");
} // namespace ShortcutName

// Offered for the check shortcut by onboarding and settings; not set by itself.
inline constexpr QKeyCombination suggestedCheckShortcut(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Y);

// Named global shortcuts: each name's combination is kept in the settings (an initial
// one applies until the user records another or removes it), a handler runs on its key
// press, and names can be disabled and enabled. A name is registered while it is
// enabled, has a handler and a combination, and its grab succeeded: a combination that
// another application holds leaves it unregistered (with a warning) and the program
// goes on. Main thread only.
class GlobalShortcuts final : public QObject
{
    Q_OBJECT

public:
    struct Name
    {
        QString name;
        std::optional<QKeyCombination> initial;
    };
    // checkText (no initial combination) and translateText (Ctrl+Shift+D).
    static QList<Name> standardNames();

    GlobalShortcuts(HotkeyGrabber &grabber, QSettings &settings, QList<Name> names = standardNames(),
                    QObject *parent = nullptr);
    ~GlobalShortcuts() override;

    std::optional<QKeyCombination> shortcut(const QString &name) const;
    // Stores the combination (nothing removes it) and grabs it if the name is live.
    void setShortcut(const QString &name, std::optional<QKeyCombination> combination);
    void onKeyDown(const QString &name, std::function<void()> handler);
    void disable(const QStringList &names);
    void enable(const QStringList &names);
    bool isRegistered(const QString &name) const;
    // Not switched off by disable() (a pause switches the check shortcut off).
    bool isEnabled(const QString &name) const { return !m_disabled.contains(name); }
    // The key sequence shown beside a menu item; empty when the name has none.
    QKeySequence menuShortcut(const QString &name) const;

    // Where a name's combination is kept: "globalShortcuts/<name>", in portable text
    // ("Ctrl+Shift+D"); an empty value means the user removed it.
    static QString settingsKey(const QString &name);

Q_SIGNALS:
    void shortcutChanged(const QString &name);

private:
    void update(const QString &name);
    void release(const QString &name);
    void keyPressed(QKeyCombination combination);

    HotkeyGrabber &m_grabber;
    QSettings &m_settings;
    QList<Name> m_names;
    QHash<QString, std::function<void()>> m_handlers;
    QSet<QString> m_disabled;
    QHash<QString, QKeyCombination> m_live; // registered names and the combination they hold
};
