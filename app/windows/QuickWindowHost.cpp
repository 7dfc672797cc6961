#include "app/windows/QuickWindowHost.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

QuickWindowHost::QuickWindowHost(QQmlEngine &engine, const QUrl &file, std::unique_ptr<QObject> viewModel,
                                 QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
{
    QQmlComponent component(&engine, file);
    if (component.isError())
        throw std::runtime_error(("the window could not be made: " + component.errorString()).toStdString());
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(m_viewModel.get())}}));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window)
        throw std::runtime_error(("the window could not be made: " + component.errorString()).toStdString());
    object.release();
    m_window = window;

    setWindowTitle(window->title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The container takes ownership of the QML window.
    QWidget *container = QWidget::createWindowContainer(window, this);
    container->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(container);
    setFocusProxy(container);

    if (const auto children = window->contentItem()->childItems(); !children.isEmpty())
        connect(children.first(), &QQuickItem::implicitHeightChanged, this, &QuickWindowHost::fitContent);
    connect(window, &QWindow::windowTitleChanged, this, &QWidget::setWindowTitle);
    fitContent();
}

QuickWindowHost::~QuickWindowHost()
{
    // The QML window goes with its container, before the view model it binds to.
    delete m_window;
}

QSize QuickWindowHost::contentSize() const
{
    if (!m_window)
        return {};
    const auto children = m_window->contentItem()->childItems();
    const qreal height = children.isEmpty() ? m_window->height() : children.first()->implicitHeight();
    return {m_window->width(), int(std::ceil(height))};
}

void QuickWindowHost::showEvent(QShowEvent *event)
{
    // The window manager may have given the window a size of its own by now.
    fitContent();
    QWidget::showEvent(event);
}

void QuickWindowHost::fitContent()
{
    const QSize size = contentSize();
    if (size.isValid() && !size.isEmpty())
        setFixedSize(size);
}
