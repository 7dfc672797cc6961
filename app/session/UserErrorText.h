#pragma once

#include <QString>

#include <exception>

// The user-facing text of any error that ends a run or a sync: a service error's
// description, else a general sentence. Another error's own text (an exception's name,
// a library's wording) is for the log at most, never shown.
QString userErrorText(const std::exception_ptr &error);
