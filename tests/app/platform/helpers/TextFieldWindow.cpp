// A small Qt program that plays "the other application" in the desktop tests: a window
// with one text field whose text starts selected, or (with --clipboard-owner) the owner
// of a clipboard holding text, HTML and a PNG image. It reports on standard output:
// "ready <window id>" once it has focus (or is shown, with --no-focus) and
// "text:<text>" whenever the field's text changes. Lines on standard input:
// "select" selects the whole text again, "drop-primary" gives up the PRIMARY selection.
// With --copy-on-command the field is an application slow to copy: Ctrl+C only says
// "copy asked", and the selection reaches the clipboard on a "copy" line ("copied").
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QByteArray pngBytes()
{
    QImage image(8, 6, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 30, y * 40, 200, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const QString &name) { return args.contains(name); };
    const auto value = [&](const QString &name) {
        const auto at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };

    if (option(QStringLiteral("--clipboard-owner"))) {
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), QStringLiteral("user clipboard çğış").toUtf8());
        data->setData(QStringLiteral("text/html"), QStringLiteral("<b>user</b> çğış").toUtf8());
        data->setData(QStringLiteral("image/png"), pngBytes());
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        say(QStringLiteral("ready 0"));
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                app.quit();
        });
        return app.exec();
    }

    QLineEdit field;
    field.setWindowTitle(QStringLiteral("fexlo-test-field"));
    field.setText(value(QStringLiteral("--text")));
    field.resize(400, 40);
    const bool noFocus = option(QStringLiteral("--no-focus"));
    if (noFocus)
        field.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    QObject::connect(&field, &QLineEdit::textChanged, [](const QString &text) { say(QStringLiteral("text:") + text); });

    // A slow copy: the key press is taken here, the copy happens on command.
    class SlowCopy : public QObject
    {
    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
                return false;
            if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy))
                return false;
            if (event->type() == QEvent::ShortcutOverride)
                event->accept();
            else
                say(QStringLiteral("copy asked"));
            return true;
        }
    };
    const bool copyOnCommand = option(QStringLiteral("--copy-on-command"));
    SlowCopy slowCopy;
    if (copyOnCommand)
        field.installEventFilter(&slowCopy);

    bool announced = false;
    const auto announce = [&] {
        if (announced)
            return;
        announced = true;
        field.selectAll();
        if (option(QStringLiteral("--no-primary")))
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
        say(QStringLiteral("ready %1").arg(field.winId()));
    };
    field.show();
    field.activateWindow();
    if (noFocus) {
        // It never becomes active: announce it once the window manager had time to map it.
        QTimer::singleShot(300, &app, [&] { announce(); });
    } else {
        QObject::connect(field.windowHandle(), &QWindow::activeChanged, &app, [&] {
            if (field.windowHandle()->isActive())
                announce();
        });
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const auto n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            app.quit();
            return;
        }
        const QString commands = QString::fromUtf8(buffer, int(n));
        if (commands.contains(QLatin1String("select")))
            field.selectAll();
        if (commands.contains(QLatin1String("drop-primary")))
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
        if (copyOnCommand && commands.contains(QLatin1String("copy"))) {
            field.copy();
            say(QStringLiteral("copied"));
        }
    });
    return app.exec();
}
