#include "app/windows/QuickWindowHost.h"

#include "app/windows/ScreenFit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

QuickWindowHost::QuickWindowHost(QQmlEngine &engine, const QUrl &view, std::unique_ptr<QObject> viewModel,
                                 const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
{
    QQmlComponent component(&engine, view);
    if (component.isError())
        throw std::runtime_error(("the window could not be made: " + component.errorString()).toStdString());
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(m_viewModel.get())}}));
    auto *item = qobject_cast<QQuickItem *>(object.get());
    if (!item)
        throw std::runtime_error(("the window could not be made: " + component.errorString()).toStdString());

    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_widget = new QQuickWidget(&engine, this);
    m_widget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_widget->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_widget);
    setFocusProxy(m_widget);
    m_widget->installEventFilter(this);

    object.release();
    m_view = item;
    item->setParent(m_widget->quickWindow());
    item->setParentItem(m_widget->quickWindow()->contentItem());
    item->forceActiveFocus();
    // The view's size changes while its scene is being prepared for a frame; resizing the
    // widget there would start a second frame inside the first. Fit once that one is done.
    connect(item, &QQuickItem::implicitHeightChanged, this, &QuickWindowHost::fitContent, Qt::QueuedConnection);
    connect(item, &QQuickItem::implicitWidthChanged, this, &QuickWindowHost::fitContent, Qt::QueuedConnection);
    fitContent();
}

QuickWindowHost::~QuickWindowHost()
{
    // The view, with its scene, goes before the view model it binds to. Deleting the item
    // alone would leave its textures to a render pass that never comes.
    delete m_widget;
}

QSize QuickWindowHost::contentSize() const
{
    if (!m_view)
        return {};
    return {int(std::ceil(m_view->implicitWidth())), int(std::ceil(m_view->implicitHeight()))};
}

bool QuickWindowHost::eventFilter(QObject *watched, QEvent *event)
{
    // The widget takes Tab for the widgets' focus chain and, past the view's last
    // control, keeps it from the view. The view goes round its own controls instead.
    if (watched == m_widget && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QCoreApplication::sendEvent(m_widget->quickWindow(), event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuickWindowHost::showEvent(QShowEvent *event)
{
    // The window manager may have given the window a size of its own by now.
    fitContent();
    updateCorners();
    QWidget::showEvent(event);
    m_widget->setFocus(Qt::ActiveWindowFocusReason);
}

void QuickWindowHost::setCornerRadius(int radius)
{
    m_cornerRadius = radius;
    setAttribute(Qt::WA_TranslucentBackground, radius > 0);
    m_widget->setAttribute(Qt::WA_AlwaysStackOnTop, radius > 0);
    m_widget->setClearColor(radius > 0 ? QColor(Qt::transparent) : QColor(Qt::white));
    updateCorners();
}

void QuickWindowHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateCorners();
}

void QuickWindowHost::updateCorners()
{
    if (m_cornerRadius <= 0) {
        clearMask();
        return;
    }
    // Without a window manager's frame (a pop-up, or a frameless window such as the one a
    // screenshot draws) the view's outline is the window's edge. A decorated window (the
    // popover's form without a tray) keeps the frame's square corners, and its view is
    // drawn square up to them: a rounded outline would leave the corners transparent,
    // which a desktop without a compositor draws black.
    const bool frameless = windowType() == Qt::Popup || windowFlags().testFlag(Qt::FramelessWindowHint);
    if (m_view)
        m_view->setProperty("radius", frameless ? m_cornerRadius : 0);
    // Only an X server needs the mask: without a compositor it shows the transparent
    // corners black. Drawn offscreen (screenshot mode) nothing shows the window, and that
    // platform can't cut one. (The offscreen platform also answers to Qt's X11 interface,
    // so the platform's name tells.)
    const bool shownByX = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!frameless || !shownByX) {
        clearMask();
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void QuickWindowHost::fitContent()
{
    const QSize size = contentSize();
    if (!size.isValid() || size.isEmpty())
        return;
    // A menu bar above the view (the tray popover's window form has one) adds its height.
    const QWidget *menuBar = layout()->menuBar();
    const int menuBarHeight = menuBar && !menuBar->isHidden() ? menuBar->sizeHint().height() : 0;
    setFixedSize(size.width(), size.height() + menuBarHeight);
    if (m_view)
        m_view->setSize(size);
    keepOnScreen();
}

void QuickWindowHost::keepOnScreen()
{
    // A pop-up is placed by its owner, and a window not yet shown by the window manager.
    if (!isWindow() || !isVisible() || windowType() == Qt::Popup || !screen())
        return;
    const QRect frame = frameGeometry();
    const QRect fitted = ScreenFit::within(frame, screen()->availableGeometry());
    if (fitted.topLeft() != frame.topLeft())
        move(fitted.topLeft());
}
