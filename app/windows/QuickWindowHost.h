#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QWidget>

#include <memory>

class QQmlEngine;

// A top-level widget window around a QML window file, for owners that manage widgets
// (the window manager). The QML root is a Window with a required property `model`; the
// host owns the view model, takes the QML window's title, keeps its width and follows
// the height its content asks for, so the window always fits its text.
class QuickWindowHost final : public QWidget
{
    Q_OBJECT

public:
    // Throws std::runtime_error when the file does not load.
    QuickWindowHost(QQmlEngine &engine, const QUrl &file, std::unique_ptr<QObject> viewModel,
                    QWidget *parent = nullptr);
    ~QuickWindowHost() override;

    QQuickWindow *quickWindow() const { return m_window; }
    QObject *viewModel() const { return m_viewModel.get(); }
    // The size the QML content asks for.
    QSize contentSize() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitContent();

    std::unique_ptr<QObject> m_viewModel;
    QPointer<QQuickWindow> m_window;
};
