#pragma once

#include "app/platform/DesktopApps.h"

#include <QString>

#include <optional>

// The text selected in another application, read without touching the clipboard.
class SelectionReader
{
public:
    virtual ~SelectionReader();
    // The selected text of `source`, the application whose window (`source.window`, when
    // known) was in front when the user asked, or nothing when it cannot be read this way.
    // Which window is in front by now does not matter: our panel may have taken the focus.
    virtual std::optional<QString> selectedText(const DesktopApp &source) = 0;
};
