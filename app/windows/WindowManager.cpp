/*
 * Keeps a table from kind to open window and owns the windows in it. Opening builds, frames and
 * places a window once, then shows it; a later call finds it in the table and raises it. An event
 * filter on each window saves its frame as it moves, resizes or closes, and after a close queues
 * the check that drops it from the table. The filter finds the kind through the window's object
 * name, so that name must stay as it was set.
 */
#include "app/windows/WindowManager.h"

#include "app/services/Preferences.h"
#include "app/windows/WindowFrames.h"
#include "core/system/PanelPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

WindowManager::WindowManager(Preferences &prefs, WindowFactory makeWindow, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_makeWindow(makeWindow ? std::move(makeWindow) : WindowFactory(&WindowManager::placeholderWindow))
{
}

WindowManager::~WindowManager()
{
    // The filter goes first so that events sent while a window is being destroyed don't reach this
    // half-destroyed manager.
    for (QWidget *window : std::as_const(m_windows)) {
        window->removeEventFilter(this);
        delete window;
    }
}

QWidget *WindowManager::window(Kind kind) const
{
    return m_windows.value(kind, nullptr);
}

QList<WindowManager::Kind> WindowManager::openKinds() const
{
    QList<Kind> kinds;
    for (Kind kind : WindowKinds::all()) {
        if (m_windows.contains(kind))
            kinds.append(kind);
    }
    return kinds;
}

void WindowManager::open(Kind kind)
{
    QWidget *window = m_windows.value(kind, nullptr);
    if (!window) {
        std::unique_ptr<QWidget> made = m_makeWindow(kind);
        if (!made)
            return;
        window = made.release();
        window->setWindowTitle(WindowKinds::title(kind));
        // rememberFrame and windowWillClose read the kind back from this name.
        window->setObjectName(WindowKinds::rawValue(kind));
        // Deletion is left to windowWillClose; if Qt deleted the window on close, the table would
        // keep a dangling pointer.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        const WindowKinds::Style style = WindowKinds::style(kind);
        Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        if (style.minimizable)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style.resizable)
            flags |= Qt::WindowMaximizeButtonHint;
        window->setWindowFlags(flags);
        if (style.resizable) {
            window->setMinimumSize(style.minimumSize);
            window->resize(style.size);
        } else if (window->minimumSize() != window->maximumSize()) {
            // A view that fits its window to its content (the first-run windows) keeps
            // that size, so the window is centred as it will be shown.
            window->setFixedSize(style.size);
        }
        // Placed after sizing, because centring uses the window's size, and before the filter is
        // installed, so that this placement is not itself saved as the user's.
        placeWindow(kind, *window);
        window->installEventFilter(this);
        m_windows.insert(kind, window);
    }
    bringToFront(*window);
}

void WindowManager::placeWindow(Kind kind, QWidget &window)
{
    const WindowKinds::Style style = WindowKinds::style(kind);
    if (!style.autosaveName.isEmpty()) {
        if (const std::optional<QRect> saved = WindowFrames::saved(m_prefs.defaults(), style.autosaveName)) {
            // Only a frame that is still mostly on one of the screens; else centred afresh.
            for (const QScreen *screen : QGuiApplication::screens()) {
                if (PanelPlacement::isOnScreen(QRectF(*saved), QRectF(screen->availableGeometry()))) {
                    // A saved size below the minimum is raised per dimension: 600 x 500 against a
                    // minimum of 640 x 420 gives 640 x 500.
                    if (style.resizable)
                        window.resize(saved->size().expandedTo(style.minimumSize));
                    window.move(saved->topLeft());
                    return;
                }
            }
        }
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void WindowManager::rememberFrame(QWidget &window)
{
    const std::optional<Kind> kind = WindowKinds::fromRawValue(window.objectName());
    // Moves and resizes made before the window is shown are not saved. On a close the filter runs
    // before the window handles the event, so it is still visible and its last frame is kept.
    if (!kind || !window.isVisible())
        return;
    const QString name = WindowKinds::style(*kind).autosaveName;
    // pos() includes the window frame and size() leaves it out; placeWindow hands them back to
    // move() and resize(), which use the same conventions.
    if (!name.isEmpty())
        WindowFrames::save(m_prefs.defaults(), name, QRect(window.pos(), window.size()));
}

void WindowManager::close(Kind kind)
{
    // The entry stays in the table until the check queued by eventFilter has run.
    if (QWidget *window = m_windows.value(kind, nullptr))
        window->close();
}

void WindowManager::raiseAll()
{
    for (QWidget *window : std::as_const(m_windows))
        bringToFront(*window);
}

void WindowManager::bringToFront(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Close)
        && watched->isWidgetType())
        rememberFrame(*static_cast<QWidget *>(watched));
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        // A refused close keeps the window; the window sees the event first.
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(window)] {
            if (window && !window->isVisible())
                windowWillClose(window);
        });
    }
    return QObject::eventFilter(watched, event);
}

void WindowManager::windowWillClose(QWidget *window)
{
    const std::optional<Kind> kind = WindowKinds::fromRawValue(window->objectName());
    // Two close events can queue two checks; the second finds the entry gone, or a newer window in
    // its place, and stops here.
    if (!kind || m_windows.value(*kind, nullptr) != window)
        return;
    m_windows.remove(*kind);
    window->removeEventFilter(this);
    // Deferred, so that events still being handled for the window can finish first.
    window->deleteLater();
}

std::unique_ptr<QWidget> WindowManager::placeholderWindow(Kind)
{
    // Its view comes with the window's own feature; until then it is an empty frame.
    return std::make_unique<QWidget>();
}
