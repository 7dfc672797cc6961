#pragma once

#include "app/windows/WindowKind.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Preferences;

// The only way the application opens its ordinary windows: at most one window per
// kind, built on first use, brought to the front when open already, and forgotten one
// event-loop turn after it closes so that the next opening starts fresh. A kind with an
// autosave name opens where it was last left (in the settings domain). The floating
// panel and the status item are not managed here. Main thread only.
class WindowManager final : public QObject
{
    Q_OBJECT

public:
    using Kind = WindowKind;
    // Builds a kind's window with its root view; nothing leaves the kind unopened.
    using WindowFactory = std::function<std::unique_ptr<QWidget>(Kind)>;

    // `prefs` must outlive the manager.
    WindowManager(Preferences &prefs, WindowFactory makeWindow, QObject *parent = nullptr);
    ~WindowManager() override;

    void open(Kind kind);
    void close(Kind kind);
    // The open window of a kind, if any.
    QWidget *window(Kind kind) const;
    QList<Kind> openKinds() const;
    // Brings every open window to the front (another start of the program asked for it).
    void raiseAll();

    // The window for a kind whose views are not built yet: its title and frame only.
    static std::unique_ptr<QWidget> placeholderWindow(Kind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowWillClose(QWidget *window);
    static void bringToFront(QWidget &window);
    void placeWindow(Kind kind, QWidget &window);
    void rememberFrame(QWidget &window);

    Preferences &m_prefs;
    WindowFactory m_makeWindow;
    QHash<Kind, QWidget *> m_windows;
};
