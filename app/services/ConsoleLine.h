#pragma once

#include <QString>

// Writes one line for the user's console (standard error) exactly as given: the text is
// never read as a format.
namespace ConsoleLine {
void write(const QString &line);
}
