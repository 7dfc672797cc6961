#include "app/qa/QALaunch.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppServices.h"
#include "app/shell/DesktopMotionFollow.h"
#include "app/shell/DisplayCheck.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/QuitSignals.h"
#include "app/ui/Theme.h"
#include "core/client/Keychain.h"

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

// The views are a static QML plugin of the application library.
Q_IMPORT_QML_PLUGIN(FexloPlugin)

int main(int argc, char *argv[])
{
    if (const auto problem = DisplayCheck::problem()) {
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return 2;
    }
    // Our windows are small and mostly text: Qt Quick's software renderer draws them sooner
    // and in far less memory than bringing up a GL pipeline (docs/architecture.md has the
    // figures). QT_QUICK_BACKEND still chooses another one.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fexlo"));
    // A tray application: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Light or dark as the desktop prefers (its portal), else as its palette is.
    Theme::instance()->followDesktop();
    // Animations as the desktop asks: reduced motion switches them off.
    DesktopMotionFollow::start(&app);

    // SIGTERM and SIGINT quit like the menu's Quit: the model ends in order, exit status 0.
    // A keyring read still waiting (the keyring may take seconds to start) gives up at once.
    QuitSignals quitSignals([] { QCoreApplication::quit(); }, &Keychain::abandonWaits);

    AppServices services = AppServices::standard();
    services.qa = QALaunch::modes();
    auto delegate = std::make_unique<AppDelegate>(LaunchOptions::fromProcess(), std::move(services));
    const std::optional<int> exitCode = delegate->applicationDidFinishLaunching();
    const int code = exitCode ? *exitCode : QApplication::exec();
    delegate.reset();
    // The waits that ending the model cancelled finish on a later turn: give them one.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    return code;
}
