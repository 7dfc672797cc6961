#include "app/shell/StatusItemController.h"

#include "app/shell/GlyphIcon.h"
#include "app/shell/MenuPalette.h"
#include "app/shell/StatusItemClick.h"
#include "app/shell/StatusItemModel.h"
#include "app/ui/ShortTime.h"
#include "app/ui/Theme.h"
#include "core/client/Brand.h"
#include "core/system/PopoverPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int buttonSize = 22;
constexpr int menuIconSize = 16;
const QColor brandColor = QColor::fromRgbF(1.0, 0.8, 0.0);
// Transient: a click elsewhere closes it.
constexpr Qt::WindowFlags popoverFlags = Qt::Popup | Qt::FramelessWindowHint;
// How often, and how long, the popover asks for its grabs again: three seconds in all.
constexpr std::chrono::milliseconds popoverGrabRetry(50);
constexpr int popoverGrabTries = 60;

QString menuImage(StatusMenuItem::Kind kind)
{
    switch (kind) {
    case StatusMenuItem::Kind::checkText:
        return QStringLiteral("IconFix");
    case StatusMenuItem::Kind::sayIt:
        return QStringLiteral("IconSayIt");
    case StatusMenuItem::Kind::drill:
        return QStringLiteral("IconDrill");
    case StatusMenuItem::Kind::profile:
        return QStringLiteral("IconSpark");
    case StatusMenuItem::Kind::resume:
        return QStringLiteral("play.circle");
    case StatusMenuItem::Kind::pause:
        return QStringLiteral("pause.circle");
    case StatusMenuItem::Kind::settings:
        return QStringLiteral("gearshape");
    default:
        return {};
    }
}

QString shortTime(const QDateTime &time)
{
    return ShortTime::text(time.toLocalTime().time());
}

} // namespace

StatusItemController::StatusItemController(std::unique_ptr<StatusItemModel> model, QObject *parent)
    : QObject(parent)
    , m_model(std::move(model))
{
    m_popover = m_model->makePopover();
    if (!m_popover) {
        // Without content the popover is an empty frame under the item.
        m_popover = std::make_unique<QWidget>();
        m_popover->setFixedSize(320, 240);
    }
    m_popover->setWindowFlags(popoverFlags);
    m_popover->setWindowTitle(Brand::name());
    m_popover->installEventFilter(this);
    // The menus are widgets, drawn in the desktop's palette unless told: they follow the
    // theme's appearance as the views do.
    connect(Theme::instance(), &Theme::darkChanged, this, &StatusItemController::followAppearance);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { m_announcedState = state; });
}

StatusItemController::~StatusItemController()
{
    if (m_item)
        m_item->hide();
}

void StatusItemController::installStatusItem()
{
    if (m_item)
        return;
    m_menu = std::make_unique<QMenu>();
    m_menu->setTitle(Brand::name());
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { buildStatusMenu(*m_menu); });
    buildStatusMenu(*m_menu);

    // Asked once, before the item exists: on a StatusNotifier desktop each question is a
    // blocking call to the tray's watcher, which may itself be waiting on the item.
    m_trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    m_item = std::make_unique<QSystemTrayIcon>();
    m_item->setIcon(buttonIcon(false));
    m_item->setToolTip(Brand::name());
    m_item->setContextMenu(m_menu.get());
    connect(m_item.get(), &QSystemTrayIcon::activated, this, &StatusItemController::clicked);
    m_item->show();
    refreshStatusButton();
}

QIcon StatusItemController::buttonIcon(bool paused) const
{
    // A dark glyph on the brand colour reads on light and dark trays alike.
    QIcon icon;
    const QIcon glyph = GlyphIcon::make(QStringLiteral("MenuBarIcon"), buttonSize - 6, Qt::black);
    for (const int scale : {1, 2}) {
        const int size = buttonSize * scale;
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The disabled look while paused.
        painter.setOpacity(paused ? 0.4 : 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brandColor);
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 4.0, size / 4.0);
        const int inset = 3 * scale;
        glyph.paint(&painter, QRect(inset, inset, size - 2 * inset, size - 2 * inset));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void StatusItemController::refreshStatusButton()
{
    if (!m_item)
        return;
    const bool paused = m_model->isPaused();
    m_item->setIcon(buttonIcon(paused));
    m_item->setToolTip(paused ? Brand::name() + QStringLiteral(" is paused") : Brand::name());
}

void StatusItemController::clicked(QSystemTrayIcon::ActivationReason reason)
{
    const bool controlHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    const bool menuShown = m_menu && m_menu->isVisible();
    perform(StatusItemClick::route(reason, controlHeld, menuShown));
}

void StatusItemController::perform(StatusItemClick::Action action)
{
    switch (action) {
    case StatusItemClick::Action::togglePopover:
        toggleStatusPopover();
        break;
    case StatusItemClick::Action::showMenu:
        closePopover();
        if (m_menu)
            m_menu->popup(QCursor::pos());
        break;
    case StatusItemClick::Action::closePopover:
        closePopover();
        break;
    case StatusItemClick::Action::none:
        break;
    }
}


void StatusItemController::showPopoverWindow()
{
    // Without a tray nothing anchors the popover, and a popup window would close at the
    // first click elsewhere: its content becomes an ordinary window.
    if (m_popover->windowType() != Qt::Window) {
        m_popover->hide();
        m_popover->setWindowFlags(Qt::Window);
        m_popover->setWindowTitle(Brand::name());
    }
    showMenuBar(true);
    m_popover->show();
    m_popover->raise();
    m_popover->activateWindow();
}

void StatusItemController::showMenuBar(bool shown)
{
    // The popover has rows for some of the menu's entries only (no pause, no server
    // check): without a tray its window is the way to all of them.
    if (!m_menuBar) {
        if (!shown || !m_menu)
            return;
        QLayout *layout = m_popover->layout();
        if (!layout)
            layout = new QVBoxLayout(m_popover.get());
        m_menuBar = new QMenuBar(m_popover.get());
        m_menuBar->setPalette(MenuPalette::of(*Theme::instance()));
        m_menuBar->addMenu(m_menu.get());
        layout->setMenuBar(m_menuBar);
    }
    m_menuBar->setVisible(shown);
}

void StatusItemController::followAppearance()
{
    if (m_menuBar)
        m_menuBar->setPalette(MenuPalette::of(*Theme::instance()));
    // Its icons are drawn in its text colour.
    if (m_menu)
        buildStatusMenu(*m_menu);
}

bool StatusItemController::popoverShown() const
{
    return m_popover && m_popover->isVisible();
}

void StatusItemController::closePopover()
{
    if (m_popover)
        m_popover->hide();
}

void StatusItemController::toggleStatusPopover()
{
    if (popoverShown()) {
        m_popover->hide();
        return;
    }
    showPopover();
}

void StatusItemController::showPopover()
{
    if (m_popover->windowType() != Qt::Popup)
        m_popover->setWindowFlags(popoverFlags);
    showMenuBar(false);
    // Beside the item when the tray tells where it is, else beside the pointer.
    const QRect itemFrame = m_item ? m_item->geometry() : QRect();
    m_popoverAnchor = itemFrame.isValid() && !itemFrame.isEmpty() ? itemFrame : QRect(QCursor::pos(), QSize(1, 1));
    placePopover();
    m_popover->show();
    m_popover->raise();
    m_popover->activateWindow();
    m_popoverGrabbing = true;
    holdPopoverGrabs(popoverGrabTries);
}

void StatusItemController::holdPopoverGrabs(int triesLeft)
{
    // A popover gets keys only through its keyboard grab, which Qt asks for once as it
    // shows; while another client holds a grab for a moment (a tray host finishing the
    // click, a busy desktop) that request fails and the popover's shortcuts would be dead.
    if (triesLeft <= 0 || !m_popover || !m_popover->isVisible() || m_popover->windowType() != Qt::Popup) {
        m_popoverGrabbing = false;
        return;
    }
    QWindow *window = m_popover->windowHandle();
    if (window && window->setKeyboardGrabEnabled(true) && window->setMouseGrabEnabled(true))
        return;
    QTimer::singleShot(popoverGrabRetry, this, [this, triesLeft] { holdPopoverGrabs(triesLeft - 1); });
}

void StatusItemController::placePopover()
{
    const QScreen *screen = QGuiApplication::screenAt(m_popoverAnchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    m_popover->move(PopoverPlacement::frame(m_popoverAnchor, m_popover->size(), screen->availableGeometry()).topLeft());
}

bool StatusItemController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_popover.get() || m_popover->windowType() != Qt::Popup)
        return QObject::eventFilter(watched, event);
    // Qt closes pop-ups while the application turns inactive (its state has changed, and
    // the change has not been announced yet), and that can be stale: a window of ours
    // that had the focus (the panel, just hidden) gives it up only after a delay, which
    // may end after the popover opened. While the popover asks for or holds the keyboard
    // and pointer no other application takes input, so that close is refused; Escape and
    // a click elsewhere still close it.
    const auto turningInactive = [this] {
        return QGuiApplication::applicationState() != Qt::ApplicationActive && m_announcedState == Qt::ApplicationActive;
    };
    if (event->type() == QEvent::Close && m_popoverGrabbing && turningInactive()) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::Hide)
        m_popoverGrabbing = false;
    if (event->type() == QEvent::Resize && m_popover->isVisible()) {
        // The content settles its height after the popover is shown (its figures are
        // read again then): placed again at its final size, it stays clear of the item
        // and on the screen.
        placePopover();
    } else if (event->type() == QEvent::MouseButtonPress) {
        // A press outside closes the popover and is then handed to what lies under it.
        // On the item a primary press would open the popover again: there the press only
        // closes it, and a secondary one opens the menu as soon as the popover is gone.
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint at = press->globalPosition().toPoint();
        const QRect itemFrame = m_item ? m_item->geometry() : QRect();
        const bool onItem = itemFrame.isValid() && itemFrame.contains(at);
        m_popover->setAttribute(Qt::WA_NoMouseReplay, onItem);
        if (onItem
            && StatusItemClick::pressWhilePopoverOpen(press->button(), press->modifiers())
                   == StatusItemClick::Action::showMenu)
            QTimer::singleShot(0, this, [this] { perform(StatusItemClick::Action::showMenu); });
    }
    return QObject::eventFilter(watched, event);
}

ServerStatus StatusItemController::currentServerStatus() const
{
    const APIRouter::Connection connection = m_model->connection();
    switch (connection.kind()) {
    case APIRouter::Connection::Kind::live: {
        const QUrl url = connection.url();
        const QString host = url.host(QUrl::FullyEncoded);
        return ServerStatus::online(host.isEmpty() ? url.toString(QUrl::FullyEncoded) : host);
    }
    case APIRouter::Connection::Kind::checking:
        return ServerStatus::checking();
    case APIRouter::Connection::Kind::offline:
        return ServerStatus::offline();
    }
    return ServerStatus::checking();
}

QIcon StatusItemController::statusDotImage(std::optional<bool> healthy)
{
    QColor color = QColor(0x8e, 0x8e, 0x93, 0x99); // the grey of tertiary labels
    if (healthy)
        color = *healthy ? QColor(0x34, 0xc7, 0x59) : QColor(0xff, 0x3b, 0x30);
    return GlyphIcon::dot(color, 9, menuIconSize);
}

QString StatusItemController::statusDotDescription(std::optional<bool> healthy)
{
    return healthy.value_or(false) ? QStringLiteral("Online") : QStringLiteral("Offline");
}

void StatusItemController::buildStatusMenu(QMenu &menu)
{
    menu.clear();
    m_entries.clear();
    StatusItemModel &model = *m_model;
    const QDateTime now = model.now();
    const qint64 due = model.dueCount(now);
    m_entries = StatusMenuItem::items(model.pause(), currentServerStatus(), int(due), now);
    // A store that can't keep history says so, as a line of its own above the entries.
    if (const std::optional<QString> failure = model.storeFailure()) {
        menu.addAction(*failure)->setEnabled(false);
        menu.addSeparator();
    }
    menu.setPalette(MenuPalette::of(*Theme::instance()));
    const QColor iconColor = menu.palette().color(QPalette::WindowText);
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        const StatusMenuItem &entry = m_entries.at(index);
        if (entry.kind() == StatusMenuItem::Kind::separator) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(entry.title(shortTime));
        action->setData(index);
        if (entry.kind() == StatusMenuItem::Kind::server) {
            const std::optional<bool> healthy = entry.serverStatus().isHealthy();
            action->setIcon(statusDotImage(healthy));
            action->setToolTip(statusDotDescription(healthy));
        } else if (const QString image = menuImage(entry.kind()); !image.isEmpty()) {
            action->setIcon(GlyphIcon::make(image, menuIconSize, iconColor));
        }
        if (const std::optional<QString> key = entry.commandKey())
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + key->toUpper()));
        else if (entry.kind() == StatusMenuItem::Kind::checkText)
            action->setShortcut(model.checkTextShortcut());
        // Shown beside the entry, not bound: the tray menu only displays the keys.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, entry] { run(entry); });
    }
}

void StatusItemController::run(const StatusMenuItem &entry)
{
    StatusItemModel &model = *m_model;
    switch (entry.kind()) {
    case StatusMenuItem::Kind::checkText:
        model.checkText();
        break;
    case StatusMenuItem::Kind::sayIt:
        model.openSayIt();
        break;
    case StatusMenuItem::Kind::drill:
        model.openWindow(WindowKind::drill);
        break;
    case StatusMenuItem::Kind::profile:
        model.openWindow(WindowKind::profile);
        break;
    case StatusMenuItem::Kind::resume:
        model.resume();
        break;
    case StatusMenuItem::Kind::pause:
        model.pauseForMenu();
        break;
    case StatusMenuItem::Kind::settings:
        model.openWindow(WindowKind::settings);
        break;
    case StatusMenuItem::Kind::server:
        model.refreshServer();
        break;
    case StatusMenuItem::Kind::quit:
        model.quit();
        break;
    case StatusMenuItem::Kind::separator:
        break;
    }
}
