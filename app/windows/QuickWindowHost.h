#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QWidget>

#include <memory>

class QQmlEngine;
class QQuickWidget;

// A top-level widget window around a QML view, for owners that manage widgets (the
// window manager). The view's root item has a required property `model`; the host owns
// the view model, keeps the view's width and follows the height it asks for, so the
// window always fits its text (and a menu bar set on its layout); a window that grows
// past its screen's available area moves back within it (`ScreenFit`). Keys reach the
// view through the widget's focus; Tab and Shift+Tab go round the view's controls.
class QuickWindowHost final : public QWidget
{
    Q_OBJECT

public:
    // Throws std::runtime_error when the file does not load.
    QuickWindowHost(QQmlEngine &engine, const QUrl &view, std::unique_ptr<QObject> viewModel, const QString &title,
                    QWidget *parent = nullptr);
    ~QuickWindowHost() override;

    QQuickWidget *quickWidget() const { return m_widget; }
    QQuickItem *view() const { return m_view; }
    QObject *viewModel() const { return m_viewModel.get(); }
    // The size the view asks for.
    QSize contentSize() const;
    // Shows the window, while it has no frame (a pop-up or a frameless window), with
    // corners rounded to `radius`: outside the rounded outline the window is transparent
    // and, on X11, cut away (a desktop without a compositor would draw the transparent
    // corners black). The view's root item (a Rectangle) fills the window up to the
    // outline: the host sets its `radius`, 0 while the window is a decorated one. The
    // window is translucent in either form, so the view leaves no pixel of its area
    // translucent: it draws any outline of its own over its fill.
    void setCornerRadius(int radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitContent();
    void keepOnScreen();
    void updateCorners();

    std::unique_ptr<QObject> m_viewModel;
    QQuickWidget *m_widget = nullptr;
    QPointer<QQuickItem> m_view;
    int m_cornerRadius = 0;
};
