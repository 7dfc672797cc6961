#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// Where a text came from: the application that was frontmost when a shortcut fired.
struct SourceContext
{
    QString appName;                    // "App" when the desktop gives no name
    std::optional<QString> bundleID;    // the application's id
    qint32 pid = 0;
    bool hadSelection = false;          // set once text was read from its selection
    quint32 window = 0;                 // the top-level window it was frontmost with

    friend bool operator==(const SourceContext &, const SourceContext &) = default;
};

// How a fix went back into the source application.
enum class ReplaceOutcome
{
    pasted,     // the paste was sent to the source application
    copiedOnly, // the fix is on the clipboard for the user to paste
};
