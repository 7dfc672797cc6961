#pragma once

#include "app/panel/PanelSurface.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickItem;

// The panel's window: a frameless, always-on-top Qt Quick window that takes the keyboard
// focus. It draws an opaque background and carries a rounded mask, since without a
// compositor there is no translucency.
class QuickPanelSurface : public QObject, public PanelSurface
{
    Q_OBJECT

public:
    // Loads the panel window from the QML module with its view models as initial
    // properties. Throws std::runtime_error when the window cannot be made.
    QuickPanelSurface(QQmlEngine &engine, const QVariantMap &properties, QObject *parent = nullptr);
    ~QuickPanelSurface() override;

    static constexpr const char *windowUrl = "qrc:/Fexlo/panel/PanelWindow.qml";

    QRect frame() const override;
    void setFrame(const QRect &frame) override;
    QRect frameOnScreen() const override;
    bool isVisible() const override;
    bool isExposed() const override;
    double opacity() const override;
    void setOpacity(double opacity) override;
    void layOut() override;
    double contentHeight() const override;
    void orderFront(bool activate) override;
    void orderOut() override;
    void renderUnmapped() override;
    QQuickWindow *quickWindow() const override { return m_window.get(); }
    void setListener(PanelSurfaceListener *listener) override { m_listener = listener; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void relayCancel();

private:
    QQuickItem *content() const;

    std::unique_ptr<QQuickWindow> m_window;
    PanelSurfaceListener *m_listener = nullptr;
    bool m_mapped = false;
};

// The screens as Qt sees them.
class QtPanelScreens : public PanelScreens
{
public:
    QList<Screen> screens() const override;
    int primaryIndex() const override;
    QPoint mouse() const override;
};
