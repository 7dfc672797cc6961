#include "app/shell/AppDelegate.h"
#include "app/shell/AppServices.h"
#include "app/shell/DisplayCheck.h"
#include "app/shell/LaunchOptions.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// The views are a static QML plugin of the application library.
Q_IMPORT_QML_PLUGIN(FexloPlugin)

int main(int argc, char *argv[])
{
    if (const auto problem = DisplayCheck::problem()) {
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fexlo"));
    // A tray application: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    AppDelegate delegate(LaunchOptions::fromProcess(), AppServices::standard());
    if (const std::optional<int> exitCode = delegate.applicationDidFinishLaunching())
        return *exitCode;
    return QApplication::exec();
}
