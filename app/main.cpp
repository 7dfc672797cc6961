#include "app/shell/DisplayCheck.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const auto problem = DisplayCheck::problem()) {
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fexlo"));
    return 0;
}
