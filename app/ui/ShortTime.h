#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// A time of day in the locale's short style: hours and minutes, never seconds. The C
// locale's short style carries seconds (real locales' never do), and a program started
// with no locale set gets that one.
namespace ShortTime {

QString format(const QLocale &locale);
QString text(const QTime &time, const QLocale &locale = QLocale());

} // namespace ShortTime
