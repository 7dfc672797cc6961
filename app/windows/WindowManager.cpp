#include "app/windows/WindowManager.h"

#include "app/shell/AppModel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

WindowManager::WindowManager(AppModel &model, WindowFactory makeWindow, QObject *parent)
    : QObject(parent)
    , m_model(&model)
    , m_makeWindow(makeWindow ? std::move(makeWindow) : WindowFactory(&WindowManager::placeholderWindow))
{
}

WindowManager::~WindowManager()
{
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
    if (!m_model)
        return;
    QWidget *window = m_windows.value(kind, nullptr);
    if (!window) {
        std::unique_ptr<QWidget> made = m_makeWindow(kind, *m_model);
        if (!made)
            return;
        window = made.release();
        window->setWindowTitle(WindowKinds::title(kind));
        window->setObjectName(WindowKinds::rawValue(kind));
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
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        window->installEventFilter(this);
        m_windows.insert(kind, window);
    }
    bringToFront(*window);
}

void WindowManager::close(Kind kind)
{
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
    if (!kind || m_windows.value(*kind, nullptr) != window)
        return;
    m_windows.remove(*kind);
    window->removeEventFilter(this);
    window->deleteLater();
}

std::unique_ptr<QWidget> WindowManager::placeholderWindow(Kind, AppModel &)
{
    // Its view comes with the window's own feature; until then it is an empty frame.
    return std::make_unique<QWidget>();
}
