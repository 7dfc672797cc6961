/*
 * Prints through Qt's info log with quoting and escaping turned off.
 */
#include "app/services/ConsoleLine.h"

#include <QDebug>

namespace ConsoleLine {

void write(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace ConsoleLine
