#include "tests/support/TestRegistry.h"

#ifdef FEXLO_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("FexloTests"));
    TestApplication::setApplicationName(QStringLiteral("FexloTests"));
    return TestRegistry::runAll(argc, argv);
}
