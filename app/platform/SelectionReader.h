#pragma once

#include <QString>

#include <optional>

// The text selected in another application, read without touching the clipboard.
class SelectionReader
{
public:
    virtual ~SelectionReader();
    // The selected text of the application with that process while it has focus, or
    // nothing when it cannot be read this way.
    virtual std::optional<QString> selectedText(qint32 pid) = 0;
};
