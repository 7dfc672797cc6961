#include "tests/support/TestRegistry.h"

#ifdef FEXLO_TEST_GUI
#include <QApplication>
#include <QQuickWindow>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
#ifdef FEXLO_TEST_GUI
    // The views draw as the program draws them (app/main.cpp), on every platform: with
    // Qt Quick's software renderer, on this thread. The threaded GL render loop Qt picks
    // on an X display installs an animation driver of its own, which keeps Qt's animation
    // clock from the tests' (SteppedAnimations).
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("FexloTests"));
    TestApplication::setApplicationName(QStringLiteral("FexloTests"));
    return TestRegistry::runAll(argc, argv);
}
