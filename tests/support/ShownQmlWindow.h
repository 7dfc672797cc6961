#pragma once

#include <QByteArray>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// A QML scene whose root is a Window, made from source, shown and drawn once, for the
// render tests. `error` says what went wrong when it is not empty.
struct ShownQmlWindow
{
    std::unique_ptr<QObject> object;
    QQuickWindow *window = nullptr;
    QImage image;
    QString error;

    ShownQmlWindow(QQmlEngine &engine, const QByteArray &source)
    {
        QQmlComponent component(&engine);
        component.setData(source, QUrl());
        object.reset(component.create());
        window = qobject_cast<QQuickWindow *>(object.get());
        if (!window) {
            error = component.isError() ? component.errorString() : QStringLiteral("the scene's root is no Window");
            return;
        }
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) {
            error = QStringLiteral("the window was never exposed");
            return;
        }
        image = window->grabWindow();
    }
};
